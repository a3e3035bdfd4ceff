#include "vantiro/shell/shell_dialogs.h"

#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/burn_status_dialog.h"

namespace vantiro::shell {

void registerShellDialogs(forms::FormRuntime& runtime, ShellApi& shell) {
  for (StatusDialogConfig (*member)() : {burnStatusDialogConfig, statusDialogVideoConversionConfig,
                                         burnStatusDialogVideoDVDConfig, burnStatusDialogVideoConfig}) {
    StatusDialogConfig config = member();
    const QString name = config.formName;
    runtime.registerForm(name, [config, &shell] { return new BurnStatusDialog(config, shell); });
  }
}

}  // namespace vantiro::shell
