// CTolvaringAPI: menus and their buttons.

#include <algorithm>

#include "bmp_reader.h"
#include "error_context.h"
#include "file_access.h"
#include "model.h"
#include "ostrevane/ostrevane.h"
#include "utf16.h"

using namespace ostrevane;

namespace {

// These bounds are inclusive. Right and bottom start and end one higher than left and top, which
// leaves room for a button one unit wide at either edge.
constexpr uint16_t kMinLeft = 40, kMaxLeft = 678;
constexpr uint16_t kMinTop = 40, kMaxTop = 534;
constexpr uint16_t kMinRight = 41, kMaxRight = 679;
constexpr uint16_t kMinBottom = 41, kMaxBottom = 535;
constexpr int32_t kMaskBitsPerPixel = 24;
constexpr int32_t kMaskWidthLimit = 600;   // the width must stay below
constexpr int32_t kMaskHeightLimit = 400;  // the height must stay below

}  // namespace

// The file is checked before the menu is touched, so a missing file leaves the present main menu
// in place. Success returns the menu's identifier, not kOk, so callers must test for a negative
// result.
int32_t CTolvaringAPI::AddMainMenu(const char16_t* videoFile) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  const std::u16string file = FromCaller(videoFile);
  if (!FileExists(file)) {
    SetErrorFile(file);
    return kErrFileMissing;
  }
  CDVDMenu& menu = m_pSettings->mainMenu;
  // Comes before the assignments so that it cannot undo the file and identifier set next.
  menu.Reset();
  menu.videoFile = file;
  menu.id = kMainMenuId;
  return kMainMenuId;
}

int32_t CTolvaringAPI::AddTitleMenu(int32_t title, const char16_t* videoFile) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  const std::u16string file = FromCaller(videoFile);
  if (!FileExists(file)) {
    SetErrorFile(file);
    return kErrFileMissing;
  }
  // Checked after the file, so a call with both a missing file and a wrong title reports the file.
  if (!m_pSettings->HasTitle(title)) {
    return kErrInvalidTitleNumber;
  }
  CDVDMenu& menu = m_pSettings->Title(title).menu;
  menu.Reset();
  menu.videoFile = file;
  menu.id = TitleMenuId(title);
  return menu.id;
}

// Replaces the video only; buttons and colours stay, unlike with AddMainMenu and AddTitleMenu,
// which reset the menu. The file is not looked for here, so a path that does not exist yet is
// accepted.
int32_t CTolvaringAPI::SetMenuFile(int32_t menuId, const char16_t* videoFile) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  if (videoFile == nullptr) {
    return kErrInvalidFileName;
  }
  CDVDMenu* menu = m_pSettings->MenuIndexFromId(menuId);
  if (!menu) {
    return kErrInvalidMenuId;
  }
  menu->videoFile = videoFile;
  return kOk;
}

const char16_t* CTolvaringAPI::GetMenuFileName(int32_t menuId) const {
  const CDVDMenu* menu = m_pSettings ? m_pSettings->MenuIndexFromId(menuId) : nullptr;
  // The pointer leads into the menu's own string and is good only until that string changes.
  return menu ? menu->videoFile.c_str() : nullptr;
}

int32_t CTolvaringAPI::GetMenuID(int32_t isMain, int32_t title) const {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  if (isMain != 0) {
    return m_pSettings->mainMenu.id;
  }
  if (!m_pSettings->HasTitle(title)) {
    return kErrInvalidTitleNumber;
  }
  return m_pSettings->Title(title).menu.id;
}

int32_t CTolvaringAPI::DeleteMenu(int32_t menuId) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  CDVDMenu* menu = m_pSettings->MenuIndexFromId(menuId);
  if (!menu) {
    return kErrInvalidMenuId;
  }
  // The menu is a member of the settings or of its title, so it is reset in place and no other
  // menu moves.
  menu->Reset();
  return kOk;
}

int32_t CTolvaringAPI::AddMenuBtn(int32_t menuId, uint16_t left, uint16_t top, uint16_t right,
                                  uint16_t bottom, uint32_t action, uint32_t actionValue,
                                  const char16_t* maskFile) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  CDVDMenu* menu = m_pSettings->MenuIndexFromId(menuId);
  if (!menu) {
    return kErrInvalidMenuId;
  }
  if (menu->buttonCount >= kMaxButtons) {
    return kErrInvalidButtonIndex;
  }
  // The count goes up first because SetMenuBtn accepts only numbers up to the count, and the new
  // button must already be one of them.
  const int32_t before = menu->buttonCount++;
  const int32_t result =
      SetMenuBtn(menuId, before + 1, left, top, right, bottom, action, actionValue, maskFile);
  if (result < 0) {
    // Values that a failed mask check wrote to the slot now lie beyond the count, and the next
    // added button overwrites them.
    menu->buttonCount = before;
    return result;
  }
  // Returns the count from before the call: with two buttons present it returns 2, while the new
  // button is addressed as number 3.
  return before;
}

