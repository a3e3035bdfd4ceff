#pragma once
// Helpers shared by the engine's tests: a fresh folder per test, files and
// bitmaps written by the test, and outside programs run from an argument list.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ostrevane_test {

namespace fs = std::filesystem;

// An empty folder for the running test, under the test sandbox.
fs::path FreshTestDir();

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const fs::path& file);

// UTF-16 form of a path, as the engine takes it.
std::u16string U16(const fs::path& path);

// An uncompressed 24-bit bitmap; colorAt(x, y) gives 0x00BBGGRR with y from the top.
std::vector<uint8_t> MakeBmp24(int32_t width, int32_t height,
                               const std::function<uint32_t(int32_t, int32_t)>& colorAt,
                               bool topDown = false);
// A bitmap of another depth with a grey palette and zero pixels.
std::vector<uint8_t> MakeBmpOfDepth(int32_t width, int32_t height, uint16_t bitsPerPixel);

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};
// Runs a program (absolute path) with its arguments and waits for it.
RunResult RunProgram(const std::vector<std::string>& argv);
// The absolute path of a program found on PATH, or empty.
std::string FindProgram(const std::string& name);

}  // namespace ostrevane_test
