// Lists an image of 100,000 files in the ISO viewer (openIsoFilePath: the
// lister program, the reading of its listing and the display image) and with
// 7z's own technical listing, in alternating rounds; prints medians, spreads
// and the ratio. Then times the file list of folders of 500, 5,000 and 50,000
// files, whose cost must grow in line with their files.
#include "vantiro/core/temp_root.h"
#include "vantiro/discimage/form_iso_viewer.h"
#include "vantiro/discimage/register_iso_viewer.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/fake_engine_backend.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/mastering/compilation.h"
#include "vantiro/mastering/image_stream.h"
#include "vantiro/shell/compilation_views.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/shell_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_stats.h"

namespace {

using namespace vantiro;

// ISO 9660 and Joliet, written beside the image's name and renamed when whole.
QString writeImage(const mastering::Compilation& compilation, const QString& image) {
  mastering::ImageSettings settings;
  settings.fileSystems = mastering::kIso9660 | mastering::kJoliet;
  mastering::ImageStream stream(compilation, settings);
  // The makers below reuse any non-empty file under the final name, so an interrupted write must
  // stay under the .part name or a later run would measure half an image.
  mastering::writeImageFile(stream, (image + ".part").toStdString());
  QFile::rename(image + ".part", image);
  return image;
}

// 50,000 files in /big, 5,000 in /mid, 500 in /small and 44,500 in 445
// folders of 100 below /tree: 100,000 files, every one the same small source.
QString makeImage(const QString& work) {
  const QString image = QDir(work).filePath("viewer-100k.iso");
  // Building the image is slow, so a later run in the same folder takes the finished one.
  if (QFileInfo(image).size() > 0) return image;
  const QString source = QDir(work).filePath("source.txt");
  QFile file(source);
  // The empty name makes main stop with 1.
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write("one small file\n");
  file.close();
  mastering::Compilation compilation;
  const auto add = [&](const QString& path) { compilation.addFile(path.toStdString(), source.toStdString()); };
  for (int i = 0; i < 50000; ++i) add(QString("/big/file number %1.txt").arg(i));
  for (int i = 0; i < 5000; ++i) add(QString("/mid/file number %1.txt").arg(i));
  for (int i = 0; i < 500; ++i) add(QString("/small/file number %1.txt").arg(i));
  // i / 100 picks the folder and i % 100 the file: the last i, 44499, gives folder 444, file 99,
  // so there are 445 folders.
  for (int i = 0; i < 44500; ++i) add(QString("/tree/folder %1/file %2.txt").arg(i / 100).arg(i % 100));
  return writeImage(compilation, image);
}

// 20,000 folders of one file each: the tree's cost must follow its folders.
QString makeFolderImage(const QString& work) {
  const QString image = QDir(work).filePath("viewer-20k-folders.iso");
  if (QFileInfo(image).size() > 0) return image;
  // This is the file that makeImage writes, so makeImage has to run first.
  const QString source = QDir(work).filePath("source.txt");
  mastering::Compilation compilation;
  for (int i = 0; i < 20000; ++i) {
    // i / 200 makes 100 groups of 200 folders. Groups and folders together are the 20,100 that the
    // last line of the report names.
    compilation.addFile(QString("/group %1/folder %2/file.txt").arg(i / 200).arg(i).toStdString(), source.toStdString());
  }
  return writeImage(compilation, image);
}

using vantiro::bench::Stats;
using vantiro::bench::stats;

void printLoad(const char* when) { std::printf("load %s: %s\n", when, vantiro::bench::loadAverage().c_str()); }

// One run of the peer: 7z's technical listing into a file.
double sevenZipRun(const QString& image, const QString& output) {
  QProcess process;
  // 7z writes straight to the file, so this process spends no time reading a pipe.
  process.setStandardOutputFile(output);
  QElapsedTimer clock;
  // Started before the process, so launching 7z counts, as the viewer's time includes running its
  // lister.
  clock.start();
  // The "--" ends the switches, so the image's path cannot be taken for one.
  process.start("7z", {"l", "-slt", "--", image});
  // -1 waits without limit; the default would give up after 30 seconds and cut a long run short.
  process.waitForFinished(-1);
  const double seconds = clock.nsecsElapsed() / 1e9;
  if (process.exitCode() != 0) std::fprintf(stderr, "7z failed: %d\n", process.exitCode());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  // The platform is chosen while QApplication is constructed, so this must come first. It lets the
  // benchmark run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: iso_viewer_bench WORKDIR [--rounds N]\n");
    return 2;
  }
  const QString work = QDir(args[1]).absolutePath();
  int rounds = 7;
  // The option counts only if a value follows it; otherwise the 7 rounds stay.
  if (const qsizetype at = args.indexOf("--rounds"); at > 0 && at + 1 < args.size()) rounds = args[at + 1].toInt();
  QDir().mkpath(work);
  // Both variables are set before ensureTempRoot and before any form is loaded, so temporary files
  // and settings are looked for in the work folder.
  qputenv("VANTIRO_TEMP_ROOT", QDir(work).filePath("temp").toUtf8());
  qputenv("VANTIRO_REGISTRY_FILE", QDir(work).filePath("registry.ini").toUtf8());
  core::ensureTempRoot();

  QElapsedTimer made;
  made.start();
  const QString image = makeImage(work);
  if (image.isEmpty()) return 1;
  std::printf("image %s (%lld bytes, ready in %.1f s)\n", qPrintable(image), QFileInfo(image).size(),
              made.nsecsElapsed() / 1e9);

