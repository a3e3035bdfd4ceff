#pragma once

namespace vantiro::forms {
class FormRuntime;
}
namespace vantiro::shell {
class ShellApi;
}

namespace vantiro::discimage {

// Registers "FormCopyDataDisc" and "FormRawDiscImage" in place of their stand-ins.
void registerDiscCopyForms(forms::FormRuntime& runtime, shell::ShellApi& shell);

}  // namespace vantiro::discimage
