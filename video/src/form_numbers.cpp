/*
 * Reads and writes the forms' numbers in one fixed notation: a pattern gates the locale parser,
 * the 16-bit form builds on the parsed double, and whichever stage refuses hands up an empty
 * optional.
 */
#include "form_numbers.h"

#include "vantiro/core/twips.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace vantiro::video {

bool isPlainNumber(const QString& text) {
  static const QRegularExpression plain(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$)"));
  return plain.match(text).hasMatch();
}

std::optional<double> toNumber(const QString& text) {
  // Without this gate the parser would also take exponents such as "1e5".
  if (!isPlainNumber(text)) return std::nullopt;
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<qint16> toShortRounded(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = core::roundHalfEven(value);
  // Tested after rounding and before the cast, which is undefined out of range: 32767.4 gives
  // 32767, but 32767.5 rounds to 32768 and is refused.
  if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max()) {
    return std::nullopt;
  }
  return static_cast<qint16>(rounded);
}

std::optional<qint16> toShortRounded(const QString& text) {
  const auto value = toNumber(text);
  if (!value) return std::nullopt;
  return toShortRounded(*value);
}

QString numberText(double value) { return QString::number(value, 'g', 15); }

}  // namespace vantiro::video
