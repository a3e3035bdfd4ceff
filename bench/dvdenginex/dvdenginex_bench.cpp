// WriteDisc of a data disc against cat of the same files, in alternating
// rounds: the burning engine lays the tree out and streams it to a stdio:
// drive; cat copies every file of the tree into one file. Each side ends
// with the sync of its output; outputs are removed and synced away outside
// the timing. Prints every round, the median, min and max of each side, the
// peak memory of its processes, the ratio and the verdict.
#include "bench_stats.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/dvdenginex/burn_engine_backend.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_data.h"

extern char** environ;
namespace fs = std::filesystem;
using namespace vantiro;

namespace {

using vantiro::bench::Random;
using vantiro::bench::writeData;

// Three quarters of the bytes in a few large files, the rest in many small ones.
void makeTree(const std::string& root, double gigabytes) {
  if (fs::exists(root + ".complete")) return;
  fs::remove_all(root);
  Random r;
  const auto total = static_cast<std::uint64_t>(gigabytes * (1ULL << 30));
  const std::uint64_t large = total * 3 / 4 / 3;
  fs::create_directories(root + "/video");
  for (int i = 0; i < 3; ++i) writeData(root + "/video/movie " + std::to_string(i) + ".mpg", large, r);
  std::uint64_t left = total - 3 * large;
  for (int n = 0; left > 0; ++n) {
    const std::string folder = root + "/docs/folder " + std::to_string(n / 200);
    fs::create_directories(folder);
    const std::uint64_t size = std::min<std::uint64_t>(left, 1 + r.next() % (64 << 10));
    writeData(folder + "/file " + std::to_string(n) + ".dat", size, r);
    left -= size;
  }
  std::ofstream(root + ".complete");
}

struct Run {
  double seconds = 0;
  long maxRssKb = 0;
  int status = 0;
};

Run spawnAndWait(const std::vector<std::string>& argv, const std::string& stdoutPath = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  Run run;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    run.status = -1;
    return run;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.maxRssKb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

Run sum(const Run& a, const Run& b) { return {a.seconds + b.seconds, std::max(a.maxRssKb, b.maxRssKb), a.status | b.status}; }

// Removes the outputs and waits until the file system has committed that, so
// no timed side pays for the one before.
void clean(const std::vector<std::string>& outputs, const std::string& folder) {
  for (const auto& p : outputs) fs::remove(p);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

// The child that writes with the engine: WriteDisc of the tree to a stdio:
// BD-RE (room for any tree), then the sync of the file.
int writeWithEngine(int argc, char** argv, const std::string& tree, const std::string& out) {
  QCoreApplication app(argc, argv);
  core::DriveRegistry::setRealDriveSource([] { return QList<core::OpticalDrive>{}; });
  qputenv("VANTIRO_VIRTUAL_DRIVES", QString("stdio:%1,media=bd-re").arg(QString::fromStdString(out)).toUtf8());
  dvdenginex::DVDEngineX engine(dvdenginex::makeBurnEngineBackend());
  engine.Initialize(false);
  dvdenginex::DataDiscImage* image = engine.CreateDataImage();
  image->setFileSystem(3);
  image->setIsoLevel(2);
  if (!image->RootFolder()->AddFolder(QString::fromStdString(tree), "/")) return 2;
  int final = -1;
  QEventLoop loop;
  QObject::connect(&engine, &dvdenginex::DVDEngineX::Progress, [&](int, int, int, int status) {
    if (dvdenginex::isFinalStatus(status)) {
      final = status;
      loop.quit();
    }
  });
  if (!image->WriteDisc(engine.Device(0))) return 3;
  loop.exec();
  const int fd = ::open(out.c_str(), O_RDONLY);
  ::fsync(fd);
  ::close(fd);
  return final == dvdenginex::ProgressStatus::Complete ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--engine-write") return writeWithEngine(argc, argv, argv[2], argv[3]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORKDIR [GB=2] [ROUNDS=7] [ENGINE=this program]\n", argv[0]);
    return 1;
  }
  const std::string work = fs::absolute(argv[1]).string();
  const double gigabytes = argc > 2 ? std::atof(argv[2]) : 2.0;
  const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 7);
  char sizeName[32];
  std::snprintf(sizeName, sizeof sizeName, "/tree-%gG", gigabytes);
  const std::string tree = work + sizeName;
  fs::create_directories(work);
  makeTree(tree, gigabytes);
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(tree)) {
    if (e.is_regular_file()) files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  // cat takes the names from a list through xargs: a large tree's names do
  // not fit on one command line.
  const std::string list = tree + ".list";
  {
    std::ofstream out(list, std::ios::binary);
    for (const auto& f : files) out << f << '\0';
  }
  // Another build of this program times its own engine: before and after a change.
  const std::string self = fs::canonical(argc > 4 ? argv[4] : "/proc/self/exe").string();
  const std::string ours = work + "/ours.iso", cat = work + "/cat.out";
  const std::vector<std::string> outputs = {ours, ours + ".medium", cat};

  struct Side {
    const char* name;
    std::vector<Run> runs;
  };
  Side engine{"WriteDisc", {}}, peer{"cat + sync", {}};
  const auto writeDisc = [&] { return spawnAndWait({self, "--engine-write", tree, ours}); };
  const auto catAndSync = [&] {
    const Run copied = spawnAndWait({"xargs", "-0", "-a", list, "cat"}, cat);
    return sum(copied, spawnAndWait({"sync", cat}));  // in this order: the sync after the copy
  };
  const auto timed = [&](Side& side, const auto& run, int round) {
    clean(outputs, work);
    const Run r = run();
    if (r.status != 0) std::fprintf(stderr, "%s failed (%d)\n", side.name, r.status);
    side.runs.push_back(r);
    std::printf("round %d  %-10s %7.3f s  %5ld MB\n", round + 1, side.name, r.seconds, r.maxRssKb / 1024);
    std::fflush(stdout);
  };

  // Both sides read the tree from the page cache. The tree is read once
  // before the rounds: a tree that sat idle may have been partly evicted, and
  // the first side to run would pay for the disk reads alone.
  spawnAndWait({"xargs", "-0", "-a", list, "cat"}, "/dev/null");

  std::printf("load before: %s\n", vantiro::bench::loadAverage().c_str());
  for (int round = 0; round < rounds; ++round) {
    // Alternate the order, so neither side always follows the other.
    if (round % 2 == 0) {
      timed(engine, writeDisc, round);
      timed(peer, catAndSync, round);
    } else {
      timed(peer, catAndSync, round);
      timed(engine, writeDisc, round);
    }
  }
  clean(outputs, work);
  std::printf("load after: %s\n", vantiro::bench::loadAverage().c_str());

  std::printf("\n%g GB tree, %zu files, %d rounds (seconds: median [min, max])\n", gigabytes, files.size(), rounds);
  const auto show = [](const Side& side) {
    std::vector<double> seconds;
    long rss = 0;
    for (const Run& r : side.runs) {
      seconds.push_back(r.seconds);
      rss = std::max(rss, r.maxRssKb);
    }
    const auto s = vantiro::bench::stats(seconds);
    std::printf("  %-10s %7.3f [%7.3f, %7.3f]  peak memory %ld MB\n", side.name, s.median, s.min, s.max, rss / 1024);
    return s.median;
  };
  const double ourMedian = show(engine), peerMedian = show(peer);
  std::vector<double> pairs;
  for (int round = 0; round < rounds; ++round) pairs.push_back(engine.runs[round].seconds / peer.runs[round].seconds);
  const auto p = vantiro::bench::stats(pairs);
  const double ratio = ourMedian / peerMedian;
  std::printf("ratio WriteDisc / cat %.2f; round by round %.2f [%.2f, %.2f]\n", ratio, p.median, p.min, p.max);
  const bool failed = std::any_of(engine.runs.begin(), engine.runs.end(), [](const Run& r) { return r.status != 0; });
  const bool met = !failed && ratio <= 1.1;
  std::printf("verdict: %s (target: WriteDisc within 1.1x of cat, from the medians)\n", met ? "met" : "not met");
  return met ? 0 : 1;
}
