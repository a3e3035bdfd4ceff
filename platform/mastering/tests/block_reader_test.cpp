// Blocks of an image file whose size changes after it was opened: what the
// file held then is read, its last block's tail padded, and nothing it no
// longer holds is made up.
#include "test_support.h"
#include "vantiro/mastering/block_reader.h"
#include "vantiro/mastering/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace vantiro::mastering {
namespace {
using testing::TempDir;

// Lower-case letters only, so file content can't be mistaken for zero padding, the appended 'Z'
// bytes or the buffer's 0x55 fill. The block number is part of the sum, which shifts the pattern
// further from block to block.
std::string patterned(std::size_t bytes) {
  std::string s(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / kBlockSize) % 26);
  return s;
}

TEST(FileBlocks, OnlyTheLastBlocksTailIsPaddedAndAFileCutAfterOpeningFailsItsMissingBlocks) {
  struct Case {
    const char* name;
    std::size_t bytes;                  // when opened
    std::optional<std::size_t> cutTo;   // after opening
    std::size_t appended;               // after opening
    std::uint64_t lba;
    std::uint32_t count;
    bool fails;
  };
  constexpr std::size_t B = kBlockSize;
  // A file of 3 * B + 100 bytes opens as four blocks, the last with 100 bytes of content and zeros
  // after them. Zeros may stand only for bytes that were absent at opening: after a cut to 2 * B +
  // 10, block 2 must fail although 10 of its bytes remain. In the grown case, block 1 must show
  // zeros after its 100 bytes and none of the appended data.
  const Case cases[] = {
      {"whole blocks", 3 * B, {}, 0, 0, 3, false},
      {"a partial last block is padded", 3 * B + 100, {}, 0, 0, 4, false},
      {"the partial last block alone", 3 * B + 100, {}, 0, 3, 1, false},
      {"cut to half, the second half read", 4 * B, 2 * B, 0, 2, 2, true},
      {"cut to half, a read across the cut", 4 * B, 2 * B, 0, 1, 2, true},
      {"cut inside a block", 4 * B, 2 * B + 10, 0, 0, 4, true},
      {"cut inside the partial last block", 3 * B + 100, 3 * B + 50, 0, 3, 1, true},
      {"cut to nothing", 2 * B, 0, 0, 0, 1, true},
      {"cut, the blocks before the cut still read", 4 * B, 2 * B, 0, 0, 2, false},
      {"grown: the image is what was measured", B + 100, {}, 3000, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "image.iso";
    const std::string original = patterned(c.bytes);
    testing::writeFile(path, original);
    auto reader = openImageFile(path);
    // Checked before the file changes, with a partial block counted as a whole one.
    EXPECT_EQ(reader->blockCount(), (c.bytes + kBlockSize - 1) / kBlockSize);
    // Tests whether a cut is set, not its size, so the case that cuts to 0 bytes still cuts.
    if (c.cutTo) std::filesystem::resize_file(path, *c.cutTo);
    if (c.appended) std::ofstream(path, std::ios::binary | std::ios::app) << std::string(c.appended, 'Z');

    // The non-zero fill shows whether read() writes the padding itself.
    std::vector<std::byte> out(std::size_t(c.count) * kBlockSize, std::byte{0x55});
    if (c.fails) {
      try {
        reader->read(c.lba, c.count, out.data());
        ADD_FAILURE() << "the read did not fail";
      } catch (const MasteringError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::SourceFile);
        EXPECT_EQ(error.path(), path);
      }
      continue;
    }
    reader->read(c.lba, c.count, out.data());
    // Expected bytes come from the content at opening, not from the changed file. The clamp keeps
    // substr from throwing for a start beyond the end.
    std::string expected = original.substr(std::min<std::size_t>(c.lba * kBlockSize, original.size()), out.size());
    expected.resize(out.size(), '\0');
    const std::string got(reinterpret_cast<const char*>(out.data()), out.size());
    const auto differ = std::mismatch(got.begin(), got.end(), expected.begin());
    EXPECT_EQ(differ.first, got.end()) << "first difference at byte " << (differ.first - got.begin());
  }
}

}  // namespace
}  // namespace vantiro::mastering
