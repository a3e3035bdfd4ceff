/*
 * Sends every way of closing through FormRuntime::unload, so a form that cancels stays open.
 */
#include "vantiro/forms/form_widget.h"

#include "vantiro/forms/form_runtime.h"

#include <QCloseEvent>

namespace vantiro::forms {

void FormWidget::closeEvent(QCloseEvent* event) {
  event->setAccepted(forms().unload(this, UnloadMode::ControlMenu));
}

int FormDialog::showModal() {
  ensureLoaded();
  return exec();
}

// Escape arrives here; an agreed unload hides the dialog, which ends exec.
void FormDialog::reject() { forms().unload(this, UnloadMode::ControlMenu); }

void FormDialog::closeEvent(QCloseEvent* event) {
  event->setAccepted(forms().unload(this, UnloadMode::ControlMenu));
}

}  // namespace vantiro::forms
