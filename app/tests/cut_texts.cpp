/*
 * Measures the texts of a window's visible widgets with their own font and style and lists those
 * given too little room. cutTexts walks the window and its descendants: headers go to checkHeader
 * and item views to checkView, which add their own lines, while other widgets go through needOf,
 * whose Need pairs required and actual size. A text that fits its widget is then followed up
 * through the parents to see whether one of them clips it.
 */
#include "cut_texts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <optional>

namespace vantiro::app::testing {

namespace {

struct Need {
  QString text;
  QSize needed;  // what the text needs, in the widget's own coordinates
  QSize has;     // what the widget gives it
};

int pixel(const QWidget* widget, QStyle::PixelMetric metric) {
  return widget->style()->pixelMetric(metric, nullptr, widget);
}

// The lines of a text with the widget's font, without the style's extras.
QSize textSize(const QWidget* widget, const QString& text) {
  return widget->fontMetrics().size(Qt::TextShowMnemonic, text);
}

std::optional<Need> labelNeed(const QLabel* label) {
  if (label->text().isEmpty() || !label->pixmap().isNull()) return std::nullopt;
  if (label->wordWrap()) {
    // Wrapped text takes the width it is given, so only the height can fall short: needed and
    // actual width are the same here.
    const int height = label->heightForWidth(label->width());
    return Need{label->text(), QSize(label->width(), height), label->size()};
  }
  // The hint's width is the text's with the label's frame, margins and indent;
  // its height is the text's lines.
  const QSize lines = textSize(label, label->text());
  // What frame and margins take from the height. A label 20 high with a contents rectangle of 18
  // adds 2, so lines of 15 need 17.
  const int extra = label->height() - label->contentsRect().height();
  return Need{label->text(), QSize(label->sizeHint().width(), lines.height() + extra), label->size()};
}

std::optional<Need> buttonNeed(const QAbstractButton* button) {
  const QString text = button->text();
  if (text.isEmpty()) return std::nullopt;
  if (const auto* push = qobject_cast<const QPushButton*>(button)) {
    // The push button's hint has a style minimum that is no text's need.
    QSize need = textSize(button, text);
    need.rwidth() += pixel(push, QStyle::PM_ButtonMargin) + 2 * pixel(push, QStyle::PM_DefaultFrameWidth);
    if (!push->icon().isNull()) need.rwidth() += push->iconSize().width() + 4;
    need.rheight() += 2 * pixel(push, QStyle::PM_DefaultFrameWidth);
    return Need{text, need, button->size()};
  }
  // Check boxes, option buttons and tool buttons: the hint is the text and
  // its indicator or icon; in height the text's lines are what counts.
  return Need{text, QSize(button->sizeHint().width(), textSize(button, text).height()), button->size()};
}

std::optional<Need> lineEditNeed(const QLineEdit* edit) {
  if (!edit->isReadOnly() || edit->text().isEmpty()) return std::nullopt;
  const int frame = edit->hasFrame() ? pixel(edit, QStyle::PM_DefaultFrameWidth) : 0;
  const QMargins margins = edit->textMargins();
  // A text 100 wide with a frame of 1 and no text margins needs 100 + 2 + 4 = 106.
  const int width = edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * frame + 4 + margins.left() + margins.right();
  return Need{edit->text(), QSize(width, edit->fontMetrics().height()), edit->size()};
}

std::optional<Need> groupNeed(const QGroupBox* group) {
  if (group->title().isEmpty()) return std::nullopt;
  // A title 90 wide needs 106. The needed height of 0 cannot fail, so a group box is judged by its
  // width alone.
  const int width = group->fontMetrics().size(Qt::TextShowMnemonic, group->title()).width() + 16;
  return Need{group->title(), QSize(width, 0), group->size()};
}

std::optional<Need> comboNeed(const QComboBox* combo) {
  if (combo->isEditable() || combo->currentText().isEmpty()) return std::nullopt;
  QStyleOptionComboBox option;
  option.initFrom(combo);
  const QSize text = combo->fontMetrics().size(Qt::TextSingleLine, combo->currentText());
  // The style adds its own frame and arrow to the bare text size, so the result compares with the
  // whole combo box.
  const QSize need = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo);
  return Need{combo->currentText(), QSize(need.width(), 0), combo->size()};
}

std::optional<Need> needOf(const QWidget* widget) {
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return comboNeed(combo);
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return labelNeed(label);
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return buttonNeed(button);
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return lineEditNeed(edit);
  if (const auto* group = qobject_cast<const QGroupBox*>(widget)) return groupNeed(group);
  return std::nullopt;
}

// A panel placed below the window's first height (uncovered later, as the
// no-drive notice's screenshots) is not shown yet; anything else is.
bool belowItsWindow(const QWidget* widget) {
  const QWidget* window = widget->window();
  // Rows run from 0 to height - 1, so a top edge equal to the height is already outside.
  return widget->mapTo(window, QPoint(0, 0)).y() >= window->height();
}

// The widget the text is drawn inside of, up to the window, unless a scroll
// area lets the user scroll it into sight.
bool reachesOutOfItsParent(const QWidget* widget, int textWidth) {
  const QWidget* child = widget;
  // Each ancestor up to the window is tried, since a widget that fits its direct parent can still
  // be clipped by one further up.
  for (const QWidget* parent = widget->parentWidget(); parent && !child->isWindow(); parent = parent->parentWidget()) {
    // A viewport is known by its parent being a scroll area that names it as such. The search ends
    // there, so ancestors beyond the scroll area are not tried.
    if (qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) &&
        static_cast<const QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent) {
      return false;
    }
    const QPoint at = widget->mapTo(parent, QPoint(0, 0));
    // Only the part of the box that holds text counts, from the left edge. At x 150 in a parent
    // 300 wide, a widget 200 wide passes with a text of 100 (ends at 250) and fails with one of
    // 180 (330).
    const QRect text(at, QSize(std::min(textWidth, widget->width()), widget->height()));
    if (!parent->rect().contains(text)) return true;
    child = parent;
  }
  return false;
}

