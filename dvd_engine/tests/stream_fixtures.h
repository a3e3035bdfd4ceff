#pragma once
// Program streams made by ffmpeg for the stream tests, and a recorder of the
// progress the build steps report.

#include <functional>
#include <string>
#include <vector>

#include "build_progress.h"
#include "test_support.h"

namespace ostrevane_test {

struct StreamSpec {
  std::string standard = "ntsc";  // ntsc or pal
  std::string size = "720x480";
  std::string aspect = "4:3";
  std::string audio = "ac3";  // ac3, mp2, lpcm or none
  int channels = 2;
  double seconds = 3;
};

// Makes the stream with make_dvd_stream.sh; an empty path when ffmpeg is
// missing or failed.
fs::path MakeDvdStream(const fs::path& dir, const std::string& name, const StreamSpec& spec);

class ProgressRecorder : public ostrevane::BuildProgressTarget {
 public:
  struct Report {
    int phase;
    double percent;
    int titleIndex;
  };
  int ReportProgress(int phase, double stepPercent, int titleIndex) override;

  std::vector<Report> reports;
  int cancelAtReport = -1;  // answer 1 at this report (0-based)
  std::function<void(const Report&)> onReport;  // called at every report, before it is answered
};

}  // namespace ostrevane_test
