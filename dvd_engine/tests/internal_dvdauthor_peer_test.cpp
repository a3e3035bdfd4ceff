// Peer checks against dvdauthor: the navigation commands and a title's
// program chain that it writes for the same statements and cells.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "field_encoders.h"
#include "model.h"
#include "nav_command_text.h"
#include "program_chain.h"
#include "stream_info.h"
#include "test_support.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;
using Bytes = std::vector<uint8_t>;

// The commands of a PGC in an IFO image, as hex lines.
std::vector<std::string> CommandsOfPgc(const std::vector<uint8_t>& ifo, size_t pgc) {
  const size_t table = pgc + ReadBE16(&ifo[pgc + 228]);
  const size_t count = size_t{ReadBE16(&ifo[table])} + ReadBE16(&ifo[table + 2]);
  std::vector<std::string> lines;
  for (size_t i = 0; i < count; ++i) {
    lines.push_back(Hex(&ifo[table + 8 + 8 * i], 8));
  }
  return lines;
}

// The PGCs of the first language unit of a menu PGCI_UT whose sector is at `pointer`.
std::vector<std::vector<std::string>> MenuCommands(const std::vector<uint8_t>& ifo, size_t pointer) {
  const size_t table = size_t{ReadBE32(&ifo[pointer])} * 2048;
  const size_t unit = table + ReadBE32(&ifo[table + 12]);
  std::vector<std::vector<std::string>> menus;
  for (size_t i = 0; i < ReadBE16(&ifo[unit]); ++i) {
    menus.push_back(CommandsOfPgc(ifo, unit + ReadBE32(&ifo[unit + 8 + 8 * i + 4])));
  }
  return menus;
}

// One line of a command set.
std::string SetLine(int set, int count, int line, int title, int titles, int noMainMenu, int secondFlag) {
  return Lines(set, count, title, titles, noMainMenu, secondFlag)[static_cast<size_t>(line - 1)];
}

