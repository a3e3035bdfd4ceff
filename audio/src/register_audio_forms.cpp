/*
 * Gives the form runtime a factory for each audio form under that form's name; the factories hold
 * the shell by reference, so it must outlive the runtime's use of them.
 */
#include "vantiro/audio/register_audio_forms.h"

#include "vantiro/audio/form_audio_cd_copier.h"
#include "vantiro/audio/form_main_audio.h"
#include "vantiro/audio/main_converter.h"
#include "vantiro/forms/form_runtime.h"

namespace vantiro::audio {

void registerAudioForms(forms::FormRuntime& runtime, shell::ShellApi& shell) {
  runtime.registerForm(MainConverter::kFormName, [&shell]() -> forms::Form* { return new MainConverter(shell); });
  runtime.registerForm(FormMainAudio::kFormName, [&shell]() -> forms::Form* { return new FormMainAudio(shell); });
  runtime.registerForm(FormAudioCDCopier::kFormName,
                       [&shell]() -> forms::Form* { return new FormAudioCDCopier(shell); });
}

}  // namespace vantiro::audio
