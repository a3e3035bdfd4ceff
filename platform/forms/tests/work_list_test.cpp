#include "vantiro/forms/work_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace vantiro::forms;

namespace {

// A report list of file rows with icons, one column far wider than the list.
QTreeWidget* fileList(QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setHeaderLabels({"File", "Path"});
  list->setRootIsDecorated(false);
  for (int i = 0; i < 6; ++i) {
    auto* row = new QTreeWidgetItem(list, {QString("track %1.wav").arg(i), "/a/folder/deep/down"});
    row->setIcon(0, list->style()->standardIcon(QStyle::SP_MediaVolume));
  }
  list->setColumnWidth(0, 900);
  return list;
}

// The height of the first rows as the list lays them out.
int rowsHeight(const QTreeWidget* list, int rows) {
  int height = 0;
  for (int i = 0; i < rows; ++i) height += list->visualItemRect(list->topLevelItem(i)).height();
  return height;
}

}  // namespace

// Placed lower than its rows need, at the default font and a large one, with
// its horizontal scroll bar showing: the list keeps its header and three rows
// whole in its viewport.
TEST(WorkList, AListPlacedTooLowKeepsItsHeaderAndThreeRows) {
  for (const int points : {0, 14}) {
    SCOPED_TRACE(points);
    QWidget form;
    form.resize(300, 40);
    QTreeWidget* list = fileList(&form);
    keepWorkListRows(list);
    if (points > 0) {
      QFont font = list->font();
      font.setPointSize(points);
      list->setFont(font);
    }
    list->setGeometry(0, 10, 200, 5);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(list->height(), workListLeastHeight(list));
    EXPECT_TRUE(list->horizontalScrollBar()->isVisible());
    EXPECT_GE(list->viewport()->height(), rowsHeight(list, kWorkListRows));
    EXPECT_GT(list->header()->height(), 0);
  }
}

// A layout gives the list no less either: the form it lays out needs that room.
TEST(WorkList, ALayoutHoldsTheRowsForTheList) {
  QWidget form;
  auto* column = new QVBoxLayout(&form);
  QTreeWidget* list = fileList(&form);
  keepWorkListRows(list);
  column->addWidget(list);
  EXPECT_GE(form.minimumSizeHint().height(), workListLeastHeight(list));
  form.resize(300, 10);
  form.show();
  QApplication::processEvents();
  EXPECT_GE(list->viewport()->height(), rowsHeight(list, kWorkListRows));
}
