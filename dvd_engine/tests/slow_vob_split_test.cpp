// A movie just over 1 GiB, made by looping a short ffmpeg stream: the VOB
// writer cuts it into two part files whose addresses run on across the cut,
// and every sector that is not a navigation pack is the source's own.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "field_encoders.h"
#include "program_stream.h"
#include "stream_fixtures.h"
#include "vob_source.h"

namespace ostrevane {
namespace {

// Makes the source with ffmpeg, has CVobSource analyse it and write it out, then reads source and
// parts side by side to the last sector. Analyze runs before WriteVob, and its part and cell
// counts are asserted first because later checks use the second part file and cells[1]. Without
// ffmpeg the test is skipped, not failed.
TEST(EngineVobSplit, AMovieOverOneGibibyteBecomesTwoParts) {
  if (ostrevane_test::FindProgram("ffmpeg").empty()) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  const std::string dir = ostrevane_test::FreshTestDir().string();
  const std::string base = dir + "/base.mpg";
  const std::string ffmpeg = ostrevane_test::FindProgram("ffmpeg");
  ASSERT_EQ(ostrevane_test::RunProgram({ffmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 "testsrc=size=720x480:rate=30000/1001:duration=10", "-f", "lavfi", "-i",
                                 "sine=duration=10:sample_rate=48000", "-c:v", "mpeg2video", "-b:v", "8000k",
                                 "-minrate", "8000k", "-maxrate", "8000k", "-bufsize", "1835k", "-g", "15", "-c:a",
                                 "ac3", "-ac", "2", "-aspect", "4:3", "-f", "dvd", "file:" + base}).exitCode,
            0);
  const std::string movie = dir + "/movie.mpg";
  // A stream_loop of 105 repeats the input 105 times after the first play, so 106 plays of 10 s
  // give 1060 s. At 8000 kbit/s that is about 1.06 GB of video, and audio and pack overhead come
  // on top.
  ASSERT_EQ(ostrevane_test::RunProgram({ffmpeg, "-nostdin", "-v", "error", "-y", "-stream_loop", "105", "-i",
                                 "file:" + base, "-c", "copy", "-f", "dvd", "file:" + movie}).exitCode,
            0);
  const auto sourceBytes = std::filesystem::file_size(movie);
  // Guards the premise: with a shorter movie the two-part checks below would fail for a reason
  // that has nothing to do with the writer.
  ASSERT_GT(sourceBytes, kPartLimitBytes);
  std::filesystem::remove(base);

  const std::string out = dir + "/VIDEO_TS";
  std::filesystem::create_directories(out);
  CVobSource source;
  source.fileName = ostrevane_test::U16(movie);
  ASSERT_EQ(source.Analyze(1, nullptr, VobKind::kMovie, 0), 0);
  ASSERT_EQ(source.partCount, 2);
  ASSERT_EQ(source.cellCount, 2);
  ASSERT_EQ(source.WriteVob(ostrevane_test::U16(out), VobKind::kMovie, 0, 0, nullptr, nullptr, nullptr), 0);

  const std::string part1 = out + "/VTS_01_1.VOB";
  const std::string part2 = out + "/VTS_01_2.VOB";
  const auto size1 = std::filesystem::file_size(part1);
  const auto size2 = std::filesystem::file_size(part2);
  EXPECT_LE(size1, kPartLimitBytes);
  // The cut may neither add nor drop a sector, so the two sizes must sum exactly to the source.
  EXPECT_EQ(size1 + size2, sourceBytes);
  EXPECT_EQ(source.fileSize, sourceBytes);
  EXPECT_EQ(source.partSizes[0], size1);
  EXPECT_FALSE(std::filesystem::exists(out + "/VTS_01_3.VOB"));

  // Walk both parts against the source, a block at a time.
  std::ifstream src(movie, std::ios::binary);
  std::ifstream vob1(part1, std::ios::binary);
  std::ifstream vob2(part2, std::ios::binary);
  std::vector<char> a(kPackSize), b(kPackSize);
  uint32_t lbn = 0;
  uint32_t firstNavOfPart2 = 0;
  bool seenPart2Nav = false;
  size_t mismatches = 0;
  for (uint64_t sector = 0; sector < sourceBytes / kPackSize; ++sector, ++lbn) {
    // Both parts are open from the start and read strictly in order, so vob2 still stands at its
    // first sector when the count reaches the length of part 1.
    std::ifstream& vob = sector < size1 / kPackSize ? vob1 : vob2;
    src.read(a.data(), kPackSize);
    vob.read(b.data(), kPackSize);
    const auto* s = reinterpret_cast<const uint8_t*>(a.data());
    const auto* w = reinterpret_cast<const uint8_t*>(b.data());
    if (ClassifyPack(s).kind == kPackNavigation) {
      // The number counts from the start of the movie, not of the part, so it does not restart at
      // the cut.
      EXPECT_EQ(ReadBE32(w + 45), lbn);
      EXPECT_EQ(ReadBE16(w + 1055), sector < size1 / kPackSize ? 1u : 2u);
      if (!seenPart2Nav && sector >= size1 / kPackSize) {
        firstNavOfPart2 = ReadBE32(w + 1035);
        seenPart2Nav = true;
      }
    } else if (std::memcmp(s, w, kPackSize) != 0) {
      // Counted rather than expected one by one: a shifted copy would otherwise report a failure
      // for nearly every one of some half a million sectors.
      ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0u);
  ASSERT_TRUE(seenPart2Nav);
  // The first navigation pack of part 2 must carry the sector number that follows the last one of
  // part 1.
  EXPECT_EQ(firstNavOfPart2, size1 / kPackSize);
  EXPECT_EQ(source.cells[1].vobus.front().outNavLbn, static_cast<int32_t>(size1 / kPackSize));
}

}  // namespace
}  // namespace ostrevane
