// Menus and buttons through the public interface.

#include <unistd.h>

#include <string>
#include <vector>

#include "api_fixture.h"

namespace ostrevane_test {
namespace {

using EngineMenuTest = EngineTest;

// One button as GetButton reports it, so that a test can compare states before and after a call.
struct Button {
  int32_t left = 0, top = 0, right = 0, bottom = 0, action = 0, value = 0, isMask = 0;
  std::u16string mask;
};

// Fetches the whole button in one call. The path buffer starts with a marker text, so an empty
// mask in the result means that GetButton really wrote an empty string. A failed read is recorded
// by EXPECT_EQ but does not stop the calling test.
Button ReadButton(const CTolvaringAPI& engine, int32_t menu, int32_t b) {
  Button button;
  char16_t path[512] = u"not touched";
  EXPECT_EQ(engine.GetButton(menu, b, &button.left, &button.top, &button.right, &button.bottom,
                             &button.action, &button.value, &button.isMask, path, 512),
            0);
  button.mask = path;
  return button;
}

TEST_F(EngineMenuTest, MainMenuComesAndGoes) {
  // A main menu that does not exist gives identifier 0, not an error code, while calls that need
  // the menu answer -2018. The refused AddMainMenu below must leave the identifier at 0, so a
  // missing file creates no menu.
  EXPECT_EQ(engine.GetMenuID(1, 0), 0);
  EXPECT_EQ(engine.SetMenuFile(1, U16(menuVideo).c_str()), -2018);
  EXPECT_EQ(engine.GetMenuFileName(1), nullptr);
  EXPECT_EQ(engine.AddMainMenu(U16(missing).c_str()), -4003);
  EXPECT_EQ(ErrorText(-4003), u"File does not exist:\n" + U16(missing));
  EXPECT_EQ(engine.GetMenuID(1, 0), 0);

  EXPECT_EQ(engine.AddMainMenu(U16(menuVideo).c_str()), 1);
  EXPECT_EQ(engine.GetMenuID(1, 0), 1);
  EXPECT_EQ(engine.GetMenuID(7, 55), 1);  // any non-zero isMain, the title is not looked at
  EXPECT_EQ(engine.GetMenuFileName(1), U16(menuVideo));
  // SetMenuFile does not look for the file; a null name is refused before the identifier.
  EXPECT_EQ(engine.SetMenuFile(1, U16(missing).c_str()), 0);
  EXPECT_EQ(engine.GetMenuFileName(1), U16(missing));
  EXPECT_EQ(engine.SetMenuFile(1, nullptr), -4009);
  EXPECT_EQ(engine.SetMenuFile(5, nullptr), -4009);

  EXPECT_EQ(engine.DeleteMenu(1), 0);
  EXPECT_EQ(engine.GetMenuID(1, 0), 0);
  EXPECT_EQ(engine.DeleteMenu(1), -2018);
}

TEST_F(EngineMenuTest, AddingTheMainMenuAgainResetsIt) {
  ASSERT_EQ(engine.AddMainMenu(U16(menuVideo).c_str()), 1);
  ASSERT_EQ(engine.AddMenuBtn(1, 50, 50, 60, 60, 3, 0, nullptr), 0);
  ASSERT_EQ(engine.SetMenuPalColor(1, 1, 0x123456), 0);
  // The identifier is 1 again, so the result alone does not show the reset. The button count and
  // the palette colour do: the button added above is gone and Color[0] is back to 0.
  ASSERT_EQ(engine.AddMainMenu(U16(menuVideo).c_str()), 1);
  EXPECT_EQ(engine.GetButtonCount(1), 0);
  DVDB_ColorPalette palette;
  ASSERT_EQ(engine.GetPalette(1, &palette, nullptr), 0);
  EXPECT_EQ(palette.Color[0], 0x000000u);
}

TEST_F(EngineMenuTest, TitleMenusAndIdentifiers) {
  AddTitles(2);
  EXPECT_EQ(engine.AddTitleMenu(3, U16(missing).c_str()), -4003);  // the file first
  EXPECT_EQ(engine.AddTitleMenu(3, U16(menuVideo).c_str()), -2011);
  EXPECT_EQ(engine.AddTitleMenu(0, U16(menuVideo).c_str()), -2011);
  // A title menu's identifier is the title number times 1000 plus 1, so title 2 gives 2001.
  EXPECT_EQ(engine.AddTitleMenu(2, U16(menuVideo).c_str()), 2001);
  EXPECT_EQ(engine.GetMenuID(0, 2), 2001);
  // Title 1 exists without a menu and gives 0. Title 0 does not exist and gives -2011. A caller
  // has to tell the two apart.
  EXPECT_EQ(engine.GetMenuID(0, 1), 0);
  EXPECT_EQ(engine.GetMenuID(0, 0), -2011);

  // Only title 2 has a menu here. 1001 and 1 are well formed but name menus that were not added,
  // and 3001 names a title past the two present. 2002 and 2000 do not end in 001. -999 and -1999
  // fit the formula for titles -1 and -2, and 1000001 fits title 1000, so the title number must be
  // range-checked after it is worked out.
  const struct {
    int32_t id;
    bool resolves;
  } ids[] = {{2001, true}, {1001, false}, {3001, false}, {1, false}, {0, false},
             {2002, false}, {2000, false}, {-999, false}, {-1999, false}, {1000001, false}};
  for (const auto& c : ids) {
    SCOPED_TRACE(c.id);
    // DeleteButton serves as a probe. The menu has no buttons, so button 1 is refused with -2013
    // once the menu is found, and with -2018 when it is not. Nothing is deleted either way.
    EXPECT_EQ(engine.DeleteButton(c.id, 1), c.resolves ? -2013 : -2018);
    EXPECT_EQ(engine.GetMenuFileName(c.id) != nullptr, c.resolves);
  }
  EXPECT_EQ(engine.DeleteMenu(2001), 0);
  EXPECT_EQ(engine.GetMenuID(0, 2), 0);
  EXPECT_EQ(engine.DeleteMenu(2001), -2018);
}

// One SetMenuBtn call and its result. Menu and button are part of the case so that a row can
// combine a bad target with a bad position and show which check comes first.
struct RectCase {
  const char* name;
  int32_t menu;
  int32_t button;
  uint16_t left, top, right, bottom;
  int32_t expected;
};

// The menu is checked first, then the position, then the button number. Accepted corners run from
// 40,40 to 679,535, and right and bottom must be greater than left and top, so 40,40,41,41 is the
// smallest rectangle at the top left and 678,534,679,535 the last one at the bottom right.
TEST_F(EngineMenuTest, SetMenuBtnChecksARectangleInOrder) {
  ASSERT_EQ(engine.AddMainMenu(U16(menuVideo).c_str()), 1);
  ASSERT_EQ(engine.AddMenuBtn(1, 50, 50, 60, 60, 3, 0, nullptr), 0);
  const RectCase cases[] = {
      {"smallest", 1, 1, 40, 40, 41, 41, 0},
      {"largest", 1, 1, 678, 534, 679, 535, 0},
      {"left 39", 1, 1, 39, 40, 41, 41, -2012},
      {"left 679", 1, 1, 679, 40, 680, 41, -2012},
      {"top 39", 1, 1, 40, 39, 41, 41, -2012},
      {"top 535", 1, 1, 40, 535, 41, 536, -2012},
      {"right equal to left", 1, 1, 100, 100, 100, 120, -2012},
      {"right 680", 1, 1, 100, 100, 680, 120, -2012},
      {"bottom equal to top", 1, 1, 100, 100, 120, 100, -2012},
      {"bottom 536", 1, 1, 100, 100, 120, 536, -2012},
      {"bad menu before bad position", 7, 1, 0, 0, 0, 0, -2018},
      {"bad position before bad button", 1, 5, 0, 0, 0, 0, -2012},
      {"button 0", 1, 0, 100, 100, 120, 120, -2013},
      {"button 2 of 1", 1, 2, 100, 100, 120, 120, -2013},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share button 1, so what is read here is what the last accepted case left. After
    // "largest" that is left 678 and right 679, and the refused cases after it must leave those
    // values alone.
    const Button before = ReadButton(engine, 1, 1);
    EXPECT_EQ(engine.SetMenuBtn(c.menu, c.button, c.left, c.top, c.right, c.bottom, 2, 4, nullptr),
              c.expected);
    const Button after = ReadButton(engine, 1, 1);
    if (c.expected == 0) {
      EXPECT_EQ(after.left, c.left);
      EXPECT_EQ(after.top, c.top);
      EXPECT_EQ(after.right, c.right);
      EXPECT_EQ(after.bottom, c.bottom);
      EXPECT_EQ(after.action, 2);
      EXPECT_EQ(after.value, 4);
      EXPECT_EQ(after.isMask, 0);
    } else {
      EXPECT_EQ(after.left, before.left);
      EXPECT_EQ(after.right, before.right);
      EXPECT_EQ(after.action, before.action);
    }
  }
}

TEST_F(EngineMenuTest, AddMenuBtnAnswersTheCountBeforeAndStopsAt32) {
  ASSERT_EQ(engine.AddMainMenu(U16(menuVideo).c_str()), 1);
  EXPECT_EQ(engine.AddMenuBtn(2001, 50, 50, 60, 60, 3, 0, nullptr), -2018);
  // The result is the number of buttons before the call: 0 for the first, 1 for the second. The
  // new button's own number, counted from 1, is therefore the result plus 1.
  EXPECT_EQ(engine.AddMenuBtn(1, 50, 50, 60, 60, 3, 0, nullptr), 0);
  EXPECT_EQ(engine.AddMenuBtn(1, 50, 50, 60, 60, 3, 0, nullptr), 1);
  EXPECT_EQ(engine.GetButtonCount(1), 2);
  // A refused button takes its place back.
  EXPECT_EQ(engine.AddMenuBtn(1, 30, 50, 60, 60, 3, 0, nullptr), -2012);
  EXPECT_EQ(engine.AddMenuBtn(1, 50, 50, 60, 60, 3, 0, U16(missing).c_str()), -4003);
  EXPECT_EQ(engine.GetButtonCount(1), 2);
  // Two buttons exist already, so this adds the third to the 32nd. The next one is refused with
  // -2013 and the count stays at 32.
  for (int32_t b = 2; b < 32; ++b) {
    EXPECT_EQ(engine.AddMenuBtn(1, 50, 50, 60, 60, 3, 0, nullptr), b);
  }
  EXPECT_EQ(engine.AddMenuBtn(1, 50, 50, 60, 60, 3, 0, nullptr), -2013);
  EXPECT_EQ(engine.GetButtonCount(1), 32);
  // Asking for the count of a menu that does not exist gives 0 and no error, unlike AddMenuBtn on
  // the same identifier, which gives -2018.
  EXPECT_EQ(engine.GetButtonCount(2001), 0);
}

TEST_F(EngineMenuTest, ActionsMapBothWays) {
  ASSERT_EQ(engine.AddMainMenu(U16(menuVideo).c_str()), 1);
  // Actions 1, 2 and 3 read back as themselves. The other codes tried are accepted too but read
  // back as 0, and the value is kept in each case, even where the action is not recognised.
  const struct {
    uint32_t action, value;
    int32_t readBack;
  } cases[] = {{1, 4, 1}, {2, 17, 2}, {3, 99, 3}, {0, 5, 0}, {4, 5, 0}, {14, 5, 0}, {0xFFFFFFFF, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const int32_t b = engine.AddMenuBtn(1, 50, 50, 60, 60, c.action, c.value, nullptr) + 1;
    const Button button = ReadButton(engine, 1, b);
    EXPECT_EQ(button.action, c.readBack);
    EXPECT_EQ(button.value, static_cast<int32_t>(c.value));
  }
}

TEST_F(EngineMenuTest, DeleteButtonMovesTheLaterButtonsDown) {
  ASSERT_EQ(engine.AddMainMenu(U16(menuVideo).c_str()), 1);
  // The left edges 100, 101 and 102 serve as labels. Deleting button 2 removes 101, so number 2
  // then belongs to the button with 102. Numbers held from before a deletion may name another
  // button.
  for (uint16_t k = 0; k < 3; ++k) {
    ASSERT_EQ(engine.AddMenuBtn(1, static_cast<uint16_t>(100 + k), 50, 300, 60, 1, k, nullptr), k);
  }
  EXPECT_EQ(engine.DeleteButton(1, 0), -2013);
  EXPECT_EQ(engine.DeleteButton(1, 4), -2013);
  EXPECT_EQ(engine.DeleteButton(2, 1), -2018);
  EXPECT_EQ(engine.DeleteButton(1, 2), 0);
  EXPECT_EQ(engine.GetButtonCount(1), 2);
  EXPECT_EQ(ReadButton(engine, 1, 1).left, 100);
  EXPECT_EQ(ReadButton(engine, 1, 2).left, 102);
  int32_t left = 0;
  EXPECT_EQ(engine.GetButton(1, 3, &left, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, 0),
            -2013);
}

// --- mask bitmaps -----------------------------------------------------------

class EngineMaskTest : public EngineTest {
 protected:
  // The base SetUp must run first: it creates the folder and the menu video that AddMainMenu
  // needs. Afterwards menu 1 exists without buttons in each mask test.
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(engine.AddMainMenu(U16(menuVideo).c_str()), 1);
  }

  fs::path Mask(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path file = dir / name;
    WriteBytes(file, bytes);
    return file;
  }

  static std::vector<uint8_t> White(int32_t w, int32_t h, bool topDown = false) {
    return MakeBmp24(w, h, [](int32_t, int32_t) { return 0xFFFFFFu; }, topDown);
  }
};

// 599 by 399 is the largest size accepted; MaskChecks refuses a width of 600 and a height of 400.
// Right is left plus width, 100 + 599 = 699, and bottom is top plus height, 50 + 399 = 449. The
// limit of 679 for a plain rectangle's right edge does not apply to one worked out from a mask.
TEST_F(EngineMaskTest, AMaskSetsTheRectangleFromItsSize) {
  const fs::path mask = Mask("large.bmp", White(599, 399));
  // The caller's right and bottom are neither checked nor kept.
  EXPECT_EQ(engine.AddMenuBtn(1, 100, 50, 0, 0, 2, 3, U16(mask).c_str()), 0);
  const Button b = ReadButton(engine, 1, 1);
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.top, 50);
  EXPECT_EQ(b.right, 699);
  EXPECT_EQ(b.bottom, 449);
  EXPECT_EQ(b.isMask, 1);
  EXPECT_EQ(b.mask, U16(mask));
  EXPECT_EQ(b.action, 2);
  // Back to a rectangle: the mask is forgotten.
  EXPECT_EQ(engine.SetMenuBtn(1, 1, 100, 50, 120, 70, 3, 0, nullptr), 0);
  EXPECT_EQ(ReadButton(engine, 1, 1).isMask, 0);
  EXPECT_EQ(ReadButton(engine, 1, 1).mask, u"");
}

// A bitmap given byte by byte and the result expected for it. A negative value is the error code,
// 0 means accepted.
struct MaskCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int32_t expected;
};

