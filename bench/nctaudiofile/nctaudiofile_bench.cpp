// The audio converter's job (the form's block loop, a pump per block)
// against bare ffmpeg on the same batch, in alternating rounds.
#include "vantiro/audio/main_converter.h"
#include "vantiro/audio/register_audio_forms.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/shell_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_stats.h"

using namespace vantiro;

namespace {

// One row of the comparison: index is the entry picked in ComboAudioFormat, ext names the peer's
// target file and the printed row, and ffmpegCodec holds the options that go directly before that
// target on the ffmpeg command line.
struct Format {
  int index;
  const char* ext;
  QStringList ffmpegCodec;
};

// Blocks without a time limit. A program that cannot be started makes waitForFinished() return
// false, and a crashed one is caught by exitStatus(), since its exit code means nothing.
bool run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The names are listed in full before the first removal. Subfolders stay.
void clear(QDir dir) {
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
}

using vantiro::bench::Stats;
using vantiro::bench::stats;

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the QApplication, whose constructor picks the platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("VANTIRO_TEST_SANDBOX", "bench");  // no sound, no power-off, no browser
  QApplication app(argc, argv);
  const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/nctaudiofile-bench");
  // Zero, a negative number or text that is no number becomes 1, so both lists of times hold at
  // least one entry when they reach stats().
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
  QDir().mkpath(work + "/in");
  QDir().mkpath(work + "/ours");
  QDir().mkpath(work + "/peer");
  QDir().mkpath(work + "/home/Documents");
  // Home, configuration and temp root all move into the work folder before a form is loaded, so
  // Qt's per-user paths resolve there and not in the caller's home.
  qputenv("HOME", (work + "/home").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (work + "/config").toLocal8Bit());
  qputenv("VANTIRO_TEMP_ROOT", (work + "/temp").toLocal8Bit());
  const QDir in(work + "/in"), ours(work + "/ours"), peer(work + "/peer");

  struct Source {
    const char* name;
    QStringList options;
  };
  const Source sources[] = {{"a.wav", {"-c:a", "pcm_s16le"}},
                            {"b.wav", {"-c:a", "pcm_s16le"}},
                            {"c.wav", {"-c:a", "pcm_s16le"}},
                            {"d.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
                            {"e.ogg", {"-c:a", "libvorbis"}}};
  QStringList batch;
  // Sources stay in the work folder and only absent ones are made, 60 seconds of a tone mixed with
  // noise. The path comes last because ffmpeg applies options to the output that follows them.
  for (const Source& s : sources) {
    const QString path = in.filePath(s.name);
    if (!QFile::exists(path)) {
      run("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=60",
                                "-f", "lavfi", "-i", "anoisesrc=sample_rate=44100:duration=60:amplitude=0.1", "-filter_complex",
                                "amix=inputs=2", "-ac", "2"} +
                        s.options + QStringList{path});
    }
    batch << path;
  }

  shell::FakeShellApi shell;
  forms::RecordingPrompts prompts;
  // The pointer refers to a local of main, so it is taken back before main ends.
  forms::setPrompts(&prompts);
  shell::registerShellDialogs(forms::forms(), shell);
  audio::registerAudioForms(forms::forms(), shell);
  auto* form = forms::forms().loadAs<audio::MainConverter>(audio::MainConverter::kFormName);
  form->dropFiles(batch);
  form->ComboFrequency->setCurrentIndex(7);
  form->cboChannels->setCurrentIndex(1);
  form->cboBitRate->setCurrentIndex(9);

  const Format formats[] = {
      {0, "wav", {"-c:a", "pcm_s16le"}},
      {1, "mp2", {"-c:a", "mp2", "-b:a", "128k"}},
      {2, "mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
      {3, "ogg", {"-c:a", "libvorbis", "-b:a", "128k"}},
      {4, "wma", {"-c:a", "wmav2", "-b:a", "128k"}},
  };
  std::printf("%-5s %8s %8s %8s   %8s %8s %8s   %6s\n", "fmt", "ours", "min", "max", "ffmpeg", "min", "max", "ratio");
  for (const Format& f : formats) {
    form->ComboAudioFormat->setCurrentIndex(f.index);
    std::vector<double> oursTimes, peerTimes;
    for (int r = 0; r < rounds; ++r) {
      for (int side = 0; side < 2; ++side) {
        // Alternate which side goes first, so neither always meets a warm or cold cache.
        const bool oursNow = (side == 0) == (r % 2 == 0);
        // Both folders are emptied before either timer starts: each side writes into an empty
        // folder, and deleting old output is not counted.
        clear(ours);
        clear(peer);
        QElapsedTimer timer;
        if (oursNow) {
          prompts.chooseNextFolder(ours.path());
          timer.start();
          form->ConvertIt();
          // The time is read as soon as ConvertIt() returns, and the status text is compared right
          // after, so the conversion must be over by then. Any other text ends the program before
          // a row is printed for this format.
          oursTimes.push_back(timer.nsecsElapsed() / 1e9);
          if (shell.statusText(1) != "The Audio Conversion is Complete") {
            std::fprintf(stderr, "ours failed: %s\n", qPrintable(shell.statusText(1)));
            return 1;
          }
        } else {
          timer.start();
          // One ffmpeg process per source, one after another, so the time includes starting five
          // processes.
          for (const QString& source : batch) {
            const QString target = peer.filePath(audio::MainConverter::outputNameOf(QFileInfo(source).fileName(), f.ext));
            if (!run("ffmpeg", QStringList{"-v", "error", "-y", "-i", source, "-ar", "44100", "-ac", "2"} + f.ffmpegCodec +
                                   QStringList{target})) {
              std::fprintf(stderr, "ffmpeg failed on %s\n", qPrintable(source));
              return 1;
            }
          }
          peerTimes.push_back(timer.nsecsElapsed() / 1e9);
        }
      }
    }
    // The last column is our median over ffmpeg's: 3 s against 4 s prints 0.750, and a value below
    // 1 means ours was faster.
    const Stats o = stats(oursTimes), p = stats(peerTimes);
    std::printf("%-5s %8.3f %8.3f %8.3f   %8.3f %8.3f %8.3f   %6.3f\n", f.ext, o.median, o.min, o.max, p.median, p.min,
                p.max, o.median / p.median);
    // Output to a pipe or file is block-buffered, so without this a finished row could stay unseen
    // while the next format runs.
    std::fflush(stdout);
  }
  clear(ours);
  clear(peer);
  // The form goes first, while the shell and prompts it was set up with still exist.
  forms::forms().unload(form);
  forms::setPrompts(nullptr);
  return 0;
}
