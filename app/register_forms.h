#pragma once

namespace vantiro::forms {
class FormRuntime;
}
namespace vantiro::shell {
class ShellApi;
}

namespace vantiro::app {

// Registers the forms of every subsystem, each made against the main window's
// shell services.
void registerForms(forms::FormRuntime& runtime, shell::ShellApi& shell);

}  // namespace vantiro::app
