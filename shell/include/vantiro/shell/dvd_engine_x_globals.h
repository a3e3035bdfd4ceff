#pragma once

#include "vantiro/dvdenginex/engine_errors.h"

#include <QString>

namespace vantiro::shell {

// Bytes as megabytes with two decimals and " MB", no thousands separators,
// in the user's locale: 1,572,864 bytes give "1.50 MB". Halves of a hundredth
// round away from zero.
QString FormatBytesAsMB(double bytes);

// The message of a burning engine error, by its kind (device, output file,
// source file, system, anything else a write error), for a critical message box.
QString GetBurnErrorText(const dvdenginex::EngineError& error);

}  // namespace vantiro::shell
