// Writes the same tree as an image with our writer and with xorriso, and copies
// its bytes with cat, and prints the times and their ratios.
#include "vantiro/mastering/image_stream.h"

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

extern char** environ;
namespace fs = std::filesystem;
using namespace vantiro::mastering;

namespace {

struct Random {
  std::uint64_t s = 88172645463325252ULL;
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
};

void writeData(const std::string& path, std::uint64_t size, Random& r) {
  std::ofstream out(path, std::ios::binary);
  std::vector<std::uint64_t> buf(1 << 17);
  while (size > 0) {
    for (auto& w : buf) w = r.next();
    const std::uint64_t n = std::min<std::uint64_t>(size, buf.size() * 8);
    out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(n));
    size -= n;
  }
}

// Three quarters of the bytes in a few large files, the rest in many small ones.
void makeTree(const std::string& root, double gigabytes) {
  if (fs::exists(root + "/.complete")) return;
  fs::remove_all(root);
  Random r;
  const auto total = static_cast<std::uint64_t>(gigabytes * (1ULL << 30));
  const std::uint64_t large = total * 3 / 4 / 3;
  for (int i = 0; i < 3; ++i) {
    fs::create_directories(root + "/video");
    writeData(root + "/video/movie " + std::to_string(i) + ".mpg", large, r);
  }
  std::uint64_t left = total - 3 * large;
  for (int n = 0; left > 0; ++n) {
    const std::string folder = root + "/docs/folder " + std::to_string(n / 200);
    fs::create_directories(folder);
    const std::uint64_t size = std::min<std::uint64_t>(left, 1 + r.next() % (64 << 10));
    writeData(folder + "/file " + std::to_string(n) + ".dat", size, r);
    left -= size;
  }
  std::ofstream(root + "/.complete");
}

struct Run {
  double seconds;
  long maxRssKb;
};

Run spawnAndWait(const std::vector<std::string>& argv, const std::string& stdoutPath = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&actions);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0]);
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

Run best(const std::vector<std::string>& argv, const std::string& output, const std::string& stdoutPath = "/dev/null") {
  Run b{1e9, 0};
  for (int i = 0; i < 3; ++i) {
    fs::remove(output);
    ::sync();  // every run starts without dirty pages of the one before
    const Run r = spawnAndWait(argv, stdoutPath);
    if (r.seconds < b.seconds) b = r;
  }
  fs::remove(output);
  return b;
}

int writeWithOurs(const std::string& tree, const std::string& image) {
  Compilation c;
  c.addTree(tree, "/");
  ImageSettings settings;
  settings.fileSystems = kIso9660 | kJoliet;
  settings.isoLevel = 2;
  ImageStream stream(c, settings);
  writeImageFile(stream, image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--write") return writeWithOurs(argv[2], argv[3]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORKDIR [GB]\n", argv[0]);
    return 2;
  }
  const std::string work = argv[1];
  const double gb = argc > 2 ? std::atof(argv[2]) : 2.0;
  const std::string tree = work + "/tree";
  makeTree(tree, gb);
  std::vector<std::string> files;
  std::uint64_t bytes = 0, entries = 0;
  for (const auto& e : fs::recursive_directory_iterator(tree)) {
    ++entries;
    if (e.is_regular_file() && e.path().filename() != ".complete") {
      files.push_back(e.path().string());
      bytes += e.file_size();
    }
  }
  const std::string image = work + "/out.iso";
  const Run ours = best({argv[0], "--write", tree, image}, image);
  const Run xorriso = best({"xorriso", "-as", "mkisofs", "-quiet", "-J", "-o", image, tree}, image);
  std::vector<std::string> cat{"cat"};
  cat.insert(cat.end(), files.begin(), files.end());
  const Run copy = best(cat, image, image);

  std::printf("tree: %zu files, %llu entries, %.2f GiB\n", files.size(), static_cast<unsigned long long>(entries),
              bytes / double(1ULL << 30));
  std::printf("ours     %7.2f s  %8.1f MiB/s  peak %6ld KiB\n", ours.seconds, bytes / ours.seconds / (1 << 20), ours.maxRssKb);
  std::printf("xorriso  %7.2f s  %8.1f MiB/s  peak %6ld KiB\n", xorriso.seconds, bytes / xorriso.seconds / (1 << 20),
              xorriso.maxRssKb);
  std::printf("cat      %7.2f s  %8.1f MiB/s  peak %6ld KiB\n", copy.seconds, bytes / copy.seconds / (1 << 20), copy.maxRssKb);
  std::printf("ours/xorriso %.2f   ours/cat %.2f\n", ours.seconds / xorriso.seconds, ours.seconds / copy.seconds);
  return 0;
}