// A DVD-Video authored by dvdauthor from a 2-second clip: first play, three
// main-menu PGCs, three title-set menu PGCs and a title of two chapters, each
// with statements whose bytes the engine's encoders must reproduce.
class EngineDvdauthorPeer : public testing::Test {
 protected:
  void SetUp() override {
    const std::string ffmpeg = FindProgram("ffmpeg");
    const std::string dvdauthor = FindProgram("dvdauthor");
    if (ffmpeg.empty() || dvdauthor.empty()) {
      GTEST_SKIP() << "ffmpeg or dvdauthor is not installed";
    }
    const fs::path dir = FreshTestDir();
    const fs::path clip = dir / "clip.mpg";
    const RunResult made = RunProgram({ffmpeg, "-v", "error", "-f", "lavfi", "-i",
                                       "color=c=black:size=720x480:rate=30000/1001:duration=2", "-f", "lavfi",
                                       "-i", "anullsrc=r=48000:cl=stereo", "-t", "2", "-target", "ntsc-dvd",
                                       "-y", clip.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string vob = "<vob file=\"" + clip.string() + "\"/>";
    const std::string twoChapters = "<vob file=\"" + clip.string() + "\" chapters=\"0,1\"/>";
    const fs::path xml = dir / "disc.xml";
    std::ofstream(xml) << "<dvdauthor dest=\"" << (dir / "dvd").string() << "\"><vmgm>"
                       << "<fpc>g1=1; g2=1; g3=0; g4=3; g5=1; g6=0; jump vmgm menu 1;</fpc><menus>"
                       << "<pgc><pre>g11=1; jump titleset 1 menu;</pre>" << vob << "</pgc>"
                       << "<pgc><pre>if (g3 == g11) jump title 2;</pre>" << vob << "</pgc>"
                       << "<pgc><pre>jump title 1;</pre>" << vob << "</pgc>"
                       << "</menus></vmgm><titleset><menus>"
                       << "<pgc entry=\"root\"><pre>jump title 1 chapter 2;</pre>" << vob << "</pgc>"
                       << "<pgc><pre>jump vmgm menu 1;</pre>" << vob << "</pgc>"
                       << "<pgc><pre>jump title 1;</pre>" << vob << "</pgc>"
                       << "</menus><titles><pgc><pre>g5=1;</pre>" << twoChapters
                       << "<post>g5=1; g3=12; call vmgm menu 1 resume 1;</post></pgc></titles></titleset>"
                       << "<titleset><titles><pgc>" << vob << "</pgc></titles></titleset></dvdauthor>\n";
    ::setenv("VIDEO_FORMAT", "NTSC", 1);
    const RunResult authored = RunProgram({dvdauthor, "-x", xml.string()});
    ASSERT_EQ(authored.exitCode, 0) << authored.err;
    vmg = ReadBytes(dir / "dvd" / "VIDEO_TS" / "VIDEO_TS.IFO");
    vts = ReadBytes(dir / "dvd" / "VIDEO_TS" / "VTS_01_0.IFO");
    ASSERT_GT(vmg.size(), 4 * 2048u);
    ASSERT_GT(vts.size(), 4 * 2048u);
  }

  // VTS_PGCIT, which holds the title's one PGC.
  size_t TitlePgcTable() const { return size_t{ReadBE32(&vts[204])} * 2048; }

  Bytes vmg;
  Bytes vts;
};

// dvdauthor ends each menu's pre commands with an exit of its own as the post command.
TEST_F(EngineDvdauthorPeer, SameCommandBytes) {
  const std::string exitCommand = "30 01 00 00 00 00 00 00";

  EXPECT_EQ(CommandsOfPgc(vmg, ReadBE32(&vmg[132])), Lines(1, 7, 1, 3, 1, 1));
  const auto mainMenus = MenuCommands(vmg, 200);
  ASSERT_EQ(mainMenus.size(), 3u);
  EXPECT_EQ(mainMenus[0], (std::vector<std::string>{SetLine(2, 13, 8, 1, 2, 0, 1), ButtonCommand(kActionTitleMenu, 1),
                                                    exitCommand}));
  EXPECT_EQ(mainMenus[1], (std::vector<std::string>{SetLine(2, 13, 9, 1, 2, 0, 1), exitCommand}));
  EXPECT_EQ(mainMenus[2], (std::vector<std::string>{SetLine(2, 13, 3, 1, 2, 0, 1), exitCommand}));

  const auto titleMenus = MenuCommands(vts, 208);
  ASSERT_GE(titleMenus.size(), 3u);
  EXPECT_EQ(titleMenus[0], (std::vector<std::string>{ButtonCommand(kActionPlayChapter, 2), exitCommand}));
  EXPECT_EQ(titleMenus[1], (std::vector<std::string>{ButtonCommand(kActionMainMenu, 0), exitCommand}));
  EXPECT_EQ(titleMenus[2], (std::vector<std::string>{Lines(7, 1, 1, 2, 0, 1)[0], exitCommand}));

  const size_t titles = TitlePgcTable();
  std::vector<std::string> title = Lines(5, 1, 12, 20, 0, 1);
  const std::vector<std::string> post = Lines(6, 3, 12, 20, 0, 1);
  title.insert(title.end(), post.begin(), post.end());
  EXPECT_EQ(CommandsOfPgc(vts, titles + ReadBE32(&vts[titles + 12])), title);
}

// dvdauthor's seconds and frames of a BCD playback time, as a duration that
// the engine's encoder turns back into the same frame.
double DurationOfBcd(const uint8_t* bcd) {
  const auto number = [](uint8_t b) { return (b >> 4) * 10 + (b & 15); };
  const double rate = (bcd[3] >> 6) == 3 ? 30.0 : 25.0;
  const int seconds = number(bcd[0]) * 3600 + number(bcd[1]) * 60 + number(bcd[2]);
  return seconds + (number(bcd[3] & 0x3F) + 0.5) / rate;
}

// Given dvdauthor's cells, the title PGC is byte for byte dvdauthor's, but
// for the cell category, which is 0x02 (STC discontinuity) for every cell.
TEST_F(EngineDvdauthorPeer, SameTitleProgramChain) {
  const size_t table = TitlePgcTable();
  ASSERT_EQ(ReadBE16(&vts[table]), 1);
  const uint8_t* theirs = &vts[table + ReadBE32(&vts[table + 12])];
  const size_t theirSize = ReadBE32(&vts[table + 4]) + 1 - ReadBE32(&vts[table + 12]);
  const size_t playbackAt = ReadBE16(theirs + 232);
  const size_t positionAt = ReadBE16(theirs + 234);
  const int cellCount = theirs[3];
  const int programCount = theirs[2];
  ASSERT_EQ(programCount, 2);
  ASSERT_GE(cellCount, 2);
  std::vector<PgcCell> cells;
  for (int i = 0; i < cellCount; ++i) {
    const uint8_t* entry = theirs + playbackAt + 24 * static_cast<size_t>(i);
    const uint8_t* position = theirs + positionAt + 4 * static_cast<size_t>(i);
    PgcCell cell;
    cell.duration = DurationOfBcd(entry + 4);
    cell.firstVobuStart = ReadBE32(entry + 8);
    cell.lastVobuStart = ReadBE32(entry + 16);
    cell.lastVobuEnd = ReadBE32(entry + 20);
    cell.partIndex = ReadBE16(position) - 1;
    cell.cellInPart = position[3] - 1;
    cells.push_back(cell);
  }
  std::vector<int32_t> chapterCells;
  for (int i = 0; i < programCount; ++i) {
    chapterCells.push_back(theirs[ReadBE16(theirs + 230) + static_cast<size_t>(i)] - 1);
  }
  const PgcSource source{chapterCells, kNtsc};
  CPgcBlock ours;
  ASSERT_EQ(ours.BuildPgc(cells, &source, kPgcTitle, 12, 1, nullptr, 0, 1), 0);
  ASSERT_EQ(ours.Size(), theirSize);
  for (size_t i = 0; i < ours.Size(); ++i) {
    const bool isCategory = i >= playbackAt && i < positionAt && (i - playbackAt) % 24 == 0;
    if (isCategory) {
      EXPECT_EQ(ours.Data()[i], 0x02) << "cell category at " << i;
    } else {
      EXPECT_EQ(ours.Data()[i], theirs[i]) << "byte " << i;
    }
  }
}

}  // namespace
}  // namespace ostrevane_test
