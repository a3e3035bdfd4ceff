#pragma once

namespace vantiro::forms {
class FormRuntime;
}

namespace vantiro::shell {

class ShellApi;

// Registers a stand-in under the name of every project form the main window
// can open, holding the form's title, run-mode key and unload flag as the
// real form does, and doing nothing else. A subsystem that registers its real
// form under the same name afterwards replaces the stand-in. For tests of the
// main window that need only some subsystems' forms; the program registers
// every real form.
void registerPlaceholderProjectForms(forms::FormRuntime& runtime, ShellApi& shell);

}  // namespace vantiro::shell
