// The menu button subpicture: drawing the buttons, run-length coding, the
// control sequence and the packs, against small hand-checked bitmaps.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "colors.h"
#include "field_encoders.h"
#include "model.h"
#include "ostrevane/ostrevane.h"
#include "subpicture.h"
#include "test_support.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;
using Bytes = std::vector<uint8_t>;

// Parentheses are needed here: Bytes{n, v} would be a list of two elements instead of n copies of
// v.
Bytes Repeat(size_t n, uint8_t v) { return Bytes(n, v); }
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// Codes one row, one byte per pixel, and returns the finished bytes. The EXPECT records a refused
// row without ending the function. The two pointers in the braces select the vector's range
// constructor, which copies the bytes out before the local writer goes away.
Bytes CodeLine(const Bytes& row) {
  SpuBitWriter writer;
  EXPECT_EQ(RleEncodeLine(row.data(), static_cast<int32_t>(row.size()), writer), 0);
  return {writer.Bytes(), writer.Bytes() + writer.ByteCount()};
}

BtnClrSchemes DefaultSchemes() {
  MenuPalette palette;
  BtnClrSchemes schemes;
  SetDefaultColors(palette, schemes);
  return schemes;
}

// Both corners belong to the rectangle: left 100 and right 199 give 100 columns.
CDVDMenuButton Rectangle(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
  CDVDMenuButton button;
  button.kind = kButtonRectangle;
  button.left = left;
  button.top = top;
  button.right = right;
  button.bottom = bottom;
  return button;
}

// Right and bottom are one past the bitmap's last pixel, yet the rendered box counts them as
// inside. A mask 100 wide at column 100 therefore ends at 200 and gives a box of 101 columns, the
// last of which stays background.
CDVDMenuButton Mask(const fs::path& file, uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
  CDVDMenuButton button = Rectangle(left, top, static_cast<uint16_t>(left + width),
                                    static_cast<uint16_t>(top + height));
  button.kind = kButtonMask;
  button.maskFile = U16(file);
  return button;
}

struct Shown {
  std::vector<std::u16string> texts;
};
// The context is the Shown that was passed to SetNotifier. The text is copied into a string, so
// the notifying code may reuse its buffer after the call.
void Record(const char16_t* text, void* context) { static_cast<Shown*>(context)->texts.emplace_back(text); }

// Restores the default notifier when a test ends.
struct NotifierRecording {
  // The notifier keeps a pointer to this member, so the object must stay where it was built until
  // its destructor has run.
  Shown shown;
  NotifierRecording() { CTolvaringAPI::SetNotifier(Record, &shown); }
  ~NotifierRecording() { CTolvaringAPI::SetNotifier(nullptr, nullptr); }
};

TEST(EngineSubpictureRle, LinesInEveryRunForm) {
  const struct {
    const char* what;
    Bytes row;
    Bytes code;
  } cases[] = {
      {"one run fills the line", Repeat(100, 1), {0x00, 0x01}},
      {"3 background then 97 pattern, padded", Concat({Repeat(3, 0), Repeat(97, 1)}), {0xC0, 0x00, 0x10}},
      {"runs of 1, 4 and 16", Concat({Repeat(1, 3), Repeat(4, 2), Repeat(16, 1), Repeat(19, 0)}),
       {0x71, 0x20, 0x41, 0x00, 0x00}},
      {"a run of 64", Concat({Repeat(64, 1), Repeat(1, 0)}), {0x01, 0x01, 0x00, 0x00}},
      {"300 not last: 255 then 45", Concat({Repeat(300, 1), Repeat(1, 0)}),
       {0x03, 0xFD, 0x0B, 0x50, 0x00, 0x00}},
      {"256 not last: 255 then 1", Concat({Repeat(256, 2), Repeat(1, 0)}), {0x03, 0xFE, 0x60, 0x00, 0x00}},
      {"510 not last: twice 255", Concat({Repeat(510, 3), Repeat(1, 0)}),
       {0x03, 0xFF, 0x03, 0xFF, 0x00, 0x00}},
      {"one pixel", Repeat(1, 2), {0x00, 0x02}},
  };
  // A run of 1 to 3 pixels takes 4 bits, up to 15 takes 8, up to 63 takes 12 and up to 255 takes
  // 16, with the colour in the last two bits. The run that ends the line is 14 zero bits and its
  // colour, whatever its length. So 300 pixels of colour 1 give 255 x 4 + 1 = 0x03FD, then 45 x 4
  // + 1 = 0xB5 in 12 bits; the fill code follows, and the 44 bits are padded to 6 bytes.
  for (const auto& c : cases) {
    EXPECT_EQ(CodeLine(c.row), c.code) << c.what;
  }
}

