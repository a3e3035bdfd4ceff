// Writes the same tree as an image with our writer and with xorriso, and copies
// its bytes with cat, in alternating rounds; prints medians, spreads, ratios
// and peak memory. A second case writes one flat folder of many entries beside
// cat of the same files, and reads it beside isoinfo reading the same image.
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_stream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_data.h"
#include "bench_stats.h"

extern char** environ;
namespace fs = std::filesystem;
using namespace vantiro::mastering;

namespace {

using vantiro::bench::Random;
using vantiro::bench::writeData;

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::string s;
  std::getline(in, s);
  return s;
}

// Three quarters of the bytes in a few large files, the rest in many small
// ones. A tree is made once per size and kept for later runs.
void makeTree(const std::string& root, std::uint64_t total) {
  if (readText(root + "/.complete") == std::to_string(total)) return;
  fs::remove_all(root);
  Random r;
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
  std::ofstream(root + "/.complete") << total << "\n";
}

void makeFlatTree(const std::string& root, int entries) {
  if (readText(root + "/.complete") == std::to_string(entries)) return;
  fs::remove_all(root);
  fs::create_directories(root);
  for (int i = 0; i < entries; ++i) {
    std::ofstream(root + "/entry number " + std::to_string(i) + ".txt") << i;
  }
  std::ofstream(root + "/.complete") << entries << "\n";
}

struct FileList {
  std::size_t files = 0;
  std::uint64_t entries = 0, bytes = 0;
};

// Every file of the tree, NUL-separated, for cat through xargs; sorted, the
// order in which the writers place them.
FileList writeFileList(const std::string& tree, const std::string& list) {
  FileList out;
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(tree)) {
    ++out.entries;
    if (e.is_regular_file() && e.path().filename() != ".complete") {
      files.push_back(e.path().string());
      out.bytes += e.file_size();
    }
  }
  std::sort(files.begin(), files.end());
  std::ofstream stream(list, std::ios::binary);
  for (const auto& f : files) stream << f << '\0';
  out.files = files.size();
  return out;
}

struct Run {
  double seconds;
  long maxRssKb;
};

// Outputs of the runs, removed when a run fails so that no partial image is left behind.
std::vector<std::string> pendingOutputs;

[[noreturn]] void failRun(const char* what) {
  std::fprintf(stderr, "%s failed\n", what);
  for (const auto& path : pendingOutputs) fs::remove(path);
  std::exit(1);
}

Run spawnAndWait(const std::vector<std::string>& argv, const std::string& stdinPath, const std::string& stdoutPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) failRun(args[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failRun(args[0]);
  return {seconds, usage.ru_maxrss};
}

// One contender: how to run it and where its output goes.
struct Contender {
  std::string name;
  std::vector<std::string> argv;
  std::string stdinPath = "/dev/null";
  std::string stdoutPath = "/dev/null";
  std::string output;  // removed before each run, outside the timing
  std::vector<Run> runs;
};

// Rounds of every contender, each round starting with the next one, so that
// none is always first after the cache settles.
void alternate(std::vector<Contender>& contenders, int rounds) {
  pendingOutputs.clear();
  for (const auto& c : contenders) {
    if (!c.output.empty()) pendingOutputs.push_back(c.output);
  }
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      Contender& c = contenders[(r + k) % contenders.size()];
      if (!c.output.empty()) fs::remove(c.output);
      ::sync();  // no run waits for the write-back of the one before
      c.runs.push_back(spawnAndWait(c.argv, c.stdinPath, c.stdoutPath));
      if (!c.output.empty()) fs::remove(c.output);  // one output on the disk at a time
    }
  }
}

struct Stats : vantiro::bench::Stats {
  long peakKb;
};

Stats stats(const std::vector<Run>& runs) {
  std::vector<double> t;
  long peak = 0;
  for (const auto& r : runs) {
    t.push_back(r.seconds);
    peak = std::max(peak, r.maxRssKb);
  }
  return {vantiro::bench::stats(std::move(t)), peak};
}

// The ratio of a to b in each round: its smallest and largest.
std::pair<double, double> roundRatios(const Contender& a, const Contender& b) {
  double lo = 1e9, hi = 0;
  for (std::size_t i = 0; i < a.runs.size() && i < b.runs.size(); ++i) {
    const double q = a.runs[i].seconds / b.runs[i].seconds;
    lo = std::min(lo, q);
    hi = std::max(hi, q);
  }
  return {lo, hi};
}

