#pragma once
// The engine's error texts, completed from the error context.

#include <cstdint>
#include <string>

namespace ostrevane {

// The completed text of a known code into text: 0; an unknown code: -1 and
// text untouched.
int32_t GetErrorMessage(int32_t code, std::u16string& text);
// "Error code = <code>\n<text>", or the unknown-error form; always 0.
int32_t FormatErrorText(int32_t code, std::u16string& text);

}  // namespace ostrevane