TEST(EngineSubpictureRle, LineBufferLimit) {
  Bytes row(356);
  for (size_t i = 0; i < row.size(); ++i) {
    // Alternating colours make each pixel a run of its own, at 4 bits per pixel.
    row[i] = static_cast<uint8_t>(i % 2);
  }
  SpuBitWriter writer;
  // 355 single pixels and the fill code: 1436 bits, padded to 179 bytes.
  EXPECT_EQ(RleEncodeLine(row.data(), 355, writer), 0);
  // The last pixel takes the 16-bit fill code in place of a 4-bit run: 354 x 4 + 16 = 1432 bits,
  // which is 179 bytes.
  EXPECT_EQ(writer.ByteCount(), 179);
  // One more run would reach the 1440-bit buffer.
  EXPECT_EQ(RleEncodeLine(row.data(), 356, writer), -1011);
  writer.Reset();
  // A width of 17 bits is refused and adds nothing, so the count after the next two calls is 3 + 1
  // = 4. Bits fill a byte from the top: 101 followed by 1 gives 1011 0000, or 0xB0.
  EXPECT_EQ(writer.Put(0, 17), -1012);
  EXPECT_EQ(writer.Put(0x5, 3), 0);
  EXPECT_EQ(writer.Put(0x1, 1), 0);
  EXPECT_EQ(writer.BitCount(), 4);
  EXPECT_EQ(writer.Bytes()[0], 0xB0);
}

TEST(EngineSubpictureRle, FieldsEvenRowsFirst) {
  const Bytes map = {1, 1, 1, 1,  //
                     0, 0, 0, 0,  //
                     0, 1, 1, 0,  //
                     3, 3, 2, 2};
  Bytes data;
  uint32_t top = 0;
  ASSERT_EQ(RleEncodeFields(map.data(), 4, 4, &data, &top), 0);
  // Rows 0 and 2 come first, then rows 1 and 3. Row 2 is 0 1 1 0: one background pixel gives 4,
  // two pattern pixels give 9, and the fill code follows, padded to 49 00 00. The top field is 2 +
  // 3 = 5 bytes, so the bottom field starts at offset 5.
  EXPECT_EQ(data, (Bytes{0x00, 0x01, 0x49, 0x00, 0x00, 0x00, 0x00, 0xB0, 0x00, 0x20}));
  EXPECT_EQ(top, 5u);

  // An odd total gets one zero byte.
  const Bytes small = {1, 1, 2, 0};
  ASSERT_EQ(RleEncodeFields(small.data(), 2, 2, &data, &top), 0);
  EXPECT_EQ(data, (Bytes{0x00, 0x01, 0x60, 0x00, 0x00, 0x00}));
  EXPECT_EQ(top, 2u);

  EXPECT_EQ(RleEncodeFields(nullptr, 4, 4, &data, &top), -1009);
  EXPECT_EQ(RleEncodeFields(map.data(), 0, 4, &data, &top), -1010);
  EXPECT_EQ(RleEncodeFields(map.data(), 720, 4, &data, &top), -1010);
  EXPECT_EQ(RleEncodeFields(map.data(), 4, 576, &data, &top), -1010);
}

