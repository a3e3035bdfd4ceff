#include "vantiro/forms/mdi_tiler.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace vantiro::forms {

QList<QRect> tileRects(const QRect& area, int count, TileDirection direction) {
  return tileRects(area, QList<int>(count, 0), direction);
}

QList<QRect> tileRects(const QRect& area, const QList<int>& minimums, TileDirection direction) {
  QList<QRect> rects;
  const auto count = minimums.size();
  if (count <= 0 || area.isEmpty()) return rects;
  const bool stacked = direction == TileDirection::Horizontal;
  const int length = stacked ? area.height() : area.width();
  // A window whose minimum is above the even share gets its minimum; the
  // others share what is left evenly, until no other minimum is above it.
  QList<bool> atMinimum(count, false);
  int shared = length;
  auto sharing = count;
  for (bool changed = true; changed && sharing > 0;) {
    changed = false;
    const int share = shared / static_cast<int>(sharing);
    for (qsizetype i = 0; i < count; ++i) {
      if (atMinimum[i] || minimums[i] <= share) continue;
      atMinimum[i] = true;
      shared -= minimums[i];
      --sharing;
      changed = true;
    }
  }
  const int share = sharing > 0 ? std::max(0, shared) / static_cast<int>(sharing) : 0;
  int start = 0;
  qsizetype lastSharing = -1;
  for (qsizetype i = 0; i < count; ++i) {
    if (!atMinimum[i]) lastSharing = i;
  }
  for (qsizetype i = 0; i < count; ++i) {
    int size = atMinimum[i] ? minimums[i] : share;
    // The last window that shares takes the pixels an even split leaves over.
    if (i == lastSharing) size += std::max(0, shared) - share * static_cast<int>(sharing);
    rects.append(stacked ? QRect(area.left(), area.top() + start, area.width(), size)
                         : QRect(area.left() + start, area.top(), size, area.height()));
    start += size;
  }
  return rects;
}

void tileSubWindows(QMdiArea& area, TileDirection direction) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder)) {
    if (window->isVisible() && !window->isMinimized()) windows.append(window);
  }
  // The viewport may not have followed a resize of a hidden area yet; the
  // contents rectangle has.
  QRect space(QPoint(0, 0), area.contentsRect().size());
  // A form that set a minimum size keeps it, along the tiling and across it;
  // the area scrolls to what then lies beyond its edge.
  const bool stacked = direction == TileDirection::Horizontal;
  QList<int> minimums;
  QList<int> crossMinimums;
  for (const QMdiSubWindow* window : windows) {
    const QWidget* form = window->widget();
    if (!form) {
      minimums.append(0);
      crossMinimums.append(0);
      continue;
    }
    // The frame around the form (title bar and borders), known before the
    // form has been laid out in it.
    const QMargins margins = window->contentsMargins();
    const int border = 2 * window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int frameHeight = std::max(margins.top() + margins.bottom(), border + title);
    const int frameWidth = std::max(margins.left() + margins.right(), border);
    const int height = form->minimumHeight() > 0 ? form->minimumHeight() + frameHeight : 0;
    const int width = form->minimumWidth() > 0 ? form->minimumWidth() + frameWidth : 0;
    minimums.append(stacked ? height : width);
    crossMinimums.append(stacked ? width : height);
  }
  // A window longer across than the area brings the area's scroll bar, which
  // the tiling leaves room for so that only that one direction scrolls.
  const int across = stacked ? space.width() : space.height();
  const bool scrolls = std::any_of(crossMinimums.begin(), crossMinimums.end(), [across](int m) { return m > across; });
  const Qt::ScrollBarPolicy policy = stacked ? area.horizontalScrollBarPolicy() : area.verticalScrollBarPolicy();
  if (scrolls && policy != Qt::ScrollBarAlwaysOff) {
    const int bar = area.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &area);
    if (stacked) {
      space.setHeight(space.height() - bar);
    } else {
      space.setWidth(space.width() - bar);
    }
  }
  const QList<QRect> rects = tileRects(space, minimums, direction);
  for (qsizetype i = 0; i < rects.size(); ++i) {
    if (windows[i]->isMaximized()) windows[i]->showNormal();
    QRect rect = rects[i];
    if (stacked) {
      rect.setWidth(std::max(rect.width(), crossMinimums[i]));
    } else {
      rect.setHeight(std::max(rect.height(), crossMinimums[i]));
    }
    windows[i]->setGeometry(rect);
  }
}

}  // namespace vantiro::forms