// Takes the bytes by value, so the caller's bitmap stays whole for the next case. A size above the
// current one would add zero bytes instead of cutting.
std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// The position must lie inside the data, as it is not checked. The bytes are taken by value, so
// calls can be nested to change several bytes.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

TEST_F(EngineMaskTest, MaskChecks) {
  const auto white = [](int32_t, int32_t) { return 0xFFFFFFu; };
  const std::vector<uint8_t> good = MakeBmp24(30, 20, white);
  // -2014 stands for a file that cannot be read as a bitmap, -2015 for the wrong depth and -2016
  // for the size. The 700-wide 1-bit case gets -2015, so depth is checked before size. In the
  // header, bytes 10 to 13 hold the pixel offset, 18 to 21 the width and 30 to 33 the compression.
  // With the usual offset of 54, 0x40 in byte 11 makes it 0x4036, or 16438, far past the end of
  // this small file.
  const MaskCase cases[] = {
      {"small", good, 0},
      {"top-down", MakeBmp24(30, 20, white, true), 0},
      {"width 600", MakeBmp24(600, 10, white), -2016},
      {"height 400", MakeBmp24(10, 400, white), -2016},
      {"8 bits", MakeBmpOfDepth(30, 20, 8), -2015},
      {"32 bits", MakeBmpOfDepth(30, 20, 32), -2015},
      {"1 bit and too large", MakeBmpOfDepth(700, 20, 1), -2015},
      {"last row cut short", Truncated(good, good.size() - 1), -2014},
      {"header only", Truncated(good, 54), -2014},
      {"cut inside the header", Truncated(good, 20), -2014},
      {"empty", {}, -2014},
      {"garbage", std::vector<uint8_t>(3000, 0x5A), -2014},
      {"pixel offset past the end", Patched(good, 11, 0x40), -2014},
      {"pixel offset inside the header", Patched(good, 10, 10), -2014},
      {"zero width", Patched(Patched(good, 18, 0), 19, 0), -2014},
      {"RLE-compressed 24 bits", Patched(good, 30, 1), -2014},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path mask = Mask("mask.bmp", c.bytes);
    // The menu keeps its buttons from case to case, so the expected result of an accepted mask is
    // the present count, not 0. A refused mask must leave that count as it was.
    const int32_t count = engine.GetButtonCount(1);
    EXPECT_EQ(engine.AddMenuBtn(1, 100, 50, 0, 0, 1, 1, U16(mask).c_str()),
              c.expected < 0 ? c.expected : count);
    EXPECT_EQ(engine.GetButtonCount(1), c.expected < 0 ? count : count + 1);
  }
}

