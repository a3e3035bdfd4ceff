/*
 * Builds light project forms from the catalogue: each row with a form name gets a factory, and the
 * form it makes takes its tag, title, unload flag and toolbar timing from the row's standIn when
 * it loads. The data disc row gets a subclass that also implements DataDiscForm.
 */
#include "vantiro/shell/placeholder_project_forms.h"

#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/data_disc_form.h"
#include "vantiro/shell/project_form.h"
#include "vantiro/shell/project_kinds.h"
#include "vantiro/shell/shell_api.h"

#include <QTimer>

namespace vantiro::shell {

namespace {

constexpr int kInitDelayMs = 500;

class PlaceholderProjectForm : public ProjectForm {
 public:
  PlaceholderProjectForm(ShellApi& shell, const ProjectKind& kind) : ProjectForm(shell), kind_(kind) {}

  void setImportPreviousSession(bool value) override { importPreviousSession_ = value; }

 protected:
  void onLoad() override {
    const StandIn& standIn = kind_.standIn;
    TagName = standIn.keyAsTag ? kind_.key : "";
    setWindowTitle(standIn.title);
    mblnUnloadOk = standIn.unloadOkAtLoad;
    if (standIn.ready == Ready::AtLoad) shell().setToolbarEnabled(true);
    // Other kinds are finished here; an AfterInit kind becomes unloadable and enables the toolbar
    // only after kInitDelayMs.
    if (standIn.ready != Ready::AfterInit) return;
    // The form owns the timer, so a form deleted within the 500 ms takes the pending callback with
    // it.
    auto* init = new QTimer(this);
    init->setSingleShot(true);
    init->setInterval(kInitDelayMs);
    connect(init, &QTimer::timeout, this, [this] {
      mblnUnloadOk = true;
      shell().setToolbarEnabled(true);
    });
    init->start();
  }

  // Held by reference, so the catalogue row must outlive the form.
  const ProjectKind& kind_;
  bool importPreviousSession_ = true;
};

class PlaceholderDataDiscForm : public PlaceholderProjectForm, public DataDiscForm {
 public:
  using PlaceholderProjectForm::PlaceholderProjectForm;
  void setShowOpenImg(bool value) override { showOpenImg_ = value; }
  void setShowOpenIso(bool value) override { showOpenIso_ = value; }
  void setShowBootable(bool value) override { showBootable_ = value; }
  void showBootOptions() override {}

 private:
  bool showOpenImg_ = false;
  bool showOpenIso_ = false;
  bool showBootable_ = false;
};

}  // namespace

void registerPlaceholderProjectForms(forms::FormRuntime& runtime, ShellApi& shell) {
  for (const ProjectKind& kind : projectKinds()) {
    if (!kind.form) continue;
    // Compared by address: only the very row dataDiscKind() returns counts, not one with equal
    // contents.
    const bool dataDisc = &kind == &dataDiscKind();
    runtime.registerForm(kind.form, [&shell, &kind, dataDisc]() -> forms::Form* {
      if (dataDisc) return new PlaceholderDataDiscForm(shell, kind);
      return new PlaceholderProjectForm(shell, kind);
    });
  }
}

}  // namespace vantiro::shell
