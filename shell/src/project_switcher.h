#pragma once

#include <QString>

namespace vantiro::forms {
class Form;
}

namespace vantiro::shell {

class MainForm;
struct ProjectKind;

// Opens one kind of project in the main window, as its catalogue row says:
// every project and dialog form closed, the run mode saved, the browser pane
// and the project form loaded, titled, tiled and shown, the options the kind
// forces, its menu states and the caption of the command button.
class ProjectSwitcher {
 public:
  explicit ProjectSwitcher(MainForm& main) : main_(main) {}

  void show(const ProjectKind& kind);
  // Closes the forms a switch closes, in their order.
  void unloadAll();

 private:
  void showOwnForm(const ProjectKind& kind);
  void showDataDiscVariant(const ProjectKind& kind);
  forms::Form* loadChild(const QString& name);
  void showChild(forms::Form* form);
  void tileChildren(bool byViewHorizontal);
  void forceFileNames(const QString& caption);
  void applyMenuStates(const char* letters);

  MainForm& main_;
};

}  // namespace vantiro::shell
