// Runs the fuzz entry point without libFuzzer (compilers that lack it): every
// seed once, then a fixed number of deterministic mutations of the seeds.
// Arguments as libFuzzer takes them: -runs=N and seed files or folders.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

struct Random {
  // A fixed start gives the same sequence each time, so a failing input comes up again when the
  // seeds are given in the same order and -runs is no smaller.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1, and 0 for n = 0, where the remainder would divide by zero.
  std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }
};

// Mutations aim at bytes that carry meaning: most of an image is zeros.
void mutate(std::vector<std::uint8_t>& d, const std::vector<std::size_t>& meaningful, Random& r) {
  // A truncation in an earlier round may have left no bytes.
  if (d.empty()) return;
  const std::size_t at = meaningful.empty() || r.below(4) == 0 ? r.below(d.size()) : meaningful[r.below(meaningful.size())];
  static const std::uint32_t interesting[] = {0, 1, 2, 16, 17, 33, 34, 0x7F, 0x80, 0xFF, 0x800, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
  switch (r.below(6)) {
    case 0: d[at] ^= static_cast<std::uint8_t>(1u << r.below(8)); break;
    case 1: d[at] = static_cast<std::uint8_t>(interesting[r.below(std::size(interesting))]); break;
    case 2: {
      // Adding 0 to 2 also reaches the values just past a limit: 0x7FFFFFFF + 1 gives 0x80000000,
      // and 0xFFFFFFFF + 1 wraps to 0.
      const std::uint32_t v = interesting[r.below(std::size(interesting))] + static_cast<std::uint32_t>(r.below(3));
      // Stored low byte first and cut off at the end of the data: 0x801 becomes 01 08 00 00.
      for (int i = 0; i < 4 && at + i < d.size(); ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
      break;
    }
    case 3: d.resize(at); break;
    case 4: {
      // A block copied over another (directories, descriptors).
      const std::size_t blocks = d.size() / 2048;
      if (blocks > 1) std::memcpy(&d[r.below(blocks) * 2048], &d[r.below(blocks) * 2048], 2048);
      break;
    }
    default: d[at] = static_cast<std::uint8_t>(r.next()); break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 1000;
  std::vector<std::vector<std::uint8_t>> seeds;
  auto load = [&](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-runs=", 0) == 0) {
      runs = std::stol(a.substr(6));
    } else if (a[0] == '-') {
      continue;  // other libFuzzer options mean nothing here
    } else if (std::filesystem::is_directory(a)) {
      for (const auto& e : std::filesystem::directory_iterator(a)) load(e.path());
    } else {
      load(a);
    }
  }
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  // Comes after the plain pass, so these 64 zero blocks serve only as a base for mutations.
  // Without them the loop below would have no seed to copy. Their list of non-zero bytes stays
  // empty, and mutate then picks from all of the data.
  if (seeds.empty()) seeds.emplace_back(64 * 2048, 0);
  std::vector<std::vector<std::size_t>> meaningful(seeds.size());
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    for (std::size_t b = 0; b < seeds[i].size(); ++b) {
      if (seeds[i][b]) meaningful[i].push_back(b);
    }
  }
  Random r;
  for (long n = 0; n < runs; ++n) {
    const std::size_t pick = r.below(seeds.size());
    // A fresh copy, so that the one to eight mutations below do not pile up on the seed from run
    // to run.
    std::vector<std::uint8_t> d = seeds[pick];
    const std::size_t count = 1 + r.below(8);
    for (std::size_t k = 0; k < count; ++k) mutate(d, meaningful[pick], r);
    // The result is not looked at: an input fails the run by ending the process.
    LLVMFuzzerTestOneInput(d.data(), d.size());
  }
  std::printf("Done %ld runs over %zu seeds\n", runs, seeds.size());
  return 0;
}
