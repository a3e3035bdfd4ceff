#pragma once
// A small printf-like formatter for the engine's own UTF-16 message texts.
// Only the fixed texts are ever formats; file names are always arguments.
// Understood: %s (text), %d (integer), %X (upper-case hex), with an optional
// zero flag and width as in %02d or %08X, and %% for a percent sign.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace ostrevane {

using FormatArg = std::variant<int64_t, std::u16string_view>;

std::u16string FormatText(std::u16string_view format, std::initializer_list<FormatArg> args);

}  // namespace ostrevane
