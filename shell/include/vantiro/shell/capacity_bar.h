#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

namespace vantiro::shell {

// The picture box the disc-capacity bar is drawn into. Its picture is kept
// in an image of its own, so a repaint shows what was drawn last.
class CapacityBar : public QWidget {
  Q_OBJECT
 public:
  explicit CapacityBar(QWidget* parent = nullptr);

  const QImage& picture() const { return picture_; }
  // Fills the whole picture with `bgr` (0x00BBGGRR) and makes it the back colour.
  void setBackColour(std::uint32_t bgr);
  std::uint32_t backColour() const { return back_; }
  // Clears the picture to the back colour.
  void clear();
  // Fills pixel columns 0..lastColumn, full height, with `bgr`.
  void fillColumns(int lastColumn, std::uint32_t bgr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitPicture();

  QImage picture_;
  std::uint32_t back_ = 0xC0C0C0;
};

// Draws `value` percent of `box` in `foreColour` on `backColour` (0x00BBGGRR).
// False when nothing was drawn: the value and colour are those of the last
// drawing (a positive value only).
bool DrawPercentBar(CapacityBar& box, int value, std::uint32_t backColour, std::uint32_t foreColour);

}  // namespace vantiro::shell
