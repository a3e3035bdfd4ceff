/*
 * Runs the stream script through bash and records progress reports for the tests to inspect. Each
 * failure to make a stream comes back as an empty path, so callers check that before using it.
 */
#include "stream_fixtures.h"

#include <cstdio>
#include <cstdlib>

namespace ostrevane_test {

fs::path MakeDvdStream(const fs::path& dir, const std::string& name, const StreamSpec& spec) {
  const std::string bash = FindProgram("bash");
  if (bash.empty() || FindProgram("ffmpeg").empty()) {
    return {};
  }
  const char* sourceDir = std::getenv("VANTIRO_SOURCE_DIR");
  const fs::path script = fs::path(sourceDir ? sourceDir : ".") / "dvd_engine/tests/make_dvd_stream.sh";
  const fs::path out = dir / name;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", spec.seconds);
  const RunResult made = RunProgram({bash, script.string(), out.string(), spec.standard, spec.size, spec.aspect,
                                     spec.audio, std::to_string(spec.channels), seconds});
  return made.exitCode == 0 ? out : fs::path();
}

int ProgressRecorder::ReportProgress(int phase, double stepPercent, int titleIndex) {
  reports.push_back({phase, stepPercent, titleIndex});
  if (onReport) {
    onReport(reports.back());
  }
  // Compares the index of the report just added, so 0 cancels at the first one and the default -1
  // never matches. onReport has already run and may still change cancelAtReport.
  return static_cast<int>(reports.size()) - 1 == cancelAtReport ? 1 : 0;
}

}  // namespace ostrevane_test
