/*
 * Places its items from left to right and starts a new line where the next one's preferred width
 * no longer fits. One routine, arrange, does both the measuring for heightForWidth and the placing
 * for setGeometry, so the height promised for a width is the height used. Items that report
 * themselves empty take neither room nor gap. The layout owns its items until takeAt hands them
 * out.
 */
#include "vantiro/forms/wrapping_row_layout.h"

#include <QWidget>

#include <algorithm>

namespace vantiro::forms {

WrappingRowLayout::WrappingRowLayout(QWidget* parent) : QLayout(parent) {}

WrappingRowLayout::~WrappingRowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

// The stretch is the group's share of a line's spare width; items that come through addItem have 0
// and keep their preferred width.
void WrappingRowLayout::addGroup(QLayout* group, int stretch) {
  addChildLayout(group);
  entries_.append({group, stretch});
  invalidate();
}

void WrappingRowLayout::addItem(QLayoutItem* item) {
  entries_.append({item, 0});
  invalidate();
}

int WrappingRowLayout::count() const { return static_cast<int>(entries_.size()); }

QLayoutItem* WrappingRowLayout::itemAt(int index) const {
  return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* WrappingRowLayout::takeAt(int index) {
  if (index < 0 || index >= entries_.size()) return nullptr;
  QLayoutItem* item = entries_.takeAt(index).item;
  // addGroup made this layout the parent of a nested one. The tie is cut because the caller owns
  // the item from here on and may put it into another layout.
  if (QLayout* layout = item->layout(); layout && layout->parent() == this) layout->setParent(nullptr);
  invalidate();
  return item;
}

// The pointers lead into entries_ and hold only until it changes.
QList<const WrappingRowLayout::Entry*> WrappingRowLayout::shownEntries() const {
  QList<const Entry*> shown;
  for (const Entry& entry : entries_) {
    if (!entry.item->isEmpty()) shown.append(&entry);
  }
  return shown;
}

QSize WrappingRowLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  const QList<const Entry*> shown = shownEntries();
  for (const Entry* entry : shown) {
    const QSize hint = entry->item->sizeHint();
    width += hint.width();
    height = std::max(height, hint.height());
  }
  if (!shown.isEmpty()) width += spacing() * static_cast<int>(shown.size() - 1);
  const QMargins margins = contentsMargins();
  return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

// The height here is that of one line; what wrapping adds comes from heightForWidth.
QSize WrappingRowLayout::minimumSize() const {
  // One item to a line at the narrowest.
  int width = 0;
  int height = 0;
  for (const Entry* entry : shownEntries()) {
    const QSize minimum = entry->item->minimumSize();
    width = std::max(width, minimum.width());
    height = std::max(height, minimum.height());
  }
  const QMargins margins = contentsMargins();
  return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

Qt::Orientations WrappingRowLayout::expandingDirections() const { return Qt::Horizontal; }

bool WrappingRowLayout::hasHeightForWidth() const { return true; }

int WrappingRowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void WrappingRowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int WrappingRowLayout::arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const int gap = std::max(0, spacing());
  const QList<const Entry*> shown = shownEntries();
  // Lines by preferred widths.
  QList<QList<const Entry*>> lines;
  int used = 0;
  for (const Entry* entry : shown) {
    const int hint = entry->item->sizeHint().width();
    // The first entry opens a line however wide it is. With a width of 200 and a gap of 6, hints
    // of 90, 90 and 50 give 186 for the first two; the third would make 242 and starts a new line.
    if (lines.isEmpty() || used + gap + hint > area.width()) {
      lines.append(QList<const Entry*>{});
      used = hint;
    } else {
      used += gap + hint;
    }
    lines.last().append(entry);
  }
  int y = area.top();
  for (const QList<const Entry*>& line : lines) {
    const int room = area.width() - gap * static_cast<int>(line.size() - 1);
    int hints = 0;
    int minimums = 0;
    int stretches = 0;
    int height = 0;
    for (const Entry* entry : line) {
      hints += entry->item->sizeHint().width();
      minimums += entry->item->minimumSize().width();
      stretches += entry->stretch;
      height = std::max(height, entry->item->sizeHint().height());
    }
    if (place) {
      int x = area.left();
      for (const Entry* entry : line) {
        const int hint = entry->item->sizeHint().width();
        const int minimum = entry->item->minimumSize().width();
        int width = hint;
        // Only an entry alone on its line can get here, as a second one joins only if both fit.
        // With a hint of 300, a minimum of 120 and a room of 200 it gets 120 + 180 * 80 / 180 =
        // 200; with a room of 100 it keeps 120 and reaches past the edge.
        if (hints > room) {
          // Too narrow for the preferred widths: each gives up its share of
          // what lies between its minimum and its preference.
          const int spare = std::max(0, room - minimums);
          width = hints == minimums ? minimum : minimum + (hint - minimum) * spare / (hints - minimums);
        } else if (entry->stretch > 0) {
          // Hints of 90 and 60 in a room of 194 leave 44 to share: stretches of 1 and 3 make them
          // 101 and 93. What a maximum width cuts off is not passed on to the others.
          width = std::min(hint + (room - hints) * entry->stretch / stretches, entry->item->maximumSize().width());
        }
        entry->item->setGeometry(QRect(x, y, width, height));
        x += width + gap;
      }
    }
    y += height + gap;
  }
  // The loop adds a gap after the last line too.
  if (!lines.isEmpty()) y -= gap;
  return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

}  // namespace vantiro::forms
