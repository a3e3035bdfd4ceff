#pragma once

// Field and descriptor encoders of ECMA-167 as UDF 1.02 restricts it: tags
// with their checksum and CRC, dstrings in OSTA compressed unicode, regids,
// timestamps and the volume descriptors.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace vantiro::mastering::udf {

inline constexpr std::uint16_t kRevision = 0x0102;
inline constexpr std::uint64_t kAnchorLba = 256;
inline constexpr std::uint64_t kMaxExtent = 0x3FFFF800ULL;  // 30-bit lengths, whole blocks

enum Tag : std::uint16_t {
  kPrimaryVolume = 1,
  kAnchor = 2,
  kImplementationUse = 4,
  kPartition = 5,
  kLogicalVolume = 6,
  kUnallocatedSpace = 7,
  kTerminating = 8,
  kIntegrity = 9,
  kFileSet = 256,
  kFileIdentifier = 257,
  kFileEntry = 261,
};

std::uint16_t crc(const std::uint8_t* data, std::size_t length);

// Fills the 16-byte tag at d for a descriptor of totalLength bytes; call last,
// after the body is written, since the CRC covers it.
void finishTag(std::uint8_t* d, Tag id, std::uint32_t location, std::size_t totalLength);
// True when the tag at d has this id, a correct checksum and, within
// available bytes, a correct CRC.
bool tagValid(const std::uint8_t* d, std::size_t available, Tag id);

// OSTA compressed unicode: 8 bits per character when all fit, else 16.
std::string compressUnicode(std::u16string_view text);
std::string uncompressUnicode(std::string_view bytes);  // to UTF-8
std::u16string toUtf16(std::string_view utf8);
void dstring(std::uint8_t* p, std::size_t width, std::string_view utf8);
std::string readDstring(const std::uint8_t* p, std::size_t width);

void charspec(std::uint8_t* p);  // CS0, "OSTA Compressed Unicode"
enum class RegidSuffix { None, Domain, Udf, Implementation };
void regid(std::uint8_t* p, std::string_view identifier, RegidSuffix suffix);
void timestamp(std::uint8_t* p, std::time_t t);
std::time_t readTimestamp(const std::uint8_t* p);

inline void putU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putU64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint64_t getU64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The descriptors of the volume, each rendered into a 2048-byte block.
struct VolumeInfo {
  std::string label;
  std::time_t created = 0;
  std::uint32_t partitionStart = 0;
  std::uint32_t partitionLength = 0;
  std::uint32_t integrityLocation = 0;  // two blocks: integrity descriptor, terminator
  std::uint32_t files = 0;
  std::uint32_t folders = 0;
  std::uint64_t nextUniqueId = 0;
};

void renderRecognition(std::uint8_t* block, const char* identifier);  // "BEA01", "NSR02", "TEA01"
void renderAnchor(std::uint8_t* block, std::uint32_t location, std::uint32_t mainVds, std::uint32_t reserveVds);
// Six descriptors in six blocks from location on: primary, implementation
// use, partition, logical volume, unallocated space, terminating.
void renderVolumeSequence(std::uint8_t* blocks, std::uint32_t location, const VolumeInfo& info);
void renderIntegrity(std::uint8_t* blocks, std::uint32_t location, const VolumeInfo& info);
// File set descriptor and its terminator, at partition blocks 0 and 1.
void renderFileSet(std::uint8_t* blocks, const VolumeInfo& info, std::uint32_t rootEntryLbn);

inline constexpr std::uint32_t kVolumeSequenceBlocks = 16;

}  // namespace vantiro::mastering::udf
