// Discs built end to end by the command-line driver from ffmpeg-made streams,
// judged by libdvdread, libdvdnav, lsdvd and ffmpeg.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dvd_checker.h"
#include "e2e_support.h"

namespace ostrevane_test {
namespace {

// Joins the problem lines so that a comparison with an empty string prints all of them when it
// fails.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

// Each test gets its own folder with an empty VIDEO_TS inside it. The tests build into out, which
// every helper then reads, so a second Build in one test writes over the first disc's files.
class EngineEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip inside SetUp also keeps the test body from running, so no body meets empty dir and
    // out paths.
    if (FindProgram("ffmpeg").empty() || FindProgram("lsdvd").empty()) {
      GTEST_SKIP() << "ffmpeg or lsdvd is not installed";
    }
    dir = FreshTestDir();
    out = dir / "VIDEO_TS";
    fs::create_directories(out);
  }

  // Puts the output folder ahead of the caller's options, whose own order matters: chapters, menus
  // and buttons belong to the title or menu named before them. The ASSERT needs a void function
  // and leaves only Build, not the calling test.
  void Build(std::vector<std::string> args) {
    args.insert(args.begin(), {"--out", out.string()});
    const RunResult built = RunAuthor(args);
    ASSERT_EQ(built.exitCode, 0) << built.err;
  }

  // Two independent judgements: CheckDiscStructure compares the information files with the VOBs,
  // while DecodeProblems has ffmpeg decode the video and audio themselves.
  void ExpectReadersAgree() {
    EXPECT_EQ(Joined(CheckDiscStructure(out)), "");
    EXPECT_EQ(Joined(DecodeProblems(out)), "");
  }

  std::string Lsdvd() {
    const RunResult listed = RunTool("lsdvd", {"-x", out.string()});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    return listed.out;
  }

  fs::path dir;
  fs::path out;
};

// Three chapter starts in an 8 second movie must give three cells, and playing must read the
// title's VOB sectors without any menu blocks coming first.
TEST_F(EngineEndToEnd, NtscTitleWithChaptersPlaysAtOnceAndWhole) {
  const fs::path movie = MakeDvdStream(dir, "movie.mpg", Tv::kNtsc, 8);
  Build({"--title", movie.string(), "--chapters", "0,2.5,5"});
  ExpectReadersAgree();

  const std::string listing = Lsdvd();
  // The text stops after the tens of seconds, so any length below ten seconds matches and frame
  // rounding around 8 seconds does no harm.
  EXPECT_NE(listing.find("Title: 01, Length: 00:00:0"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Chapters: 03, Cells: 03, Audio streams: 01"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Format: NTSC, Aspect ratio: 4/3, Width: 720, Height: 480"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Format: ac3, Frequency: 48000"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Title: 02"), std::string::npos) << listing;

  const PlayTrace trace = PlayDisc(out, {}, 1, 1'000'000);
  EXPECT_EQ(trace.error, "");
  ASSERT_FALSE(trace.cells.empty());
  EXPECT_EQ(trace.blocksBeforeTitle, 0u);
  // First play and the manager's menu domain may be passed through on the way, so the first cell
  // outside them is the one that must be chapter 1.
  const auto first = std::find_if(trace.cells.begin(), trace.cells.end(),
                                  [](const std::string& c) { return c != "fp" && c != "vmgm"; });
  ASSERT_NE(first, trace.cells.end());
  EXPECT_EQ(*first, "title 1 part 1");
  EXPECT_NE(std::find(trace.cells.begin(), trace.cells.end(), "title 1 part 3"), trace.cells.end());
  // Equal counts mean that no sector was skipped or read twice in total. If title 1 never played,
  // at() throws and the test fails.
  EXPECT_EQ(trace.titleBlocks.at(1), TitleVobSectors(out, 1));
}