TEST(EngineSubpictureUnit, CodedLinesAndControlSequence) {
  const Bytes map = {1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 3, 3, 2, 2};
  const SpuRect rect{100, 50, 103, 53};
  const BtnClrSchemes schemes = DefaultSchemes();
  Bytes spu;
  ASSERT_EQ(BuildSpu(&spu, map.data(), 4, 4, &rect, &schemes), 0);
  // The size is 4 header bytes + 10 coded bytes + 24 control bytes = 38, or 0x26, and the control
  // sequence starts at 4 + 10 = 14, or 0x0E. Its link to the next sequence is also 0x0E: a
  // sequence that points to itself is the last. Coordinates are packed in pairs of 12 bits, so 100
  // and 103 become 06 40 67. The field offsets count from the start of the unit: 4 and 4 + 5 = 9.
  EXPECT_EQ(spu, (Bytes{0x00, 0x26, 0x00, 0x0E,                                      // size, control offset
                        0x00, 0x01, 0x49, 0x00, 0x00, 0x00, 0x00, 0xB0, 0x00, 0x20,  // fields
                        0x00, 0x00, 0x00, 0x0E,                                      // delay, last sequence
                        0x00,                                                        // start display
                        0x03, 0x25, 0x70,                                            // colours 2 5 7 0
                        0x04, 0xF0, 0xF0,                                            // contrasts 15 0 15 0
                        0x05, 0x06, 0x40, 0x67, 0x03, 0x20, 0x35,                    // 100-103 x 50-53
                        0x06, 0x00, 0x04, 0x00, 0x09,                                // field offsets
                        0xFF}));

  EXPECT_EQ(BuildSpu(nullptr, map.data(), 4, 4, &rect, &schemes), -1013);
  EXPECT_EQ(BuildSpu(&spu, map.data(), 4, 4, &rect, nullptr), -1013);
  EXPECT_EQ(BuildSpu(&spu, map.data(), 721, 4, &rect, &schemes), -1014);
  EXPECT_EQ(BuildSpu(&spu, map.data(), 4, 0, &rect, &schemes), -1014);
}

TEST(EngineSubpictureUnit, SizeLimitOfPlayers) {
  // Rows of 350 two-pixel runs code as 177 bytes each.
  const int32_t width = 700;
  const auto mapOf = [&](int32_t height) {
    Bytes map(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < map.size(); ++i) {
      // Halving the column gives pairs of equal pixels. A row of 700 is then 349 runs of 4 bits
      // and a 16-bit fill code: 1412 bits, padded to 177 bytes.
      map[i] = static_cast<uint8_t>((i % static_cast<size_t>(width)) / 2 % 2);
    }
    return map;
  };
  const BtnClrSchemes schemes = DefaultSchemes();
  Bytes spu;
  const Bytes fits = mapOf(300);
  const SpuRect rect300{10, 10, 709, 309};
  ASSERT_EQ(BuildSpu(&spu, fits.data(), width, 300, &rect300, &schemes), 0);
  // The 28 bytes are the 4-byte header and the 24-byte control sequence. 300 rows make 53128 bytes
  // and pass; 302 rows make 53482 and are refused.
  EXPECT_EQ(spu.size(), 300u * 177 + 28);
  const Bytes tooLarge = mapOf(302);
  const SpuRect rect302{10, 10, 709, 311};
  EXPECT_EQ(BuildSpu(&spu, tooLarge.data(), width, 302, &rect302, &schemes), -1014);
  CSpuBlock block;
  EXPECT_EQ(block.BuildSpuPacks(tooLarge.data(), width, 302, rect302, &schemes), -1014);
  EXPECT_EQ(block.Size(), 0u);
}

