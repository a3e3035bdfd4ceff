#pragma once
// The engine's one user-facing message during a build goes through a
// replaceable notifier: by default it is written to standard error; the
// authoring control installs a message box, tests a recorder.

#include <string_view>

namespace ostrevane {

// Shows the text and returns when the user has acknowledged it.
void Notify(std::u16string_view text);

}  // namespace ostrevane
