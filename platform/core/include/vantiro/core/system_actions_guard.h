#pragma once

namespace vantiro::core {

// True when the program runs under CI (the variable CI is set) or under the
// test harness (VANTIRO_TEST_SANDBOX is set). The services that reach outside
// the program (power-off, sounds, opening web pages) then do nothing.
bool systemActionsSuppressed();

}  // namespace vantiro::core
