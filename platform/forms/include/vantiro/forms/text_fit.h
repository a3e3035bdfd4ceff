#pragma once

#include <QModelIndex>
#include <QSize>

class QAbstractItemView;
class QWidget;

namespace vantiro::forms {

// The size a label, check box, option button or push button needs to show its
// text whole with its own font, and the width a drop-down list needs for its
// widest entry (height 0: a list keeps its own); an invalid size for any other
// widget, a label that wraps its words or shows a picture, an editable or empty
// list and a widget without text.
QSize textSizeNeeded(const QWidget* widget);

// The size a control placed by position is shown at: its design size, or
// what its text needs where that is more (`textSizeNeeded`). A form that
// places its controls from its own size places them at this size, so the
// fitting has nothing left to widen or push along after each resize.
QSize fittedSize(const QWidget* control, QSize designSize);

// The width a list cell needs to show its text (and icon) without eliding it.
int itemWidthNeeded(const QAbstractItemView* view, const QModelIndex& index);

// The windows' design positions were drawn for other fonts. Widens every
// control of `form` that is placed by position (not by a layout) and is
// narrower or lower than its text, pushing the controls beside it on its row
// along; gives a control a layout places its text's width as its minimum; widens list columns narrower than their rows (a last column that no
// longer fits the list then scrolls); and widens a top-level window to hold
// what it holds. A form inside another window instead takes the controls it
// places by position, where they reach past its edge, as its minimum size.
// The order and neighbours of the controls stay.
void fitTexts(QWidget* form);

// Fits the form's texts now and again after each of its resizes, once the
// form has placed its controls for the new size, and after its controls'
// texts or its drop-down lists' entries change.
void keepTextsFitted(QWidget* form);

}  // namespace vantiro::forms
