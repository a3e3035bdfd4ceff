/*
 * Gives the burn tests a drive parsed from a text entry and a block source with predictable
 * contents, so that a test can work out which bytes should have been written.
 */
#pragma once

#include "vantiro/burndrive/block_source.h"
#include "vantiro/core/drive_registry.h"

#include <QString>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace vantiro::burndrive::testing {

// A registry entry from a VANTIRO_VIRTUAL_DRIVES entry whose path is "%1".
inline core::OpticalDrive virtualDrive(const QString& entry, const QString& path) {
  const auto list = core::parseVirtualDrives(entry.arg(path));
  EXPECT_TRUE(list.errors.isEmpty()) << list.errors.join('\n').toStdString();
  // An empty list gives a default-constructed entry, so a bad entry is reported above without a
  // crash here.
  return list.drives.value(0);
}

// Blocks whose bytes say which block and which pass they belong to.
class PatternSource : public BlockSource {
 public:
  // failAt is the index of the block whose read fails; the default of -1 matches no block.
  PatternSource(std::int64_t blocks, char seed, std::int64_t failAt = -1)
      : blocks_(blocks), seed_(seed), failAt_(failAt) {}
  std::int64_t blockCount() const override { return blocks_; }
  bool read(std::int64_t index, std::int32_t count, std::byte* out) override {
    for (std::int32_t i = 0; i < count; ++i) {
      // Blocks before the failing one have already been put into out.
      if (index + i == failAt_) return false;
      fill(index + i, out + std::size_t(i) * 2048);
    }
    return true;
  }
  Failure failure() const override { return {"/sources/broken.bin", "Input/output error"}; }

  void fill(std::int64_t block, std::byte* out) const {
    // The sum wraps at 256: with seed 'a' (97), byte 3 of block 2 is 97 + 14 + 3 = 114. Blocks 256
    // apart come out alike.
    for (int b = 0; b < 2048; ++b) out[b] = std::byte(static_cast<unsigned char>(seed_ + block * 7 + b));
  }
  std::vector<std::byte> bytes() const {
    std::vector<std::byte> all(std::size_t(blocks_) * 2048);
    for (std::int64_t i = 0; i < blocks_; ++i) fill(i, all.data() + i * 2048);
    return all;
  }

 private:
  std::int64_t blocks_;
  char seed_;
  std::int64_t failAt_;
};

}  // namespace vantiro::burndrive::testing