// Broadcast captures start anywhere on the 33-bit clock and may wrap: the
// disc must come out as if the same stream started near zero.
TEST_F(EngineEndToEnd, TimeStampsHighOrWrappingGiveTheSameTimes) {
  const fs::path plain = MakeDvdStream(dir, "plain.mpg", Tv::kNtsc, 8);
  const std::vector<std::string> chapters{"--chapters", "0,2.5,5"};
  Build({"--title", plain.string(), chapters[0], chapters[1]});
  const std::string expected = Lsdvd();
  const std::vector<uint8_t> expectedIfo = ReadBytes(out / "VTS_01_0.IFO");
  ASSERT_NE(expected.find("Chapters: 03"), std::string::npos) << expected;

  // PTS, DTS and SCR base count 90 kHz ticks in 33 bits, so the clock returns to zero after
  // 8589934592 ticks.
  constexpr int64_t kClock = int64_t{1} << 33;
  struct Case {
    const char* name;
    int64_t shift;
  };
  // ffmpeg starts its streams about half a second in.
  for (const Case& c : {Case{"above 32 bits", (int64_t{1} << 32) + 123456},
                        Case{"wrapping in the second chapter", kClock - 4 * 90000},
                        Case{"wrapping in the last VOBU", kClock - 8 * 90000}}) {
    const fs::path moved = dir / "moved.mpg";
    // ShiftTimeStamps rewrites its file in place, so each case starts from a fresh copy; otherwise
    // the shifts would add up.
    fs::copy_file(plain, moved, fs::copy_options::overwrite_existing);
    ShiftTimeStamps(moved, c.shift);
    Build({"--title", moved.string(), chapters[0], chapters[1]});
    EXPECT_EQ(Joined(CheckDiscStructure(out)), "") << c.name;
    EXPECT_EQ(Lsdvd(), expected) << c.name;
    // Cell times, addresses and the time map hold no time stamp of their own.
    EXPECT_TRUE(ReadBytes(out / "VTS_01_0.IFO") == expectedIfo) << c.name;
  }
}