TEST_F(EngineMaskTest, AFailedMaskCheckLeavesTheNewPositionInTheRecord) {
  ASSERT_EQ(engine.AddMenuBtn(1, 50, 50, 60, 60, 3, 0, nullptr), 0);
  const fs::path eightBit = Mask("eight.bmp", MakeBmpOfDepth(30, 20, 8));
  // Unlike a refused rectangle, a refused mask leaves a half-changed button: position, action and
  // value are stored before the bitmap is checked, mask kind and path only after it. Right 7 and
  // bottom 9 are kept as given, although as a plain rectangle they would be refused for lying
  // below left and top.
  EXPECT_EQ(engine.SetMenuBtn(1, 1, 100, 120, 7, 9, 2, 7, U16(eightBit).c_str()), -2015);
  const Button b = ReadButton(engine, 1, 1);
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.top, 120);
  EXPECT_EQ(b.right, 7);
  EXPECT_EQ(b.bottom, 9);
  EXPECT_EQ(b.action, 2);
  EXPECT_EQ(b.value, 7);
  EXPECT_EQ(b.isMask, 0);  // the old kind and mask
  EXPECT_EQ(b.mask, u"");
}

TEST_F(EngineMaskTest, GetButtonNeedsRoomForThePathAndItsEnd) {
  const fs::path mask = Mask("m.bmp", MakeBmp24(4, 4, [](int32_t, int32_t) { return 0u; }));
  ASSERT_EQ(engine.AddMenuBtn(1, 100, 50, 0, 0, 1, 1, U16(mask).c_str()), 0);
  ASSERT_EQ(engine.AddMenuBtn(1, 100, 50, 110, 60, 1, 1, nullptr), 1);
  const auto length = static_cast<int32_t>(U16(mask).size());
  std::vector<char16_t> buffer(static_cast<size_t>(length) + 8, u'x');
  int32_t isMask = -1;
  // Passes null for the outputs it does not need, and the calls still succeed, so GetButton's
  // number outputs are optional.
  const auto get = [&](int32_t b, char16_t* out, int32_t n) {
    return engine.GetButton(1, b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &isMask, out, n);
  };
  // A path of n units needs n + 1 for the closing zero. Exactly n is refused with -2029 instead of
  // being cut short, which differs from GetErrText.
  EXPECT_EQ(get(1, buffer.data(), length), -2029);
  EXPECT_EQ(get(1, nullptr, 0), -2029);
  EXPECT_EQ(get(1, buffer.data(), length + 1), 0);
  EXPECT_EQ(std::u16string(buffer.data()), U16(mask));
  EXPECT_EQ(isMask, 1);
  // A rectangle gives an empty string, and nothing at all without room.
  EXPECT_EQ(get(2, buffer.data(), 1), 0);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(isMask, 0);
  buffer[0] = u'x';
  EXPECT_EQ(get(2, buffer.data(), 0), 0);
  EXPECT_EQ(buffer[0], u'x');
  EXPECT_EQ(get(2, nullptr, 0), 0);
}

