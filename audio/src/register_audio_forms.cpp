#include "vantiro/audio/register_audio_forms.h"

#include "vantiro/audio/main_converter.h"
#include "vantiro/forms/form_runtime.h"

namespace vantiro::audio {

void registerAudioForms(forms::FormRuntime& runtime, shell::ShellApi& shell) {
  runtime.registerForm(MainConverter::kFormName, [&shell]() -> forms::Form* { return new MainConverter(shell); });
}

}  // namespace vantiro::audio
