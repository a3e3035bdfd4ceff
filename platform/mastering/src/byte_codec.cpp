/*
 * Writes and reads the fixed-width text and date fields of a disc's records, straight into or out
 * of the caller's buffer, which must hold the whole field.
 */
#include "byte_codec.h"

#include <cstdio>
#include <cstring>

namespace vantiro::mastering::codec {

void padded(std::uint8_t* p, std::size_t width, std::string_view text, std::uint8_t fill) {
  std::memset(p, fill, width);
  std::memcpy(p, text.data(), text.size() < width ? text.size() : width);
}

void recordDate(std::uint8_t* p, std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  // Years are counted from 1900 in one byte; dates outside it are clamped.
  int year = tm.tm_year;
  // A year before 1900 becomes seven zero bytes; parseRecordDate sees month 0 there and returns 0.
  if (year < 0) {
    std::memset(p, 0, 7);
    return;
  }
  if (year > 255) year = 255;
  p[0] = static_cast<std::uint8_t>(year);
  p[1] = static_cast<std::uint8_t>(tm.tm_mon + 1);
  p[2] = static_cast<std::uint8_t>(tm.tm_mday);
  p[3] = static_cast<std::uint8_t>(tm.tm_hour);
  p[4] = static_cast<std::uint8_t>(tm.tm_min);
  p[5] = static_cast<std::uint8_t>(tm.tm_sec);
  p[6] = 0;  // offset from UTC in 15-minute units
}

std::time_t parseRecordDate(const std::uint8_t* p) {
  if (p[1] < 1 || p[1] > 12 || p[2] < 1 || p[2] > 31) return 0;
  std::tm tm{};
  tm.tm_year = p[0];
  tm.tm_mon = p[1] - 1;
  tm.tm_mday = p[2];
  tm.tm_hour = p[3] % 24;
  tm.tm_min = p[4] % 60;
  tm.tm_sec = p[5] % 60;
  // The offset is signed and counts quarter hours, so 12:00 with an offset of 4 is 11:00 UTC.
  const auto offset = static_cast<std::int8_t>(p[6]);
  return timegm(&tm) - static_cast<std::time_t>(offset) * 15 * 60;
}

void volumeDate(std::uint8_t* p, std::time_t t) {
  if (t == 0) {
    std::memset(p, '0', 16);
    p[16] = 0;
    return;
  }
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  // The remainder keeps the year to four digits, so 14 date digits and two zeros for hundredths
  // fill the 16 bytes.
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d00", (tm.tm_year + 1900) % 10000, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::memcpy(p, text, 16);
  p[16] = 0;
}

}  // namespace vantiro::mastering::codec
