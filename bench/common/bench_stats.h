#pragma once
// The figures every benchmark prints of a side's timed rounds.

#include <algorithm>
#include <cstddef>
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

}  // namespace vantiro::bench
