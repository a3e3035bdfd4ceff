// The mask bitmap reader: pixel order, padding, header forms, and a file
// written by ImageMagick.

#include <gtest/gtest.h>
#include <unistd.h>

#include "bmp_reader.h"
#include "test_support.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;

// A different colour in every pixel, so any mix-up of rows, columns or bytes shows.
uint32_t Pattern(int32_t x, int32_t y) {
  // Red is the low byte, then green, then blue: pixel (1, 0) has red 48, green 7 and blue 101,
  // which is 0x650730.
  return static_cast<uint32_t>((x * 37 + 11) & 0xFF) | (static_cast<uint32_t>((y * 53 + 7) & 0xFF) << 8) |
         (static_cast<uint32_t>((x * y + 101) & 0xFF) << 16);
}

TEST(EngineBmpReader, PixelsOfEveryRowOrderAndPadding) {
  const fs::path dir = FreshTestDir();
  // Rows are filled up to a multiple of four bytes. Widths 1, 3, 4, 5 and 7 take 3, 9, 12, 15 and
  // 21 bytes, so they need 1, 3, 0, 1 and 3 bytes of padding.
  const struct {
    int32_t width, height;
    bool topDown;
  } cases[] = {{1, 1, false}, {3, 2, false}, {3, 2, true}, {4, 5, false}, {5, 3, true}, {7, 9, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.topDown ? " top-down" : ""));
    const fs::path file = dir / "p.bmp";
    WriteBytes(file, MakeBmp24(c.width, c.height, Pattern, c.topDown));
    BmpImage image;
    ASSERT_TRUE(LoadBmp(U16(file), image, true));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.bitsPerPixel, 24);
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        // y counts from the top whichever way the file stores its rows, so both orders are held to
        // the same pattern.
        EXPECT_EQ(image.ColorAt(x, y), Pattern(x, y)) << x << "," << y;
      }
    }
    BmpImage headerOnly;
    // With the last argument false the sizes are read but no pixels are loaded.
    ASSERT_TRUE(LoadBmp(U16(file), headerOnly, false));
    EXPECT_TRUE(headerOnly.pixels.empty());
    EXPECT_EQ(headerOnly.width, c.width);
  }
}

TEST(EngineBmpReader, CoreHeaderAndOtherDepths) {
  const fs::path dir = FreshTestDir();
  // A 12-byte core header with 16-bit sizes: 2 x 1 pixels, 24 bits.
  std::vector<uint8_t> core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0,
                               12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 24, 0,
                               0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};
  // The pixels start at byte 26, after the 14-byte file header and the 12-byte core header. Two
  // pixels take 6 bytes, and two zeros fill the row to 8. The file size field is zero, which must
  // not stop the load.
  WriteBytes(dir / "core.bmp", core);
  BmpImage image;
  ASSERT_TRUE(LoadBmp(U16(dir / "core.bmp"), image, true));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 1);
  EXPECT_EQ(image.ColorAt(0, 0), 0x0000FFu);  // red
  EXPECT_EQ(image.ColorAt(1, 0), 0xFF0000u);  // blue

  // Depths other than 24 load successfully but give no pixels, even when asked for. The image
  // still holds the core bitmap's pixels at first, so this also shows that a load clears old ones.
  for (uint16_t bits : {1, 4, 8, 16, 32}) {
    WriteBytes(dir / "d.bmp", MakeBmpOfDepth(9, 4, bits));
    ASSERT_TRUE(LoadBmp(U16(dir / "d.bmp"), image, true)) << bits;
    EXPECT_EQ(image.bitsPerPixel, bits);
    EXPECT_TRUE(image.pixels.empty());
  }
  EXPECT_FALSE(LoadBmp(U16(dir / "absent.bmp"), image, false));
  EXPECT_FALSE(LoadBmp(U16(dir), image, false));  // a folder
}

TEST(EngineBmpReader, RefusesHeadersThatDoNotFit) {
  const fs::path dir = FreshTestDir();
  const std::vector<uint8_t> good = MakeBmp24(6, 4, Pattern);
  // Returns a copy of the good file with one little-endian 32-bit field replaced, so each case has
  // a single defect.
  const auto patched32 = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> v = good;
    for (int k = 0; k < 4; ++k) {
      v[at + static_cast<size_t>(k)] = static_cast<uint8_t>(value >> (8 * k));
    }
    return v;
  };
  // The good file has 4 rows of 20 bytes, so 5 rows would need 100 bytes where 80 exist. Other
  // values strain the arithmetic: 0x80000000 has no positive 32-bit counterpart, three times
  // 0x7FFFFFFF exceeds 32 bits, and 0xFFFFFFF0 plus 80 would wrap to 64.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"not BM", [&] { auto v = good; v[0] = 'X'; return v; }()},
      {"header size 20", patched32(14, 20)},
      {"header size 200", patched32(14, 200)},
      {"negative width", patched32(18, 0xFFFFFFFA)},
      {"zero height", patched32(22, 0)},
      {"height beyond the data", patched32(22, 5)},
      {"top-down height beyond the data", patched32(22, static_cast<uint32_t>(-5))},
      {"smallest height", patched32(22, 0x80000000)},
      {"huge width", patched32(18, 0x7FFFFFFF)},
      {"two planes", [&] { auto v = good; v[26] = 2; return v; }()},
      {"12 bits", [&] { auto v = good; v[28] = 12; return v; }()},
      {"offset past the end", patched32(10, 0xFFFFFFF0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir / "bad.bmp", c.bytes);
    BmpImage image;
    EXPECT_FALSE(LoadBmp(U16(dir / "bad.bmp"), image, true));
    // A refused file must leave the image empty, with no size taken from the bad header.
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.pixels.empty());
  }
}

// A file from an independent writer guards against a mistake shared by the reader and the test's
// own bitmap maker.
TEST(EngineBmpReader, ReadsWhatImageMagickWrites) {
  const std::string convert = "/usr/bin/convert";  // ImageMagick, installed by the setup script
  if (::access(convert.c_str(), X_OK) != 0) {
    GTEST_SKIP() << "ImageMagick is not installed";
  }
  const fs::path dir = FreshTestDir();
  const fs::path file = dir / "im.bmp";
  // White, a red pixel at (1, 0) and a blue pixel at (4, 2) on a 5 x 3 image (rows padded).
  const RunResult made = RunProgram({convert, "-size", "5x3", "xc:white", "-fill", "red", "-draw", "point 1,0",
                              "-fill", "blue", "-draw", "point 4,2", "-type", "TrueColor",
                              "BMP3:" + file.string()});
  // BMP3 and TrueColor ask for the version 3 header and direct colours instead of a palette, as
  // the 24-bit check below needs.
  ASSERT_EQ(made.exitCode, 0) << made.err;
  BmpImage image;
  ASSERT_TRUE(LoadBmp(U16(file), image, true));
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.bitsPerPixel, 24);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      // The two coloured pixels sit in different rows and columns, so a flipped or mirrored image
      // fails, and swapped red and blue bytes fail as well.
      uint32_t expected = 0xFFFFFF;
      if (x == 1 && y == 0) expected = 0x0000FF;
      if (x == 4 && y == 2) expected = 0xFF0000;
      EXPECT_EQ(image.ColorAt(x, y), expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace ostrevane_test
