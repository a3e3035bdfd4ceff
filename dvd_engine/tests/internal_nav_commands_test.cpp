// Navigation commands: the bytes of every command set and button action.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model.h"
#include "nav_command_text.h"
#include "nav_commands.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;

// Pins down the DVD virtual machine commands byte by byte. GetPgcCommandCounts tells how many pre
// and post commands a kind of program chain needs, EncodePgcCommands writes a numbered set of
// them, and EncodeButtonCommand writes the one command behind a menu button. Commands are 8 bytes
// long and are compared as hex text. The sets depend on each other through registers: what one set
// stores, the main menu's set tests later.
TEST(EngineNavCommands, CommandCountsOfEveryKind) {
  // For kind 2 the count grows by two commands per title on top of nine fixed ones: 2 x 1 + 9 =
  // 11, 2 x 3 + 9 = 15 and 2 x 99 + 9 = 207.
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
  // A command starting with 71 loads a constant: the fourth byte is the register and the next two
  // are the value, high byte first. Register 4 receives the title count, here 3. The closing jump
  // has the same bytes as a button with kActionMainMenu.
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
  // Register 3 receives the title number 12 (0C) and register 5 a 1 before the call to the menu.
  // The main menu's commands test these two registers, so both must be loaded before control
  // leaves the title.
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
    // Filling with EE shows that all eight bytes are written, also for an action that does nothing
    // and must come out as zeros.
    std::fill(out, out + 8, 0xEE);
    EXPECT_EQ(EncodeButtonCommand(out, c.action, c.value), 0);
    EXPECT_EQ(Hex(out, 8), c.bytes) << "action " << c.action << " value " << c.value;
  }
}

TEST(EngineNavCommands, RefusesUnknownSetsAndMissingOutput) {
  uint8_t out[64] = {};
  // Set numbers are not the kinds of GetPgcCommandCounts: kind 4 has commands there, yet 4 is
  // refused as a set.
  EXPECT_EQ(EncodePgcCommands(4, 1, 1, out, 0, 1), -1003);
  EXPECT_EQ(EncodePgcCommands(8, 1, 1, out, 0, 1), -1003);
  // Set 1 is valid, so the code comes from the null output alone.
  EXPECT_EQ(EncodePgcCommands(1, 1, 1, nullptr, 0, 1), -1004);
  EXPECT_EQ(EncodeButtonCommand(nullptr, kActionMainMenu, 0), -1004);
}

}  // namespace
}  // namespace ostrevane_test
