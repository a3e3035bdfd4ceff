#pragma once
// The engine keeps UTF-16 strings (the interface's form); the file system and
// standard error take UTF-8 bytes.

#include <string>
#include <string_view>

namespace ostrevane {

// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Invalid sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);
// A caller's zero-terminated string; null gives an empty string.
std::u16string FromCaller(const char16_t* text);

}  // namespace ostrevane
