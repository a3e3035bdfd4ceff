#pragma once

#include <QStringList>

#include <functional>

class QWidget;

namespace vantiro::app::testing {

// The widgets of `window` (itself included) that a layout pass moves or
// resizes once the window has been through that pass already: a layout that
// keeps moving its controls never comes to rest. `pass` lays the window out
// and handles the events it posts, a bounded number of times.
// One line per widget: its path and its rectangles before and after.
QStringList unsettledControls(QWidget* window, const std::function<void()>& pass);

}  // namespace vantiro::app::testing
