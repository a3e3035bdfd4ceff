#pragma once

#include "vantiro/shell/project_form.h"
#include "vantiro/shell/shell_api.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace vantiro::shell {

// A ShellApi for form tests: plain state a test sets and reads, and a record
// of the calls that have no state of their own.
class FakeShellApi : public ShellApi {
 public:
  bool shutDown = false;
  bool mainVisible = true;
  QHash<int, QString> status;
  bool toolbarEnabled = true;
  bool isDao = false;
  std::int16_t fileSystemVal = 3;
  QString runMode = "video_converter";
  QHash<QString, bool> menuEnabled;
  QHash<QString, bool> menuVisible;
  std::vector<std::pair<int, std::uint32_t>> capacityCalls;
  std::vector<QPoint> editMenuPopups;
  int cancelCalls = 0;
  QWidget* window = nullptr;

  void Cancel() override { ++cancelCalls; }
  bool shutDownRequested() const override { return shutDown; }
  void setShutDownRequested(bool requested) override { shutDown = requested; }
  bool isMainWindowVisible() const override { return mainVisible; }
  void setMainWindowVisible(bool visible) override { mainVisible = visible; }
  QWidget* mainWindow() override { return window; }
  QString statusText(int panel = 1) const override { return status.value(panel); }
  void setStatusText(const QString& text, int panel = 1) override { status[panel] = text; }
  bool isToolbarEnabled() const override { return toolbarEnabled; }
  void setToolbarEnabled(bool enabled) override { toolbarEnabled = enabled; }
  void popupEditMenu(const QPoint& globalPosition) override { editMenuPopups.push_back(globalPosition); }
  void setMenuItemEnabled(const QString& name, bool enabled) override { menuEnabled[name] = enabled; }
  void setMenuItemVisible(const QString& name, bool visible) override { menuVisible[name] = visible; }
  bool getIsDao() const override { return isDao; }
  std::int16_t getFileSystemVal() const override { return fileSystemVal; }
  void ProgressBarCapacityVal(int value, std::uint32_t colour) override { capacityCalls.emplace_back(value, colour); }
  QString currentRunMode() const override { return runMode; }
};

// A fake shell whose Cancel reaches the current form, as the main window's does
// (nothing once the form is gone).
class RoutingShell : public FakeShellApi {
 public:
  QPointer<ProjectForm> form;
  void Cancel() override {
    ++cancelCalls;
    if (form) form->Cancel();
  }
};

}  // namespace vantiro::shell
