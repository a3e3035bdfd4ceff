#pragma once

// Field encoders of ECMA-119: little, big and both-endian numbers, padded
// identifiers and the two date forms.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>

namespace vantiro::mastering::codec {

inline void le16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void be16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
inline void le32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void be32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[3 - i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void both16(std::uint8_t* p, std::uint16_t v) {
  le16(p, v);
  be16(p + 2, v);
}
inline void both32(std::uint8_t* p, std::uint32_t v) {
  le32(p, v);
  be32(p + 4, v);
}

inline std::uint16_t readLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t readLe32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
inline std::uint16_t readBe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Copies text into a field of width bytes, padded with fill.
void padded(std::uint8_t* p, std::size_t width, std::string_view text, std::uint8_t fill = ' ');

// The 7-byte date of a directory record (UTC).
void recordDate(std::uint8_t* p, std::time_t t);
std::time_t parseRecordDate(const std::uint8_t* p);

// The 17-byte date of a volume descriptor (UTC); t == 0 writes "not specified".
void volumeDate(std::uint8_t* p, std::time_t t);

}  // namespace vantiro::mastering::codec
