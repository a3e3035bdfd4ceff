#include "vantiro/forms/text_fit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeView>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace vantiro::forms {

namespace {

int pixel(const QWidget* widget, QStyle::PixelMetric metric) {
  return widget->style()->pixelMetric(metric, nullptr, widget);
}

// The widgets of a form that a layout places (the layout sizes them by their
// text already), gathered once per fitting: a layout manages only widgets of
// the widget it belongs to, so every one lies within the form.
using LaidOut = QSet<const QWidget*>;

LaidOut laidOutIn(const QWidget* form) {
  LaidOut placed;
  for (const QLayout* layout : form->findChildren<QLayout*>()) {
    for (int i = 0; i < layout->count(); ++i) {
      if (const QWidget* widget = layout->itemAt(i)->widget()) placed.insert(widget);
    }
  }
  return placed;
}

bool onTheSameRow(const QRect& a, const QRect& b) { return a.top() < b.bottom() && b.top() < a.bottom(); }

// A control a layout places gets its text's width as its least width, where
// its own minimum is less (a drop-down list keeps the minimum of the entries
// it had when first shown; a minimum width set by hand stands in for the
// text's): the layout then never narrows it below that.
void holdText(QWidget* control) {
  if (control->isHidden()) return;
  const int need = textSizeNeeded(control).width();
  const int least = control->minimumWidth() > 0 ? control->minimumWidth() : control->minimumSizeHint().width();
  if (need <= 0 || need <= least) return;
  control->setMinimumWidth(need);
  if (control->maximumWidth() < need) control->setMaximumWidth(need);
}

// Grows one control to its text and pushes the controls to its right on its
// row along, as far as they would come closer than they were.
void fitControl(QWidget* control, const LaidOut& laidOut) {
  // A hidden control is placed when it is shown; until then it holds no room.
  if (control->isHidden()) return;
  const QSize need = textSizeNeeded(control);
  if (!need.isValid()) return;
  const QRect old = control->geometry();
  const int width = std::max(old.width(), need.width());
  const int height = std::max(old.height(), need.height());
  if (width == old.width() && height == old.height()) return;
  control->resize(width, height);
  QList<QWidget*> row;
  for (QObject* object : control->parentWidget()->children()) {
    auto* sibling = qobject_cast<QWidget*>(object);
    if (!sibling || sibling == control || sibling->isWindow() || sibling->isHidden() || laidOut.contains(sibling)) {
      continue;
    }
    const QRect other = sibling->geometry();
    if (other.left() >= old.left() + old.width() && onTheSameRow(old, other)) row.append(sibling);
  }
  // Left to right, each behind the one before it as that one now stands.
  std::stable_sort(row.begin(), row.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
  int oldRight = old.left() + old.width();
  int newRight = old.left() + width;
  for (QWidget* sibling : row) {
    const QRect other = sibling->geometry();
    const int gap = std::min(other.left() - oldRight, 6);
    const int left = std::max(other.left(), newRight + gap);
    if (left != other.left()) sibling->move(left, other.top());
    oldRight = std::max(oldRight, other.left() + other.width());
    newRight = std::max(newRight, left + other.width());
  }
}

void fitColumns(QTreeView* view) {
  QHeaderView* header = view->header();
  QAbstractItemModel* model = view->model();
  if (!model || qobject_cast<QFileSystemModel*>(model) || header->isHidden()) return;
  const QModelIndex root = view->rootIndex();
  for (int column = 0; column < model->columnCount(root); ++column) {
    if (view->isColumnHidden(column)) continue;
    int need = 0;
    for (int row = 0; row < model->rowCount(root); ++row) {
      need = std::max(need, itemWidthNeeded(view, model->index(row, column, root)));
    }
    if (column == 0 && view->rootIsDecorated()) need += view->indentation();
    if (need <= header->sectionSize(column)) continue;
    if (header->stretchLastSection() && header->logicalIndex(header->count() - 1) == column) {
      header->setStretchLastSection(false);
    }
    header->resizeSection(column, need);
  }
}

// A top-level window grows to hold its controls; what spanned its whole
// width (banners, panels) keeps doing so.
void growWindow(QWidget* window, const LaidOut& laidOut) {
  int right = 0;
  int margin = 16;
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (!textSizeNeeded(control).isValid() || laidOut.contains(control) || control->isHidden()) continue;
    const QPoint at = control->mapTo(window, QPoint(0, 0));
    right = std::max(right, at.x() + control->width());
    margin = std::min(margin, std::max(at.x(), 4));
  }
  const int oldWidth = window->width();
  const int width = right + margin;
  if (width <= oldWidth) return;
  if (window->minimumWidth() == window->maximumWidth()) {
    window->setFixedWidth(width);
  } else {
    window->setMinimumWidth(width);
    window->resize(width, window->height());
  }
  for (QObject* object : window->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (child && !child->isWindow() && !laidOut.contains(child) && child->x() == 0 && child->width() == oldWidth) {
      child->resize(width, child->height());
    }
  }
}

// How a form inside another window was last grown for its controls along
// one direction: what it lacked, the minimum it was given for that (0:
// nothing), and how many growths in a row have not lessened what it lacks.
struct Growth {
  int lacked = 0;
  int asked = 0;
  int fruitless = 0;
};

struct FormGrowth {
  Growth across;
  Growth down;
};

constexpr const char* kGrowthProperty = "vantiroGrowthForControls";

// Growths that leave a form lacking as much as before, beyond which it grows
// no more: its layout places controls from its size at its edge whatever
// that size is (a control pushed past the edge by its text), so growing only
// starts a new resize. More than one, so that a layout sharing out its width
// in fractions, which gains less than a pixel per pixel grown, gets there.
constexpr int kFruitlessGrowths = 3;

// The new minimum length of a form that lacks `lack` pixels (0 or less when
// its controls fit) at `length`.
int grownLength(int minimum, int length, int lack, Growth& growth) {
  if (lack <= 0) {
    growth = {};
    return minimum;
  }
  // Grown as asked: did that help?
  if (growth.asked > 0 && length >= growth.asked) {
    if (lack < growth.lacked) {
      growth.fruitless = 0;
    } else if (growth.fruitless == kFruitlessGrowths) {
      return minimum;
    } else {
      ++growth.fruitless;
    }
  }
  growth.lacked = lack;
  growth.asked = std::max(minimum, length + lack);
  return growth.asked;
}

// A form inside another window (a project in the main window's area) takes
// what it places by position as its minimum size once those controls reach
// past its edge, so its window keeps that size and the area scrolls to them
// rather than cutting them off. What a layout places, the layout's minimum holds.
// A control that lays out controls of its own needs no less than its layout's
// minimum, whatever width the form gave it.
void holdControls(QWidget* form, const LaidOut& laidOut) {
  QRect content;
  for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control->isWindow() || control->isHidden() || laidOut.contains(control)) continue;
    QRect rect = control->geometry();
    if (control->layout()) rect.setSize(rect.size().expandedTo(control->minimumSizeHint()));
    content |= rect;
  }
  // Beyond the far edges the margins of the near ones.
  QSize lack;
  if (!content.isEmpty()) {
    lack = QSize(content.right() + 1 + std::clamp(content.left(), 4, 16) - form->width(),
                 content.bottom() + 1 + std::clamp(content.top(), 4, 16) - form->height());
    // Within the form's edges its margins are not asked for.
    if (content.right() < form->width()) lack.setWidth(0);
    if (content.bottom() < form->height()) lack.setHeight(0);
  }
  auto growth = form->property(kGrowthProperty).value<FormGrowth>();
  const QSize minimum(grownLength(form->minimumWidth(), form->width(), lack.width(), growth.across),
                      grownLength(form->minimumHeight(), form->height(), lack.height(), growth.down));
  form->setProperty(kGrowthProperty, QVariant::fromValue(growth));
  if (minimum != form->minimumSize()) form->setMinimumSize(minimum);
}

