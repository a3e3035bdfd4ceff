#pragma once

#include <QString>

namespace vantiro::shell {

class MainForm;

// Toolbar buttons by caption and menu items by name: the routed commands go
// on to the current project form's member when the current kind lets them
// through (its catalogue row); the rest the main window handles itself.
class CommandRouter {
 public:
  explicit CommandRouter(MainForm& main) : main_(main) {}

  void connectCommands();
  void routeCommand(const QString& command);
  void toolbarButtonClicked(const QString& caption);
  void menuItemTriggered(const QString& name);
  // A form's member is running: a job that runs inside its command (and
  // pumps messages) is still on its way when this is true.
  bool isRunningCommand() const { return running_ > 0; }

 private:
  void toggleBrowser();
  void showBootOptions();

  MainForm& main_;
  int running_ = 0;
};

}  // namespace vantiro::shell
