/*
 * Converts menu colours in integer arithmetic scaled by 1000 and fills the default palette and
 * button schemes. SetDefaultColors sends its table through SetPaletteEntry, so default and
 * caller-chosen colours take the same conversion. SchemeOfState hands out pointers into the
 * caller's own schemes.
 */
#include "colors.h"

#include <algorithm>

#include "ostrevane/error_codes.h"

namespace ostrevane {
namespace {

// COLORREF keeps red in the low byte, so 0x0000FF (entry 5) is red and 0xFF0000 (entry 7) is blue.
constexpr uint32_t kDefaultColors[16] = {
    0x000000, 0xFFFFFF, 0x808080, 0x404040, 0xC0C0C0, 0x0000FF, 0x00FF00, 0xFF0000,
    0x00FFFF, 0xFF00FF, 0xFFFF00, 0x000080, 0x008000, 0x800000, 0xFF8080, 0x80FF80,
};

// Integer division truncates toward zero first; the result is then clamped.
uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

ColorScheme MakeScheme(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t k0, uint8_t k1,
                       uint8_t k2, uint8_t k3) {
  ColorScheme scheme;
  scheme.ColorIndex[0] = c0;
  scheme.ColorIndex[1] = c1;
  scheme.ColorIndex[2] = c2;
  scheme.ColorIndex[3] = c3;
  scheme.Contrast[0] = k0;
  scheme.Contrast[1] = k1;
  scheme.Contrast[2] = k2;
  scheme.Contrast[3] = k3;
  return scheme;
}

}  // namespace

YCrCb ColorRefToYCrCb(uint32_t colorRef) {
  const int r = static_cast<int>(colorRef & 0xFF);
  const int g = static_cast<int>((colorRef >> 8) & 0xFF);
  const int b = static_cast<int>((colorRef >> 16) & 0xFF);
  YCrCb entry;
  // The constants hold the offset plus 500 for rounding: 16500 is 16 * 1000 + 500. White gives
  // (859 * 255 + 16500) / 1000 = 235, with cr and cb at 128.
  entry.y = Clamp((257 * r + 504 * g + 98 * b + 16500) / 1000);
  entry.cr = Clamp((439 * r - 368 * g - 71 * b + 128500) / 1000);
  entry.cb = Clamp((-148 * r - 291 * g + 439 * b + 128500) / 1000);
  return entry;
}

uint32_t YCrCbToColorRef(const YCrCb& entry) {
  const int y = entry.y;
  const int cr = entry.cr;
  const int cb = entry.cb;
  // Offsets and rounding are folded into one constant: 1164 * 16 + 1596 * 128 - 500 = 222412. A y
  // below 16 can turn the sum negative, which Clamp brings to 0.
  const uint32_t r = Clamp((1164 * y + 1596 * cr - 222412) / 1000);
  const uint32_t g = Clamp((1164 * y - 813 * cr - 391 * cb + 135988) / 1000);
  const uint32_t b = Clamp((1164 * y + 2018 * cb - 276428) / 1000);
  return r + 256 * g + 65536 * b;
}

int32_t SetPaletteEntry(MenuPalette& palette, uint32_t colorRef, uint32_t index) {
  // Only the low byte counts: 0x105 selects slot 5, while 16 is refused and leaves the palette
  // unchanged.
  const uint32_t slot = index & 0xFF;
  if (slot > 15) {
    return kErrInvalidPaletteNumber;
  }
  palette[slot] = ColorRefToYCrCb(colorRef);
  return 0;
}

void SetDefaultColors(MenuPalette& palette, BtnClrSchemes& schemes) {
  for (uint32_t k = 0; k < 16; ++k) {
    SetPaletteEntry(palette, kDefaultColors[k], k);
  }
  // Arguments are four palette indexes, then their four contrasts. The states differ mainly in the
  // second index: 7 blue, 8 yellow, 9 magenta.
  schemes.Normal = MakeScheme(0, 7, 5, 2, 0, 15, 0, 15);
  schemes.Selected = MakeScheme(0, 8, 5, 4, 0, 15, 15, 15);
  schemes.Activated = MakeScheme(0, 9, 5, 4, 0, 15, 15, 15);
}

ColorScheme* SchemeOfState(BtnClrSchemes& schemes, int32_t state) {
  switch (state) {
    case 1: return &schemes.Normal;
    case 2: return &schemes.Selected;
    case 3: return &schemes.Activated;
    default: return nullptr;
  }
}

}  // namespace ostrevane

// The exported structures copy member by member.
DVDB_ColorPalette& DVDB_ColorPalette::operator=(const DVDB_ColorPalette& other) {
  std::copy(std::begin(other.Color), std::end(other.Color), std::begin(Color));
  return *this;
}

ColorScheme& ColorScheme::operator=(const ColorScheme& other) {
  std::copy(std::begin(other.ColorIndex), std::end(other.ColorIndex), std::begin(ColorIndex));
  std::copy(std::begin(other.Contrast), std::end(other.Contrast), std::begin(Contrast));
  return *this;
}

BtnClrSchemes& BtnClrSchemes::operator=(const BtnClrSchemes& other) {
  // Each member goes through ColorScheme's own operator=, which copies both arrays.
  Normal = other.Normal;
  Selected = other.Selected;
  Activated = other.Activated;
  return *this;
}
