#pragma once

#include "vantiro/mastering/block_reader.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace vantiro::mastering {

// File-system bits as the engine's file-system code uses them.
enum FileSystemBits : int { kIso9660 = 1, kJoliet = 2, kUdf = 4 };

// El Torito platform and emulation codes, as the boot catalogue records them
// (platform ids 0, 1, 2; media types 0 to 4).
enum class BootPlatform : std::uint8_t { X86 = 0, PowerPC = 1, Mac = 2 };
enum class BootEmulation : std::uint8_t { None = 0, Floppy12 = 1, Floppy144 = 2, Floppy288 = 3, HardDisk = 4 };

struct BootOptions {
  BootPlatform platform = BootPlatform::X86;
  BootEmulation emulation = BootEmulation::None;
  std::uint16_t loadSegment = 0;  // 0: the BIOS default, 0x7C0
  std::uint16_t sectorCount = 0;  // 512-byte sectors loaded at boot
  std::string imageFile;
};

// Writing a later session: the new session starts at startLba of the medium
// whose earlier session the compilation was imported from. Files whose data
// lies on that medium are referenced, not copied.
struct SessionAppend {
  std::uint64_t startLba = 0;
  std::shared_ptr<BlockReader> medium;
};

struct ImageSettings {
  int fileSystems = kIso9660 | kJoliet;
  int isoLevel = 1;            // 1: 8.3 names, 2: 31 characters, 3: ISO 9660:1999 long names
  bool isoVersionSuffix = true;  // ";1" after ISO file names
  bool longJolietNames = false;  // 103 instead of 64 characters
  std::string volumeLabel;
  bool useFileDates = true;    // false: every date is the time of writing
  std::time_t writeTime = 0;   // 0: the time the layout is made
  // Rock Ridge in the ISO 9660 tree: names as they are, POSIX attributes,
  // modification times and symbolic links. Also written, whatever this says,
  // when the compilation holds entries read from a session that carried it,
  // so that an appended session shows its readers the earlier files as they were.
  bool rockRidge = false;
  std::optional<BootOptions> boot;
  std::optional<SessionAppend> append;
  // DVD-Video order: the files of /VIDEO_TS first, each contiguous, in the
  // order players read them, each title set at the sector its IFO names.
  bool dvdVideo = false;
};

// The file systems among fileSystems that hold a file of this size as their
// standard allows. ISO 9660 records a file of 4 GiB or more as several
// sections (multi-extent), which only ISO 9660:1999 (level 3) permits; the
// writer still writes such files whole at levels 1 and 2, and Joliet with
// them, since most readers take multi-extent files at any level.
int fileSystemsHolding(int fileSystems, int isoLevel, std::uint64_t fileSize);

// Why a boot entry cannot be written with these options, or nothing when it can.
std::optional<std::string> checkBootOptions(const BootOptions& boot);

}  // namespace vantiro::mastering
