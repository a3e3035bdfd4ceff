/*
 * Checks a boot image file against its options, writes the boot record and catalogue blocks, and
 * reads both back from a medium. The BootImage that inspect returns goes into renderCatalog with
 * the image's address, while renderBootRecord stores the catalogue's address, which catalogLbaOf
 * later returns. parseCatalog tests the same signature bytes and checksum that renderCatalog
 * writes, so the two have to change together. The functions share no state.
 */
#include "el_torito.h"

#include "byte_codec.h"
#include "vantiro/mastering/errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantiro::mastering {
namespace eltorito {
namespace {

// Copied and compared without its terminating zero: 23 characters, at bytes 7 to 29 of the boot
// record.
constexpr char kSystemId[] = "EL TORITO SPECIFICATION";

[[noreturn]] void refuse(const std::string& message, const std::string& path = {}) {
  throw MasteringError(ErrorKind::Settings, message, path);
}

}  // namespace

// The sizes are 80 tracks by 2 sides by 15, 18 or 36 sectors of 512 bytes. Callers read 0 as "no
// fixed size".
std::uint64_t floppyBytes(BootEmulation emulation) {
  switch (emulation) {
    case BootEmulation::Floppy12: return 1228800;
    case BootEmulation::Floppy144: return 1474560;
    case BootEmulation::Floppy288: return 2949120;
    default: return 0;
  }
}

BootImage inspect(const BootOptions& options) {
  // Both values are later written as raw catalogue bytes, and parseCatalog accepts the same
  // ranges.
  if (static_cast<int>(options.platform) > 2) refuse("Unknown boot platform");
  if (static_cast<int>(options.emulation) > 4) refuse("Unknown boot emulation");
  if (options.imageFile.empty()) refuse("No boot image file");
  const int fd = ::open(options.imageFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) refuse(std::string("Boot image: ") + std::strerror(errno), options.imageFile);
  struct stat st {};
  std::uint8_t mbr[512] = {};
  const bool statOk = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const ssize_t got = statOk ? ::pread(fd, mbr, sizeof mbr, 0) : -1;
  ::close(fd);
  // The descriptor is already closed, so none of the refusals from here on can leak it.
  if (!statOk) refuse("Boot image is not a regular file", options.imageFile);
  BootImage image;
  image.size = static_cast<std::uint64_t>(st.st_size);
  if (image.size == 0) refuse("Boot image is empty", options.imageFile);
  // A result of 0 skips the test, so only the floppy emulations demand an exact size.
  if (const auto floppy = floppyBytes(options.emulation); floppy && image.size != floppy) {
    refuse("Boot image size does not match the floppy emulation", options.imageFile);
  }
  if (options.emulation == BootEmulation::HardDisk) {
    // The emulated disk's master boot record must hold exactly one partition;
    // its type goes into the catalogue.
    if (got != 512 || mbr[510] != 0x55 || mbr[511] != 0xAA) {
      refuse("Boot image has no master boot record", options.imageFile);
    }
    int used = 0;
    for (int i = 0; i < 4; ++i) {
      // Four entries of 16 bytes start at byte 446, with the type at byte 4 of each; for i = 1
      // that is byte 466. Type 0 marks a free slot.
      const std::uint8_t type = mbr[446 + 16 * i + 4];
      if (type != 0) {
        ++used;
        image.systemType = type;
      }
    }
    if (used != 1) refuse("Boot image must hold exactly one partition", options.imageFile);
  }
  if (image.size > 0xFFFFFFFFULL) refuse("Boot image is too large", options.imageFile);
  return image;
}

// The block must have room for 2048 bytes. The catalogue address lies unaligned at byte 71, hence
// the byte-wise codec.
void renderBootRecord(std::uint8_t* block, std::uint32_t catalogLba) {
  std::memset(block, 0, 2048);
  block[0] = 0;
  std::memcpy(block + 1, "CD001", 5);
  block[6] = 1;
  std::memcpy(block + 7, kSystemId, sizeof kSystemId - 1);
  codec::le32(block + 71, catalogLba);
}

void renderCatalog(std::uint8_t* block, const BootOptions& options, const BootImage& image, std::uint32_t imageLba) {
  std::memset(block, 0, 2048);
  // Validation entry: its 16-bit words sum to zero.
  block[0] = 1;
  block[1] = static_cast<std::uint8_t>(options.platform);
  block[30] = 0x55;
  block[31] = 0xAA;
  std::uint16_t sum = 0;
  // The checksum field is still zero here. For platform 0 the words add up to 0x0001 + 0xAA55 =
  // 0xAA56, so 0x55AA is stored and the total wraps to 0.
  for (int i = 0; i < 32; i += 2) sum = static_cast<std::uint16_t>(sum + codec::readLe16(block + i));
  codec::le16(block + 28, static_cast<std::uint16_t>(-sum));
  // Initial/default entry.
  std::uint8_t* e = block + 32;
  e[0] = 0x88;
  e[1] = static_cast<std::uint8_t>(options.emulation);
  codec::le16(e + 2, options.loadSegment);
  e[4] = image.systemType;
  std::uint16_t sectors = options.sectorCount;
  // An image of 5000 bytes gives 10 sectors; the cap of 65535 sectors is reached just below 32
  // MiB. With other emulations a count of 0 is written as it is.
  if (sectors == 0 && options.emulation == BootEmulation::None) {
    // Without a count the whole image is loaded, as far as 16 bits reach.
    const std::uint64_t whole = (image.size + 511) / 512;
    sectors = static_cast<std::uint16_t>(whole > 0xFFFF ? 0xFFFF : whole);
  }
  codec::le16(e + 6, sectors);
  codec::le32(e + 8, imageLba);
}

bool isBootRecord(const std::uint8_t* block) {
  return block[0] == 0 && std::memcmp(block + 1, "CD001", 5) == 0 &&
         std::memcmp(block + 7, kSystemId, sizeof kSystemId - 1) == 0;
}

std::uint32_t catalogLbaOf(const std::uint8_t* block) { return codec::readLe32(block + 71); }

std::optional<BootEntry> parseCatalog(const std::uint8_t* block, std::uint32_t catalogLba) {
  if (block[0] != 1 || block[30] != 0x55 || block[31] != 0xAA) return std::nullopt;
  std::uint16_t sum = 0;
  // The stored checksum is part of this sum, so an intact entry gives exactly 0.
  for (int i = 0; i < 32; i += 2) sum = static_cast<std::uint16_t>(sum + codec::readLe16(block + i));
  if (sum != 0) return std::nullopt;
  const std::uint8_t* e = block + 32;
  // 0x00 marks an entry that is not bootable, which is still a valid one. Only the low four bits
  // of the second byte name the emulation.
  if ((e[0] != 0x88 && e[0] != 0x00) || (e[1] & 0x0F) > 4 || block[1] > 2) return std::nullopt;
  BootEntry entry;
  entry.platform = static_cast<BootPlatform>(block[1]);
  entry.bootable = e[0] == 0x88;
  entry.emulation = static_cast<BootEmulation>(e[1] & 0x0F);
  entry.loadSegment = codec::readLe16(e + 2);
  entry.systemType = e[4];
  entry.sectorCount = codec::readLe16(e + 6);
  entry.imageLba = codec::readLe32(e + 8);
  entry.catalogLba = catalogLba;
  return entry;
}

}  // namespace eltorito

// Runs the same inspection, so it opens and reads the image file. Only a MasteringError becomes a
// message; other exceptions pass through.
std::optional<std::string> checkBootOptions(const BootOptions& boot) {
  try {
    eltorito::inspect(boot);
    return std::nullopt;
  } catch (const MasteringError& e) {
    return std::string(e.what());
  }
}

}  // namespace vantiro::mastering
