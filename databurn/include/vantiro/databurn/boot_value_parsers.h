#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vantiro::databurn {

// The load segment as typed: hexadecimal digits (either case) up to the
// first other character, blanks around it ignored; no digit gives 0.
// Nothing when the value does not fit 16 bits.
std::optional<std::uint16_t> parseLoadSegment(const QString& text);

// The sector count as typed: a decimal number up to the first character that
// cannot continue it (leading blanks skipped), rounded to the nearest whole
// number with halves to the even neighbour (4.5 gives 4, 5.5 gives 6); no
// number gives 0. Nothing when the result is not within 0 to 65535.
std::optional<std::uint16_t> parseSectorCount(const QString& text);

// 1984 -> "7C0": upper-case hexadecimal without prefix or leading zeros.
QString loadSegmentText(std::uint16_t segment);

}  // namespace vantiro::databurn
