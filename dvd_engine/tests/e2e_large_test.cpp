// A movie over 1 GiB: the engine cuts it into VOB parts that the readers take
// as one title.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dvd_checker.h"
#include "e2e_support.h"

namespace ostrevane_test {
namespace {

// Covers the crossing from one VOB file to the next, in the written addresses as well as in
// playback.
TEST(EngineEndToEndLarge, MovieOverOneGibibyteSpansTwoParts) {
  if (FindProgram("ffmpeg").empty() || FindProgram("lsdvd").empty()) {
    GTEST_SKIP() << "ffmpeg or lsdvd is not installed";
  }
  const fs::path dir = FreshTestDir();
  const fs::path out = dir / "VIDEO_TS";
  fs::create_directories(out);
  const fs::path piece = MakeDvdStream(dir, "piece.mpg", Tv::kPal, 10);
  const auto pieceSize = fs::file_size(piece);
  // Aims at about 1100 MiB: above the 1024 MiB that one part may hold, well below two full parts.
  // A 2 MiB piece gives 551 loops, and ffmpeg plays the input once more than that, so 552 copies
  // make 1104 MiB.
  const auto loops = (1100ull << 20) / pieceSize + 1;
  const fs::path movie = dir / "movie.mpg";
  const RunResult joined = RunTool("ffmpeg", {"-v", "error", "-stream_loop", std::to_string(loops), "-i",
                                              piece.string(), "-c", "copy", "-f", "dvd", "-y", movie.string()});
  ASSERT_EQ(joined.exitCode, 0) << joined.err;
  // A smaller movie would fit into one part and leave the split untested.
  ASSERT_GT(fs::file_size(movie), 1ull << 30);
  fs::remove(piece);

  const RunResult built = RunAuthor({"--out", out.string(), "--title", movie.string(), "--chapters", "0,100,700"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  EXPECT_TRUE(fs::exists(out / "VTS_01_2.VOB"));
  EXPECT_FALSE(fs::exists(out / "VTS_01_3.VOB"));
  EXPECT_LE(fs::file_size(out / "VTS_01_1.VOB"), 1ull << 30);
  // The parts together must hold as many bytes as the source, so the cut neither drops nor adds a
  // sector.
  EXPECT_EQ(TitleVobSectors(out, 1) * 2048, fs::file_size(movie));

  std::string problems;
  for (const std::string& p : CheckDiscStructure(out)) {
    problems += p + "\n";
  }
  EXPECT_EQ(problems, "");
  const RunResult listed = RunTool("lsdvd", {"-x", out.string()});
  EXPECT_NE(listed.out.find("Chapters: 03"), std::string::npos) << listed.out;

  // One GiB is already 524288 blocks, so the event budget is ten times that of the short movies.
  const PlayTrace trace = PlayDisc(out, {}, 1, 10'000'000);
  EXPECT_EQ(trace.error, "");
  EXPECT_EQ(trace.titleBlocks.at(1), TitleVobSectors(out, 1));
  EXPECT_NE(std::find(trace.cells.begin(), trace.cells.end(), "title 1 part 3"), trace.cells.end());
}

}  // namespace
}  // namespace ostrevane_test
