// Menu palettes and button colour schemes through the public interface.

#include "api_fixture.h"

namespace ostrevane_test {
namespace {

// Starts each test with a main menu, whose handle is 1. The menu of title n has the handle n *
// 1000 + 1, so 2001 belongs to title 2. The assertion in SetUp keeps a test body from running
// without that menu.
class EngineColorTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(engine.AddMainMenu(U16(menuVideo).c_str()), 1);
  }

  // Asks for the schemes alone, with null for the palette. EXPECT is used because a fatal
  // assertion cannot stand in a function that returns a value.
  BtnClrSchemes Schemes(int32_t menu) {
    BtnClrSchemes schemes;
    EXPECT_EQ(engine.GetPalette(menu, nullptr, &schemes), 0);
    return schemes;
  }

  DVDB_ColorPalette Palette(int32_t menu) {
    DVDB_ColorPalette palette;
    EXPECT_EQ(engine.GetPalette(menu, &palette, nullptr), 0);
    return palette;
  }
};

// Expects the four colour indexes first and then the four contrasts, both from 0; entry k belongs
// to pixel k + 1 of SetMenuBtnClrCode.
void ExpectScheme(const ColorScheme& s, std::array<int, 8> expected) {
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(s.ColorIndex[k], expected[k]) << "colour " << k;
    EXPECT_EQ(s.Contrast[k], expected[k + 4]) << "contrast " << k;
  }
}

TEST_F(EngineColorTest, DefaultsComeBackThroughTheConversions) {
  // The integer formulas do not round-trip every colour exactly.
  const uint32_t expected[16] = {
      0x000000, 0xFFFFFF, 0x808080, 0x404040, 0xC0C0C0,
      0x0001FF,  // red: green 1
      0x01FF00,  // green: blue 1
      0xFF0000, 0x00FFFF,
      0xFF01FF,  // magenta: green 1
      0xFFFF01,  // cyan: red 1
      0x000080,
      0x018001,  // dark green: red and blue 1
      0x800101,  // navy: red and green 1
      0xFF7F80,  // light blue: green 127
      0x80FF80,
  };
  // Colours hold red in the low byte and blue in the high one, so 0x0001FF is red with a green of
  // 1.
  const DVDB_ColorPalette palette = Palette(1);
  for (size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(palette.Color[k], expected[k]) << "index " << k;
  }
  const BtnClrSchemes schemes = Schemes(1);
  ExpectScheme(schemes.Normal, {0, 7, 5, 2, 0, 15, 0, 15});
  ExpectScheme(schemes.Selected, {0, 8, 5, 4, 0, 15, 15, 15});
  ExpectScheme(schemes.Activated, {0, 9, 5, 4, 0, 15, 15, 15});
}

TEST_F(EngineColorTest, SetMenuPalColor) {
  AddTitles(2);
  ASSERT_EQ(engine.AddTitleMenu(2, U16(menuVideo).c_str()), 2001);
  // Palette positions count from 1 here but from 0 in the structure: 16 sets Color[15]. Pure blue,
  // 0xFF0000, is among the colours that come back unchanged.
  EXPECT_EQ(engine.SetMenuPalColor(1, 16, 0xFF0000), 0);
  EXPECT_EQ(Palette(1).Color[15], 0xFF0000u);
  EXPECT_EQ(engine.SetMenuPalColor(1, 0, 0xFF0000), -2025);
  EXPECT_EQ(engine.SetMenuPalColor(1, 17, 0xFF0000), -2025);
  // Both the menu and the position are bad; the menu's code wins.
  EXPECT_EQ(engine.SetMenuPalColor(3001, 0, 0xFF0000), -2018);  // the menu first
  // The high byte is ignored.
  EXPECT_EQ(engine.SetMenuPalColor(2001, 3, 0xAAFFFFFF), 0);
  EXPECT_EQ(Palette(2001).Color[2], 0xFFFFFFu);
  // Each menu has its own palette: the main menu still has its default grey at this position.
  EXPECT_EQ(Palette(1).Color[2], 0x808080u);
  DVDB_ColorPalette palette;
  EXPECT_EQ(engine.GetPalette(1001, &palette, nullptr), -2018);  // title 1 has no menu
}

// One refused call: its arguments in call order and the code it must return.
struct ClrCodeCase {
  const char* name;
  int32_t menu, button, state, pixel, color, contrast;
  int32_t expected;
};

