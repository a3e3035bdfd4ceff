#pragma once
// Test data for the benchmarks: incompressible bytes from a fixed seed, so every
// run of a benchmark writes the same tree.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vantiro::bench {

struct Random {
  std::uint64_t s = 88172645463325252ULL;
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
};

inline void writeData(const std::string& path, std::uint64_t size, Random& r) {
  std::ofstream out(path, std::ios::binary);
  std::vector<std::uint64_t> buf(1 << 17);
  while (size > 0) {
    for (auto& w : buf) w = r.next();
    const std::uint64_t n = std::min<std::uint64_t>(size, buf.size() * 8);
    out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(n));
    size -= n;
  }
}

}  // namespace vantiro::bench
