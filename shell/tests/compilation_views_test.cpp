#include "vantiro/shell/compilation_views.h"

#include <gtest/gtest.h>

namespace vantiro::shell {
namespace {

QTreeWidgetItem* node(QTreeWidgetItem* parent, const QString& key) {
  auto* item = new QTreeWidgetItem(parent, {key.section('/', -1)});
  CompilationView::setKey(item, key);
  return item;
}

// Keys stay found through every way a view changes: new nodes, re-keyed
// nodes, removed nodes, an emptied view, and items keyed before they joined it.
TEST(CompilationViewKeys, FoundThroughAddsRekeysRemovalsAndClears) {
  CompilationView view;
  auto* root = new QTreeWidgetItem(&view, {"Disc"});
  CompilationView::setKey(root, "/");
  QTreeWidgetItem* music = node(root, "/Music");
  QTreeWidgetItem* live = node(music, "/Music/live");
  for (int i = 0; i < 3000; ++i) node(root, QString("/f%1").arg(i));
  EXPECT_EQ(view.itemByKey("/Music/live"), live);
  EXPECT_EQ(view.itemByKey("/f2999")->text(0), "f2999");

  CompilationView::setKey(music, "/Songs");
  CompilationView::setKey(live, "/Songs/live");
  EXPECT_EQ(view.itemByKey("/Music"), nullptr);
  EXPECT_EQ(view.itemByKey("/Songs/live"), live);

  delete live;
  EXPECT_EQ(view.itemByKey("/Songs/live"), nullptr);
  EXPECT_EQ(view.itemByKey("/Songs"), music);

  auto* loose = new QTreeWidgetItem(QStringList{"late"});
  CompilationView::setKey(loose, "/Songs/late");  // keyed outside the view
  music->addChild(loose);
  EXPECT_EQ(view.itemByKey("/Songs/late"), loose);

  view.clear();
  EXPECT_EQ(view.itemByKey("/"), nullptr);
  auto* again = new QTreeWidgetItem(&view, {"ISO"});
  CompilationView::setKey(again, "/");
  EXPECT_EQ(view.itemByKey("/"), again);
}

}  // namespace
}  // namespace vantiro::shell
