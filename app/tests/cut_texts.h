#pragma once

#include <QStringList>

class QWidget;

namespace vantiro::app::testing {

// The texts of `window` and its visible children that are not shown whole:
// a label, button, check box, read-only line edit or group box narrower than
// its text with its own font, or reaching out of the widget it sits in; a
// drop-down list narrower than its chosen entry; a list header narrower than
// its heading; a list item whose text is elided. File-system views are left
// out: they are the user's files, not the window's own texts.
// One line per text: the widget's path and the text.
QStringList cutTexts(QWidget* window);

// The widget's object names (class names where it has none) from its window
// down, for the reports of the layout checks.
QString pathOf(const QWidget* widget);

}  // namespace vantiro::app::testing
