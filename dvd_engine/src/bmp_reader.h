#pragma once
// Reader for the menu mask bitmaps: the header of a Windows bitmap of any depth
// (size and bits per pixel) and the pixels of uncompressed 24-bit files.

#include <cstdint>
#include <string>
#include <vector>

namespace ostrevane {

struct BmpImage {
  int32_t width = 0;
  int32_t height = 0;  // always positive; rows are stored top row first
  int32_t bitsPerPixel = 0;
  std::vector<uint8_t> pixels;  // 24-bit only: width x height x (B, G, R)

  // The colour at (x, y), y counted from the top, as 0x00BBGGRR.
  uint32_t ColorAt(int32_t x, int32_t y) const;
};

// False when the file cannot be read or is not a bitmap this reader can decode.
// With readPixels, a 24-bit image's pixels are loaded; other depths report
// their header only. Every offset is checked against the file's length.
bool LoadBmp(const std::u16string& path, BmpImage& image, bool readPixels);

}  // namespace ostrevane
