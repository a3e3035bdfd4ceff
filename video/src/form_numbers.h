#pragma once

#include <QString>

#include <optional>

namespace vantiro::video {

// The numeric test of the forms' boxes: a plain C-locale decimal (optional
// sign, digits, one optional point), blanks around it allowed. Empty text is
// not numeric.
bool isPlainNumber(const QString& text);

// The text as a 16-bit whole number, rounded to nearest with ties to even;
// nothing when it is not numeric or does not fit.
std::optional<qint16> toShortRounded(const QString& text);
std::optional<qint16> toShortRounded(double value);

// The text form of a number as the forms show and store it: C locale, up to
// 15 significant digits, no trailing zeros ("100.4", "2", "12.52").
QString numberText(double value);

// A C-locale decimal; nothing when the text is not one.
std::optional<double> toNumber(const QString& text);

}  // namespace vantiro::video
