// The pool the trees' records come from: records of every size keep their
// bytes apart and aligned, freed ones are reused, and threads may share it.
#include "record_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vantiro::mastering {
namespace {

struct Held {
  void* p;
  std::size_t size;
  unsigned char fill;
};

// Allocates records of the sizes over and over, each filled with its own
// byte, frees every other one and allocates again; every record must still
// hold its own bytes at the end.
void churn(const std::vector<std::size_t>& sizes, unsigned char seed) {
  std::vector<Held> held;
  for (int round = 0; round < 200; ++round) {
    for (std::size_t size : sizes) {
      void* p = records::allocate(size);
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << size;
      const auto fill = static_cast<unsigned char>(seed + held.size());
      std::memset(p, fill, size);
      held.push_back({p, size, fill});
    }
    if (round % 2) {
      for (std::size_t i = 0; i < held.size(); i += 2) records::release(held[i].p, held[i].size);
      std::vector<Held> kept;
      for (std::size_t i = 1; i < held.size(); i += 2) kept.push_back(held[i]);
      held.swap(kept);
    }
  }
  for (const Held& h : held) {
    const auto* b = static_cast<const unsigned char*>(h.p);
    for (std::size_t i = 0; i < h.size; ++i) ASSERT_EQ(b[i], h.fill) << h.size;
    records::release(h.p, h.size);
  }
}

TEST(RecordPool, KeepsRecordsOfEverySizeApartAcrossReuse) {
  // Sizes around the rounding steps and the pool's limit, and heap-sized ones.
  churn({1, 15, 16, 17, 48, 120, 272, 511, 512, 513, 4000}, 1);
}

TEST(RecordPool, ThreadsShareIt) {
  std::vector<std::thread> threads;
  for (unsigned char t = 0; t < 4; ++t) threads.emplace_back([t] { churn({24, 64, 272, 300}, t * 50); });
  for (auto& t : threads) t.join();
}

TEST(RecordPool, NodeContainersUseIt) {
  records::HashMap<std::string, int> map;
  for (int i = 0; i < 20000; ++i) map.emplace("name " + std::to_string(i), i);
  for (int i = 0; i < 20000; i += 2) map.erase("name " + std::to_string(i));
  for (int i = 1; i < 20000; i += 2) ASSERT_EQ(map.at("name " + std::to_string(i)), i);
  EXPECT_EQ(map.count("name 0"), 0u);
}

}  // namespace
}  // namespace vantiro::mastering
