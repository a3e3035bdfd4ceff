#pragma once

#include <QList>
#include <QRect>

class QMdiArea;

namespace vantiro::forms {

// Horizontal tiling stacks the windows one above the other, each as wide as
// the area; vertical tiling puts them side by side, each as high as the area.
enum class TileDirection { Horizontal, Vertical };

// The rectangles of `count` tiled windows in `area`; the last window takes
// the pixels an even split leaves over.
QList<QRect> tileRects(const QRect& area, int count, TileDirection direction);
// The same with a minimum length per window (0: none): a window whose minimum
// is above its even share keeps its minimum, and the others share the rest.
QList<QRect> tileRects(const QRect& area, const QList<int>& minimums, TileDirection direction);

// Tiles the visible, non-minimised child windows of `area` in the order they
// were created. Each keeps the least size its form is whole at (the minimum
// it set, what its layout needs), and the area scrolls to what lies beyond its
// edge; a form that later comes to need more than its tile has the area tiled
// again the same way.
void tileSubWindows(QMdiArea& area, TileDirection direction);

}  // namespace vantiro::forms
