/*
 * Passes a shutdown request to the power-off service core::powerOffService() returns.
 */
#include "vantiro/shell/shut_down.h"

#include "vantiro/core/power_off.h"

namespace vantiro::shell {

void ShutDownWindows() { core::powerOffService().requestPowerOff(); }

}  // namespace vantiro::shell
