#include "vantiro/shell/capacity_bar.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace vantiro::shell;

namespace {

const QRgb kGrey = qRgb(0xC0, 0xC0, 0xC0);
const QRgb kGreen = qRgb(0, 0xC0, 0);
const QRgb kRed = qRgb(0xFF, 0, 0);

// The colour of each pixel column, read off the widget as it is painted.
int filledColumns(CapacityBar& bar, QRgb colour) {
  const QImage shot = bar.grab().toImage();
  int filled = 0;
  for (int x = 0; x < shot.width(); ++x) {
    const bool all = [&] {
      for (int y = 0; y < shot.height(); ++y) {
        if (shot.pixel(x, y) != colour) return false;
      }
      return true;
    }();
    if (!all) break;
    ++filled;
  }
  return filled;
}

}  // namespace

TEST(CapacityBar, DrawsWholePixelColumnsOfThePercentage) {
  CapacityBar bar;
  bar.resize(300, 8);  // 4500 twips wide: 3 pixels a percent

  struct Step { int value; std::uint32_t colour; bool drawn; int columns; QRgb fill; };
  const Step steps[] = {
      {0, 0xC000, true, 0, kGreen},      // never drawn: stays grey
      {50, 0xC000, true, 148, kGreen},   // columns 0..147
      {100, 0xC000, true, 298, kGreen},  // columns 0..297, the last two stay grey
      {1, 0xC000, true, 1, kGreen},      // column 0 only
      {50, 0xC000, true, 148, kGreen},
      {0, 0xC000, true, 0, kGreen},      // 0 after a value clears the bar
      {150, 0xC000, true, 300, kGreen},  // beyond 100 fills the whole width
      {150, 0xC000, false, 300, kGreen}, // the same value twice draws once
      {99, 0xC000, true, 295, kGreen},
      {99, 255, true, 295, kRed},        // the same value in a new colour is shown
      {99, 255, false, 295, kRed},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "value " << s.value << " colour " << s.colour);
    EXPECT_EQ(DrawPercentBar(bar, s.value, 0xC0C0C0, s.colour), s.drawn);
    EXPECT_EQ(filledColumns(bar, s.fill), s.columns);
    const QImage shot = bar.grab().toImage();
    for (int x = s.columns; x < shot.width(); ++x) ASSERT_EQ(shot.pixel(x, 4), kGrey) << "column " << x;
  }
}

TEST(CapacityBar, KeepsItsPictureAcrossRepaintsAndResizes) {
  CapacityBar bar;
  bar.resize(200, 8);
  DrawPercentBar(bar, 60, 0xC0C0C0, 0xC000);  // step 2: columns 0..118
  EXPECT_EQ(filledColumns(bar, kGreen), 119);
  bar.resize(400, 8);
  EXPECT_EQ(filledColumns(bar, kGreen), 119);
  EXPECT_EQ(bar.grab().toImage().pixel(399, 0), kGrey);
}