// Checks every pack's headers and returns the payloads joined.
Bytes PayloadOfPacks(const CSpuBlock& block) {
  Bytes joined;
  EXPECT_EQ(block.Size() % 2048, 0u);
  for (size_t i = 0; i < block.PackCount(); ++i) {
    const uint8_t* p = block.Data() + i * 2048;
    EXPECT_EQ(Bytes(p, p + 14), (Bytes{0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8}));
    EXPECT_EQ(ReadBE32(p + 14), 0x000001BDu);
    // The PES length counts from byte 20: two flag bytes, the header data length, the header data,
    // the stream number and the payload. Taking off 4 + headerData leaves the payload, e.g. 2028 -
    // 4 - 0 = 2024 bytes in a full later pack.
    const size_t pesLength = ReadBE16(p + 18);
    const size_t headerData = p[22];
    EXPECT_EQ(p[20], 0x81);
    if (i == 0) {
      EXPECT_EQ(p[21], 0x81);
      // Only the first pack has a time stamp: its five bytes encode 5400 ticks of 90 kHz, or 0.06
      // s. With the three extension bytes after it the header data is at least 8 bytes, so
      // stuffing can start at 23 + 8 = 31 there, but at 23 in later packs.
      EXPECT_EQ(Bytes(p + 23, p + 31), (Bytes{0x21, 0x00, 0x01, 0x2A, 0x31, 0x1E, 0x60, 0x3A}));
    } else {
      EXPECT_EQ(p[21], 0x00);
    }
    const size_t stuffingAt = i == 0 ? 31 : 23;
    for (size_t k = stuffingAt; k < 23 + headerData; ++k) {
      EXPECT_EQ(p[k], 0xFF);
    }
    EXPECT_EQ(p[23 + headerData], 0x20);
    const size_t payloadAt = 24 + headerData;
    const size_t payload = pesLength - 4 - headerData;
    joined.insert(joined.end(), p + payloadAt, p + payloadAt + payload);
    const size_t end = 20 + pesLength;
    if (end < 2048) {
      // A gap of less than 8 bytes must not get a padding packet; it has to be taken up by
      // stuffing in the PES header, so that the payload ends exactly at 2048.
      EXPECT_GE(2048 - end, 8u);
      EXPECT_EQ(ReadBE32(p + end), 0x000001BEu);
      EXPECT_EQ(ReadBE16(p + end + 4), 2048 - end - 6);
      for (size_t k = end + 6; k < 2048; ++k) {
        EXPECT_EQ(p[k], 0xFF);
      }
    } else {
      EXPECT_EQ(end, 2048u);
    }
  }
  return joined;
}

