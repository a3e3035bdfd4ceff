#include "vantiro/forms/wrapping_row_layout.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QWidget>

using namespace vantiro::forms;

namespace {

// A control that prefers `hint` and gets down to `minimum` in width.
class Box : public QWidget {
 public:
  Box(QSize hint, int minimum, QWidget* parent) : QWidget(parent), hint_(hint), minimum_(minimum) {}
  QSize sizeHint() const override { return hint_; }
  QSize minimumSizeHint() const override { return {minimum_, hint_.height()}; }

 private:
  QSize hint_;
  int minimum_;
};

// Three groups as the data disc's top row holds them: a field that can give up
// width, a list that stretches, a fixed list.
struct Row {
  QWidget window;
  WrappingRowLayout* layout = new WrappingRowLayout(&window);
  Box* field = new Box({100, 20}, 40, &window);
  Box* list = new Box({150, 24}, 150, &window);
  Box* speed = new Box({60, 20}, 60, &window);

  Row() {
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(8);
    layout->addGroup(group(field));
    layout->addGroup(group(list), 1);
    layout->addGroup(group(speed));
  }
  static QHBoxLayout* group(QWidget* control) {
    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(control, 1);
    return box;
  }
  void placeAt(int width) {
    window.resize(width, layout->heightForWidth(width));
    layout->setGeometry(QRect(0, 0, width, window.height()));
  }
};

}  // namespace

TEST(WrappingRowLayout, WrapsInOrderWithoutOverlapsAndKeepsEveryControlWhole) {
  struct Case {
    int width;
    QList<int> lineOf;  // field, list, speed
    QList<int> widths;
  };
  const Case cases[] = {
      {400, {0, 0, 0}, {100, 216, 60}},  // room to spare: one line, the list stretches
      {300, {0, 0, 1}, {100, 184, 60}},  // speed wraps; the list takes the line's rest
      {200, {0, 1, 2}, {100, 192, 60}},  // one a line
      {120, {0, 1, 2}, {100, 150, 60}},  // the list keeps its minimum even past the edge
      {60, {0, 1, 2}, {52, 150, 60}},    // the field gives up width down to its minimum
  };
  for (const Case& c : cases) {
    Row row;
    row.placeAt(c.width);
    const QList<Box*> boxes{row.field, row.list, row.speed};
    QList<int> tops;
    for (const Box* box : boxes) {
      if (!tops.contains(box->y())) tops.append(box->y());
    }
    QList<int> lines;
    QList<int> widths;
    for (const Box* box : boxes) {
      lines.append(static_cast<int>(tops.indexOf(box->y())));
      widths.append(box->width());
    }
    EXPECT_EQ(lines, c.lineOf) << c.width;
    EXPECT_EQ(widths, c.widths) << c.width;
    for (qsizetype i = 0; i + 1 < boxes.size(); ++i) {
      EXPECT_FALSE(boxes[i]->geometry().intersects(boxes[i + 1]->geometry())) << c.width;
      // Order kept: later on the same line, or on a later line.
      EXPECT_TRUE(boxes[i + 1]->y() > boxes[i]->y() || boxes[i + 1]->x() > boxes[i]->geometry().right()) << c.width;
    }
    // The height asked for holds every line.
    for (const Box* box : boxes) EXPECT_LE(box->geometry().bottom(), row.window.height() - 1) << c.width;
  }
}

TEST(WrappingRowLayout, AHiddenControlTakesNoRoom) {
  Row row;
  row.field->hide();
  row.placeAt(240);
  EXPECT_EQ(row.list->y(), row.speed->y());
  EXPECT_EQ(row.list->x(), 4);
  EXPECT_EQ(row.layout->heightForWidth(240), 24);
}
