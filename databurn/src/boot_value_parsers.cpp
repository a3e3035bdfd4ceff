/*
 * Converts the typed load segment and sector count of a boot entry to 16-bit values, and a segment
 * back to text. Both parsers read as far as the text makes sense and keep "no number" (0) apart
 * from "out of range" (nothing).
 */
#include "vantiro/databurn/boot_value_parsers.h"

#include "vantiro/core/twips.h"

#include <cmath>

namespace vantiro::databurn {

std::optional<std::uint16_t> parseLoadSegment(const QString& text) {
  const QString digits = text.trimmed();
  std::uint32_t value = 0;
  for (const QChar c : digits) {
    const int digit = QString(c).toInt(nullptr, 16);
    const bool isHex = c.isDigit() || (c.toLower() >= 'a' && c.toLower() <= 'f');
    if (!isHex) break;
    // "7C0" runs 7, then 7 * 16 + 12 = 124, then 124 * 16 + 0 = 1984.
    value = value * 16 + static_cast<std::uint32_t>(digit);
    // Tested after each digit, so value is at most 0xFFFF before the next multiplication and
    // cannot overflow 32 bits, however long the input.
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

std::optional<std::uint16_t> parseSectorCount(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i].isSpace()) ++i;
  const qsizetype start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const qsizetype digitsStart = i;
  while (i < n && text[i].isDigit()) ++i;
  bool anyDigit = i > digitsStart;
  if (i < n && text[i] == '.') {
    const qsizetype fraction = ++i;
    while (i < n && text[i].isDigit()) ++i;
    anyDigit = anyDigit || i > fraction;
  }
  if (!anyDigit) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    qsizetype j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    const qsizetype exponent = j;
    while (j < n && text[j].isDigit()) ++j;
    // An exponent counts only when digits follow it: "2e3" gives 2000, while "2e" is read as 2.
    if (j > exponent) i = j;
  }
  bool ok = false;
  const double number = text.mid(start, i - start).toDouble(&ok);
  if (!ok) return 0;
  const double rounded = core::roundHalfEven(number);
  // The range is tested after rounding: 65535.4 passes as 65535, but 65535.5 becomes 65536 and is
  // refused.
  if (!std::isfinite(rounded) || rounded < 0 || rounded > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(rounded);
}

QString loadSegmentText(std::uint16_t segment) { return QString::number(segment, 16).toUpper(); }

}  // namespace vantiro::databurn
