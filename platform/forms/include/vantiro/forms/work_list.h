#pragma once

class QTreeView;

namespace vantiro::forms {

// The rows a work list keeps in sight however small its window.
constexpr int kWorkListRows = 3;

// The least height at which `list` shows its header and kWorkListRows rows of
// text with a small icon, with its frame and a horizontal scroll bar.
int workListLeastHeight(const QTreeView* list);

// A list that is a form's work area (the files to convert, the tracks, the
// compilation) never gets less height than workListLeastHeight, now and after
// a change of its font or style. A layout then holds that room for it; a
// form that places it by position sees it reach past its edge and takes that
// as its minimum size, as for any control, so the project area scrolls to it
// rather than squeezing it.
void keepWorkListRows(QTreeView* list);

}  // namespace vantiro::forms
