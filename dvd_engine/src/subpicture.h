#pragma once
// The menu button subpicture: the buttons drawn into a 2-bit pixel map over
// their common bounding box, run-length coded as a DVD subpicture unit (SPU)
// shown with the menu's normal colour scheme, and cut into complete 2048-byte
// program-stream packs of private stream 1, substream 0x20, which the VOB
// writer inserts into the menu's first VOBU unchanged.

#include <cstdint>
#include <vector>

#include "model.h"
#include "ostrevane/ostrevane.h"

namespace ostrevane {

// The largest subpicture unit a DVD player has to accept.
inline constexpr uint32_t kMaxSpuSize = 53220;

// Subpicture pixel values.
enum SpuPixel : uint8_t { kPixelBackground = 0, kPixelPattern = 1, kPixelEmphasis1 = 2, kPixelEmphasis2 = 3 };

// Menu picture coordinates, right and bottom inclusive.
struct SpuRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
};

// Draws the buttons into a pixel map (width x height bytes, top row first, one
// pixel value per byte) over their bounding box, widened to start on an even
// line and to cover an even number of lines. Later buttons overwrite earlier
// ones. A mask pixel of another colour than black, white, red or blue becomes
// background, and the first one of each mask is shown to the user.
// 0; -1 for missing records or outputs; -9 when the map cannot be allocated;
// -701 when a mask bitmap cannot be read, is not 24-bit or no longer has the
// size stored with its button.
int32_t RenderButtonMask(int32_t buttonCount, const CDVDMenuButton* buttons,
                         std::vector<uint8_t>* map, SpuRect* rect);

// One coded line: bits are appended most significant first into a fixed
// 1440-bit buffer.
class SpuBitWriter {
 public:
  static constexpr int kLineBits = 1440;

  void Reset() { m_bits = 0; }
  // Appends the low n bits of value; -1011 when the line would reach 1440
  // bits, -1012 when n is above 16.
  int32_t Put(uint32_t value, int n);
  // The whole bytes written so far (call on a byte boundary).
  const uint8_t* Bytes() const { return m_bytes; }
  int ByteCount() const { return (m_bits + 7) / 8; }
  int BitCount() const { return m_bits; }

 private:
  uint8_t m_bytes[kLineBits / 8] = {};
  int m_bits = 0;
};

// Codes one row of pixel values with the 2-bit run-length code; the row ends
// with the fill-to-end code and is padded to a whole byte.
int32_t RleEncodeLine(const uint8_t* row, int32_t width, SpuBitWriter& writer);

// The even rows (top field) then the odd rows (bottom field); the total is
// made even with a zero byte. topFieldSize is the byte count of the even rows.
int32_t RleEncodeFields(const uint8_t* map, int32_t width, int32_t height, std::vector<uint8_t>* data,
                        uint32_t* topFieldSize);

// The complete subpicture unit: coded lines, then one control sequence that
// starts the display with the normal scheme's colours and contrasts over rect.
int32_t BuildSpu(std::vector<uint8_t>* spu, const uint8_t* map, int32_t width, int32_t height,
                 const SpuRect* rect, const BtnClrSchemes* schemes);

// 14-byte pack header: SCR 0, mux rate 25200, no stuffing.
int32_t WritePackHeader(uint8_t* pack);
// The PES header of private stream 1 carrying payloadLength bytes of substream
// 0x20, with the stuffing that fills the pack exactly; the first packet
// carries PTS 5400 and the P-STD buffer size. Answers the payload's offset in
// the pack, -1039 without a pack, -1040 for a payload length of 0 or above
// 2016 (first packet) or 2024 (other packets).
int32_t WriteSpuPesHeader(uint8_t* pack, int32_t payloadLength, bool isFirst);

// The finished subpicture packs of one menu: a whole number of 2048-byte packs.
class CSpuBlock {
 public:
  // Renders nothing itself: takes the pixel map of RenderButtonMask.
  int32_t BuildSpuPacks(const uint8_t* map, int32_t width, int32_t height, const SpuRect& rect,
                        const BtnClrSchemes* schemes);
  int32_t PacketizeSpu(const uint8_t* spu, uint32_t size);

  const uint8_t* Data() const { return m_packs.data(); }
  size_t Size() const { return m_packs.size(); }
  size_t PackCount() const { return m_packs.size() / 2048; }
  void Clear() { m_packs = {}; }

 private:
  std::vector<uint8_t> m_packs;
};

}  // namespace ostrevane
