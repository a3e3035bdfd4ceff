#pragma once

#include "vantiro/video/video_list_form.h"

namespace vantiro::forms {
class FormRuntime;
}

namespace vantiro::video {

// Registers the video conversion forms and their dialogs under their names,
// replacing the shell's stand-ins: "FormVideoConverter",
// "FormVideo2AudioConverter", "CustomVideoSizeDialog",
// "EditVideoLengthDialog" and "DialogMpegWarning". Each form and the trim
// dialog get their own conversion control from `makeVideoEdit`.
void registerVideoForms(forms::FormRuntime& runtime, shell::ShellApi& shell,
                        VideoEditFactory makeVideoEdit = realVideoEditFactory());

}  // namespace vantiro::video
