#pragma once

// ECMA-119 volume descriptors: primary, supplementary (Joliet), enhanced
// (ISO 9660:1999) and the set terminator.

#include <cstdint>
#include <ctime>
#include <string>

namespace vantiro::mastering::descriptors {

enum class Kind { Primary, Joliet, Enhanced };

struct VolumeFields {
  Kind kind = Kind::Primary;
  std::string volumeId;  // recorded bytes (UCS-2 for Joliet)
  std::uint32_t volumeSpaceSize = 0;
  std::uint32_t pathTableBytes = 0;
  std::uint32_t pathTableL = 0;
  std::uint32_t pathTableM = 0;
  const std::uint8_t* rootRecord = nullptr;  // 34 bytes
  std::time_t created = 0;
};

void renderVolume(std::uint8_t* block, const VolumeFields& fields);
void renderTerminator(std::uint8_t* block);

}  // namespace vantiro::mastering::descriptors
