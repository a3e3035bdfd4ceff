#pragma once

#include <QStringList>

class QWidget;

namespace vantiro::app::testing {

// The visible controls of `window` that overlap a visible sibling: two
// children of one widget whose rectangles intersect. A plain frame or picture
// drawn behind its siblings is a container by intent and left out, as are the
// parts that Qt's own widgets place inside themselves.
// One line per pair: both widgets' paths and rectangles.
QStringList overlappingControls(QWidget* window);

// The visible controls of `window` that the user cannot see whole: reaching out
// of the widget they sit in, unless that is a scroll area able to scroll them
// into sight. Texts are left to `cutTexts`, which checks them by their text.
// One line per control: its path, its rectangle and its parent's size.
QStringList unreachableControls(QWidget* window);

// The visible widgets of `window` given less room than their layout needs to
// place what it holds whole (a layout then squeezes its controls below their
// minimum, or out of sight), with word-wrapped texts at the width they have.
// One line per widget: its path, its size and what its layout needs.
QStringList squeezedControls(QWidget* window);

}  // namespace vantiro::app::testing
