#pragma once
// Navigation commands as hex text ("71 00 00 01 00 01 00 00"), so that
// command tables compare line by line in test failures.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "nav_commands.h"

namespace ostrevane_test {

inline std::string Hex(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i) {
      out += ' ';
    }
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

// The commands of a set as lines of hex text, one per command.
inline std::vector<std::string> Lines(int set, int count, int title, int titles, int noMainMenu,
                                      int secondFlag) {
  std::vector<uint8_t> out(static_cast<size_t>(count) * 8, 0xEE);
  EXPECT_EQ(ostrevane::EncodePgcCommands(set, title, titles, out.data(), noMainMenu, secondFlag), 0);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    lines.push_back(Hex(out.data() + 8 * i, 8));
  }
  return lines;
}

inline std::string ButtonCommand(int32_t action, uint32_t value) {
  uint8_t out[8];
  EXPECT_EQ(ostrevane::EncodeButtonCommand(out, action, value), 0);
  return Hex(out, 8);
}

inline const std::string kNop = "00 00 00 00 00 00 00 00";

}  // namespace ostrevane_test
