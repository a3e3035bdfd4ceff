#pragma once

#include "vantiro/video/form_video_dvd_converter.h"
#include "vantiro/video/video_list_form.h"

namespace vantiro::forms {
class FormRuntime;
}

namespace vantiro::video {

// Registers the video conversion forms and their dialogs under their names,
// replacing the shell's stand-ins: "FormVideoConverter",
// "FormVideo2AudioConverter", "CustomVideoSizeDialog",
// "EditVideoLengthDialog", "DialogMpegWarning", and the DVD projects
// "FormVideoDVDConverter" and "FormDvdVideoBurner". Each form and the trim
// dialog get their own conversion control from `makeVideoEdit`; the DVD
// maker its authoring control from `makeAuthoring`.
void registerVideoForms(forms::FormRuntime& runtime, shell::ShellApi& shell,
                        VideoEditFactory makeVideoEdit = realVideoEditFactory(),
                        AuthoringControlFactory makeAuthoring = realAuthoringControlFactory());

}  // namespace vantiro::video
