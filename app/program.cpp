#include "program.h"

#include "install_backends.h"
#include "register_forms.h"

#include "vantiro/core/settings_store.h"
#include "vantiro/core/termination_signals.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/main_form.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace vantiro::app {

int runProgram(QApplication& app, const std::function<void(shell::MainForm&)>& started) {
  QApplication::setApplicationName(core::SettingsStore::kApplicationName);
  // The program ends when the main window closes, not when its last window does.
  app.setQuitOnLastWindowClosed(false);
  installBackends();

  auto mainForm = std::make_unique<shell::MainForm>();
  // The main window has ended everything by then: exit, not quit, which would
  // ask every window again and stay when one refuses (a project that has gone).
  QObject::connect(
      mainForm.get(), &shell::MainForm::closed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  // Logout, Ctrl+C or a closed terminal: the running job is cancelled and
  // the program ends as Close ends it, leaving no child or part file behind.
  const core::TerminationSignals terminationSignals([form = mainForm.get()](int) { form->endProgram(); });
  registerForms(forms::forms(), *mainForm);
  forms::forms().load(mainForm.get(), "MainForm");
  mainForm->show();
  if (started) QTimer::singleShot(0, mainForm.get(), [&started, form = mainForm.get()] { started(*form); });
  return app.exec();
}

}  // namespace vantiro::app
