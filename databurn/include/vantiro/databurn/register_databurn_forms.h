#pragma once

namespace vantiro::forms {
class FormRuntime;
}

namespace vantiro::shell {
class ShellApi;
}

namespace vantiro::databurn {

// Registers the data disc subsystem's forms ("FormDataDvdBurner",
// "FormBootable"), replacing their stand-ins.
void registerDataBurnForms(forms::FormRuntime& runtime, shell::ShellApi& shell);

}  // namespace vantiro::databurn
