// Burn and Grab against cp of the same bytes, in alternating rounds; prints
// medians, spreads and the ratios.
#include "bench_stats.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/starburnx/libburn_starburnx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace vantiro;
using namespace vantiro::starburnx;
using Clock = std::chrono::steady_clock;
using vantiro::bench::stats;

namespace {

// The child's error output goes straight to ours, so messages from ffmpeg, dvdauthor or cp are
// seen; its standard output is held by QProcess and not shown. A program that cannot be started
// counts as failed.
bool run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// fsync works on the file, not on what one descriptor wrote, so a fresh read-only descriptor is
// enough to flush the data cp left in the cache.
void syncFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// cp of source to target, then one fsync of the copy.
double timedCopy(const QString& source, const QString& target) {
  // The clock covers starting cp, the copy and the flush to disk, so data still waiting in the
  // page cache does not make the copy look faster.
  const auto start = Clock::now();
  if (!run("cp", {source, target})) std::fprintf(stderr, "cp failed\n");
  syncFile(target);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Removes an output outside the timing and waits until the file system has
// committed that (a file system mounted with discard trims the freed blocks
// then), so the next timed side does not pay for it.
void removeOutput(const QString& path) {
  QFile::remove(path);
  // The file is gone by now, so its folder is opened instead: syncfs takes any descriptor on the
  // file system and flushes all of it.
  const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

// Leaves an empty file at path, without the .medium file beside it. The old image is removed and
// committed first, so freeing its blocks does not fall into the burn that follows. The temporary
// QFile closes at the end of its statement.
void freshMedium(const QString& path) {
  QFile::remove(path + ".medium");
  removeOutput(path);
  QFile(path).open(QIODevice::WriteOnly);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 2048;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  const QString work = QDir(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("starburnx-bench")).absolutePath();
  QDir().mkpath(work);
  // The size is part of the folder name, so each size has its own source, reused by later runs.
  // VIDEO_TS.IFO serves as the mark of a finished folder because the last dvdauthor call writes
  // it.
  const QString videoTs = work + QStringLiteral("/dvd%1/VIDEO_TS").arg(megabytes);
  if (!QFileInfo::exists(videoTs + "/VIDEO_TS.IFO")) {
    const QString clip = work + "/clip.mpg", longer = work + "/long.mpg";
    if (!run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001", "-f", "lavfi",
                        "-i", "sine=frequency=440:sample_rate=48000", "-t", "10", "-b:v", "8000k", "-target",
                        "ntsc-dvd", "-y", clip}))
      return 1;
    // Whole clips that fit the wanted size: with a clip of 10 MiB, 2048 gives 204. The option
    // counts repeats after the first pass, hence 203. The minimum of 1 matters, since 0 would pass
    // -1, which makes ffmpeg loop forever.
    const qint64 loops = std::max<qint64>(1, qint64(megabytes) * 1024 * 1024 / QFileInfo(clip).size());
    if (!run("ffmpeg", {"-v", "error", "-stream_loop", QString::number(loops - 1), "-i", clip, "-c", "copy", "-f",
                        "dvd", "-y", longer}))
      return 1;
    // dvdauthor takes the video standard from this variable, which child processes inherit.
    qputenv("VIDEO_FORMAT", "NTSC");
    const QString out = work + QStringLiteral("/dvd%1").arg(megabytes);
    // The order matters: -t writes the title set, and -T then builds the table of contents over
    // the titles already there.
    if (!run("dvdauthor", {"-o", out, "-t", longer}) || !run("dvdauthor", {"-o", out, "-T"})) return 1;
    QFile::remove(longer);
  }
  // The peer copies the burned medium's file: the image bytes, with no
  // second image on the disk (the run needs three times the folder's size).
  const QString medium = work + "/medium.iso", copy = work + "/copy.iso", grabbed = work + "/grabbed.iso";
  qputenv("VANTIRO_VIRTUAL_DRIVES", ("stdio:" + medium + ",media=dvd-r-dl").toLocal8Bit());
  // With an empty list as the source of real drives, Item(0) below is meant to be the file-backed
  // drive. The variable and this source must both be set before reload().
  core::DriveRegistry::setRealDriveSource([] { return QList<core::OpticalDrive>{}; });
  core::DriveRegistry::instance().reload();
  LibburnStarBurnX kit;
  // These are declared after kit, so they are destroyed before it, in reverse order.
  std::unique_ptr<StarBurnXEngine> engine(kit.createEngine(nullptr));
  std::unique_ptr<StarBurnDvdVideoBurner> burner(kit.createDvdVideoBurner(nullptr));
  std::unique_ptr<StarBurnDataGrabber> grabber(kit.createDataGrabber(nullptr));
  burner->setDrive(engine->Drives().Item(0));
  burner->setVideoTsFolder(videoTs);
  grabber->setDrive(engine->Drives().Item(0));

  std::printf("load before: %s\n", vantiro::bench::loadAverage().c_str());
  std::vector<double> burn, burnCp, grab, grabCp;
  for (int round = 0; round < rounds; ++round) {
    // Each round burns to an empty medium, prepared before the clock starts.
    freshMedium(medium);
    auto start = Clock::now();
    try {
      burner->Burn(false, "BENCH", "bench", "bench");
    } catch (const StarBurnError& error) {
      std::fprintf(stderr, "Burn failed: %s\n", qPrintable(error.description()));
      return 1;
    }
    burn.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    // Reads the image just burned, so Burn and cp are compared over the same bytes. Each output is
    // removed before the next is written, so only one exists beside the medium.
    burnCp.push_back(timedCopy(medium, copy));
    removeOutput(copy);
    start = Clock::now();
    try {
      grabber->Grab(1, grabbed);
    } catch (const StarBurnError& error) {
      std::fprintf(stderr, "Grab failed: %s\n", qPrintable(error.description()));
      return 1;
    }
    grab.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    removeOutput(grabbed);
    grabCp.push_back(timedCopy(medium, copy));
    removeOutput(copy);
  }
  // Has to be read before freshMedium() empties the file, or the size printed would be 0.
  const double mb = QFileInfo(medium).size() / 1048576.0;
  freshMedium(medium);
  std::printf("load after: %s\n", vantiro::bench::loadAverage().c_str());
  std::printf("image %.0f MiB, %d rounds (seconds: median [min, max])\n", mb, rounds);
  const auto show = [](const char* name, const std::vector<double>& v) {
    const auto s = stats(v);
    std::printf("  %-6s %7.3f [%7.3f, %7.3f]\n", name, s.median, s.min, s.max);
  };
  show("Burn", burn);
  show("cp", burnCp);
  show("Grab", grab);
  show("cp", grabCp);
  // Above 1 means slower than cp: medians of 30 s and 20 s give 1.50.
  std::printf("ratio Burn/cp %.2f, Grab/cp %.2f\n", stats(burn).median / stats(burnCp).median,
              stats(grab).median / stats(grabCp).median);
  // Each side against the copy timed next to it: steadier on a machine
  // whose load changes during the run.
  std::vector<double> burnPairs, grabPairs;
  // A round adds one time to each of the four lists or ends the program, so the same index pairs
  // times from the same round. Burns of 10, 12 and 40 s against copies of 10, 10 and 40 s give
  // 1.0, 1.2 and 1.0, median 1.00, where the medians alone give 12/10 = 1.20.
  for (int round = 0; round < rounds; ++round) {
    burnPairs.push_back(burn[round] / burnCp[round]);
    grabPairs.push_back(grab[round] / grabCp[round]);
  }
  const auto b = stats(burnPairs), g = stats(grabPairs);
  std::printf("round by round: Burn/cp %.2f [%.2f, %.2f], Grab/cp %.2f [%.2f, %.2f]\n", b.median, b.min, b.max,
              g.median, g.min, g.max);
  return 0;
}