class TextFitter : public QObject {
 public:
  explicit TextFitter(QWidget* form) : QObject(form), form_(form) {
    // A drop-down list's entries change without a word to its form (a list
    // filled once the drives are known).
    for (const QComboBox* list : form->findChildren<QComboBox*>()) {
      const QAbstractItemModel* entries = list->model();
      connect(entries, &QAbstractItemModel::rowsInserted, this, &TextFitter::fitSoon);
      connect(entries, &QAbstractItemModel::dataChanged, this, &TextFitter::fitSoon);
      connect(entries, &QAbstractItemModel::modelReset, this, &TextFitter::fitSoon);
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A resize, or a control whose text changed: the form hears of that as
    // a request to lay it out anew.
    const QEvent::Type type = event->type();
    if (watched == form_ && (type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest)) {
      fitSoon();
    }
    return false;
  }

 private:
  // After the form's own handler has placed its controls for the new size.
  void fitSoon() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          pending_ = false;
          fitTexts(form_);
        },
        Qt::QueuedConnection);
  }

  QWidget* form_;
  bool pending_ = false;
};

}  // namespace

QSize textSizeNeeded(const QWidget* widget) {
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
    // A drop-down list shows its chosen entry: room for the widest beside its
    // arrow. Its height stays the design's.
    if (combo->isEditable() || combo->count() == 0) return {};
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
      int width = combo->fontMetrics().size(Qt::TextSingleLine, combo->itemText(i)).width();
      if (!combo->itemIcon(i).isNull()) width += combo->iconSize().width() + 4;
      widest = std::max(widest, width);
    }
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QSize contents(widest, combo->fontMetrics().height());
    return {combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width(), 0};
  }
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull()) return {};
    const int frame = label->height() - label->contentsRect().height();
    return {label->sizeHint().width(),
            label->fontMetrics().size(Qt::TextShowMnemonic, label->text()).height() + frame};
  }
  const auto* button = qobject_cast<const QAbstractButton*>(widget);
  if (!button || button->text().isEmpty()) return {};
  const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
  if (const auto* push = qobject_cast<const QPushButton*>(button)) {
    // Not the push button's hint: it holds a style minimum that no text needs.
    const int frame = 2 * pixel(push, QStyle::PM_DefaultFrameWidth);
    int width = text.width() + pixel(push, QStyle::PM_ButtonMargin) + frame;
    if (!push->icon().isNull()) width += push->iconSize().width() + 4;
    return {width, text.height() + frame};
  }
  if (button->inherits("QToolButton")) return {};
  // Check boxes and option buttons: the text beside its indicator.
  return {button->sizeHint().width(), text.height()};
}

