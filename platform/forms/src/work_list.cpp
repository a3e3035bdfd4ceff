/*
 * Gives a list a minimum height with room for kWorkListRows rows, even while it is empty. The
 * height is added up from what the font and style measure, so a change of either makes it stale;
 * an event filter owned by the list then works it out again. keepWorkListRows also sets it once at
 * the start, without waiting for such an event.
 */
#include "vantiro/forms/work_list.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

namespace vantiro::forms {

namespace {

// A row of one line of text beside a small icon, as the style sizes it; the
// list need not hold a row yet.
int rowHeight(const QTreeView* list) {
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.font = list->font();
  option.fontMetrics = list->fontMetrics();
  option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
  // Only the height of the result is used, so the width of this text does not matter.
  option.text = QStringLiteral("Xg");
  const int icon = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
  option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(icon, icon);
  option.decorationPosition = QStyleOptionViewItem::Left;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  return list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list).height();
}

void holdRows(QTreeView* list) { list->setMinimumHeight(workListLeastHeight(list)); }

class RowKeeper : public QObject {
 public:
  explicit RowKeeper(QTreeView* list) : QObject(list), list_(list) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == list_ && (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::Polish)) {
      holdRows(list_);
    }
    // The list still handles the event itself.
    return false;
  }

 private:
  QTreeView* list_;
};

}  // namespace

int workListLeastHeight(const QTreeView* list) {
  const QHeaderView* header = list->header();
  const int heading = header->isHidden() ? 0 : header->sizeHint().height();
  // A scroll bar that may appear is counted even while it is not showing, or it would take its
  // height from the rows once it came.
  const int bar = list->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                      ? 0
                      : list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->horizontalScrollBar());
  return 2 * list->frameWidth() + heading + kWorkListRows * rowHeight(list) + bar;
}

void keepWorkListRows(QTreeView* list) {
  if (!list) return;
  list->installEventFilter(new RowKeeper(list));
  holdRows(list);
}

}  // namespace vantiro::forms
