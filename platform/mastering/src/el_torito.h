#pragma once

// El Torito: the boot record volume descriptor and the boot catalogue
// (validation entry and initial entry).

#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_settings.h"

#include <cstdint>
#include <optional>

namespace vantiro::mastering::eltorito {

// What the layout needs to know of a boot image file, checked against its options.
struct BootImage {
  std::uint64_t size = 0;
  std::uint8_t systemType = 0;  // partition type, hard disk emulation only
};
// Throws MasteringError (kind Settings) when the options cannot be written.
BootImage inspect(const BootOptions& options);

// Size in bytes an emulated floppy must have; 0 for the other emulations.
std::uint64_t floppyBytes(BootEmulation emulation);

void renderBootRecord(std::uint8_t* block, std::uint32_t catalogLba);
void renderCatalog(std::uint8_t* block, const BootOptions& options, const BootImage& image, std::uint32_t imageLba);

// True when the block is a boot record volume descriptor of El Torito.
bool isBootRecord(const std::uint8_t* block);
std::uint32_t catalogLbaOf(const std::uint8_t* block);
// The initial entry of a catalogue; nothing when the catalogue is not valid.
std::optional<BootEntry> parseCatalog(const std::uint8_t* block, std::uint32_t catalogLba);

}  // namespace vantiro::mastering::eltorito
