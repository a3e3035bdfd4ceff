#pragma once
// The figures every benchmark prints of a side's timed rounds, and the
// machine's load beside them.

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace vantiro::bench {

struct Stats {
  double median, min, max;
};

inline Stats stats(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

// The load average over 1, 5 and 15 minutes, as the kernel gives it.
inline std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(file >> one >> five >> fifteen)) return "unknown";
  return one + " " + five + " " + fifteen;
}

}  // namespace vantiro::bench