  // Shell, prompts and drives are replaced by fakes. Messages are recorded instead of waiting for
  // a click, and the report prints them, so a failed listing does not pass unnoticed.
  shell::FakeShellApi shell;
  forms::RecordingPrompts prompts;
  forms::ScopedPrompts scopedPrompts(prompts);
  shell::registerShellDialogs(forms::forms(), shell);
  // Forms are loaded by name below, so they must be registered before that.
  discimage::registerIsoViewerForm(forms::forms(), shell);
  dvdenginex::ScopedFakeEngineFactory engines(
      [](dvdenginex::FakeEngineBackend& f) { f.addDrive(dvdenginex::FakeDrive::recorder("D", "Recorder")); });
  auto* form = forms::forms().loadAs<discimage::FormIsoViewer>("FormIsoViewer");
  form->resize(900, 600);
  form->TimerInit_Timer();

  printLoad("before");
  const QString peerOutput = QDir(work).filePath("7z-listing.txt");
  std::vector<double> ours, peer, ratios;
  qsizetype entries = 0;
  for (int round = 0; round < rounds; ++round) {
    // Each round starts with the other contender.
    double oursSeconds = 0, peerSeconds = 0;
    for (int turn = 0; turn < 2; ++turn) {
      // Round 0 runs the viewer on turn 0 and 7z on turn 1. In round 1 the sum is odd on turn 0,
      // so 7z goes first. This way neither side always finds the image already read by the other.
      if ((round + turn) % 2 == 0) {
        QElapsedTimer clock;
        clock.start();
        form->openIsoFilePath(image);
        oursSeconds = clock.nsecsElapsed() / 1e9;
        // Counted before RemoveAll empties the display image.
        entries = form->dataImage()->items().size();
        form->RemoveAll();  // the display goes outside the timing
      } else {
        peerSeconds = sevenZipRun(image, peerOutput);
        QFile::remove(peerOutput);
      }
    }
    ours.push_back(oursSeconds);
    peer.push_back(peerSeconds);
    // Pairing the two times of one round keeps a slow spell of the machine from weighing on one
    // side alone.
    ratios.push_back(oursSeconds / peerSeconds);
    std::printf("round %d: viewer %.3f s, 7z %.3f s\n", round + 1, oursSeconds, peerSeconds);
  }
  printLoad("after");
  const Stats o = stats(ours), p = stats(peer), r = stats(ratios);
  std::printf("\n%d rounds, %lld entries in the display image, %s\n", rounds, static_cast<long long>(entries),
              prompts.messages().isEmpty() ? "no message" : qPrintable(prompts.messages().join(" / ")));
  std::printf("| way | median s | min s | max s |\n|---|---|---|---|\n");
  std::printf("| openIsoFilePath (isolister + display image) | %.3f | %.3f | %.3f |\n", o.median, o.min, o.max);
  std::printf("| 7z l -slt | %.3f | %.3f | %.3f |\n", p.median, p.min, p.max);
  // The medians decide the verdict: 1.5 s against 0.5 s is 3.00 and still met. The per-round
  // figures only show the spread, and the verdict does not change the exit code.
  std::printf("ratio of medians viewer/7z: %.2f (per round %.2f .. %.2f); target 3 or less: %s\n", o.median / p.median,
              r.min, r.max, o.median / p.median <= 3.0 ? "met" : "NOT met");

  // The file list of one folder: its cost follows its files.
  form->openIsoFilePath(image);
  std::printf("\n| folder | files | median s | min s | max s | µs per file |\n|---|---|---|---|---|---|\n");
  // Each folder holds ten times the files of the one before, so a cost in line with the files
  // keeps the last column about level.
  for (const auto& [key, files] : std::vector<std::pair<QString, int>>{{"/small", 500}, {"/mid", 5000}, {"/big", 50000}}) {
    QTreeWidgetItem* node = form->tvwFolders->itemByKey(key);
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
      QElapsedTimer clock;
      clock.start();
      form->tvwFolders->setCurrentItem(node);
      // Setting the current item is not a click, so the signal is sent by hand. The slots run
      // within this statement, and the clock is read once the list is filled.
      emit form->tvwFolders->itemClicked(node, 0);
      times.push_back(clock.nsecsElapsed() / 1e9);
      // Checked after the time is taken. Without it, a list that stayed empty would pass as a very
      // fast one.
      if (form->lvwImageFiles->topLevelItemCount() != files) std::printf("wrong row count in %s\n", qPrintable(key));
      // Emptied outside the timing, so each round fills the list from nothing.
      form->lvwImageFiles->clear();
    }
    const Stats s = stats(times);
    // Seconds per file times a million: 0.05 s for 5,000 files is 10 µs.
    std::printf("| %s | %d | %.3f | %.3f | %.3f | %.1f |\n", qPrintable(key), files, s.median, s.min, s.max,
                s.median / files * 1e6);
  }

  // Many folders: each one becomes a node of the tree as the listing adds it.
  const QString folders = makeFolderImage(work);
  std::vector<double> oursFolders, peerFolders;
  // Three rounds at most, even if more were asked for.
  for (int round = 0; round < std::min(rounds, 3); ++round) {
    QElapsedTimer clock;
    clock.start();
    form->openIsoFilePath(folders);
    oursFolders.push_back(clock.nsecsElapsed() / 1e9);
    // The old tree is removed outside the timing, before 7z runs and before the next opening.
    form->RemoveAll();
    peerFolders.push_back(sevenZipRun(folders, peerOutput));
    QFile::remove(peerOutput);
  }
  const Stats of = stats(oursFolders), pf = stats(peerFolders);
  std::printf("\n20,100 folders, 20,000 files: viewer median %.3f s (%.3f .. %.3f), 7z %.3f s; ratio %.2f\n",
              of.median, of.min, of.max, pf.median, of.median / pf.median);
  // Unloaded by hand while the shell, prompts and engine factory it was set up with still exist;
  // they are locals of main and go away on return.
  forms::forms().unload(form);
  return 0;
}
