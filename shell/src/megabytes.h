#pragma once

#include <cmath>

namespace vantiro::shell {

inline constexpr double kBytesPerMegabyte = 1048576.0;

// Bytes as megabytes rounded to two decimals, halves away from zero, as the
// byte counts are always shown.
inline double megabytesToHundredths(double bytes) {
  return std::round(bytes / kBytesPerMegabyte * 100.0) / 100.0;
}

}  // namespace vantiro::shell
