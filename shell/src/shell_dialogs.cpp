/*
 * Registers a factory for each shell dialog with the form runtime, so a dialog is built when the
 * runtime calls its factory, not here. The four status dialogs share one class and differ by their
 * config.
 */
#include "vantiro/shell/shell_dialogs.h"

#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/form_auto_verify_report.h"
#include "vantiro/shell/form_fox_drive_data.h"
#include "vantiro/shell/form_loading_drive_data.h"
#include "vantiro/shell/form_no_drive_detected.h"

namespace vantiro::shell {

void registerShellDialogs(forms::FormRuntime& runtime, ShellApi& shell) {
  for (StatusDialogConfig (*member)() : {burnStatusDialogConfig, statusDialogVideoConversionConfig,
                                         burnStatusDialogVideoDVDConfig, burnStatusDialogVideoConfig}) {
    StatusDialogConfig config = member();
    const QString name = config.formName;
    // The config is captured by value because the local one ends with this pass of the loop; the
    // shell is captured by reference and must outlive the registered factory.
    runtime.registerForm(name, [config, &shell] { return new BurnStatusDialog(config, shell); });
  }
  runtime.registerForm("FormNoDriveDetected", [] { return new FormNoDriveDetected; });
  runtime.registerForm("FormLoadingDriveData", [] { return new FormLoadingDriveData; });
  runtime.registerForm("FormAutoVerifyReport", [] { return new FormAutoVerifyReport; });
  runtime.registerForm("FormFoxDriveData", [] { return new FormFoxDriveData; });
}

}  // namespace vantiro::shell