TEST(EngineSubpicturePacks, PackCountsStuffingAndPadding) {
  const struct {
    uint32_t size;
    size_t packs;
    int firstHeaderData;  // byte 22 of the first pack
    int lastPadding;      // length field of the last pack's padding packet, -1 for none
  } cases[] = {
      {1, 1, 8, 2009},    {2000, 1, 8, 10},  {2008, 1, 8, 2},   {2009, 1, 15, -1},
      {2010, 1, 14, -1},  {2015, 1, 9, -1},  {2016, 1, 8, -1},  {2017, 2, 8, 2017},
      {4036, 2, 8, -1},   {4040, 2, 8, -1},  {4041, 3, 8, 2017}, {53220, 27, 8, 1414},
  };
  // The first pack has room for 2048 - 32 = 2016 payload bytes, a later one for 2048 - 24 = 2024.
  // 2008 bytes leave 8, enough for a padding packet of length 2; 2009 leave 7, which become
  // stuffing: 8 + 7 = 15. 53220 bytes fill 26 packs and leave 604, so the 27th ends at 628 and
  // pads 2048 - 628 - 6 = 1414.
  for (const auto& c : cases) {
    Bytes spu(c.size);
    for (size_t i = 0; i < spu.size(); ++i) {
      // The pattern repeats only after 256 bytes, so a byte lost or doubled where two packs meet
      // shows in the joined payload.
      spu[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    CSpuBlock block;
    ASSERT_EQ(block.PacketizeSpu(spu.data(), c.size), 0) << c.size;
    ASSERT_EQ(block.PackCount(), c.packs) << c.size;
    EXPECT_EQ(block.Data()[22], c.firstHeaderData) << c.size;
    const uint8_t* last = block.Data() + (c.packs - 1) * 2048;
    const size_t end = 20 + ReadBE16(last + 18);
    EXPECT_EQ(end == 2048 ? -1 : static_cast<int>(ReadBE16(last + end + 4)), c.lastPadding) << c.size;
    EXPECT_EQ(PayloadOfPacks(block), spu) << c.size;
  }
  // 4036 bytes: the second packet of 2020 bytes is filled with 4 stuffing bytes.
  CSpuBlock block;
  const Bytes spu(4036, 0x55);
  ASSERT_EQ(block.PacketizeSpu(spu.data(), 4036), 0);
  EXPECT_EQ(block.Data()[2048 + 22], 4);
}

TEST(EngineSubpicturePacks, HeaderWritersAndRefusals) {
  uint8_t pack[2048] = {};
  EXPECT_EQ(WritePackHeader(nullptr), -1037);
  EXPECT_EQ(WriteSpuPesHeader(nullptr, 10, true), -1039);
  EXPECT_EQ(WriteSpuPesHeader(pack, 0, true), -1040);
  EXPECT_EQ(WriteSpuPesHeader(pack, 2017, true), -1040);
  EXPECT_EQ(WriteSpuPesHeader(pack, 2025, false), -1040);
  // The result is the offset of the first payload byte. In a first pack, 2010 bytes leave a gap of
  // 6, which moves the payload from 32 to 38. In a later pack, 100 bytes leave room for a padding
  // packet, so the offset stays 24.
  EXPECT_EQ(WriteSpuPesHeader(pack, 2016, true), 32);
  EXPECT_EQ(WriteSpuPesHeader(pack, 2010, true), 38);
  EXPECT_EQ(WriteSpuPesHeader(pack, 2024, false), 24);
  EXPECT_EQ(WriteSpuPesHeader(pack, 2017, false), 31);
  EXPECT_EQ(WriteSpuPesHeader(pack, 100, false), 24);

  CSpuBlock block;
  const uint8_t spu[4] = {1, 2, 3, 4};
  EXPECT_EQ(block.PacketizeSpu(nullptr, 4), -1015);
  EXPECT_EQ(block.PacketizeSpu(spu, 0), -1016);
  EXPECT_EQ(block.Size(), 0u);

  const BtnClrSchemes schemes = DefaultSchemes();
  const Bytes map(720 * 576, 1);
  EXPECT_EQ(block.BuildSpuPacks(nullptr, 4, 4, SpuRect{0, 0, 3, 3}, &schemes), -1007);
  EXPECT_EQ(block.BuildSpuPacks(map.data(), 720, 2, SpuRect{0, 0, 719, 1}, &schemes), -1008);
  EXPECT_EQ(block.BuildSpuPacks(map.data(), 2, 576, SpuRect{0, 0, 1, 575}, &schemes), -1008);
  EXPECT_EQ(block.BuildSpuPacks(map.data(), 4, 4, SpuRect{0, 0, 3, 3}, nullptr), -1013);
  ASSERT_EQ(block.BuildSpuPacks(map.data(), 719, 2, SpuRect{0, 0, 718, 1}, &schemes), 0);
  EXPECT_EQ(block.PackCount(), 1u);
  // Building again replaces the earlier packs.
  EXPECT_EQ(block.BuildSpuPacks(nullptr, 4, 4, SpuRect{0, 0, 3, 3}, &schemes), -1007);
  // The refused call also drops the pack built just before it, so a caller never finds old packs
  // after an error.
  EXPECT_EQ(block.Size(), 0u);
}

TEST(EngineButtonMask, RectangleBoxStartsOnAnEvenLine) {
  const CDVDMenuButton buttons[] = {Rectangle(100, 51, 199, 100)};
  Bytes map;
  SpuRect rect;
  // The box grows by a line at both ends: top 51 moves up to 50, and the 51 lines from 50 to 100
  // get one more to make the height even. Row 0 has to be an even screen line because even rows
  // are coded into the top field.
  ASSERT_EQ(RenderButtonMask(1, buttons, &map, &rect), 0);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(rect.right, 199);
  EXPECT_EQ(rect.bottom, 101);
  ASSERT_EQ(map.size(), 100u * 52);
  EXPECT_EQ(Bytes(map.begin(), map.begin() + 100), Repeat(100, 0));
  for (size_t y = 1; y <= 50; ++y) {
    EXPECT_EQ(Bytes(map.begin() + static_cast<long>(y * 100), map.begin() + static_cast<long>(y * 100 + 100)),
              Repeat(100, 1))
        << "line " << y;
  }
  EXPECT_EQ(Bytes(map.end() - 100, map.end()), Repeat(100, 0));

  // The top field codes rows 0, 2, ..., 50: 26 lines.
  Bytes data;
  uint32_t top = 0;
  ASSERT_EQ(RleEncodeFields(map.data(), rect.Width(), rect.Height(), &data, &top), 0);
  EXPECT_EQ(top, 26u * 2);
  EXPECT_EQ(data.size(), 52u * 2);
}

TEST(EngineButtonMask, BoxOverSeveralButtons) {
  // Already even: top 40, height 10.
  const CDVDMenuButton buttons[] = {Rectangle(50, 44, 53, 49), Rectangle(40, 40, 42, 41)};
  Bytes map;
  SpuRect rect;
  ASSERT_EQ(RenderButtonMask(2, buttons, &map, &rect), 0);
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 40);
  EXPECT_EQ(rect.right, 53);
  EXPECT_EQ(rect.bottom, 49);
  ASSERT_EQ(map.size(), 14u * 10);
  // Turns screen coordinates into an index of the box, which is 14 wide and starts at 40,40. The
  // far corner 53,49 is 9 x 14 + 13 = 139, the last of the 140 bytes.
  const auto at = [&](int x, int y) { return map[static_cast<size_t>((y - 40) * 14 + (x - 40))]; };
  EXPECT_EQ(at(40, 40), 1);
  EXPECT_EQ(at(42, 41), 1);
  EXPECT_EQ(at(43, 41), 0);
  EXPECT_EQ(at(40, 42), 0);
  EXPECT_EQ(at(50, 44), 1);
  EXPECT_EQ(at(53, 49), 1);
  EXPECT_EQ(at(49, 49), 0);

  EXPECT_EQ(RenderButtonMask(0, buttons, &map, &rect), -1);
  EXPECT_EQ(RenderButtonMask(1, nullptr, &map, &rect), -1);
  EXPECT_EQ(RenderButtonMask(1, buttons, nullptr, &rect), -1);
}

TEST(EngineButtonMask, MaskColoursAndTheLastColumnAndLines) {
  const fs::path dir = FreshTestDir();
  const fs::path file = dir / "mask.bmp";
  // Quadrants: white, red / blue, black.
  WriteBytes(file, MakeBmp24(100, 50, [](int32_t x, int32_t y) -> uint32_t {
               if (y < 25) {
                 // Red is in the low byte, so 0x0000FF is red and 0xFF0000 is blue. White, red,
                 // blue and black become pixel codes 1, 2, 3 and 0.
                 return x < 50 ? 0xFFFFFF : 0x0000FF;
               }
               return x < 50 ? 0xFF0000 : 0x000000;
             }));
  // A rectangle first: the mask's black overwrites it.
  const CDVDMenuButton buttons[] = {Rectangle(140, 80, 160, 99), Mask(file, 100, 50, 100, 50)};
  NotifierRecording recording;
  Bytes map;
  SpuRect rect;
  ASSERT_EQ(RenderButtonMask(2, buttons, &map, &rect), 0);
  EXPECT_TRUE(recording.shown.texts.empty());
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(rect.right, 200);
  EXPECT_EQ(rect.bottom, 101);
  ASSERT_EQ(map.size(), 101u * 52);
  const auto at = [&](int x, int y) { return map[static_cast<size_t>(y * 101 + x)]; };
  EXPECT_EQ(at(0, 0), 1);
  EXPECT_EQ(at(49, 24), 1);
  EXPECT_EQ(at(50, 0), 2);
  EXPECT_EQ(at(0, 25), 3);
  EXPECT_EQ(at(49, 49), 3);
  // This is screen position 150,80, inside the rectangle. Buttons are drawn in array order, so the
  // later mask wins.
  EXPECT_EQ(at(50, 30), 0);  // black over the rectangle
  EXPECT_EQ(at(99, 49), 0);
  for (int y = 0; y < 52; ++y) {
    EXPECT_EQ(at(100, y), 0) << "last column, line " << y;
  }
  // The bitmap covers rows 0 to 49. Row 50 is there because bottom is top + height, and row 51
  // because the height is rounded up to an even 52.
  for (int x = 0; x < 101; ++x) {
    EXPECT_EQ(at(x, 50), 0);
    EXPECT_EQ(at(x, 51), 0);
  }
}

TEST(EngineButtonMask, WrongColourIsShownOncePerMask) {
  const fs::path dir = FreshTestDir();
  const fs::path file = dir / "grey.bmp";
  WriteBytes(file, MakeBmp24(8, 4, [](int32_t x, int32_t y) -> uint32_t {
               if (y == 2 && (x == 3 || x == 5)) {
                 return 0x808080;
               }
               return 0xFFFFFF;
             }));
  const CDVDMenuButton buttons[] = {Mask(file, 60, 40, 8, 4)};
  NotifierRecording recording;
  Bytes map;
  SpuRect rect;
  ASSERT_EQ(RenderButtonMask(1, buttons, &map, &rect), 0);
  ASSERT_EQ(recording.shown.texts.size(), 1u);
  // The position counts within the bitmap, not on the screen. The second wrong pixel, at 5,2, adds
  // no message, yet both become background.
  EXPECT_EQ(recording.shown.texts[0], u"Invalid color: [00808080] at [3,2], in file\n" + U16(file) + u"\n");
  ASSERT_EQ(rect.Width(), 9);
  EXPECT_EQ(map[2 * 9 + 3], 0);
  EXPECT_EQ(map[2 * 9 + 5], 0);
  EXPECT_EQ(map[2 * 9 + 4], 1);

  // A second mask with a wrong colour is shown again.
  const CDVDMenuButton two[] = {Mask(file, 60, 40, 8, 4), Mask(file, 80, 40, 8, 4)};
  ASSERT_EQ(RenderButtonMask(2, two, &map, &rect), 0);
  // The recorder still holds the first call's message, and each of the two masks adds one although
  // they share a file: 1 + 2 = 3.
  EXPECT_EQ(recording.shown.texts.size(), 3u);
}

TEST(EngineButtonMask, MaskIsCheckedAgainWhenDrawn) {
  const fs::path dir = FreshTestDir();
  const fs::path file = dir / "mask.bmp";
  const auto white = [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; };
  const CDVDMenuButton buttons[] = {Rectangle(40, 40, 60, 60), Mask(file, 100, 50, 20, 10)};
  // Marker values that show whether a failed call touched its outputs: both must stay as they
  // were, even though the rectangle ahead of the bad mask is valid.
  Bytes map{7};
  SpuRect rect{1, 2, 3, 4};
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"missing", {}},
      {"wider than when it was set", MakeBmp24(21, 10, white)},
      {"lower than when it was set", MakeBmp24(20, 9, white)},
      {"8-bit", MakeBmpOfDepth(20, 10, 8)},
      {"not a bitmap", Bytes(200, 0x42)},
  };
  for (const auto& c : cases) {
    // Each case starts without the file; the entry with no bytes leaves it missing.
    fs::remove(file);
    if (!c.file.empty()) {
      WriteBytes(file, c.file);
    }
    EXPECT_EQ(RenderButtonMask(2, buttons, &map, &rect), -701) << c.what;
    EXPECT_EQ(map, Bytes{7}) << c.what;
    EXPECT_EQ(rect.left, 1) << c.what;
  }
  WriteBytes(file, MakeBmp24(20, 10, white));
  ASSERT_EQ(RenderButtonMask(2, buttons, &map, &rect), 0);
  EXPECT_EQ(rect.right, 120);
  EXPECT_EQ(rect.bottom, 61);
}

}  // namespace
}  // namespace ostrevane_test
