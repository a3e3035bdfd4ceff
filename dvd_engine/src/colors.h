#pragma once
// Menu colours: COLORREF (0x00BBGGRR) to the Y, Cr, Cb bytes of a menu palette
// and back with fixed integer formulas, and the default palette and schemes.

#include <array>
#include <cstdint>

#include "ostrevane/ostrevane.h"

namespace ostrevane {

struct YCrCb {
  uint8_t y = 0;
  uint8_t cr = 0;
  uint8_t cb = 0;
};

using MenuPalette = std::array<YCrCb, 16>;

YCrCb ColorRefToYCrCb(uint32_t colorRef);
uint32_t YCrCbToColorRef(const YCrCb& entry);

// Entry index (low byte 0 to 15) takes the converted colour; -2005 for a larger index.
int32_t SetPaletteEntry(MenuPalette& palette, uint32_t colorRef, uint32_t index);
// The default 16 colours and the default normal, selected and activated schemes.
void SetDefaultColors(MenuPalette& palette, BtnClrSchemes& schemes);

// The scheme of state 1 (normal), 2 (selected) or 3 (activated); null for any other.
ColorScheme* SchemeOfState(BtnClrSchemes& schemes, int32_t state);

}  // namespace ostrevane
