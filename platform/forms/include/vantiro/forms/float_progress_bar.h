#pragma once

#include <QProgressBar>

namespace vantiro::forms {

// A progress bar whose minimum, maximum and value are real numbers. A value
// outside the range, or a range whose maximum is not above its minimum, is
// refused (the setter returns false and nothing changes), as the bars always did.
class FloatProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit FloatProgressBar(QWidget* parent = nullptr);

  double minimum() const { return min_; }
  double maximum() const { return max_; }
  double value() const { return value_; }

  bool setMinimum(double minimum);
  bool setMaximum(double maximum);
  bool setRange(double minimum, double maximum);
  bool setValue(double value);

  QString text() const override;

 private:
  static constexpr int kSteps = 10000;
  void sync();

  double min_ = 0.0;
  double max_ = 100.0;
  double value_ = 0.0;
};

}  // namespace vantiro::forms
