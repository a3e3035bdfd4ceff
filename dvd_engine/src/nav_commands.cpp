#include "nav_commands.h"

#include <array>
#include <cstring>

#include "field_encoders.h"
#include "model.h"

namespace ostrevane {
namespace {

using Command = std::array<uint8_t, kNavCommandSize>;

// General parameter registers.
constexpr uint8_t kRegNoMainMenu = 1;
constexpr uint8_t kRegAdvance = 2;
constexpr uint8_t kRegEndedTitle = 3;
constexpr uint8_t kRegTitleCount = 4;
constexpr uint8_t kRegInTitle = 5;
constexpr uint8_t kRegSpare = 6;
constexpr uint8_t kRegScratch = 11;

// Comparison operators of the conditional forms.
constexpr uint8_t kCmpEqual = 2;
constexpr uint8_t kCmpNotEqual = 3;

// Jump targets of JumpSS/CallSS in byte 5.
constexpr uint8_t kVmgmPgc = 0xC0;        // a PGC of the video manager's menus
constexpr uint8_t kVtsmRootMenu = 0x83;   // the root menu of a title set
constexpr uint16_t kMainMenuPgc = 1;

// GPRMn = value.
Command SetRegister(uint8_t reg, uint16_t value) {
  Command c{0x71, 0x00, 0x00, reg};
  WriteBE16(&c[4], value);
  return c;
}

// Goto line; with a comparison of a register against an immediate value first.
Command Goto(uint8_t line) { return {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, line}; }
Command GotoIf(uint8_t reg, uint8_t cmp, uint16_t value, uint8_t line) {
  Command c{0x00, static_cast<uint8_t>(0x81 | (cmp << 4)), 0x00, reg};
  WriteBE16(&c[4], value);
  c[7] = line;
  return c;
}

Command JumpTT(uint8_t title) { return {0x30, 0x02, 0x00, 0x00, 0x00, title, 0x00, 0x00}; }
// JumpTT when two registers compare equal.
Command JumpTTIfEqual(uint8_t title, uint8_t reg1, uint8_t reg2) {
  return {0x30, static_cast<uint8_t>(0x02 | (kCmpEqual << 4)), 0x00, 0x00, 0x00, title, reg1, reg2};
}
Command JumpVtsTT(uint8_t title) { return {0x30, 0x03, 0x00, 0x00, 0x00, title, 0x00, 0x00}; }
Command JumpVtsPtt(uint8_t title, uint16_t chapter) {
  return {0x30, 0x05, static_cast<uint8_t>(chapter >> 8), static_cast<uint8_t>(chapter), 0x00, title, 0x00, 0x00};
}
Command JumpSSToMainMenu() { return {0x30, 0x06, 0x00, kMainMenuPgc, 0x00, kVmgmPgc, 0x00, 0x00}; }
Command JumpSSToTitleSetMenu(uint8_t titleSet) {
  return {0x30, 0x06, 0x00, 0x01, titleSet, kVtsmRootMenu, 0x00, 0x00};
}
Command CallSSToMainMenu(uint8_t resumeCell) {
  return {0x30, 0x08, 0x00, kMainMenuPgc, resumeCell, kVmgmPgc, 0x00, 0x00};
}

void Put(uint8_t* out, int line, const Command& c) {
  std::memcpy(out + static_cast<size_t>(line - 1) * kNavCommandSize, c.data(), c.size());
}

// Lines 1 to 4: on the first entry a disc without a main menu starts title 1.
void EncodeFirstEntry(uint8_t* out, int titleCount) {
  const auto menuLine = static_cast<uint8_t>(2 * titleCount + 7);
  Put(out, 1, GotoIf(kRegEndedTitle, kCmpNotEqual, 0, 5));
  Put(out, 2, GotoIf(kRegNoMainMenu, kCmpEqual, 0, menuLine));
  Put(out, 3, JumpTT(1));
  Put(out, 4, Goto(menuLine));
}

// The main menu's pre commands: on the first entry (GPRM3 = 0) play title 1
// when there is no main menu; after title t ended, jump to title t + 1 while
// the advance is on; otherwise fall through to the no-operation lines at L
// and play the menu.
void EncodeMainMenu(uint8_t* out, int titleCount) {
  const int n = titleCount;
  const auto menuLine = static_cast<uint8_t>(2 * n + 7);
  EncodeFirstEntry(out, titleCount);
  Put(out, 5, GotoIf(kRegInTitle, kCmpNotEqual, 1, menuLine));
  Put(out, 6, GotoIf(kRegAdvance, kCmpEqual, 0, menuLine));
  for (int k = 2; k <= n; ++k) {
    Put(out, 2 * k + 4, SetRegister(kRegScratch, static_cast<uint16_t>(k - 1)));
    Put(out, 2 * k + 5, JumpTTIfEqual(static_cast<uint8_t>(k), kRegEndedTitle, kRegScratch));
  }
}

}  // namespace

PgcCommandCounts GetPgcCommandCounts(int kind, int titleCount) {
  switch (kind) {
    case kPgcFirstPlay: return {7, 0};
    case kPgcMainMenu: return {2 * titleCount + 9, 0};
    case kPgcTitleMenu:
    case kPgcNoTitleMenu: return {1, 0};
    case kPgcTitle: return {1, 3};
    default: return {0, 0};
  }
}

int32_t EncodePgcCommands(int set, int titleNumber, int titleCount, uint8_t* out, int noMainMenu,
                          int secondFlag) {
  if (out == nullptr) {
    return kErrNoCommandOutput;
  }
  switch (set) {
    case kCmdSetFirstPlay:
      Put(out, 1, SetRegister(kRegNoMainMenu, noMainMenu ? 1 : 0));
      Put(out, 2, SetRegister(kRegAdvance, static_cast<uint16_t>(secondFlag)));
      Put(out, 3, SetRegister(kRegEndedTitle, 0));
      Put(out, 4, SetRegister(kRegTitleCount, static_cast<uint16_t>(titleCount)));
      Put(out, 5, SetRegister(kRegInTitle, 1));
      Put(out, 6, SetRegister(kRegSpare, 0));
      Put(out, 7, JumpSSToMainMenu());
      return kOk;
    case kCmdSetMainMenu:
      // Without auto-next the lines stay no-operations and the menu plays.
      std::memset(out, 0, static_cast<size_t>(GetPgcCommandCounts(kPgcMainMenu, titleCount).pre) * kNavCommandSize);
      if (secondFlag > 0) {
        EncodeMainMenu(out, titleCount);
      } else if (noMainMenu != 0) {
        // Without a main menu there would be nothing to play at all.
        EncodeFirstEntry(out, titleCount);
      }
      return kOk;
    case kCmdSetTitleMenu:
      Put(out, 1, Command{});
      return kOk;
    case kCmdSetTitlePre:
      Put(out, 1, SetRegister(kRegInTitle, 1));
      return kOk;
    case kCmdSetTitlePost:
      Put(out, 1, SetRegister(kRegInTitle, 1));
      Put(out, 2, SetRegister(kRegEndedTitle, static_cast<uint16_t>(titleNumber)));
      Put(out, 3, CallSSToMainMenu(1));
      return kOk;
    case kCmdSetNoTitleMenu:
      Put(out, 1, JumpVtsTT(1));
      return kOk;
    default:
      return kErrUnknownCommandSet;
  }
}

int32_t EncodeButtonCommand(uint8_t* out, int32_t action, uint32_t value) {
  if (out == nullptr) {
    return kErrNoCommandOutput;
  }
  Command c{};
  switch (action) {
    case kActionTitleMenu: c = JumpSSToTitleSetMenu(static_cast<uint8_t>(value & 0x7F)); break;
    case kActionPlayChapter: c = JumpVtsPtt(1, static_cast<uint16_t>(value & 0x3FF)); break;
    case kActionMainMenu: c = JumpSSToMainMenu(); break;
    default: break;  // no operation
  }
  std::memcpy(out, c.data(), c.size());
  return kOk;
}

}  // namespace ostrevane
