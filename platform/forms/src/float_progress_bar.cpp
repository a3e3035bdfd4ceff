/*
 * Shows a range of doubles on a QProgressBar whose own integer range stays 0 to kSteps. The
 * setters store the doubles first and then call sync, which scales the value's share of the range
 * onto those steps.
 */
#include "vantiro/forms/float_progress_bar.h"

#include <cmath>

namespace vantiro::forms {

FloatProgressBar::FloatProgressBar(QWidget* parent) : QProgressBar(parent) {
  QProgressBar::setRange(0, kSteps);
  sync();
}

bool FloatProgressBar::setMinimum(double minimum) { return setRange(minimum, max_); }

bool FloatProgressBar::setMaximum(double maximum) { return setRange(min_, maximum); }

bool FloatProgressBar::setRange(double minimum, double maximum) {
  // An empty range is refused because text and sync divide by max_ - min_.
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || maximum <= minimum) return false;
  min_ = minimum;
  max_ = maximum;
  // The value follows the range into it.
  value_ = std::fmin(std::fmax(value_, min_), max_);
  sync();
  return true;
}

bool FloatProgressBar::setValue(double value) {
  if (!std::isfinite(value) || value < min_ || value > max_) return false;
  value_ = value;
  sync();
  return true;
}

QString FloatProgressBar::text() const {
  const double percent = (value_ - min_) * 100.0 / (max_ - min_);
  // Rounds down, so 99.9 reads 99%, while the bar itself goes to the nearest step.
  return QStringLiteral("%1%").arg(static_cast<int>(std::floor(percent)));
}

void FloatProgressBar::sync() {
  const double share = (value_ - min_) / (max_ - min_);
  QProgressBar::setValue(static_cast<int>(std::lround(share * kSteps)));
}

}  // namespace vantiro::forms
