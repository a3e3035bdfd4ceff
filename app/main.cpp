// The program: the main window is its start-up object and its end.
#include "install_backends.h"
#include "register_forms.h"

#include "vantiro/core/settings_store.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/main_form.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(vantiro::core::SettingsStore::kApplicationName);
  // The program ends when the main window closes, not when its last window does.
  app.setQuitOnLastWindowClosed(false);
  vantiro::app::installBackends();

  auto mainForm = std::make_unique<vantiro::shell::MainForm>();
  QObject::connect(mainForm.get(), &vantiro::shell::MainForm::closed, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  vantiro::app::registerForms(vantiro::forms::forms(), *mainForm);
  vantiro::forms::forms().load(mainForm.get(), "MainForm");
  mainForm->show();
  return app.exec();
}
