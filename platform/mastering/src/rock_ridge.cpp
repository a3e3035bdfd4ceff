#include "rock_ridge.h"

#include "byte_codec.h"
#include "vantiro/mastering/errors.h"

#include <vector>

namespace vantiro::mastering::rockridge {
namespace {

constexpr int kMaxContinuations = 32;
constexpr std::uint32_t kMaxContinuationBytes = 64 * 1024;

[[noreturn]] void malformed(const char* message) { throw MasteringError(ErrorKind::MalformedImage, message); }

}  // namespace

std::optional<std::size_t> suspSkip(std::string_view su) {
  if (su.size() >= 7 && su.substr(0, 2) == "SP" && static_cast<unsigned char>(su[4]) == 0xBE &&
      static_cast<unsigned char>(su[5]) == 0xEF) {
    return static_cast<unsigned char>(su[6]);
  }
  return std::nullopt;
}

Fields read(BlockReader& medium, std::string_view systemUse, std::size_t skip) {
  Fields f;
  std::string name;
  bool naming = false;
  std::string area(systemUse.size() > skip ? systemUse.substr(skip) : std::string_view());
  for (int round = 0; round <= kMaxContinuations; ++round) {
    std::optional<std::uint64_t> ceBlock;
    std::uint32_t ceOffset = 0, ceLength = 0;
    for (std::size_t i = 0; i + 4 <= area.size();) {
      const auto* e = reinterpret_cast<const std::uint8_t*>(area.data() + i);
      const std::size_t len = e[2];
      if (len < 4 || i + len > area.size()) break;  // padding or the end of the area
      const std::string_view sig(area.data() + i, 2);
      if (sig == "ST") break;
      if (sig == "NM" && len >= 5) {
        const std::uint8_t flags = e[4];
        if (!(flags & 0x06)) {  // not "." or ".."
          name.append(reinterpret_cast<const char*>(e + 5), len - 5);
          naming = true;
        }
      } else if (sig == "CE" && len >= 28) {
        ceBlock = codec::readLe32(e + 4);
        ceOffset = codec::readLe32(e + 12);
        ceLength = codec::readLe32(e + 20);
      } else if (sig == "CL" && len >= 12) {
        f.childLink = codec::readLe32(e + 4);
      } else if (sig == "RE") {
        f.relocated = true;
      }
      i += len;
    }
    if (!ceBlock) break;
    if (round == kMaxContinuations) malformed("Too many Rock Ridge continuation areas");
    if (ceLength > kMaxContinuationBytes || ceOffset >= kBlockSize) malformed("Broken Rock Ridge continuation area");
    const std::uint64_t blocks = (ceOffset + ceLength + kBlockSize - 1) / kBlockSize;
    if (*ceBlock > medium.blockCount() || blocks > medium.blockCount() - *ceBlock) {
      malformed("Rock Ridge continuation beyond the end of the medium");
    }
    std::vector<std::byte> bytes(blocks * kBlockSize);
    if (blocks) medium.read(*ceBlock, static_cast<std::uint32_t>(blocks), bytes.data());
    area.assign(reinterpret_cast<const char*>(bytes.data()) + ceOffset, ceLength);
  }
  if (naming && !name.empty()) f.name = name;
  return f;
}

}  // namespace vantiro::mastering::rockridge
