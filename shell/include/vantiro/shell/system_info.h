#pragma once

namespace vantiro::shell {

// The major version of the shell utility library, as the Windows version the
// system reports (NT 6.1) ships it.
int GetShellLibMajorVersion();

}  // namespace vantiro::shell
