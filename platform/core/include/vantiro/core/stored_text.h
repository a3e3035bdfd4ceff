#pragma once

#include <QString>

#include <optional>

namespace vantiro::core {

// Conversions of the text values kept in the settings store, with the rules
// the stored data was always written and read with.

// "True"/"False" in any letter case, or a number (0 is false, any other true);
// surrounding blanks are ignored. Anything else cannot be read.
std::optional<bool> parseStoredBool(const QString& text);

// A decimal number with '.' as the decimal point, surrounding blanks ignored.
std::optional<double> parseStoredNumber(const QString& text);

QString formatStoredBool(bool value);

// The shortest text that reads back as the same single-precision value.
QString formatStoredSingle(float value);

}  // namespace vantiro::core
