/*
 * True when either variable is set, even to an empty value.
 */
#include "vantiro/core/system_actions_guard.h"

#include <QtGlobal>

namespace vantiro::core {

bool systemActionsSuppressed() {
  return qEnvironmentVariableIsSet("CI") || qEnvironmentVariableIsSet("VANTIRO_TEST_SANDBOX");
}

}  // namespace vantiro::core