void printTable(const std::vector<Contender>& contenders, double bytes) {
  // A child starts from this process's memory (spawned with a shared address
  // space until it runs its program), so smaller peaks show as this figure.
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf("(peak memory below %ld KiB is shown as %ld)\n", self.ru_maxrss, self.ru_maxrss);
  std::printf("%-10s %9s %9s %9s %10s %10s\n", "", "median s", "min s", "max s", "MiB/s", "peak KiB");
  for (const auto& c : contenders) {
    const Stats s = stats(c.runs);
    std::printf("%-10s %9.3f %9.3f %9.3f %10.1f %10ld\n", c.name.c_str(), s.median, s.min, s.max,
                bytes > 0 ? bytes / s.median / (1 << 20) : 0.0, s.peakKb);
  }
  for (std::size_t i = 1; i < contenders.size(); ++i) {
    const auto [lo, hi] = roundRatios(contenders[0], contenders[i]);
    std::printf("%s/%s  %.2f (of medians; per round %.2f .. %.2f)\n", contenders[0].name.c_str(),
                contenders[i].name.c_str(), stats(contenders[0].runs).median / stats(contenders[i].runs).median,
                lo, hi);
  }
}

int writeWithOurs(const std::string& tree, const std::string& image) {
  Compilation c;
  c.addTree(tree, "/");
  ImageSettings settings;
  settings.fileSystems = kIso9660 | kJoliet;
  settings.isoLevel = 2;
  settings.writeTime = 1700000000;  // images of two builds compare byte for byte
  ImageStream stream(c, settings);
  writeImageFile(stream, image);
  return 0;
}

int readWithOurs(const std::string& image) {
  const ReadSession s = readSession(openImageFile(image));
  std::printf("%zu\n", s.tree.fileCount());
  return 0;
}

int usage(const char* self) {
  std::fprintf(stderr, "usage: %s WORKDIR [GB] [--rounds N] [--flat ENTRIES]\n", self);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--write") return writeWithOurs(argv[2], argv[3]);
  if (argc >= 3 && std::string(argv[1]) == "--read") return readWithOurs(argv[2]);
  if (argc < 2) return usage(argv[0]);
  const std::string work = argv[1];
  double gb = 2.0;
  int rounds = 7, flat = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--flat" && i + 1 < argc) flat = std::atoi(argv[++i]);
    else if (a[0] != '-') gb = std::atof(a.c_str());
    else return usage(argv[0]);
  }
  fs::create_directories(work);
  const std::string self = fs::canonical("/proc/self/exe").string();
  const std::string image = work + "/out.iso", copy = work + "/out.cat";
  std::printf("machine load before: %s\n", vantiro::bench::loadAverage().c_str());

  if (flat > 0) {
    const std::string tree = work + "/flat-" + std::to_string(flat);
    makeFlatTree(tree, flat);
    // cat of every file opens, reads and closes what the writer does: the
    // cost of the file system calls alone on this machine.
    const std::string list = work + "/flat.list";
    writeFileList(tree, list);
    std::vector<Contender> writers{{"ours", {self, "--write", tree, image}, "/dev/null", "/dev/null", image, {}},
                                   {"cat", {"xargs", "-0", "cat"}, list, copy, copy, {}}};
    alternate(writers, rounds);
    std::printf("flat folder of %d entries, %d rounds\nwrite:\n", flat, rounds);
    printTable(writers, 0);
    fs::remove(list);
    spawnAndWait({self, "--write", tree, image}, "/dev/null", "/dev/null");  // apart: our peak memory stays small
    std::vector<Contender> readers{{"ours", {self, "--read", image}},
                                   {"isoinfo", {"isoinfo", "-J", "-f", "-i", image}}};
    alternate(readers, rounds);
    std::printf("read:\n");
    printTable(readers, 0);
    fs::remove(image);
  } else {
    const auto total = static_cast<std::uint64_t>(gb * double(1ULL << 30));
    struct statvfs vfs {};
    const std::string tree = work + "/tree-" + std::to_string(total >> 20) + "m";
    // Room for the tree when it is made, and for one output with some to
    // spare for others using the disk.
    const double needed = (fs::exists(tree + "/.complete") ? 0 : 1.0) * double(total) + 1.2 * double(total);
    if (::statvfs(work.c_str(), &vfs) == 0 && double(vfs.f_bavail) * vfs.f_frsize < needed) {
      std::fprintf(stderr, "not enough free space in %s for the tree and one image\n", work.c_str());
      return 1;
    }
    makeTree(tree, total);
    const std::string list = work + "/files.list";
    const FileList files = writeFileList(tree, list);
    std::vector<Contender> contenders{
        {"ours", {self, "--write", tree, image}, "/dev/null", "/dev/null", image, {}},
        {"xorriso", {"xorriso", "-as", "mkisofs", "-quiet", "-J", "-o", image, tree}, "/dev/null", "/dev/null", image, {}},
        {"cat", {"xargs", "-0", "cat"}, list, copy, copy, {}},
    };
    alternate(contenders, rounds);
    std::printf("tree: %zu files, %llu entries, %.2f GiB; %d rounds\n", files.files,
                static_cast<unsigned long long>(files.entries), files.bytes / double(1ULL << 30), rounds);
    printTable(contenders, double(files.bytes));
    fs::remove(list);
  }
  std::printf("machine load after: %s\n", vantiro::bench::loadAverage().c_str());
  return 0;
}