TEST_F(EngineColorTest, SetMenuBtnClrCodeChecksInOrder) {
  // The checks run pixel, colour, contrast, menu, button, state. A row whose later arguments are
  // bad too proves the order: 9, 9, 9, 1, 0, 0 fails on colour 0, although the contrast, menu and
  // button are also wrong.
  const ClrCodeCase refused[] = {
      {"pixel 5 before a bad menu", 9, 9, 9, 5, 0, 0, -2026},
      {"pixel 0", 1, 1, 1, 0, 1, 1, -2026},
      {"colour 0 before a bad contrast", 9, 9, 9, 1, 0, 0, -2025},
      {"colour 17", 1, 1, 1, 1, 17, 1, -2025},
      {"contrast 0", 9, 9, 9, 1, 1, 0, -2028},
      {"contrast 17", 1, 1, 1, 1, 1, 17, -2028},
      {"bad menu before a bad button", 9, 9, 9, 1, 1, 1, -2018},
      {"menu without buttons", 1, 1, 9, 1, 1, 1, -2013},
  };
  for (const ClrCodeCase& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine.SetMenuBtnClrCode(c.menu, c.button, c.state, c.pixel, c.color, c.contrast), c.expected);
  }
  // With one button in place, button 2 is still refused before state 9 is looked at, and only then
  // can the state check be reached.
  ASSERT_EQ(engine.AddMenuBtn(1, 50, 50, 60, 60, 3, 0, nullptr), 0);
  EXPECT_EQ(engine.SetMenuBtnClrCode(1, 2, 9, 1, 1, 1), -2013);
  EXPECT_EQ(engine.SetMenuBtnClrCode(1, 1, 0, 1, 1, 1), -2027);
  EXPECT_EQ(engine.SetMenuBtnClrCode(1, 1, 4, 1, 1, 1), -2027);

  EXPECT_EQ(engine.SetMenuBtnClrCode(1, 1, 2, 2, 9, 16), 0);
  ExpectScheme(Schemes(1).Selected, {0, 8, 5, 4, 0, 15, 15, 15});  // colour 9 is index 8
  // State 3 is the activated scheme; pixel 4 is entry 3, and colour 1 and contrast 1 are both
  // stored as 0.
  EXPECT_EQ(engine.SetMenuBtnClrCode(1, 1, 3, 4, 1, 1), 0);
  ExpectScheme(Schemes(1).Activated, {0, 9, 5, 0, 0, 15, 15, 0});
  // Pixel 1 of the normal scheme changes entry 0 of each half: colour 16 becomes 15 and contrast 8
  // becomes 7.
  EXPECT_EQ(engine.SetMenuBtnClrCode(1, 1, 1, 1, 16, 8), 0);
  ExpectScheme(Schemes(1).Normal, {15, 7, 5, 2, 7, 15, 0, 15});
}

TEST_F(EngineColorTest, SetMenuColorsReplacesOnlyWhatIsGiven) {
  BtnClrSchemes schemes;
  schemes.Normal.ColorIndex[1] = 3;
  schemes.Selected.Contrast[2] = 9;
  EXPECT_EQ(engine.SetMenuColors(1, nullptr, &schemes), 0);
  EXPECT_EQ(Palette(1).Color[1], 0xFFFFFFu);  // palette untouched
  EXPECT_EQ(Schemes(1).Normal.ColorIndex[1], 3);
  EXPECT_EQ(Schemes(1).Selected.Contrast[2], 9);
  // The default here was 9. The given schemes replace the old ones whole, so members left at 0
  // overwrite too.
  EXPECT_EQ(Schemes(1).Activated.ColorIndex[1], 0);

  DVDB_ColorPalette palette;
  // This grey survives the colour conversions exactly, so the comparisons below can be strict.
  for (uint32_t k = 0; k < 16; ++k) {
    palette.Color[k] = 0x808080;
  }
  palette.Color[4] = 0xFF0000;
  EXPECT_EQ(engine.SetMenuColors(1, &palette, nullptr), 0);
  EXPECT_EQ(Palette(1).Color[0], 0x808080u);
  EXPECT_EQ(Palette(1).Color[4], 0xFF0000u);
  EXPECT_EQ(Schemes(1).Normal.ColorIndex[1], 3);  // schemes untouched

  // No title was added, so handle 1001 names no menu.
  EXPECT_EQ(engine.SetMenuColors(1001, &palette, &schemes), -2018);
  // Giving neither structure is accepted as a call that changes nothing.
  EXPECT_EQ(engine.SetMenuColors(1, nullptr, nullptr), 0);
}

// Needs no engine, hence no fixture. Covers assignment, copy construction and the zeroed default
// palette.
TEST(EngineColorStructures, CopyMemberByMember) {
  DVDB_ColorPalette a;
  a.Color[3] = 0x123456;
  DVDB_ColorPalette b;
  b = a;
  EXPECT_EQ(b.Color[3], 0x123456u);
  BtnClrSchemes s;
  s.Activated.Contrast[3] = 7;
  BtnClrSchemes t;
  t = s;
  const BtnClrSchemes u(t);
  EXPECT_EQ(u.Activated.Contrast[3], 7);
  EXPECT_EQ(DVDB_ColorPalette().Color[15], 0u);
}

}  // namespace
}  // namespace ostrevane_test
