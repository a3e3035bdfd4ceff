#pragma once
// The 8-byte commands of the DVD virtual machine that carry the disc's
// navigation: the first-play registers, the main menu's automatic advance from
// title to title, the title-set menu placeholder, the title's pre and post
// commands, and the button commands of the menus.
//
// Registers: GPRM1 = 1 without a main menu; GPRM2 = 1 keeps the automatic
// advance going; GPRM3 = the title that has just ended (0 before any);
// GPRM4 = title count; GPRM5 = 1 after first play and around every title;
// GPRM6 = 0; GPRM11 = scratch for the title comparison.

#include <cstdint>

#include "ostrevane/error_codes.h"

namespace ostrevane {

inline constexpr int kNavCommandSize = 8;

// Program chain kinds, as the IFO writers ask for them.
enum PgcKind {
  kPgcFirstPlay = 1,
  kPgcMainMenu = 2,   // the video manager's menu
  kPgcTitleMenu = 3,  // a title set's root menu
  kPgcTitle = 4,
  kPgcNoTitleMenu = 7,  // the menu of a title set whose title has none
};

// Command sets: the kinds' own numbers, and a title's pre and post commands.
enum PgcCommandSet {
  kCmdSetFirstPlay = 1,
  kCmdSetMainMenu = 2,
  kCmdSetTitleMenu = 3,
  kCmdSetTitlePre = 5,
  kCmdSetTitlePost = 6,
  kCmdSetNoTitleMenu = 7,
};

struct PgcCommandCounts {
  int pre = 0;
  int post = 0;
};

PgcCommandCounts GetPgcCommandCounts(int kind, int titleCount);

// Writes the commands of a set (GetPgcCommandCounts gives their number) at out.
// secondFlag is the auto-next flag for set 2 and the value of GPRM2 for set 1.
// 0; -1003 for an unknown set; -1004 without output.
int32_t EncodePgcCommands(int set, int titleNumber, int titleCount, uint8_t* out, int noMainMenu,
                          int secondFlag);

// The command of a button from its stored action code (14 title menu, 12
// chapter, 10 main menu; anything else no operation). 0; -1004 without output.
int32_t EncodeButtonCommand(uint8_t* out, int32_t action, uint32_t value);

}  // namespace ostrevane
