/*
 * Compares widget geometries taken after one layout pass with those after a second, so what the
 * first pass moves is not reported.
 */
#include "unsettled_layout.h"

#include "cut_texts.h"

#include <QPointer>
#include <QWidget>

#include <utility>

namespace vantiro::app::testing {

namespace {

QString rectText(const QRect& rect) {
  return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

using Geometries = QList<std::pair<QPointer<QWidget>, QRect>>;

// QPointer turns null when its widget is deleted, so the list can outlive widgets the second pass
// destroys.
Geometries geometriesIn(QWidget* window) {
  Geometries geometries{{window, window->geometry()}};
  for (QWidget* widget : window->findChildren<QWidget*>()) geometries.append({widget, widget->geometry()});
  return geometries;
}

}  // namespace

QStringList unsettledControls(QWidget* window, const std::function<void()>& pass) {
  pass();
  const Geometries before = geometriesIn(window);
  pass();
  QStringList moved;
  // Child geometry is relative to the parent, so a child merely carried along by its parent is not
  // listed.
  for (const auto& [widget, rect] : before) {
    // A widget the pass deleted (a closed dialog) has nowhere to be.
    if (!widget || widget->geometry() == rect) continue;
    moved.append(QStringLiteral("%1 does not settle: %2, then %3")
                     .arg(pathOf(widget), rectText(rect), rectText(widget->geometry())));
  }
  return moved;
}

}  // namespace vantiro::app::testing
