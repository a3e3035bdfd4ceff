/*
 * Gives the tests a directory of their own, whole-file reads and writes, bitmaps built in memory
 * and a way to run other programs. Both bitmap makers get headers from BmpHeaders and append the
 * pixel rows. RunProgram does not search PATH, so a bare program name goes through FindProgram
 * first.
 */
#include "test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace ostrevane_test {
namespace {

void Le16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Le32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  Le16(v, at, x & 0xFFFF);
  Le16(v, at + 2, x >> 16);
}

// The result already includes the palette space, zeroed, and ends where the pixels begin, so
// callers append exactly imageBytes to match the sizes written here. A negative height is stored
// in two's complement and marks rows that run from the top down.
std::vector<uint8_t> BmpHeaders(int32_t width, int32_t height, uint16_t bits, uint32_t paletteBytes,
                                uint32_t imageBytes) {
  const uint32_t offset = 14 + 40 + paletteBytes;
  std::vector<uint8_t> v(offset, 0);
  v[0] = 'B';
  v[1] = 'M';
  Le32(v, 2, offset + imageBytes);
  Le32(v, 10, offset);
  Le32(v, 14, 40);
  Le32(v, 18, static_cast<uint32_t>(width));
  Le32(v, 22, static_cast<uint32_t>(height));
  Le16(v, 26, 1);
  Le16(v, 28, bits);
  Le32(v, 34, imageBytes);
  return v;
}

// A file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Works only while a test is running, since the name comes from the current test. A second call in
// the same test empties the directory again.
fs::path FreshTestDir() {
  const char* sandbox = std::getenv("VANTIRO_TEST_SANDBOX");
  fs::path base = sandbox ? fs::path(sandbox) : fs::temp_directory_path() / "ostrevane-tests";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    // Names of parameterized tests contain slashes, which would otherwise create nested
    // directories.
    if (c == '/') {
      c = '_';
    }
  }
  const fs::path dir = base / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::u16string U16(const fs::path& path) { return path.u16string(); }

std::vector<uint8_t> MakeBmp24(int32_t width, int32_t height,
                               const std::function<uint32_t(int32_t, int32_t)>& colorAt,
                               bool topDown) {
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  std::vector<uint8_t> v =
      BmpHeaders(width, topDown ? -height : height, 24, 0, stride * static_cast<uint32_t>(height));
  for (int32_t row = 0; row < height; ++row) {
    // Bottom-up files store the last picture row first, so with height 4 row 0 is y = 3. colorAt
    // sees y = 0 as the top row in both layouts.
    const int32_t y = topDown ? row : height - 1 - row;
    std::vector<uint8_t> line(stride, 0);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = colorAt(x, y);
      // Colours arrive with red in the low byte, so 0x0000FF is red and is stored as 00 00 FF.
      line[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(c >> 16);     // blue
      line[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(c >> 8);  // green
      line[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(c);       // red
    }
    v.insert(v.end(), line.begin(), line.end());
  }
  return v;
}

std::vector<uint8_t> MakeBmpOfDepth(int32_t width, int32_t height, uint16_t bitsPerPixel) {
  const uint32_t colors = bitsPerPixel <= 8 ? (1u << bitsPerPixel) : 0;
  // Rounds the row up to whole 32-bit words: 33 pixels at 1 bit take 8 bytes.
  const uint32_t stride = ((static_cast<uint32_t>(width) * bitsPerPixel + 31) / 32) * 4;
  std::vector<uint8_t> v =
      BmpHeaders(width, height, bitsPerPixel, colors * 4, stride * static_cast<uint32_t>(height));
  for (uint32_t k = 0; k < colors; ++k) {
    // Spreads the greys evenly from black to white: 16 colours go in steps of 17, and 2 colours
    // are 0 and 255.
    const auto grey = static_cast<uint8_t>(k * 255 / (colors - 1));
    v[54 + k * 4] = grey;
    v[54 + k * 4 + 1] = grey;
    v[54 + k * 4 + 2] = grey;
  }
  // The pixels are all zero, which in a palette image means entry 0, black.
  v.resize(v.size() + stride * static_cast<uint32_t>(height), 0);
  return v;
}

// Waits for the program to end. argv needs at least the program's path, and calls within one
// process must not overlap, because the output files are named by process id alone.
RunResult RunProgram(const std::vector<std::string>& argv) {
  RunResult result;
  const fs::path dir = fs::temp_directory_path();
  const std::string stem = "ostrevane-run-" + std::to_string(::getpid());
  const fs::path outFile = dir / (stem + ".out");
  const fs::path errFile = dir / (stem + ".err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // With files instead of pipes the program can write any amount to both outputs without blocking
  // while nobody reads.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    int status = 0;
    pid_t waited = 0;
    do {
      waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A normal exit gives its own code; a program killed by a signal gives -1.
    result.exitCode = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  result.out = Slurp(outFile);
  result.err = Slurp(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  return result;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir) / name;
    // The first match in PATH order wins, and empty entries are passed over rather than taken as
    // the current directory.
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate.string();
    }
  }
  return {};
}

}  // namespace ostrevane_test
