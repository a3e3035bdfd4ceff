// Navigation commands: the bytes of every command set and button action.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "field_encoders.h"
#include "model.h"
#include "nav_commands.h"
#include "test_support.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;
using Bytes = std::vector<uint8_t>;

std::string Hex(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i) {
      out += ' ';
    }
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

// The commands of a set as lines of hex text, one per command.
std::vector<std::string> Lines(int set, int count, int title, int titles, int noMainMenu, int secondFlag) {
  Bytes out(static_cast<size_t>(count) * 8, 0xEE);
  EXPECT_EQ(EncodePgcCommands(set, title, titles, out.data(), noMainMenu, secondFlag), 0);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    lines.push_back(Hex(out.data() + 8 * i, 8));
  }
  return lines;
}

const std::string kNop = "00 00 00 00 00 00 00 00";

TEST(EngineNavCommands, CommandCountsOfEveryKind) {
  const struct {
    int kind, titles, pre, post;
  } cases[] = {
      {1, 3, 7, 0}, {2, 1, 11, 0}, {2, 3, 15, 0}, {2, 99, 207, 0}, {3, 5, 1, 0},
      {7, 5, 1, 0}, {4, 2, 1, 3},  {5, 2, 0, 0},  {0, 2, 0, 0},
  };
  for (const auto& c : cases) {
    const PgcCommandCounts counts = GetPgcCommandCounts(c.kind, c.titles);
    EXPECT_EQ(counts.pre, c.pre) << "kind " << c.kind;
    EXPECT_EQ(counts.post, c.post) << "kind " << c.kind;
  }
}

TEST(EngineNavCommands, FirstPlayTitleMenusAndTitles) {
  EXPECT_EQ(Lines(1, 7, 1, 3, 1, 1), (std::vector<std::string>{
                                         "71 00 00 01 00 01 00 00",
                                         "71 00 00 02 00 01 00 00",
                                         "71 00 00 03 00 00 00 00",
                                         "71 00 00 04 00 03 00 00",
                                         "71 00 00 05 00 01 00 00",
                                         "71 00 00 06 00 00 00 00",
                                         "30 06 00 01 00 C0 00 00",
                                     }));
  // With a main menu GPRM1 is 0; the title count is a 16-bit immediate value.
  const std::vector<std::string> withMenu = Lines(1, 7, 1, 99, 0, 1);
  EXPECT_EQ(withMenu[0], "71 00 00 01 00 00 00 00");
  EXPECT_EQ(withMenu[3], "71 00 00 04 00 63 00 00");

  EXPECT_EQ(Lines(3, 1, 4, 5, 0, 1), (std::vector<std::string>{kNop}));
  EXPECT_EQ(Lines(5, 1, 4, 5, 0, 1), (std::vector<std::string>{"71 00 00 05 00 01 00 00"}));
  EXPECT_EQ(Lines(6, 3, 12, 20, 0, 1), (std::vector<std::string>{
                                           "71 00 00 05 00 01 00 00",
                                           "71 00 00 03 00 0C 00 00",
                                           "30 08 00 01 01 C0 00 00",
                                       }));
  EXPECT_EQ(Lines(7, 1, 4, 5, 0, 1), (std::vector<std::string>{"30 03 00 00 00 01 00 00"}));
}

TEST(EngineNavCommands, MainMenuAdvancesFromTitleToTitle) {
  // One title: the go-to target is line 9 and lines 8 to 11 do nothing.
  EXPECT_EQ(Lines(2, 11, 1, 1, 0, 1), (std::vector<std::string>{
                                          "00 B1 00 03 00 00 00 05",
                                          "00 A1 00 01 00 00 00 09",
                                          "30 02 00 00 00 01 00 00",
                                          "00 01 00 00 00 00 00 09",
                                          "00 B1 00 05 00 01 00 09",
                                          "00 A1 00 02 00 00 00 09",
                                          kNop, kNop, kNop, kNop, kNop,
                                      }));
  // Three titles: lines 8 and 9 lead to title 2, lines 10 and 11 to title 3.
  EXPECT_EQ(Lines(2, 15, 1, 3, 1, 1), (std::vector<std::string>{
                                          "00 B1 00 03 00 00 00 05",
                                          "00 A1 00 01 00 00 00 0D",
                                          "30 02 00 00 00 01 00 00",
                                          "00 01 00 00 00 00 00 0D",
                                          "00 B1 00 05 00 01 00 0D",
                                          "00 A1 00 02 00 00 00 0D",
                                          kNop,
                                          "71 00 00 0B 00 01 00 00",
                                          "30 22 00 00 00 02 03 0B",
                                          "71 00 00 0B 00 02 00 00",
                                          "30 22 00 00 00 03 03 0B",
                                          kNop, kNop, kNop, kNop,
                                      }));
  // Without auto-next every line is a no-operation, whatever was there before.
  EXPECT_EQ(Lines(2, 15, 1, 3, 0, 0), std::vector<std::string>(15, kNop));
}