void checkHeader(const QHeaderView* header, QStringList& cut) {
  if (!header->isVisible() || header->orientation() != Qt::Horizontal || !header->model()) return;
  const int margin = 2 * pixel(header, QStyle::PM_HeaderMargin);
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section)) continue;
    const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
    if (text.isEmpty()) continue;
    // With a header margin of 4, a heading 60 wide needs 68: a section of 68 passes, one of 67 is
    // reported.
    const int need = header->fontMetrics().horizontalAdvance(text) + margin;
    if (need > header->sectionSize(section)) {
      cut.append(QStringLiteral("%1 heading \"%2\": needs %3, has %4")
                     .arg(pathOf(header), text)
                     .arg(need)
                     .arg(header->sectionSize(section)));
    }
  }
}

// Goes through the rows under `parent` and calls itself for expanded tree nodes, so the row
// numbers in the report start again at 1 under each node.
void checkItems(const QAbstractItemView* view, const QModelIndex& parent, QStringList& cut) {
  const QAbstractItemModel* model = view->model();
  const auto* tree = qobject_cast<const QTreeView*>(view);
  const int margin = 2 * (pixel(view, QStyle::PM_FocusFrameHMargin) + 1);
  const QSize icon = view->iconSize().isValid()
                         ? view->iconSize()
                         : QSize(pixel(view, QStyle::PM_SmallIconSize), pixel(view, QStyle::PM_SmallIconSize));
  const auto* list = qobject_cast<const QListView*>(view);
  // In icon mode the icon stands above the text and takes none of its width.
  const bool iconBeside = !list || list->viewMode() == QListView::ListMode;
  for (int row = 0; row < model->rowCount(parent); ++row) {
    for (int column = 0; column < model->columnCount(parent); ++column) {
      if (tree && tree->isColumnHidden(column)) continue;
      const QModelIndex index = model->index(row, column, parent);
      const QString text = index.data(Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      const QVariant fontData = index.data(Qt::FontRole);
      // As the view lays it out: at a fractional width, rounded up.
      const QFontMetricsF metrics(fontData.isValid() ? fontData.value<QFont>() : view->font());
      // An advance of 50.2 becomes 51; a focus margin of 2 gives 2 * (2 + 1) = 6, so the need is
      // 57, and an icon 16 wide beside the text makes it 79.
      int need = int(std::ceil(metrics.horizontalAdvance(text))) + margin;
      if (iconBeside && !index.data(Qt::DecorationRole).isNull()) need += icon.width() + margin;
      const int has = view->visualRect(index).width();
      if (need > has) {
        cut.append(QStringLiteral("%1 row %2 \"%3\": needs %4, has %5").arg(pathOf(view)).arg(row + 1).arg(text).arg(need).arg(has));
      }
    }
    const QModelIndex first = model->index(row, 0, parent);
    // Rows under a collapsed node have no rectangle in the view; their width of 0 would make each
    // text there look cut.
    if (tree && tree->isExpanded(first)) checkItems(view, first, cut);
  }
}

void checkView(const QAbstractItemView* view, QStringList& cut) {
  if (!view->isVisible() || !view->model() || view->textElideMode() == Qt::ElideNone) return;
  if (qobject_cast<const QFileSystemModel*>(view->model())) return;
  checkItems(view, view->rootIndex(), cut);
}

}  // namespace

QString pathOf(const QWidget* widget) {
  QStringList names;
  // The walk ends at the first window, so a dialog's path does not go on into its owner's.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QString name = w->objectName();
    names.prepend(name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name);
    if (w->isWindow()) break;
  }
  return names.join('/');
}


QStringList cutTexts(QWidget* window) {
  QStringList cut;
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (const QWidget* widget : widgets) {
    if (!widget->isVisible() || belowItsWindow(widget)) continue;
    // A header is itself an item view, so it has to be tested first or checkView would take it.
    if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
      checkHeader(header, cut);
      continue;
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
      checkView(view, cut);
      continue;
    }
    const std::optional<Need> need = needOf(widget);
    if (!need) continue;
    if (need->needed.width() > need->has.width() || need->needed.height() > need->has.height()) {
      cut.append(QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                     .arg(pathOf(widget), need->text)
                     .arg(need->needed.width())
                     .arg(need->needed.height())
                     .arg(need->has.width())
                     .arg(need->has.height()));
    } else if (reachesOutOfItsParent(widget, need->needed.width())) {
      // The position is in window coordinates, the last number the direct parent's width. That
      // parent exists, as reachesOutOfItsParent returns true only after visiting one.
      const QRect at(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
      cut.append(QStringLiteral("%1 \"%2\": reaches out of the window it sits in (at %3,%4 %5 wide, in %6 wide)")
                     .arg(pathOf(widget), need->text)
                     .arg(at.x())
                     .arg(at.y())
                     .arg(at.width())
                     .arg(widget->parentWidget()->width()));
    }
  }
  return cut;
}

}  // namespace vantiro::app::testing
