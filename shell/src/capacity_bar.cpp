#include "vantiro/shell/capacity_bar.h"

#include "vantiro/core/twips.h"
#include "vantiro/forms/colors.h"

#include <QPainter>

#include <algorithm>

namespace vantiro::shell {

namespace {

// One last drawing for the whole program, not one per bar.
struct LastDrawing {
  int value = 0;
  std::uint32_t colour = 0;
};

LastDrawing& lastDrawing() {
  static LastDrawing last;
  return last;
}

}  // namespace

CapacityBar::CapacityBar(QWidget* parent) : QWidget(parent) {
  picture_ = QImage(1, 1, QImage::Format_RGB32);
  picture_.fill(forms::colorFromBgr(back_));
}

void CapacityBar::setBackColour(std::uint32_t bgr) {
  back_ = bgr;
  clear();
}

void CapacityBar::clear() {
  fitPicture();
  picture_.fill(forms::colorFromBgr(back_));
  update();
}

void CapacityBar::fillColumns(int lastColumn, std::uint32_t bgr) {
  if (lastColumn < 0) return;
  fitPicture();
  QPainter painter(&picture_);
  painter.fillRect(QRect(0, 0, lastColumn + 1, picture_.height()), forms::colorFromBgr(bgr));
  update();
}

void CapacityBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

void CapacityBar::resizeEvent(QResizeEvent*) { fitPicture(); }

void CapacityBar::fitPicture() {
  // The kept picture follows the box's size and keeps what was drawn. (A
  // hidden box gets its resize event only when shown, so drawing checks too.)
  const QSize wanted = size().expandedTo(QSize(1, 1));
  if (picture_.size() == wanted) return;
  QImage grown(wanted, QImage::Format_RGB32);
  grown.fill(forms::colorFromBgr(back_));
  QPainter painter(&grown);
  painter.drawImage(0, 0, picture_);
  painter.end();
  picture_ = grown;
}

bool DrawPercentBar(CapacityBar& box, int value, std::uint32_t backColour, std::uint32_t foreColour) {
  LastDrawing& last = lastDrawing();
  if (last.value > value) box.clear();
  // A new colour at the same value is drawn too, so a bar that turns red at
  // its limit shows it.
  if (last.value == value && value > 0 && last.colour == foreColour) return false;

  box.setBackColour(backColour);
  const int widthPixels = core::twipsToPixels(core::pixelsToTwips(box.width()));
  const float step = static_cast<float>(widthPixels) / 100.0f;
  const double end = core::roundHalfEven(static_cast<double>(step * (static_cast<float>(value) - 1.0f)));
  if (end >= 0) box.fillColumns(static_cast<int>(std::min(end, static_cast<double>(box.width()))), foreColour);

  last = LastDrawing{value, foreColour};
  return true;
}

}  // namespace vantiro::shell