TEST(EngineNavCommands, ButtonActions) {
  const struct {
    int32_t action;
    uint32_t value;
    const char* bytes;
  } cases[] = {
      {kActionTitleMenu, 3, "30 06 00 01 03 83 00 00"},
      {kActionTitleMenu, 0x85, "30 06 00 01 05 83 00 00"},  // 7 bits of title set
      {kActionPlayChapter, 2, "30 05 00 02 00 01 00 00"},
      {kActionPlayChapter, 0x7FF, "30 05 03 FF 00 01 00 00"},  // 10 bits of chapter
      {kActionMainMenu, 77, "30 06 00 01 00 C0 00 00"},
      {kActionNone, 4, "00 00 00 00 00 00 00 00"},
      {0, 4, "00 00 00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    uint8_t out[8];
    std::fill(out, out + 8, 0xEE);
    EXPECT_EQ(EncodeButtonCommand(out, c.action, c.value), 0);
    EXPECT_EQ(Hex(out, 8), c.bytes) << "action " << c.action << " value " << c.value;
  }
}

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

// One line of a command set, or one button command, as hex.
std::string SetLine(int set, int count, int line, int title, int titles, int noMainMenu, int secondFlag) {
  return Lines(set, count, title, titles, noMainMenu, secondFlag)[static_cast<size_t>(line - 1)];
}
std::string Button(int32_t action, uint32_t value) {
  uint8_t out[8];
  EXPECT_EQ(EncodeButtonCommand(out, action, value), 0);
  return Hex(out, 8);
}

// dvdauthor compiles the same statements into the same bytes (it ends each
// menu's pre commands with an exit of its own as the post command).
TEST(EngineNavCommands, SameBytesAsDvdauthor) {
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
  const std::vector<uint8_t> vmg = ReadBytes(dir / "dvd" / "VIDEO_TS" / "VIDEO_TS.IFO");
  const std::vector<uint8_t> vts = ReadBytes(dir / "dvd" / "VIDEO_TS" / "VTS_01_0.IFO");
  ASSERT_GT(vmg.size(), 4 * 2048u);
  ASSERT_GT(vts.size(), 4 * 2048u);
  const std::string exitCommand = "30 01 00 00 00 00 00 00";

  EXPECT_EQ(CommandsOfPgc(vmg, ReadBE32(&vmg[132])), Lines(1, 7, 1, 3, 1, 1));
  const auto mainMenus = MenuCommands(vmg, 200);
  ASSERT_EQ(mainMenus.size(), 3u);
  EXPECT_EQ(mainMenus[0], (std::vector<std::string>{SetLine(2, 13, 8, 1, 2, 0, 1), Button(kActionTitleMenu, 1),
                                                    exitCommand}));
  EXPECT_EQ(mainMenus[1], (std::vector<std::string>{SetLine(2, 13, 9, 1, 2, 0, 1), exitCommand}));
  EXPECT_EQ(mainMenus[2], (std::vector<std::string>{SetLine(2, 13, 3, 1, 2, 0, 1), exitCommand}));

  const auto titleMenus = MenuCommands(vts, 208);
  ASSERT_GE(titleMenus.size(), 3u);
  EXPECT_EQ(titleMenus[0], (std::vector<std::string>{Button(kActionPlayChapter, 2), exitCommand}));
  EXPECT_EQ(titleMenus[1], (std::vector<std::string>{Button(kActionMainMenu, 0), exitCommand}));
  EXPECT_EQ(titleMenus[2], (std::vector<std::string>{Lines(7, 1, 1, 2, 0, 1)[0], exitCommand}));

  const size_t titles = size_t{ReadBE32(&vts[204])} * 2048;
  std::vector<std::string> title = Lines(5, 1, 12, 20, 0, 1);
  const std::vector<std::string> post = Lines(6, 3, 12, 20, 0, 1);
  title.insert(title.end(), post.begin(), post.end());
  EXPECT_EQ(CommandsOfPgc(vts, titles + ReadBE32(&vts[titles + 12])), title);
}

TEST(EngineNavCommands, RefusesUnknownSetsAndMissingOutput) {
  uint8_t out[64] = {};
  EXPECT_EQ(EncodePgcCommands(4, 1, 1, out, 0, 1), -1003);
  EXPECT_EQ(EncodePgcCommands(8, 1, 1, out, 0, 1), -1003);
  EXPECT_EQ(EncodePgcCommands(1, 1, 1, nullptr, 0, 1), -1004);
  EXPECT_EQ(EncodeButtonCommand(nullptr, kActionMainMenu, 0), -1004);
}

}  // namespace
}  // namespace ostrevane_test