int32_t CTolvaringAPI::SetMenuBtn(int32_t menuId, int32_t button, uint16_t left, uint16_t top,
                                  uint16_t right, uint16_t bottom, uint32_t action,
                                  uint32_t actionValue, const char16_t* maskFile) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  CDVDMenu* menu = m_pSettings->MenuIndexFromId(menuId);
  if (!menu) {
    return kErrInvalidMenuId;
  }
  if (top < kMinTop || top > kMaxTop || left < kMinLeft || left > kMaxLeft) {
    return kErrInvalidButtonPosition;
  }
  const std::u16string mask = FromCaller(maskFile);
  // Only a rectangle uses the caller's right and bottom, so only there are they checked. A mask
  // button gets both from the size of its bitmap.
  if (maskFile == nullptr) {
    if (bottom < kMinBottom || bottom > kMaxBottom || right < kMinRight || right > kMaxRight ||
        right <= left || bottom <= top) {
      return kErrInvalidButtonPosition;
    }
  } else if (!FileExists(mask)) {
    SetErrorFile(mask);
    return kErrFileMissing;
  }
  // The last check before the record is written; a call refused up to here leaves the button
  // unchanged.
  if (button < 1 || button > menu->buttonCount) {
    return kErrInvalidButtonIndex;
  }
  CDVDMenuButton& record = menu->Button(button);
  record.left = left;
  record.right = right;
  record.top = top;
  record.bottom = bottom;
  // The action is kept in its stored form, and GetButton turns it back with ApiAction.
  record.action = StoredActionCode(action);
  record.actionValue = actionValue;
  if (maskFile == nullptr) {
    record.kind = kButtonRectangle;
    record.maskFile.clear();
    return kOk;
  }
  // A failing mask check leaves the record with the values above and its old kind and mask.
  BmpImage image;
  if (!LoadBmp(mask, image, false)) {
    SetErrorFile(mask);
    return kErrMaskLoadFailed;
  }
  if (image.bitsPerPixel != kMaskBitsPerPixel) {
    SetErrorFile(mask);
    return kErrMaskNot24Bpp;
  }
  if (image.width >= kMaskWidthLimit || image.height >= kMaskHeightLimit) {
    SetErrorFile(mask);
    return kErrMaskTooLarge;
  }
  // A 200 x 80 bitmap at left 100, top 50 gives right 300 and bottom 130. The largest right edge,
  // 678 + 599 = 1277, fits 16 bits.
  record.right = static_cast<uint16_t>(left + image.width);
  record.bottom = static_cast<uint16_t>(top + image.height);
  record.kind = kButtonMask;
  record.maskFile = mask;
  return kOk;
}

// The numbers are written before the mask path is tried, so kErrBufferTooSmall still leaves them
// filled in. The earlier errors write nothing.
int32_t CTolvaringAPI::GetButton(int32_t menuId, int32_t button, int32_t* left, int32_t* top,
                                 int32_t* right, int32_t* bottom, int32_t* action,
                                 int32_t* actionValue, int32_t* isMask, char16_t* maskFile,
                                 int32_t maskFileLength) const {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  const CDVDMenu* menu = m_pSettings->MenuIndexFromId(menuId);
  if (!menu) {
    return kErrInvalidMenuId;
  }
  if (button < 1 || button > menu->buttonCount) {
    return kErrInvalidButtonIndex;
  }
  const CDVDMenuButton& record = menu->Button(button);
  const auto put = [](int32_t* out, int32_t value) {
    if (out) {
      *out = value;
    }
  };
  put(left, record.left);
  put(top, record.top);
  put(right, record.right);
  put(bottom, record.bottom);
  put(action, ApiAction(record.action));
  put(actionValue, static_cast<int32_t>(record.actionValue));
  const bool mask = record.kind == kButtonMask;
  put(isMask, mask ? 1 : 0);
  if (mask) {
    // The length must exceed the path's size to leave room for the zero: a path of 10 units needs
    // 11. The signed 64-bit comparison makes a negative length count as too small.
    if (maskFile == nullptr || maskFileLength <= static_cast<int64_t>(record.maskFile.size())) {
      return kErrBufferTooSmall;
    }
    std::copy(record.maskFile.begin(), record.maskFile.end(), maskFile);
    maskFile[record.maskFile.size()] = u'\0';
  } else if (maskFile != nullptr && maskFileLength > 0) {
    maskFile[0] = u'\0';
  }
  return kOk;
}

int32_t CTolvaringAPI::GetButtonCount(int32_t menuId) const {
  const CDVDMenu* menu = m_pSettings ? m_pSettings->MenuIndexFromId(menuId) : nullptr;
  // An unknown menu counts as having no buttons; no error code is returned.
  return menu ? menu->buttonCount : 0;
}

int32_t CTolvaringAPI::DeleteButton(int32_t menuId, int32_t button) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  CDVDMenu* menu = m_pSettings->MenuIndexFromId(menuId);
  if (!menu) {
    return kErrInvalidMenuId;
  }
  if (button < 1 || button > menu->buttonCount) {
    return kErrInvalidButtonIndex;
  }
  // Moves the later buttons down by one: deleting button 2 of 4 copies 3 to 2 and 4 to 3. Numbers
  // a caller holds for later buttons are therefore one too high afterwards.
  for (int32_t b = button; b < menu->buttonCount; ++b) {
    menu->Button(b) = menu->Button(b + 1);
  }
  --menu->buttonCount;
  return kOk;
}
