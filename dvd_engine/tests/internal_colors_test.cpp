// The colour formulas on their own: Y, Cr, Cb values and clamping.

#include <gtest/gtest.h>

#include "colors.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;

// Converts colours both ways and checks the two lookups that go with them, palette entry and
// button state. A colour value holds red in its lowest byte, so 0x0000FF is red, and its top byte
// is ignored. Luma runs from 16 for black to 235 for white, with 128 as neutral chroma.
TEST(EngineColors, ColorRefToYCrCb) {
  const struct {
    uint32_t colorRef;
    int y, cr, cb;
  } cases[] = {
      {0x000000, 16, 128, 128},  {0xFFFFFF, 235, 128, 128}, {0x0000FF, 82, 240, 90},
      {0xFF0000, 41, 110, 240},  {0x00FF00, 145, 34, 54},   {0xFF000000, 16, 128, 128},
  };
  for (const auto& c : cases) {
    const YCrCb e = ColorRefToYCrCb(c.colorRef);
    EXPECT_EQ(e.y, c.y) << std::hex << c.colorRef;
    EXPECT_EQ(e.cr, c.cr) << std::hex << c.colorRef;
    EXPECT_EQ(e.cb, c.cb) << std::hex << c.colorRef;
  }
}

TEST(EngineColors, YCrCbToColorRefClamps) {
  EXPECT_EQ(YCrCbToColorRef({16, 128, 128}), 0x000000u);
  EXPECT_EQ(YCrCbToColorRef({235, 128, 128}), 0xFFFFFFu);
  EXPECT_EQ(YCrCbToColorRef({255, 255, 255}), 0xFF7DFFu);  // red and blue above 255
  EXPECT_EQ(YCrCbToColorRef({0, 0, 0}), 0x008700u);        // red and blue below 0
}

// The index is cut to its low byte before the range check: 0x105 becomes 5 and is stored, 0x1FF
// becomes 255 and is refused.
TEST(EngineColors, SetPaletteEntryUsesTheLowByteOfTheIndex) {
  MenuPalette palette;
  EXPECT_EQ(SetPaletteEntry(palette, 0xFFFFFF, 15), 0);
  EXPECT_EQ(palette[15].y, 235);
  EXPECT_EQ(SetPaletteEntry(palette, 0xFFFFFF, 16), -2005);
  EXPECT_EQ(SetPaletteEntry(palette, 0xFFFFFF, 0x1FF), -2005);
  EXPECT_EQ(SetPaletteEntry(palette, 0xFFFFFF, 0x105), 0);
  EXPECT_EQ(palette[5].y, 235);
}

// The result points into the given schemes, hence the comparison of addresses; a state outside 1
// to 3 gives null.
TEST(EngineColors, SchemeOfState) {
  BtnClrSchemes schemes;
  EXPECT_EQ(SchemeOfState(schemes, 1), &schemes.Normal);
  EXPECT_EQ(SchemeOfState(schemes, 2), &schemes.Selected);
  EXPECT_EQ(SchemeOfState(schemes, 3), &schemes.Activated);
  EXPECT_EQ(SchemeOfState(schemes, 0), nullptr);
  EXPECT_EQ(SchemeOfState(schemes, 4), nullptr);
}

}  // namespace
}  // namespace ostrevane_test