TEST_F(EngineMaskTest, ABitmapWrittenByImageMagickIsRead) {
  const std::string convert = "/usr/bin/convert";  // ImageMagick, installed by the setup script
  if (::access(convert.c_str(), X_OK) != 0) {
    GTEST_SKIP() << "ImageMagick is not installed";
  }
  const fs::path mask = dir / "drawn.bmp";
  // TrueColor asks for 24 bits per pixel even though the picture has few colours, and BMP3 fixes
  // the older header form. The expected corner follows from the size: 100 + 123 = 223 and 60 + 45
  // = 105.
  const RunResult made = RunProgram({convert, "-size", "123x45", "xc:white", "-fill", "blue", "-draw",
                              "rectangle 10,10 20,20", "-type", "TrueColor", "BMP3:" + mask.string()});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(engine.AddMenuBtn(1, 100, 60, 0, 0, 3, 0, U16(mask).c_str()), 0);
  const Button b = ReadButton(engine, 1, 1);
  EXPECT_EQ(b.right, 223);
  EXPECT_EQ(b.bottom, 105);

  const fs::path palette = dir / "palette.bmp";
  // A palette picture has fewer than 24 bits per pixel, so the depth check must refuse a real file
  // as well as the built ones.
  ASSERT_EQ(RunProgram({convert, "-size", "20x10", "xc:white", "-type", "Palette", "BMP3:" + palette.string()}).exitCode, 0);
  EXPECT_EQ(engine.AddMenuBtn(1, 100, 60, 0, 0, 3, 0, U16(palette).c_str()), -2015);
}

}  // namespace
}  // namespace ostrevane_test
