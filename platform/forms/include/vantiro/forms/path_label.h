#pragma once

#include <QLabel>

namespace vantiro::forms {

// A label holding a folder or file path in a box of fixed width: a path longer
// than the box is shown cut in the middle, and whole in the tooltip. Through
// this type, text() is the path itself, so the form keeps using it as its
// value; what is shown (QLabel::text()) always fits, so no text fitting widens
// the box past its neighbours.
class PathLabel : public QLabel {
 public:
  PathLabel(const QString& path, QWidget* parent);

  // Hide QLabel's: every caller through this type sets and reads the path.
  void setText(const QString& path);
  const QString& text() const { return path_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void showPath();

  QString path_;
};

}  // namespace vantiro::forms
