#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vantiro::mastering {

inline constexpr std::uint32_t kBlockSize = 2048;

// Random access to 2048-byte blocks of a medium: an image file or a drive.
// Addresses are absolute logical block addresses of the medium.
class BlockReader {
 public:
  virtual ~BlockReader() = default;
  // Fills count blocks from lba on; throws MasteringError when they cannot be read.
  virtual void read(std::uint64_t lba, std::uint32_t count, std::byte* out) = 0;
  // Number of readable blocks (reads past it fail).
  virtual std::uint64_t blockCount() const = 0;
};

// Blocks of an image file, as large as it was when opened. A last partial
// block reads as zero-padded; a file cut after it was opened fails the read
// of what it no longer holds.
std::shared_ptr<BlockReader> openImageFile(const std::string& path);

// Blocks delivered by a callback (a drive's read command). The callback returns
// false when the blocks cannot be read.
using BlockReadFunction = std::function<bool(std::uint64_t lba, std::uint32_t count, std::byte* out)>;
std::shared_ptr<BlockReader> makeBlockReader(BlockReadFunction read, std::uint64_t blockCount);

}  // namespace vantiro::mastering
