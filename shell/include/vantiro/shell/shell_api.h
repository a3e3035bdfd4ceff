#pragma once

#include <QString>

#include <cstdint>

class QPoint;
class QWidget;

namespace vantiro::shell {

// What project forms and dialogs use of the main window. MainForm implements
// it; FakeShellApi lets a subsystem test its forms alone.
class ShellApi {
 public:
  virtual ~ShellApi() = default;

  // Passes Cancel on to the current project form (the status dialogs' Cancel button).
  virtual void Cancel() = 0;

  // "Turn Off Computer when done": set by the status dialogs, read when a job ends.
  virtual bool shutDownRequested() const = 0;
  virtual void setShutDownRequested(bool requested) = 0;

  // The main window is hidden while a job runs and shown again at its end.
  virtual bool isMainWindowVisible() const = 0;
  virtual void setMainWindowVisible(bool visible) = 0;
  virtual QWidget* mainWindow() = 0;

  // Text of a status bar panel (1 is the general status text).
  virtual QString statusText(int panel = 1) const = 0;
  virtual void setStatusText(const QString& text, int panel = 1) = 0;

  // The toolbar is switched off by a project switch and on by the form once ready.
  virtual bool isToolbarEnabled() const = 0;
  virtual void setToolbarEnabled(bool enabled) = 0;

  // The Edit menu as the context menu of the project lists: enabled and popped up.
  virtual void popupEditMenu(const QPoint& globalPosition) = 0;
  // Menus and menu items by their names ("mnuRename", "mnuFile", ...).
  virtual void setMenuItemEnabled(const QString& name, bool enabled) = 0;
  virtual void setMenuItemVisible(const QString& name, bool visible) = 0;

  virtual bool getIsDao() const = 0;
  virtual std::int16_t getFileSystemVal() const = 0;
  // The disc-capacity bar: `value` percent in `colour` (0x00BBGGRR).
  virtual void ProgressBarCapacityVal(int value, std::uint32_t colour) = 0;

  // The run-mode key of the current project.
  virtual QString currentRunMode() const = 0;
};

}  // namespace vantiro::shell