QSize fittedSize(const QWidget* control, QSize designSize) {
  return designSize.expandedTo(textSizeNeeded(control));
}

int itemWidthNeeded(const QAbstractItemView* view, const QModelIndex& index) {
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty()) return 0;
  const int margin = 2 * (pixel(view, QStyle::PM_FocusFrameHMargin) + 1);
  const QVariant font = index.data(Qt::FontRole);
  // The views lay their text out at fractional widths and round up: so does
  // this, or a text a fraction of a pixel wider than its rounded width is cut.
  const qreal advance = QFontMetricsF(font.isValid() ? font.value<QFont>() : view->font()).horizontalAdvance(text);
  int width = int(std::ceil(advance)) + margin;
  // Icons beside the text; a list of big icons puts them above it.
  const auto* list = qobject_cast<const QListView*>(view);
  const bool iconBeside = !list || list->viewMode() == QListView::ListMode;
  if (iconBeside && !index.data(Qt::DecorationRole).isNull()) {
    const int icon = view->iconSize().isValid() ? view->iconSize().width() : pixel(view, QStyle::PM_SmallIconSize);
    width += icon + margin;
  }
  return width;
}

void fitTexts(QWidget* form) {
  if (!form) return;
  const LaidOut laidOut = laidOutIn(form);
  QList<QWidget*> controls = form->findChildren<QWidget*>();
  // Left to right, so a pushed control is fitted where it now stands.
  std::stable_sort(controls.begin(), controls.end(),
                   [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
  for (QWidget* control : controls) {
    if (control->isWindow()) continue;
    if (auto* tree = qobject_cast<QTreeView*>(control)) {
      fitColumns(tree);
    } else if (laidOut.contains(control)) {
      holdText(control);
    } else {
      fitControl(control, laidOut);
    }
  }
  if (form->isWindow()) {
    growWindow(form, laidOut);
  } else {
    holdControls(form, laidOut);
  }
}

void keepTextsFitted(QWidget* form) {
  if (!form) return;
  form->installEventFilter(new TextFitter(form));
  fitTexts(form);
}

}  // namespace vantiro::forms
