#pragma once

class QWidget;

namespace vantiro::shell {

// Takes the close command away from a top-level window: its title bar loses
// the close button, and a close asked for by the window system (close button,
// window menu, Alt+F4) is refused. A close by the program still works.
// True when the command was removed now; false for no window, a child
// widget, or a window whose close command is already gone.
bool DisableCloseButton(QWidget* form);

}  // namespace vantiro::shell
