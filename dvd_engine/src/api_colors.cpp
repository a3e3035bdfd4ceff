// CTolvaringAPI: menu palette and button colour schemes.

#include "colors.h"
#include "model.h"
#include "ostrevane/ostrevane.h"

using namespace ostrevane;

// Both checks come before the first write, so a failing call leaves the menu as it was. The
// palette is stored as YCrCb, entry by entry, while the schemes are copied as they are.
int32_t CTolvaringAPI::SetMenuColors(int32_t menuId, const DVDB_ColorPalette* palette,
                                     const BtnClrSchemes* schemes) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  CDVDMenu* menu = m_pSettings->MenuIndexFromId(menuId);
  if (!menu) {
    return kErrInvalidMenuId;
  }
  if (palette) {
    for (uint32_t k = 0; k < 16; ++k) {
      SetPaletteEntry(menu->palette, palette->Color[k], k);
    }
  }
  if (schemes) {
    menu->schemes = *schemes;
  }
  return kOk;
}

int32_t CTolvaringAPI::SetMenuPalColor(int32_t menuId, int32_t paletteNumber, uint32_t color) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  CDVDMenu* menu = m_pSettings->MenuIndexFromId(menuId);
  if (!menu) {
    return kErrInvalidMenuId;
  }
  if (paletteNumber < 1 || paletteNumber > 16) {
    return kErrInvalidColorIndex;
  }
  // Callers count from 1 and the palette from 0, so number 16 writes entry 15.
  SetPaletteEntry(menu->palette, color, static_cast<uint32_t>(paletteNumber - 1));
  return kOk;
}

// The colours belong to the menu's scheme for the given state, not to one button. The button
// number is only checked against the count, so a menu without buttons is refused.
int32_t CTolvaringAPI::SetMenuBtnClrCode(int32_t menuId, int32_t button, int32_t state,
                                         int32_t pixel, int32_t color, int32_t contrast) {
  if (pixel < 1 || pixel > 4) {
    return kErrInvalidPixelIndex;
  }
  if (color < 1 || color > 16) {
    return kErrInvalidColorIndex;
  }
  if (contrast < 1 || contrast > 16) {
    return kErrInvalidContrast;
  }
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
  // A state with no scheme gives null and is refused before anything is written.
  ColorScheme* scheme = SchemeOfState(menu->schemes, state);
  if (!scheme) {
    return kErrInvalidButtonState;
  }
  // All three numbers move from base 1 to base 0: pixel 2, color 16, contrast 1 stores palette
  // index 15 and contrast 0, fully transparent, for the pattern pixel.
  scheme->ColorIndex[pixel - 1] = static_cast<uint8_t>(color - 1);
  scheme->Contrast[pixel - 1] = static_cast<uint8_t>(contrast - 1);
  return kOk;
}

int32_t CTolvaringAPI::GetPalette(int32_t menuId, DVDB_ColorPalette* palette,
                                  BtnClrSchemes* schemes) const {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  const CDVDMenu* menu = m_pSettings->MenuIndexFromId(menuId);
  if (!menu) {
    return kErrInvalidMenuId;
  }
  if (schemes) {
    *schemes = menu->schemes;
  }
  // Converts each stored YCrCb entry back to the 0x00BBGGRR form that callers use.
  if (palette) {
    for (size_t k = 0; k < 16; ++k) {
      palette->Color[k] = YCrCbToColorRef(menu->palette[k]);
    }
  }
  return kOk;
}
