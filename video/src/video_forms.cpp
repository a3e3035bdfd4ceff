/*
 * Ties each video form's name to a function that builds it, so that a form can be created by name
 * without the caller knowing its class or constructor arguments. Registering builds no form; each
 * call of a stored function makes a new one.
 */
#include "vantiro/video/video_forms.h"

#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/shell_api.h"
#include "vantiro/video/custom_video_size_dialog.h"
#include "vantiro/video/dialog_mpeg_warning.h"
#include "vantiro/video/edit_video_length_dialog.h"
#include "vantiro/video/form_dvd_video_burner.h"
#include "vantiro/video/form_video2audio_converter.h"
#include "vantiro/video/form_video_converter.h"

namespace vantiro::video {

void registerVideoForms(forms::FormRuntime& runtime, shell::ShellApi& shell, VideoEditFactory makeVideoEdit,
                        AuthoringControlFactory makeAuthoring) {
  runtime.registerForm(FormVideoConverter::kFormName,
                       [&shell, makeVideoEdit] { return new FormVideoConverter(shell, makeVideoEdit); });
  runtime.registerForm(FormVideo2AudioConverter::kFormName,
                       [&shell, makeVideoEdit] { return new FormVideo2AudioConverter(shell, makeVideoEdit); });
  runtime.registerForm(CustomVideoSizeDialog::kFormName,
                       [&shell] { return new CustomVideoSizeDialog(shell.mainWindow()); });
  runtime.registerForm(EditVideoLengthDialog::kFormName,
                       [&shell, makeVideoEdit] { return new EditVideoLengthDialog(makeVideoEdit, shell.mainWindow()); });
  runtime.registerForm(DialogMpegWarning::kFormName, [&shell] { return new DialogMpegWarning(shell.mainWindow()); });
  runtime.registerForm(FormVideoDVDConverter::kFormName, [&shell, makeVideoEdit, makeAuthoring] {
    return new FormVideoDVDConverter(shell, makeVideoEdit, makeAuthoring);
  });
  runtime.registerForm(FormDvdVideoBurner::kFormName, [&shell] { return new FormDvdVideoBurner(shell); });
}

}  // namespace vantiro::video
