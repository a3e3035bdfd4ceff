#pragma once

namespace vantiro::forms {
class FormRuntime;
}

namespace vantiro::shell {
class ShellApi;
}

namespace vantiro::audio {

// Registers the audio project forms under their names, replacing the shell's stand-ins.
void registerAudioForms(forms::FormRuntime& runtime, shell::ShellApi& shell);

}  // namespace vantiro::audio
