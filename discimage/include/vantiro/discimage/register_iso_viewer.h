#pragma once

namespace vantiro::forms {
class FormRuntime;
}

namespace vantiro::shell {
class ShellApi;
}

namespace vantiro::discimage {

// Registers "FormIsoViewer", replacing its stand-in.
void registerIsoViewerForm(forms::FormRuntime& runtime, shell::ShellApi& shell);

}  // namespace vantiro::discimage
