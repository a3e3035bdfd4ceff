/*
 * Decodes Windows bitmap headers and, on request, unpacks 24-bit pixels into a top-down buffer
 * without row padding. LoadBmp reads enough bytes for the largest accepted header in one go,
 * checks the declared sizes against what was read and against the file's length, and only then
 * allocates and reads rows. ColorAt works on the buffer that such a load has filled.
 */
#include "bmp_reader.h"

#include <algorithm>
#include <cstdlib>

#include "file_access.h"

namespace ostrevane {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;      // BITMAPCOREHEADER: 16-bit sizes
constexpr uint32_t kInfoHeaderSize = 40;      // BITMAPINFOHEADER and its successors
constexpr uint32_t kLargestHeaderSize = 124;  // BITMAPV5HEADER
constexpr uint32_t kUncompressed = 0;

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool KnownDepth(uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

// Needs pixels loaded and x and y inside the image, as nothing is checked here. In an image 10
// wide, (2, 1) starts at byte (10 + 2) * 3 = 36. Stored bytes 00 00 FF, which are pure red, give
// 0x000000FF.
uint32_t BmpImage::ColorAt(int32_t x, int32_t y) const {
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  return uint32_t{pixels[at + 2]} | (uint32_t{pixels[at + 1]} << 8) | (uint32_t{pixels[at]} << 16);
}

bool LoadBmp(const std::u16string& path, BmpImage& image, bool readPixels) {
  image = BmpImage{};
  CFile file;
  if (!file.OpenRead(path)) {
    return false;
  }
  const int64_t fileLength = file.Length();
  uint8_t header[kFileHeaderSize + kLargestHeaderSize] = {};
  const int64_t got = file.Read(header, sizeof header);
  // A short read is normal for a small file. The first 18 bytes are enough to learn the info
  // header's size; a later test makes sure that the whole declared header was read.
  if (fileLength < 0 || got < static_cast<int64_t>(kFileHeaderSize + 4)) {
    return false;
  }
  if (header[0] != 'B' || header[1] != 'M') {
    return false;
  }
  const uint64_t dataOffset = Le32(header + 10);
  const uint32_t infoSize = Le32(header + 14);
  if (infoSize != kCoreHeaderSize && (infoSize < kInfoHeaderSize || infoSize > kLargestHeaderSize)) {
    return false;
  }
  if (static_cast<uint64_t>(got) < kFileHeaderSize + infoSize) {
    return false;
  }
  const uint8_t* info = header + kFileHeaderSize;
  int64_t width = 0;
  int64_t height = 0;
  uint32_t planes = 0;
  uint32_t bits = 0;
  uint32_t compression = kUncompressed;
  if (infoSize == kCoreHeaderSize) {
    width = Le16(info + 4);
    height = Le16(info + 6);
    planes = Le16(info + 8);
    bits = Le16(info + 10);
  } else {
    width = static_cast<int32_t>(Le32(info + 4));
    height = static_cast<int32_t>(Le32(info + 8));
    planes = Le16(info + 12);
    bits = Le16(info + 14);
    compression = Le32(info + 16);
  }
  // A negative height marks rows stored top first, so the sign is noted before it is dropped.
  const bool topDown = height < 0;
  height = std::llabs(height);
  if (width <= 0 || height <= 0 || planes != 1 || !KnownDepth(bits)) {
    return false;
  }
  if (dataOffset < kFileHeaderSize + infoSize || dataOffset > static_cast<uint64_t>(fileLength)) {
    return false;
  }
  // File rows are padded to a multiple of 4 bytes. A 24-bit row of 5 pixels gives (120 + 31) / 32
  // = 4 words, so 16 bytes, of which 15 hold pixels.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  // Only uncompressed data has a length that follows from the dimensions, so other kinds skip this
  // test.
  if (compression == kUncompressed &&
      dataOffset + stride * static_cast<uint64_t>(height) > static_cast<uint64_t>(fileLength)) {
    return false;  // truncated pixel data
  }
  if (bits == 24 && compression != kUncompressed) {
    return false;
  }
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  image.bitsPerPixel = static_cast<int32_t>(bits);
  if (!readPixels || bits != 24) {
    return true;
  }
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  image.pixels.resize(rowBytes * static_cast<size_t>(height));
  if (file.Seek(static_cast<int64_t>(dataOffset)) != static_cast<int64_t>(dataOffset)) {
    // Resetting the image keeps a failed load from handing back dimensions with unread pixels.
    image = BmpImage{};
    return false;
  }
  for (int64_t fileRow = 0; fileRow < height; ++fileRow) {
    if (file.Read(row.data(), row.size()) != static_cast<int64_t>(row.size())) {
      image = BmpImage{};
      return false;
    }
    // Bottom-up files are flipped here: with a height of 3, file row 0 lands in row 2. Copying
    // only rowBytes leaves the padding behind.
    const int64_t y = topDown ? fileRow : height - 1 - fileRow;
    std::copy(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(rowBytes),
              image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * rowBytes));
  }
  return true;
}

}  // namespace ostrevane
