#include "vantiro/forms/colors.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/mdi_tiler.h"
#include "vantiro/forms/text_fit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QCoreApplication>
#include <QVBoxLayout>

using namespace vantiro::forms;

TEST(Colors, BgrValuesPutRedInTheLowByte) {
  EXPECT_EQ(colorFromBgr(0xC000), QColor(0, 0xC0, 0));
  EXPECT_EQ(colorFromBgr(255), QColor(255, 0, 0));
  EXPECT_EQ(colorFromBgr(0xC0C0C0), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(colorFromBgr(0x123456), QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(bgrFromColor(QColor(0x56, 0x34, 0x12)), 0x123456u);
}

TEST(FloatProgressBar, HoldsRealNumbersAndRefusesValuesOutsideItsRange) {
  FloatProgressBar bar;
  EXPECT_TRUE(bar.setRange(0.0, 3.0));
  EXPECT_TRUE(bar.setValue(1.5));
  EXPECT_DOUBLE_EQ(bar.value(), 1.5);
  EXPECT_EQ(bar.QProgressBar::value(), 5000);
  EXPECT_EQ(bar.text(), "50%");

  EXPECT_FALSE(bar.setValue(3.01));
  EXPECT_FALSE(bar.setValue(-0.5));
  EXPECT_DOUBLE_EQ(bar.value(), 1.5);
  EXPECT_FALSE(bar.setMaximum(0.0));  // the maximum must stay above the minimum
  EXPECT_DOUBLE_EQ(bar.maximum(), 3.0);

  EXPECT_TRUE(bar.setMaximum(1.0));  // the value follows the range
  EXPECT_DOUBLE_EQ(bar.value(), 1.0);
  EXPECT_EQ(bar.text(), "100%");
  EXPECT_TRUE(bar.setMinimum(-1.0));
  EXPECT_TRUE(bar.setValue(0.0));
  EXPECT_EQ(bar.QProgressBar::value(), 5000);
}

TEST(MdiTiler, SplitsTheAreaEvenlyWithTheRestToTheLast) {
  const QRect area(0, 0, 301, 200);
  EXPECT_EQ(tileRects(area, 2, TileDirection::Vertical),
            (QList<QRect>{QRect(0, 0, 150, 200), QRect(150, 0, 151, 200)}));
  EXPECT_EQ(tileRects(area, 2, TileDirection::Horizontal),
            (QList<QRect>{QRect(0, 0, 301, 100), QRect(0, 100, 301, 100)}));
  EXPECT_EQ(tileRects(area, 1, TileDirection::Vertical), (QList<QRect>{area}));
  EXPECT_TRUE(tileRects(area, 0, TileDirection::Vertical).isEmpty());
  EXPECT_TRUE(tileRects(QRect(0, 0, 0, 10), 2, TileDirection::Vertical).isEmpty());
}

TEST(MdiTiler, TilesVisibleWindowsInCreationOrder) {
  QMdiArea area;
  area.setFrameShape(QFrame::NoFrame);
  area.resize(400, 300);
  area.show();
  QMdiSubWindow* first = area.addSubWindow(new QWidget);
  QMdiSubWindow* second = area.addSubWindow(new QWidget);
  QMdiSubWindow* hidden = area.addSubWindow(new QWidget);
  first->show();
  second->show();
  hidden->hide();
  second->showMaximized();

  tileSubWindows(area, TileDirection::Vertical);
  EXPECT_EQ(first->geometry(), QRect(0, 0, 200, 300));
  EXPECT_EQ(second->geometry(), QRect(200, 0, 200, 300));
  tileSubWindows(area, TileDirection::Horizontal);
  EXPECT_EQ(first->geometry(), QRect(0, 0, 400, 150));
  EXPECT_EQ(second->geometry(), QRect(0, 150, 400, 150));
}

TEST(MdiTiler, AWindowKeepsItsMinimumAndTheOthersShareTheRest) {
  const QRect area(0, 0, 700, 400);
  struct Case {
    QList<int> minimums;
    QList<int> widths;
  };
  const Case cases[] = {
      {{0, 0}, {350, 350}},             // no minimum: even
      {{0, 300}, {350, 350}},           // below its share: even
      {{0, 420}, {280, 420}},           // above: kept, the other takes the rest
      {{500, 0, 0}, {500, 100, 100}},   // the others split what is left
      {{0, 300, 300}, {100, 300, 300}},
      {{400, 400}, {400, 400}},         // more than the area: minimums still kept
  };
  for (const Case& c : cases) {
    const QList<QRect> rects = tileRects(area, c.minimums, TileDirection::Vertical);
    QList<int> widths;
    int left = 0;
    for (const QRect& rect : rects) {
      EXPECT_EQ(rect.left(), left);  // side by side, no gap
      left += rect.width();
      widths.append(rect.width());
    }
    EXPECT_EQ(widths, c.widths);
  }
}

TEST(MdiTiler, TilingKeepsTheMinimumWidthOfAForm) {
  QMdiArea area;
  area.resize(700, 400);
  area.show();
  auto* browser = area.addSubWindow(new QWidget);
  auto* form = new QWidget;
  form->setMinimumWidth(450);
  auto* project = area.addSubWindow(form);
  browser->show();
  project->show();
  tileSubWindows(area, TileDirection::Vertical);
  EXPECT_GE(form->width(), 450);
  EXPECT_EQ(project->geometry().right() + 1, area.contentsRect().width());
  EXPECT_EQ(browser->width() + project->width(), area.contentsRect().width());
}

TEST(MdiTiler, AFormTallerThanTheAreaKeepsItsHeightAcrossTheTiling) {
  QMdiArea area;
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area.resize(700, 300);
  area.show();
  auto* browser = area.addSubWindow(new QWidget);
  auto* form = new QWidget;
  form->setMinimumHeight(400);
  auto* project = area.addSubWindow(form);
  browser->show();
  project->show();
  tileSubWindows(area, TileDirection::Vertical);
  QCoreApplication::processEvents();
  // The whole form within its frame, the frame past the area's edge, and the
  // area able to scroll down to the frame's bottom.
  EXPECT_TRUE(QRect(QPoint(0, 0), project->size()).contains(form->geometry()));
  EXPECT_GT(project->height(), 400);
  EXPECT_EQ(browser->height(), area.contentsRect().height());
  EXPECT_GT(area.verticalScrollBar()->maximum(), 0);
  // Room is left for the bar beside the windows: nothing scrolls sideways.
  EXPECT_EQ(project->geometry().right() + 1, area.viewport()->width());
  EXPECT_EQ(area.horizontalScrollBar()->maximum(), 0);
}

// A form laid out by a layout is whole at no less than what its layout needs
// (its wrapped texts at the width it gets), though it sets no minimum itself.
TEST(MdiTiler, AFormKeepsWhatItsLayoutNeeds) {
  QMdiArea area;
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area.resize(300, 120);
  area.show();
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  auto* drives = new QGroupBox("Drives");
  auto* rows = new QVBoxLayout(drives);
  rows->addWidget(new QComboBox);
  rows->addWidget(new QComboBox);
  column->addWidget(drives);
  auto* note = new QLabel("A note that wraps its words onto more lines the narrower the form is, and then some more.");
  note->setWordWrap(true);
  column->addWidget(note);
  auto* project = area.addSubWindow(form);
  project->show();
  tileSubWindows(area, TileDirection::Vertical);
  QCoreApplication::processEvents();
  EXPECT_GE(form->height(), column->totalMinimumHeightForWidth(form->width()));
  EXPECT_GE(drives->height(), drives->minimumSizeHint().height());
  EXPECT_GT(area.verticalScrollBar()->maximum(), 0);
}

// A form that comes to need more room after it was tiled (its texts fitted to
// the font, more shown) is tiled again the same way, the area scrolling to it.
TEST(MdiTiler, AFormThatGrowsLaterIsTiledAgain) {
  QMdiArea area;
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area.resize(400, 300);
  area.show();
  auto* browser = area.addSubWindow(new QWidget);
  auto* form = new QWidget;
  auto* project = area.addSubWindow(form);
  browser->show();
  project->show();
  tileSubWindows(area, TileDirection::Horizontal);
  QCoreApplication::processEvents();
  ASSERT_EQ(project->width(), area.viewport()->width());

  form->setMinimumSize(600, 200);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_GE(form->width(), 600);
  EXPECT_GE(form->height(), 200);
  EXPECT_EQ(browser->y() + browser->height(), project->y());  // still stacked, the browser above
  EXPECT_GT(area.horizontalScrollBar()->maximum(), 0);
}

namespace {

// A form that places a label from its width, narrower than its text, beside
// a list it keeps at its right edge: fitting the label's text pushes the list
// past the edge after every resize, wherever the edge is.
class RightEdgeForm : public QWidget {
 public:
  QLabel* label = new QLabel("Speed", this);
  QComboBox* list = new QComboBox(this);

 protected:
  void resizeEvent(QResizeEvent*) override {
    label->setGeometry(width() - 90, 6, 20, 17);
    list->setGeometry(width() - 68, 3, 65, 21);
  }
};

// The posted work of a layout pass handled, a bounded number of rounds.
void handlePostedWork() {
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
}

}  // namespace

// Such a form comes to rest at every font size: once growing has not helped
// it, its width stays, and tiling it again moves nothing.
TEST(MdiTiler, AFormPushedPastItsEdgeByItsTextsComesToRest) {
  for (const int points : {10, 12}) {
    QMdiArea area;
    area.resize(500, 300);
    area.show();
    auto* form = new RightEdgeForm;
    QFont font = QApplication::font();
    font.setPointSize(points);
    form->setFont(font);
    area.addSubWindow(form)->show();
    keepTextsFitted(form);
    tileSubWindows(area, TileDirection::Vertical);
    handlePostedWork();
    const int settled = form->width();

    tileSubWindows(area, TileDirection::Vertical);
    handlePostedWork();
    EXPECT_EQ(form->width(), settled) << points << " pt";
    EXPECT_GE(form->label->width(), textSizeNeeded(form->label).width()) << points << " pt";
  }
}
