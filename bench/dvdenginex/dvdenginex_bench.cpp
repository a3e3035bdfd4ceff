// Writes one tree three ways in alternating rounds and prints medians, min,
// max and ratios: the burning engine's WriteDisc streaming to a stdio: drive;
// xorriso -as mkisofs to an image file, then that image copied to the same
// kind of target; and cat of the tree's bytes. Each way is timed with the
// sync of its output; outputs are removed outside the timing.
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
#include <functional>
#include <map>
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
  if (fs::exists(root + "/../tree.complete")) return;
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
  std::ofstream(root + "/../tree.complete");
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

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--engine-write") return writeWithEngine(argc, argv, argv[2], argv[3]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORKDIR [GB=2] [ROUNDS=7]\n", argv[0]);
    return 1;
  }
  const std::string work = fs::absolute(argv[1]).string();
  const double gigabytes = argc > 2 ? std::atof(argv[2]) : 2.0;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
  const std::string tree = work + "/tree";
  fs::create_directories(work);
  makeTree(tree, gigabytes);
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(tree)) {
    if (e.is_regular_file()) files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  // cat takes the names from a list through xargs: a large tree's names do
  // not fit on one command line.
  const std::string list = work + "/files.list";
  {
    std::ofstream out(list, std::ios::binary);
    for (const auto& f : files) out << f << '\0';
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  const std::string ours = work + "/ours.iso", image = work + "/mkisofs.iso", copy = work + "/copy.iso",
                    cat = work + "/cat.out";
  const auto clean = [&] {
    for (const auto& p : {ours, ours + ".medium", image, copy, cat}) fs::remove(p);
    spawnAndWait({"sync"});
  };

  std::map<std::string, std::vector<Run>> runs;
  using Way = std::pair<std::string, std::function<Run()>>;
  std::vector<Way> ways = {
      {"WriteDisc to stdio:", [&] { return spawnAndWait({self, "--engine-write", tree, ours}); }},
      {"mkisofs + copy", [&] {
         Run made = spawnAndWait({"xorriso", "-as", "mkisofs", "-quiet", "-J", "-o", image, tree});
         Run copied = spawnAndWait({"cat", image}, copy);
         return sum(sum(made, copied), spawnAndWait({"sync", copy}));
       }},
      {"cat", [&] {
         const Run copied = spawnAndWait({"xargs", "-0", "-a", list, "cat"}, cat);
         return sum(copied, spawnAndWait({"sync", cat}));  // in this order: the sync after the copy
       }},
  };
  clean();
  for (int round = 0; round < rounds; ++round) {
    // Alternate the order, so no way always follows the same one.
    std::vector<Way> order = ways;
    std::rotate(order.begin(), order.begin() + round % order.size(), order.end());
    if (round % 2) std::reverse(order.begin(), order.end());
    for (auto& [name, run] : order) {
      clean();
      const Run r = run();
      if (r.status != 0) std::fprintf(stderr, "%s failed (%d)\n", name.c_str(), r.status);
      runs[name].push_back(r);
      std::printf("round %d  %-20s %7.2f s  %7ld MB\n", round + 1, name.c_str(), r.seconds, r.maxRssKb / 1024);
      std::fflush(stdout);
    }
  }
  clean();

  std::printf("\n%.1f GB tree, %zu files, %d rounds\n\n", gigabytes, files.size(), rounds);
  std::printf("| way | median s | min s | max s | peak memory MB |\n|---|---|---|---|---|\n");
  std::map<std::string, double> medians;
  for (const auto& [name, _] : ways) {
    std::vector<double> s;
    long rss = 0;
    for (const Run& r : runs[name]) {
      s.push_back(r.seconds);
      rss = std::max(rss, r.maxRssKb);
    }
    medians[name] = median(s);
    std::printf("| %s | %.2f | %.2f | %.2f | %ld |\n", name.c_str(), medians[name], *std::min_element(s.begin(), s.end()),
                *std::max_element(s.begin(), s.end()), rss / 1024);
  }
  const double vsMkisofs = medians["WriteDisc to stdio:"] / medians["mkisofs + copy"];
  const double vsCat = medians["WriteDisc to stdio:"] / medians["cat"];
  std::printf("\nWriteDisc / (mkisofs + copy) = %.2f (target < 1)\nWriteDisc / cat = %.2f (target <= 1.1)\n", vsMkisofs,
              vsCat);
  return vsMkisofs < 1.0 && vsCat <= 1.1 ? 0 : 1;
}
