#include "vantiro/core/stored_text.h"

#include <QLocale>

#include <cmath>

namespace vantiro::core {

std::optional<bool> parseStoredBool(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.compare("True", Qt::CaseInsensitive) == 0) return true;
  if (trimmed.compare("False", Qt::CaseInsensitive) == 0) return false;
  if (const auto number = parseStoredNumber(trimmed)) return *number != 0.0;
  return std::nullopt;
}

std::optional<double> parseStoredNumber(const QString& text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString formatStoredBool(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString formatStoredSingle(float value) {
  // The shortest %g text that reads back as the same float: whole twips are
  // stored as plain integers ("11550"), and a value never drifts on a round trip.
  for (int digits = 7; digits < 9; ++digits) {
    const QString text = QString::number(static_cast<double>(value), 'g', digits);
    if (static_cast<float>(text.toDouble()) == value) return text;
  }
  return QString::number(static_cast<double>(value), 'g', 9);
}

}  // namespace vantiro::core
