#include "vantiro/forms/mdi_tiler.h"

#include <QEvent>
#include <QLayout>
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

namespace {

// The least size at which a form shows what it holds whole: the minimum it
// set and what its layout needs, texts that wrap taken at `width`.
QSize leastSizeAt(const QWidget* form, int width) {
  QSize least = form->minimumSize();
  const QSizePolicy policy = form->sizePolicy();
  const QSize hint = form->minimumSizeHint();
  if (policy.horizontalPolicy() != QSizePolicy::Ignored) least.setWidth(std::max(least.width(), hint.width()));
  if (policy.verticalPolicy() != QSizePolicy::Ignored) least.setHeight(std::max(least.height(), hint.height()));
  if (const QLayout* layout = form->layout(); layout && layout->hasHeightForWidth() && width > 0) {
    least.setHeight(std::max(least.height(), layout->totalMinimumHeightForWidth(width)));
  }
  return least;
}

// The frame around a form (title bar and borders), known before the form has
// been laid out in it.
QSize frameOf(const QMdiSubWindow* window) {
  const QMargins margins = window->contentsMargins();
  const int border = 2 * window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  return {std::max(margins.left() + margins.right(), border),
          std::max(margins.top() + margins.bottom(), border + title)};
}

// The least size of a window whose form is `width` wide (its frame's
// included); 0 where its form sets none.
QSize leastWindowSize(const QMdiSubWindow* window, int width) {
  const QWidget* form = window->widget();
  if (!form) return {0, 0};
  const QSize frame = frameOf(window);
  const QSize least = leastSizeAt(form, width);
  return {least.width() > 0 ? least.width() + frame.width() : 0,
          least.height() > 0 ? least.height() + frame.height() : 0};
}

QList<QMdiSubWindow*> tiledWindows(const QMdiArea& area) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder)) {
    if (window->isVisible() && !window->isMinimized()) windows.append(window);
  }
  return windows;
}

void tile(QMdiArea& area, TileDirection direction) {
  const QList<QMdiSubWindow*> windows = tiledWindows(area);
  // The viewport may not have followed a resize of a hidden area yet; the
  // contents rectangle has.
  QRect space(QPoint(0, 0), area.contentsRect().size());
  // A form keeps the least size it is whole at, along the tiling and across
  // it; the area scrolls to what then lies beyond its edge. Stacked windows
  // are as wide as the area, or as their form needs; side by side, a window's
  // width is known once the tiling has shared the area out.
  const bool stacked = direction == TileDirection::Horizontal;
  QList<int> crossMinimums;
  for (const QMdiSubWindow* window : windows) {
    const QSize least = leastWindowSize(window, -1);
    crossMinimums.append(stacked ? least.width() : least.height());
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
  QList<int> minimums;
  for (qsizetype i = 0; i < windows.size(); ++i) {
    const int width = std::max(space.width(), crossMinimums[i]) - frameOf(windows[i]).width();
    const QSize least = leastWindowSize(windows[i], stacked ? width : -1);
    minimums.append(stacked ? least.height() : least.width());
  }
  const QList<QRect> rects = tileRects(space, minimums, direction);
  for (qsizetype i = 0; i < rects.size(); ++i) {
    if (windows[i]->isMaximized()) windows[i]->showNormal();
    QRect rect = rects[i];
    if (stacked) {
      rect.setWidth(std::max(rect.width(), crossMinimums[i]));
    } else {
      const int width = rect.width() - frameOf(windows[i]).width();
      rect.setHeight(std::max(rect.height(), leastWindowSize(windows[i], width).height()));
    }
    windows[i]->setGeometry(rect);
  }
}

// Tiles an area again, the way it was last tiled, once a window's form has
// come to need more room than its tile gives it: a form whose controls grew
// for their texts, or whose layout came to hold more.
class Retiler : public QObject {
 public:
  static constexpr const char* kName = "vantiroRetiler";

  explicit Retiler(QMdiArea& area) : QObject(&area), area_(area) { setObjectName(kName); }

  void watch(const QList<QMdiSubWindow*>& windows, TileDirection direction) {
    direction_ = direction;
    for (QMdiSubWindow* window : windows) window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A form's minimum or layout changed: its window's layout is asked anew.
    if (event->type() == QEvent::LayoutRequest && !pending_) {
      pending_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            pending_ = false;
            if (anyWindowTooSmall()) tile(area_, direction_);
          },
          Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool anyWindowTooSmall() const {
    for (const QMdiSubWindow* window : tiledWindows(area_)) {
      const QWidget* form = window->widget();
      if (!form) continue;
      const QSize least = leastWindowSize(window, window->width() - frameOf(window).width());
      if (window->width() < least.width() || window->height() < least.height()) return true;
    }
    return false;
  }

  QMdiArea& area_;
  TileDirection direction_ = TileDirection::Vertical;
  bool pending_ = false;
};

}  // namespace

void tileSubWindows(QMdiArea& area, TileDirection direction) {
  auto* retiler = dynamic_cast<Retiler*>(area.findChild<QObject*>(Retiler::kName, Qt::FindDirectChildrenOnly));
  if (!retiler) retiler = new Retiler(area);
  retiler->watch(tiledWindows(area), direction);
  tile(area, direction);
}

}  // namespace vantiro::forms
