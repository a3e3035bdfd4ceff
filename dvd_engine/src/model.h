#pragma once
// The authoring model behind CTolvaringAPI: one optional main menu, up to 99
// titles (movie, chapter start times, optional title menu) and up to 32
// buttons per menu with the menu's colours, the output folder and auto-next.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "colors.h"

namespace ostrevane {

inline constexpr int kMaxTitles = 99;
inline constexpr int kMaxChapters = 99;
inline constexpr int kMaxButtons = 32;
inline constexpr int32_t kMainMenuId = 1;

// Stored action codes (the API's actions 1, 2, 3 and anything else).
enum ButtonAction : int32_t {
  kActionNone = 9,
  kActionMainMenu = 10,
  kActionPlayChapter = 12,
  kActionTitleMenu = 14,
};

enum ButtonKind : int32_t { kButtonRectangle = 1, kButtonMask = 2 };

struct CDVDMenuButton {
  int32_t kind = kButtonRectangle;
  uint16_t left = 40;
  uint16_t right = 41;
  uint16_t top = 40;
  uint16_t bottom = 41;
  int32_t action = 0;  // 0 in a reset record, also meaning no command
  uint32_t actionValue = 0;
  std::u16string maskFile;  // empty for a rectangle
};

struct CDVDMenu {
  int32_t id = 0;  // 0 none, 1 main menu, t * 1000 + 1 the menu of title t
  std::u16string videoFile;
  int32_t buttonCount = 0;
  std::array<CDVDMenuButton, kMaxButtons> buttons;  // Button(1) to Button(buttonCount) in use
  MenuPalette palette;
  BtnClrSchemes schemes;

  CDVDMenu() { Reset(); }
  void Reset();
  // b from 1 to kMaxButtons.
  CDVDMenuButton& Button(int32_t b) { return buttons[static_cast<size_t>(b - 1)]; }
  const CDVDMenuButton& Button(int32_t b) const { return buttons[static_cast<size_t>(b - 1)]; }
};

struct CDVDTitle {
  CDVDMenu menu;
  std::u16string movieFile;
  int32_t chapterCount = 1;
  std::array<double, kMaxChapters> startTimes;  // StartTime(1) to StartTime(chapterCount), seconds

  CDVDTitle() { startTimes.fill(-1.0); }
  // c from 1 to kMaxChapters.
  double& StartTime(int32_t c) { return startTimes[static_cast<size_t>(c - 1)]; }
  double StartTime(int32_t c) const { return startTimes[static_cast<size_t>(c - 1)]; }
};

class CDVDSettings {
 public:
  CDVDMenu mainMenu;
  int32_t titleCount = 0;
  std::array<std::unique_ptr<CDVDTitle>, kMaxTitles> titles;  // slot t - 1 holds title t
  std::u16string outputDir;
  int32_t autoNext = 1;

  CDVDSettings() { Init(); }
  void Init();

  bool HasTitle(int32_t t) const { return t >= 1 && t <= titleCount; }
  // t from 1 to titleCount.
  CDVDTitle& Title(int32_t t) { return *titles[static_cast<size_t>(t - 1)]; }
  const CDVDTitle& Title(int32_t t) const { return *titles[static_cast<size_t>(t - 1)]; }

  // The menu an identifier names, or null (-2018 to the caller).
  CDVDMenu* MenuIndexFromId(int32_t id);
  const CDVDMenu* MenuIndexFromId(int32_t id) const;
};

int32_t TitleMenuId(int32_t title);
// API action (1, 2, 3, other) to the stored code, and back (0 for no command).
int32_t StoredActionCode(uint32_t apiAction);
int32_t ApiAction(int32_t storedCode);

}  // namespace ostrevane
