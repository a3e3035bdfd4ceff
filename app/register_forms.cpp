#include "register_forms.h"

#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/shell_api.h"
#include "vantiro/shell/shell_dialogs.h"

namespace vantiro::app {

void registerForms(forms::FormRuntime& runtime, shell::ShellApi& shell) {
  // Each subsystem adds the registration of its forms here.
  shell::registerShellDialogs(runtime, shell);
}

}  // namespace vantiro::app