TEST_F(EngineEndToEnd, PalTitlesFollowEachOtherWithAutoNext) {
  const fs::path one = MakeDvdStream(dir, "one.mpg", Tv::kPal, 4);
  const fs::path two = MakeDvdStream(dir, "two.mpg", Tv::kPal, 3);
  Build({"--auto-next", "1", "--title", one.string(), "--title", two.string()});
  ExpectReadersAgree();

  const std::string listing = Lsdvd();
  EXPECT_NE(listing.find("Title: 02"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Format: PAL, Aspect ratio: 4/3, Width: 720, Height: 576"), std::string::npos) << listing;

  // Playback may run through two titles, so the second can only appear if the end of title 1 leads
  // on to it.
  const PlayTrace trace = PlayDisc(out, {}, 2, 1'000'000);
  EXPECT_EQ(trace.error, "");
  const auto t1 = std::find(trace.cells.begin(), trace.cells.end(), "title 1 part 1");
  const auto t2 = std::find(trace.cells.begin(), trace.cells.end(), "title 2 part 1");
  ASSERT_NE(t1, trace.cells.end()) << Joined(trace.cells);
  ASSERT_NE(t2, trace.cells.end()) << Joined(trace.cells);
  // Both iterators point into the same vector, so the comparison tells which title started first.
  EXPECT_LT(t1, t2);
  EXPECT_EQ(trace.titleBlocks.at(1), TitleVobSectors(out, 1));
  EXPECT_EQ(trace.titleBlocks.at(2), TitleVobSectors(out, 2));
}

TEST_F(EngineEndToEnd, WithoutAutoNextTheFirstTitleIsTheLast) {
  const fs::path one = MakeDvdStream(dir, "one.mpg", Tv::kNtsc, 3);
  Build({"--auto-next", "0", "--title", one.string(), "--title", one.string()});
  ExpectReadersAgree();
  // The limit stays at two titles on purpose: with one, playback would stop after title 1 anyway
  // and the absence of title 2 would prove nothing.
  const PlayTrace trace = PlayDisc(out, {}, 2, 200'000);
  EXPECT_NE(std::find(trace.cells.begin(), trace.cells.end(), "title 1 part 1"), trace.cells.end());
  EXPECT_EQ(std::find(trace.cells.begin(), trace.cells.end(), "title 2 part 1"), trace.cells.end())
      << Joined(trace.cells);
}

// A button is four numbers for its rectangle, then an action and its target. Here 1,2 goes to
// title 2's menu and 2,2 plays chapter 2 of the menu's own title.
TEST_F(EngineEndToEnd, MainMenuButtonsLeadWhereTheirActionsSay) {
  const fs::path menu = MakeDvdStream(dir, "menu.mpg", Tv::kNtsc, 1);
  const fs::path movie = MakeDvdStream(dir, "movie.mpg", Tv::kNtsc, 6);
  // Button 1 jumps to title 2's menu; title 2 has none, so its placeholder starts title 2.
  Build({"--main-menu", menu.string(), "--button", "100,100,300,160,1,2", "--button", "100,200,300,260,1,1",
         "--button", "100,300,300,360,3,0", "--title", movie.string(), "--chapters", "0,3", "--title-menu",
         menu.string(), "--button", "100,100,300,160,2,2", "--title", movie.string()});
  ExpectReadersAgree();

  // Without presses the player stops at the first still, which must be the main menu with its
  // three buttons and no title block read.
  const PlayTrace still = PlayDisc(out, {}, 1, 100'000);
  EXPECT_EQ(still.firstMenuButtons, 3) << Joined(still.cells) << still.error;
  EXPECT_EQ(still.titleBlocks.size(), 0u);

  const PlayTrace pressed = PlayDisc(out, {1}, 1, 1'000'000);
  EXPECT_EQ(pressed.error, "");
  EXPECT_NE(std::find(pressed.cells.begin(), pressed.cells.end(), "title 2 part 1"), pressed.cells.end())
      << Joined(pressed.cells);
  // Title 1 must stay out of the trace, or the button would only have reached title 2 by playing
  // through title 1.
  EXPECT_EQ(std::find(pressed.cells.begin(), pressed.cells.end(), "title 1 part 1"), pressed.cells.end())
      << Joined(pressed.cells);

  const std::string listing = Lsdvd();
  EXPECT_NE(listing.find("Title: 01, Length: 00:00:0"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Chapters: 02"), std::string::npos) << listing;
}

TEST_F(EngineEndToEnd, TitleMenuButtonsPlayTheirChapter) {
  const fs::path menu = MakeDvdStream(dir, "menu.mpg", Tv::kPal, 1);
  const fs::path movie = MakeDvdStream(dir, "movie.mpg", Tv::kPal, 8);
  Build({"--main-menu", menu.string(), "--button", "60,60,200,120,1,1", "--title", movie.string(), "--chapters",
         "0,3,6", "--title-menu", menu.string(), "--button", "60,60,200,120,3,0", "--button",
         "60,200,200,260,2,2", "--button", "60,340,200,400,2,3"});
  ExpectReadersAgree();

  // The presses go to successive menus: button 1 of the main menu opens the title menu, then
  // button 2 there, with action 2,2, starts chapter 2. Chapter 1 must therefore never show up.
  const PlayTrace trace = PlayDisc(out, {1, 2}, 1, 1'000'000);
  EXPECT_EQ(trace.error, "");
  EXPECT_EQ(trace.firstMenuButtons, 1);
  const auto menuAt = std::find(trace.cells.begin(), trace.cells.end(), "vtsm");
  const auto chapterAt = std::find(trace.cells.begin(), trace.cells.end(), "title 1 part 2");
  ASSERT_NE(menuAt, trace.cells.end()) << Joined(trace.cells);
  ASSERT_NE(chapterAt, trace.cells.end()) << Joined(trace.cells);
  EXPECT_LT(menuAt, chapterAt);
  EXPECT_EQ(std::find(trace.cells.begin(), trace.cells.end(), "title 1 part 1"), trace.cells.end())
      << Joined(trace.cells);

  // The title menu's first button leads back to the main menu.
  const PlayTrace back = PlayDisc(out, {1, 1}, 1, 1'000'000);
  // Guards back() and the index size() - 2 below.
  ASSERT_GE(back.cells.size(), 2u);
  EXPECT_EQ(back.cells.back(), "still menu");
  EXPECT_EQ(back.cells[back.cells.size() - 2], "vmgm") << Joined(back.cells);
}

TEST_F(EngineEndToEnd, NarrowPicturesKeepTheirResolutionBits) {
  // libdvdread reads these bits its own way, so the raw attribute bytes are asserted.
  const struct {
    Tv tv;
    int width;
    uint8_t first;
    uint8_t second;
  } cases[] = {{Tv::kNtsc, 704, 0x43, 0x08}, {Tv::kPal, 352, 0x53, 0x10}};
  // The picture size sits in bits 5 to 3 of the second byte: 0x08 >> 3 is 1 for width 704, and
  // 0x10 >> 3 is 2 for width 352.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // Emptying the folder keeps files of the previous case from passing for this one's.
    fs::remove_all(out);
    fs::create_directories(out);
    const fs::path movie = MakeDvdStream(dir, "movie" + std::to_string(c.width) + ".mpg", c.tv, 3, c.width);
    Build({"--title", movie.string()});
    EXPECT_EQ(Joined(CheckDiscStructure(out)), "");
    const std::vector<uint8_t> vtsi = ReadBytes(out / "VTS_01_0.IFO");
    ASSERT_GE(vtsi.size(), 2048u);
    EXPECT_EQ(vtsi[512], c.first);
    EXPECT_EQ(vtsi[513], c.second);
    const std::vector<uint8_t> vmgi = ReadBytes(out / "VIDEO_TS.IFO");
    // The four bytes at 208 are a big-endian sector number, and sectors hold 2048 bytes: 0, 0, 0,
    // 5 would give byte 10240.
    const size_t atrt = static_cast<size_t>(vmgi[208] << 24 | vmgi[209] << 16 | vmgi[210] << 8 | vmgi[211]) * 2048;
    // 12 passes the table's 8-byte header and its single 4-byte pointer, and 8 passes the end
    // address and category of the title set's entry. The copy begins with byte 256 of the title
    // set's file, so its byte 512 is found 256 bytes in. With more title sets the pointers, and so
    // the 12, would grow.
    ASSERT_GT(vmgi.size(), atrt + 12 + 8 + 258);
    EXPECT_EQ(vmgi[atrt + 12 + 8 + 256], c.first);  // the title set's attributes, copied
    EXPECT_EQ(vmgi[atrt + 12 + 8 + 257], c.second);
    // The backup files must match their originals byte for byte.
    EXPECT_EQ(ReadBytes(out / "VTS_01_0.BUP"), vtsi);
    EXPECT_EQ(ReadBytes(out / "VIDEO_TS.BUP"), vmgi);
  }
}

TEST_F(EngineEndToEnd, CancelInTheMainMenuAnalysisWritesNoTitle) {
  const fs::path menu = MakeDvdStream(dir, "menu.mpg", Tv::kNtsc, 1);
  const fs::path movie = MakeDvdStream(dir, "movie.mpg", Tv::kNtsc, 2);
  // Cancelling at 0 percent hits the menu's analysis, before any title VOB or manager file exists.
  const RunResult built = RunAuthor({"--out", out.string(), "--cancel-at", "0", "--main-menu", menu.string(),
                                     "--button", "100,100,300,160,1,1", "--title", movie.string()});
  EXPECT_EQ(built.exitCode, 1) << built.err;
  EXPECT_FALSE(fs::exists(out / "VTS_01_1.VOB"));
  EXPECT_FALSE(fs::exists(out / "VIDEO_TS.IFO"));
}

TEST_F(EngineEndToEnd, CancelLaterKeepsWhatWasWritten) {
  const fs::path movie = MakeDvdStream(dir, "movie.mpg", Tv::kNtsc, 2);
  const struct {
    const char* at;  // overall percent
    bool vob;
    bool titleSetInfo;
    bool managerInfo;
  } cases[] = {
      {"30", false, false, false},     // while the movie is analysed
      {"95.3", true, false, false},    // inside the title set's information file
      {"100", true, true, true},       // at the very end: everything is on disk
  };
  // All cases share one output folder, so they run from the earliest cancel to the latest. In
  // another order, files left by a later stage would break the checks for absence.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    const RunResult built = RunAuthor({"--out", out.string(), "--cancel-at", c.at, "--title", movie.string()});
    // A cancel counts as a failed run even at 100 percent, when every file is already there.
    EXPECT_EQ(built.exitCode, 1) << built.err;
    EXPECT_EQ(fs::exists(out / "VTS_01_1.VOB"), c.vob);
    EXPECT_EQ(fs::exists(out / "VTS_01_0.BUP"), c.titleSetInfo);
    EXPECT_EQ(fs::exists(out / "VIDEO_TS.BUP"), c.managerInfo);
  }
}

// Tests the checker rather than the engine: a disc from another authoring program must pass too,
// so a rule that only fits this engine's layout would show up here.
TEST_F(EngineEndToEnd, CheckerAcceptsAPeerMadeDisc) {
  if (FindProgram("dvdauthor").empty()) {
    GTEST_SKIP() << "dvdauthor is not installed";
  }
  const fs::path movie = MakeDvdStream(dir, "movie.mpg", Tv::kNtsc, 4);
  const fs::path peer = dir / "peer";
  ::setenv("VIDEO_FORMAT", "NTSC", 1);  // the peer wants the standard of its empty menus
  ASSERT_EQ(RunTool("dvdauthor", {"-o", peer.string(), "-t", "-c", "0,2", movie.string()}).exitCode, 0);
  // The second run writes the manager files from the title sets already in the folder, so it has
  // to follow the first.
  ASSERT_EQ(RunTool("dvdauthor", {"-o", peer.string(), "-T"}).exitCode, 0);
  EXPECT_EQ(Joined(CheckDiscStructure(peer / "VIDEO_TS", false)), "");
  const PlayTrace trace = PlayDisc(peer / "VIDEO_TS", {}, 1, 1'000'000);
  EXPECT_EQ(trace.titleBlocks.at(1), TitleVobSectors(peer / "VIDEO_TS", 1));
}

}  // namespace
}  // namespace ostrevane_test
