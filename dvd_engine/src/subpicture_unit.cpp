// The subpicture unit: 2-bit run-length coding of the pixel map by fields and
// the one control sequence that shows it.

#include <algorithm>
#include <new>
#include <utility>

#include "field_encoders.h"
#include "subpicture.h"

namespace ostrevane {
namespace {

constexpr int32_t kMaxFieldWidth = 719;
constexpr int32_t kMaxFieldHeight = 575;
constexpr int32_t kMaxSpuWidth = 720;
constexpr int32_t kMaxSpuHeight = 576;
constexpr int kLongestRun = 255;
// 1440 / 8 = 180 bytes. Put refuses any code that would reach bit 1440, so no coded line is longer
// than this and RleEncodeFields can reserve by it.
constexpr size_t kLineBytes = SpuBitWriter::kLineBits / 8;
constexpr uint32_t kControlSize = 24;  // from the delay to the end command

// Control sequence commands.
constexpr uint8_t kCmdStartDisplay = 0x00;
constexpr uint8_t kCmdSetColors = 0x03;
constexpr uint8_t kCmdSetContrasts = 0x04;
constexpr uint8_t kCmdSetArea = 0x05;
constexpr uint8_t kCmdSetFieldOffsets = 0x06;
constexpr uint8_t kCmdEnd = 0xFF;

// One run of n pixels (1 to 255) of value v in its shortest form.
int32_t PutRun(SpuBitWriter& writer, int n, uint8_t v) {
  // Each form holds the length above the two value bits, and its leading zeros tell a decoder how
  // many nibbles to read. Three pixels of value 2 give 1110 in 4 bits; ten of value 1 give 0x29 in
  // 8 bits; 64 of value 0 give 0x0100 in 16 bits.
  if (n < 4) {
    return writer.Put((static_cast<uint32_t>(n) << 2) | v, 4);
  }
  if (n < 16) {
    return writer.Put((static_cast<uint32_t>(n) << 2) | v, 8);
  }
  if (n < 64) {
    return writer.Put((static_cast<uint32_t>(n) << 2) | v, 12);
  }
  return writer.Put((static_cast<uint32_t>(n) << 2) | v, 16);
}

uint8_t Nibbles(uint8_t high, uint8_t low) { return static_cast<uint8_t>(((high & 0x0F) << 4) | (low & 0x0F)); }

}  // namespace

// A refused call writes nothing and leaves the bit count as it was. Bits of value above the low n
// are ignored.
int32_t SpuBitWriter::Put(uint32_t value, int n) {
  if (n > 16) {
    return kErrRleTooManyBits;
  }
  if (m_bits + n >= kLineBits) {
    return kErrRleLineFull;
  }
  for (int i = n - 1; i >= 0; --i) {
    const int byte = m_bits / 8;
    const int shift = 7 - m_bits % 8;
    // Reset only rewinds the counter, so each byte is cleared when its first bit arrives;
    // otherwise bits of the previous line would be ORed into this one.
    if (shift == 7) {
      m_bytes[byte] = 0;
    }
    m_bytes[byte] = static_cast<uint8_t>(m_bytes[byte] | (((value >> i) & 1u) << shift));
    ++m_bits;
  }
  return kOk;
}

// Finds each run of equal pixels and hands it to PutRun, except the run that touches the right
// edge, which takes the fill code. Only the low two bits of a pixel count.
int32_t RleEncodeLine(const uint8_t* row, int32_t width, SpuBitWriter& writer) {
  writer.Reset();
  int32_t x = 0;
  while (x < width) {
    const uint8_t v = row[x] & 3;
    int32_t end = x + 1;
    while (end < width && (row[end] & 3) == v) {
      ++end;
    }
    int32_t result = kOk;
    if (end == width) {
      result = writer.Put(v, 16);  // length 0: fill to the end of the line
    } else {
      int32_t n = end - x;
      // A run of 600 pixels becomes 255, 255 and 90. The limit is 256 rather than 255 so that a
      // run of exactly 255 is coded once and n never drops to 0, which would read as fill-to-end.
      while (result == kOk && n >= 256) {
        result = PutRun(writer, kLongestRun, v);
        n -= kLongestRun;
      }
      if (result == kOk) {
        result = PutRun(writer, n, v);
      }
    }
    if (result != kOk) {
      return result;
    }
    x = end;
  }
  // Every code is a multiple of 4 bits long, so at most one nibble is missing. A 4-bit run and the
  // 16-bit fill code make 20 bits, padded to 3 bytes.
  if (writer.BitCount() % 8 != 0) {
    return writer.Put(0, 4);
  }
  return kOk;
}

int32_t RleEncodeFields(const uint8_t* map, int32_t width, int32_t height, std::vector<uint8_t>* data,
                        uint32_t* topFieldSize) {
  if (map == nullptr || data == nullptr || topFieldSize == nullptr) {
    return kErrRleNoMap;
  }
  if (width < 1 || width > kMaxFieldWidth || height < 1 || height > kMaxFieldHeight) {
    return kErrRleMapSize;
  }
  std::vector<uint8_t> coded;
  try {
    // One full-size line per row plus the final even-making byte: the inserts below never have to
    // grow the vector, so allocation can fail only inside this try block.
    coded.reserve(static_cast<size_t>(height) * kLineBytes + 1);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  SpuBitWriter writer;
  uint32_t top = 0;
  for (int32_t field = 0; field < 2; ++field) {
    // Field 0 takes rows 0, 2, 4 and field 1 rows 1, 3, 5. With a height of 1 the second field is
    // empty and top equals the whole coded size.
    for (int32_t y = field; y < height; y += 2) {
      const int32_t result = RleEncodeLine(map + static_cast<size_t>(y) * static_cast<size_t>(width), width, writer);
      if (result != kOk) {
        return result;
      }
      coded.insert(coded.end(), writer.Bytes(), writer.Bytes() + writer.ByteCount());
    }
    if (field == 0) {
      top = static_cast<uint32_t>(coded.size());
    }
  }
  if (coded.size() % 2 != 0) {
    coded.push_back(0);
  }
  *data = std::move(coded);
  *topFieldSize = top;
  return kOk;
}

// The area shown comes from rect but the lines from width and height, so the caller must pass a
// rect of the same size as the map. *spu is replaced only on success.
int32_t BuildSpu(std::vector<uint8_t>* spu, const uint8_t* map, int32_t width, int32_t height,
                 const SpuRect* rect, const BtnClrSchemes* schemes) {
  if (spu == nullptr || map == nullptr || rect == nullptr || schemes == nullptr) {
    return kErrSpuNullArgument;
  }
  if (width < 1 || width > kMaxSpuWidth || height < 1 || height > kMaxSpuHeight) {
    return kErrSpuSize;
  }
  std::vector<uint8_t> lines;
  uint32_t top = 0;
  int32_t result = RleEncodeFields(map, width, height, &lines, &top);
  if (result != kOk) {
    return result;
  }
  const uint32_t c = static_cast<uint32_t>(lines.size());
  // Four header bytes, the lines, then the control sequence: 1000 coded bytes give a unit of 1028
  // with its control sequence at offset 1004.
  const uint32_t size = c + 4 + kControlSize;
  // The size field is 16 bits, and players need not take more than this.
  if (size > kMaxSpuSize) {
    return kErrSpuSize;
  }
  std::vector<uint8_t> unit;
  try {
    unit.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  uint8_t* p = unit.data();
  WriteBE16(p, size);
  WriteBE16(p + 2, c + 4);
  std::copy(lines.begin(), lines.end(), p + 4);
  uint8_t* ctl = p + c + 4;
  WriteBE16(ctl, 0);          // delay
  WriteBE16(ctl + 2, c + 4);  // the next sequence is this one: the last
  const ColorScheme& s = schemes->Normal;
  ctl[4] = kCmdStartDisplay;
  ctl[5] = kCmdSetColors;
  // Colours and contrasts go in from pixel value 3 down to 0, one nibble each.
  ctl[6] = Nibbles(s.ColorIndex[3], s.ColorIndex[2]);
  ctl[7] = Nibbles(s.ColorIndex[1], s.ColorIndex[0]);
  ctl[8] = kCmdSetContrasts;
  ctl[9] = Nibbles(s.Contrast[3], s.Contrast[2]);
  ctl[10] = Nibbles(s.Contrast[1], s.Contrast[0]);
  ctl[11] = kCmdSetArea;
  // Two 12-bit coordinates share three bytes: left 0x012 and right 0x2CF become 01 22 CF. The
  // masks keep a larger value from spilling into its neighbour.
  const uint32_t left = static_cast<uint32_t>(rect->left) & 0xFFF;
  const uint32_t right = static_cast<uint32_t>(rect->right) & 0xFFF;
  const uint32_t topLine = static_cast<uint32_t>(rect->top) & 0xFFF;
  const uint32_t bottom = static_cast<uint32_t>(rect->bottom) & 0xFFF;
  ctl[12] = static_cast<uint8_t>(left >> 4);
  ctl[13] = static_cast<uint8_t>(((left & 0x0F) << 4) | (right >> 8));
  ctl[14] = static_cast<uint8_t>(right);
  ctl[15] = static_cast<uint8_t>(topLine >> 4);
  ctl[16] = static_cast<uint8_t>(((topLine & 0x0F) << 4) | (bottom >> 8));
  ctl[17] = static_cast<uint8_t>(bottom);
  ctl[18] = kCmdSetFieldOffsets;
  // Both field offsets count from the start of the unit, hence the 4 header bytes added to each.
  WriteBE16(ctl + 19, 4);
  WriteBE16(ctl + 21, top + 4);
  ctl[23] = kCmdEnd;
  *spu = std::move(unit);
  return kOk;
}

}  // namespace ostrevane
