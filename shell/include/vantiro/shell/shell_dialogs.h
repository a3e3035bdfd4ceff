#pragma once

namespace vantiro::forms {
class FormRuntime;
}

namespace vantiro::shell {

class ShellApi;

// Registers the shell's shared dialogs for the project forms: the status
// dialog family ("BurnStatusDialog", "StatusDialogVideoConversion",
// "BurnStatusDialogVideoDVD", "BurnStatusDialogVideo") and the drive and
// report dialogs ("FormNoDriveDetected", "FormLoadingDriveData",
// "FormAutoVerifyReport", "FormFoxDriveData").
void registerShellDialogs(forms::FormRuntime& runtime, ShellApi& shell);

}  // namespace vantiro::shell
