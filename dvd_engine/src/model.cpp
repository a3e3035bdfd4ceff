/*
 * Resets the model to an empty disc and translates between menu identifiers, titles and action
 * codes. A menu identifier carries its owner, so the lookup computes the title instead of
 * searching for it.
 */
#include "model.h"

namespace ostrevane {

void CDVDMenu::Reset() {
  id = 0;
  videoFile.clear();
  buttonCount = 0;
  buttons.fill(CDVDMenuButton{});
  SetDefaultColors(palette, schemes);
}

void CDVDSettings::Init() {
  mainMenu.Reset();
  for (auto& title : titles) {
    title.reset();
  }
  titleCount = 0;
  outputDir.clear();
  autoNext = 1;
}

CDVDMenu* CDVDSettings::MenuIndexFromId(int32_t id) {
  return const_cast<CDVDMenu*>(static_cast<const CDVDSettings*>(this)->MenuIndexFromId(id));
}

const CDVDMenu* CDVDSettings::MenuIndexFromId(int32_t id) const {
  if (id == kMainMenuId) {
    return mainMenu.id == kMainMenuId ? &mainMenu : nullptr;
  }
  if (id % 1000 != 1) {
    return nullptr;
  }
  // Identifier 2001 gives t = 2. The stored id is compared as well, because a title whose menu was
  // never set up holds 0 there and must yield null.
  const int32_t t = id / 1000;
  if (!HasTitle(t) || Title(t).menu.id != id) {
    return nullptr;
  }
  return &Title(t).menu;
}

int32_t TitleMenuId(int32_t title) { return title * 1000 + 1; }

int32_t StoredActionCode(uint32_t apiAction) {
  switch (apiAction) {
    case 1: return kActionTitleMenu;
    case 2: return kActionPlayChapter;
    case 3: return kActionMainMenu;
    default: return kActionNone;
  }
}

int32_t ApiAction(int32_t storedCode) {
  switch (storedCode) {
    case kActionTitleMenu: return 1;
    case kActionPlayChapter: return 2;
    case kActionMainMenu: return 3;
    default: return 0;
  }
}

}  // namespace ostrevane
