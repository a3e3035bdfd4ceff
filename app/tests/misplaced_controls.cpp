#include "misplaced_controls.h"

#include "cut_texts.h"

#include "vantiro/forms/text_fit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTabBar>
#include <QToolBar>

#include <algorithm>

namespace vantiro::app::testing {

namespace {

QString rectText(const QRect& rect) {
  return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Widgets whose children are parts Qt places itself: a scroll area's viewport
// and bars, a combo box's or line edit's buttons, a tool bar's buttons (what
// does not fit its length is under its extension button).
bool placesItsOwnParts(const QWidget* widget) {
  return qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QProgressBar*>(widget) ||
         qobject_cast<const QTabBar*>(widget) || qobject_cast<const QToolBar*>(widget);
}

// A frame or picture drawn behind the controls beside it: a container by intent.
bool isBackdrop(const QWidget* widget) {
  if (widget->metaObject() == &QFrame::staticMetaObject || widget->metaObject() == &QWidget::staticMetaObject) {
    return widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
  }
  const auto* label = qobject_cast<const QLabel*>(widget);
  return label && !label->pixmap().isNull();
}

QList<QWidget*> shownChildren(const QWidget* parent) {
  QList<QWidget*> shown;
  for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isWindow() && child->isVisible()) shown.append(child);
  }
  return shown;
}

QList<QWidget*> shownParents(QWidget* window) {
  QList<QWidget*> parents{window};
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->isVisible() && widget->window() == window && !placesItsOwnParts(widget)) parents.append(widget);
  }
  return parents;
}

// The scroll area that `viewport` is the viewport of and that can scroll in
// the directions `outside` reaches into.
bool scrollsInto(const QWidget* viewport, const QRect& outside) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget());
  if (!area || area->viewport() != viewport) return false;
  const QRect inside = viewport->rect();
  const bool across = outside.left() < inside.left() || outside.right() > inside.right();
  const bool down = outside.top() < inside.top() || outside.bottom() > inside.bottom();
  return (!across || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) &&
         (!down || area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
}

// What of a control must be seen: the whole control, or a picture label's picture.
QRect mustBeSeen(const QWidget* widget) {
  QRect rect = widget->geometry();
  if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->pixmap().isNull()) {
    const QSize picture = label->pixmap().deviceIndependentSize().toSize();
    rect.setSize(rect.size().boundedTo(picture));
  }
  return rect;
}

// A panel wholly below a window of fixed height waits for the window to grow
// (the no-drive notice's "Show Me"): it is not shown yet.
bool uncoveredLater(const QWidget* parent, const QRect& seen) {
  return parent->isWindow() && parent->minimumHeight() == parent->maximumHeight() && seen.top() >= parent->height();
}

}  // namespace

QStringList overlappingControls(QWidget* window) {
  QStringList overlaps;
  for (const QWidget* parent : shownParents(window)) {
    const QList<QWidget*> children = shownChildren(parent);
    for (qsizetype i = 0; i < children.size(); ++i) {
      for (qsizetype j = i + 1; j < children.size(); ++j) {
        const QWidget* a = children[i];
        const QWidget* b = children[j];
        if (isBackdrop(a) || isBackdrop(b) || !a->geometry().intersects(b->geometry())) continue;
        overlaps.append(QStringLiteral("%1 (%2) overlaps %3 (%4)")
                            .arg(pathOf(a), rectText(a->geometry()), pathOf(b), rectText(b->geometry())));
      }
    }
  }
  return overlaps;
}

QStringList unreachableControls(QWidget* window) {
  QStringList unreachable;
  for (const QWidget* parent : shownParents(window)) {
    for (const QWidget* child : shownChildren(parent)) {
      // A text is cut where its text ends, not its box: `cutTexts` checks those.
      if (forms::textSizeNeeded(child).isValid()) continue;
      const QRect seen = mustBeSeen(child);
      if (parent->rect().contains(seen) || scrollsInto(parent, seen) || uncoveredLater(parent, seen)) continue;
      unreachable.append(QStringLiteral("%1 (%2) reaches out of %3 (%4x%5)")
                             .arg(pathOf(child), rectText(seen), pathOf(parent))
                             .arg(parent->width())
                             .arg(parent->height()));
    }
  }
  return unreachable;
}

QStringList squeezedControls(QWidget* window) {
  QStringList squeezed;
  for (const QWidget* widget : shownParents(window)) {
    const QLayout* layout = widget->layout();
    if (!layout || !layout->isEnabled()) continue;
    // A scroll area's bars are shown or not as it has room.
    if (widget->parentWidget() && placesItsOwnParts(widget->parentWidget())) continue;
    QSize need = widget->minimumSizeHint().expandedTo(widget->minimumSize());
    if (layout->hasHeightForWidth()) {
      need.setHeight(std::max(need.height(), layout->totalMinimumHeightForWidth(widget->width())));
    }
    if (widget->width() >= need.width() && widget->height() >= need.height()) continue;
    squeezed.append(QStringLiteral("%1 (%2x%3) is smaller than its layout needs (%4x%5)")
                        .arg(pathOf(widget))
                        .arg(widget->width())
                        .arg(widget->height())
                        .arg(need.width())
                        .arg(need.height()));
  }
  return squeezed;
}

}  // namespace vantiro::app::testing
