#pragma once

#include "vantiro/forms/form_widget.h"

namespace vantiro::shell {

class ShellApi;

// Base of every project form. The main window passes toolbar and menu
// commands on by calling these members; a member a form does not override
// does nothing, which is how a command the form does not offer is ignored.
class ProjectForm : public forms::FormWidget {
  Q_OBJECT
 public:
  explicit ProjectForm(ShellApi& shell, QWidget* parent = nullptr) : FormWidget(parent), shell_(shell) {}

  ShellApi& shell() { return shell_; }

  // False while the form must not be closed; read before the main window closes.
  bool mblnUnloadOk = true;
  // The run-mode key of the form's project.
  QString TagName;

  virtual void openIsoFile() {}
  virtual void saveImageAsISO() {}
  virtual void importPreviousSession() {}
  virtual void Remove() {}
  virtual void RemoveAll() {}
  virtual void rename() {}
  virtual void newFolder() {}
  virtual void saveDisc() {}
  virtual void Convert() {}
  virtual void ConvertIt() {}
  virtual void burnDisc() {}
  virtual void burnDiscFromISO() {}
  virtual void Cancel() {}
  virtual void setImportPreviousSession(bool value) { (void)value; }
  // True while a job that runs on from the event loop (a burn, a rip) has
  // not ended: after a Cancel the program's end waits for it to wind down.
  virtual bool isJobRunning() const { return false; }

 private:
  ShellApi& shell_;
};

}  // namespace vantiro::shell
