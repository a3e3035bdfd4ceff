#pragma once

namespace vantiro::shell {

// Turns the computer off at the end of a job the user asked it for: a normal
// power-off request through the platform's power-off service (logind, else
// systemctl), never a forced one. The system's policy takes the place of the
// shutdown privilege: a refused request leaves the computer on, silently.
// Under CI and the tests the system service does nothing; tests install a
// recording service instead.
void ShutDownWindows();

}  // namespace vantiro::shell
