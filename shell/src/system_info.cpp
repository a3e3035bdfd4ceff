/*
 * Reports a fixed major version, 6, without asking the system.
 */
#include "vantiro/shell/system_info.h"

namespace vantiro::shell {

int GetShellLibMajorVersion() { return 6; }

}  // namespace vantiro::shell
