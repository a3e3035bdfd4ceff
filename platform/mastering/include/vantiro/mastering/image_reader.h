#pragma once

#include "vantiro/mastering/compilation.h"
#include "vantiro/mastering/image_settings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantiro::mastering {

// The El Torito entry of a disc, as its boot catalogue records it.
struct BootEntry {
  BootPlatform platform = BootPlatform::X86;
  BootEmulation emulation = BootEmulation::None;
  bool bootable = true;
  std::uint16_t loadSegment = 0;
  std::uint16_t sectorCount = 0;
  std::uint32_t imageLba = 0;
  std::uint8_t systemType = 0;
  std::uint32_t catalogLba = 0;
};

// One session of a disc or image as a compilation: its files keep the medium
// and their extents as their source.
struct ReadSession {
  Compilation tree;
  std::string volumeLabel;
  bool hasJoliet = false;     // the session has a Joliet tree
  bool hasRockRidge = false;  // names, attributes and links came from Rock Ridge
  bool hasUdf = false;        // names came from the UDF file system (no Joliet, no Rock Ridge)
  std::uint64_t sessionStart = 0;
  std::uint64_t volumeBlocks = 0;  // volume space size of the session
  std::optional<BootEntry> boot;
};

// Reads the session whose volume descriptors are at sessionStart + 16: the
// ISO 9660 tree when it carries Rock Ridge, else the Joliet tree when there is
// one, else the UDF file system, else plain ISO 9660. Every entry read is
// marked fromEarlierSession. Throws MasteringError (kind MalformedImage) for
// anything it cannot read safely.
ReadSession readSession(const std::shared_ptr<BlockReader>& medium, std::uint64_t sessionStart = 0);

// Reads length bytes of a file from offset, wherever its data lies (disk or medium).
void readEntryData(const Entry& file, std::uint64_t offset, std::size_t length, std::byte* out);

// The boot image the entry points at: the emulated floppy's whole size, the
// hard disk image up to its partition's end, or sectorCount 512-byte sectors.
std::vector<std::byte> readBootImage(BlockReader& medium, const BootEntry& entry);

}  // namespace vantiro::mastering
