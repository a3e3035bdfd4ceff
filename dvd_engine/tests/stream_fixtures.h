#pragma once
// Test support for the stream tests: a private folder, outside programs run
// with an argument list, DVD streams made with ffmpeg, file bytes and a
// recorder of the progress the build steps report.

#include <cstdint>
#include <string>
#include <vector>

#include "build_progress.h"

namespace ostrevane::testing {

// A fresh folder under the test's sandbox.
std::string MakeTestDir(const std::string& name);

// Exit status of the program, or -1 when it could not be started; its
// standard output and error go to logFile (or are dropped).
int RunProgram(const std::vector<std::string>& argv, const std::string& logFile = "");
bool HaveProgram(const std::string& name);

struct StreamSpec {
  std::string standard = "ntsc";  // ntsc or pal
  std::string size = "720x480";
  std::string aspect = "4:3";
  std::string audio = "ac3";  // ac3, mp2, lpcm or none
  int channels = 2;
  double seconds = 3;
};

// Makes the stream in dir; an empty path when ffmpeg failed.
std::string MakeDvdStream(const std::string& dir, const std::string& name, const StreamSpec& spec);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::u16string U16(const std::string& path);

class ProgressRecorder : public BuildProgressTarget {
 public:
  struct Report {
    int phase;
    double percent;
    int titleIndex;
  };
  int ReportProgress(int phase, double stepPercent, int titleIndex) override;

  std::vector<Report> reports;
  int cancelAtReport = -1;  // answer 1 at this report (0-based)
};

}  // namespace ostrevane::testing
