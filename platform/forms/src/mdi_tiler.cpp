#include "vantiro/forms/mdi_tiler.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace vantiro::forms {

QList<QRect> tileRects(const QRect& area, int count, TileDirection direction) {
  QList<QRect> rects;
  if (count <= 0 || area.isEmpty()) return rects;
  const bool stacked = direction == TileDirection::Horizontal;
  const int length = stacked ? area.height() : area.width();
  const int share = length / count;
  for (int i = 0; i < count; ++i) {
    const int start = i * share;
    const int size = i == count - 1 ? length - start : share;
    rects.append(stacked ? QRect(area.left(), area.top() + start, area.width(), size)
                         : QRect(area.left() + start, area.top(), size, area.height()));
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
  const QRect space(QPoint(0, 0), area.contentsRect().size());
  const QList<QRect> rects = tileRects(space, static_cast<int>(windows.size()), direction);
  for (qsizetype i = 0; i < rects.size(); ++i) {
    if (windows[i]->isMaximized()) windows[i]->showNormal();
    windows[i]->setGeometry(rects[i]);
  }
}

}  // namespace vantiro::forms
