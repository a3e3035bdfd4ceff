#include "e2e_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace ostrevane_test {

RunResult RunTool(const std::string& name, const std::vector<std::string>& args) {
  const std::string program = FindProgram(name);
  if (program.empty()) {
    return {};
  }
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

fs::path MakeDvdStream(const fs::path& dir, const std::string& name, Tv tv, double seconds, int width) {
  const bool pal = tv == Tv::kPal;
  const int height = pal ? 576 : 480;
  const fs::path out = dir / name;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string rate = pal ? "25" : "30000/1001";
  const std::string duration = std::to_string(seconds);
  const RunResult made = RunTool(
      "ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=" + rate + ":duration=" + duration,
                 "-f", "lavfi", "-i", "sine=frequency=440:duration=" + duration, "-shortest", "-target",
                 pal ? "pal-dvd" : "ntsc-dvd", "-s", size, "-b:v", "800k", "-maxrate", "2000k", "-y", out.string()});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return out;
}

RunResult RunAuthor(const std::vector<std::string>& args) {
  const char* bin = std::getenv("VANTIRO_BIN_DIR");
  std::vector<std::string> argv{(fs::path(bin ? bin : ".") / "ostrevane_author").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

std::vector<std::string> DecodeProblems(const fs::path& videoTs) {
  std::vector<std::string> problems;
  for (const auto& entry : fs::directory_iterator(videoTs)) {
    if (entry.path().extension() != ".VOB") {
      continue;
    }
    const RunResult decoded =
        RunTool("ffmpeg", {"-v", "error", "-i", entry.path().string(), "-f", "null", "-"});
    // The null muxer's complaint about the audio's last time stamp comes from
    // the test streams themselves (ffmpeg says it of them too), not from decoding.
    std::istringstream lines(decoded.err);
    std::string messages;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("non monotonically increasing dts to muxer") == std::string::npos) {
        messages += line + "\n";
      }
    }
    if (decoded.exitCode != 0 || !messages.empty()) {
      problems.push_back(entry.path().filename().string() + ": " + messages);
    }
  }
  return problems;
}

}  // namespace ostrevane_test
