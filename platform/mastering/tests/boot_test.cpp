// El Torito entries as outside readers see them.
#include "test_support.h"
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_stream.h"

#include <gtest/gtest.h>

namespace vantiro::mastering {
namespace {
using testing::TempDir;

// The step of 131 repeats after 256 bytes, which alone would make all sectors alike, so the sector
// number is added. With seed 1, byte 0 is 7 and byte 512 is 8, and a sector read from a
// neighbouring position shows up. Different seeds keep the images of different cases apart.
std::string pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 512) & 0xFF);
  return s;
}

// A hard disk image: a master boot record with one FAT16 partition.
std::string hardDiskImage() {
  // 64 sectors: the boot record in sector 0, then a partition from sector 1 that fills the
  // remaining 63.
  std::string s = pattern(64 * 512, 9);
  // Clears the four 16-byte partition entries, so that the pattern leaves no stray partitions and
  // the upper bytes of the little-endian sector fields below are zero.
  for (int i = 446; i < 510; ++i) s[i] = 0;
  s[446] = static_cast<char>(0x80);
  s[446 + 4] = 0x06;
  s[446 + 8] = 1;   // first sector
  s[446 + 12] = 63; // sector count
  // The signature that ends a boot record.
  s[510] = 0x55;
  s[511] = static_cast<char>(0xAA);
  return s;
}

// One boot entry to write, and the words in which the outside tools should report it.
struct BootCase {
  BootEmulation emulation;
  BootPlatform platform;
  std::uint16_t loadSegment;
  std::uint16_t sectors;
  std::string image;
  const char* xorrisoPlatform;  // as -report_el_torito names them
  const char* xorrisoEmulation;
  const char* isoinfoMedia;
};

TEST(Boot, ReadersSeeTheEntryAndExtractTheImage) {
  // Without emulation the sector count covers the whole image, 4096 / 512 = 8 and 2048 / 512 = 4,
  // because extraction relies on it. The emulated media load one sector, and the floppy images
  // have the exact size of their medium: 1474560 bytes are 2880 sectors of 512.
  const BootCase cases[] = {
      {BootEmulation::None, BootPlatform::X86, 0x7C0, 8, pattern(4096, 1), "BIOS", "none", "0 (No Emulation Boot)"},
      {BootEmulation::None, BootPlatform::PowerPC, 0, 4, pattern(2048, 2), "PPC", "none", "0 (No Emulation Boot)"},
      {BootEmulation::Floppy12, BootPlatform::X86, 0, 1, pattern(1228800, 3), "BIOS", "fd1.2", "1 (1200 Floppy)"},
      {BootEmulation::Floppy144, BootPlatform::Mac, 0x7C0, 1, pattern(1474560, 4), "Mac", "fd1.4", "2 (1.44MB Floppy)"},
      {BootEmulation::Floppy288, BootPlatform::X86, 0, 1, pattern(2949120, 5), "BIOS", "fd2.8", "3 (2.88MB Floppy)"},
      {BootEmulation::HardDisk, BootPlatform::X86, 0, 1, hardDiskImage(), "BIOS", "hd", "4 (Hard Disk Emulation)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xorrisoEmulation);
    TempDir dir;
    testing::writeFile(dir / "src/file.txt", "payload\n");
    testing::writeFile(dir / "boot.img", c.image);
    Compilation comp;
    comp.addTree(dir / "src", "/");
    ImageSettings settings;
    settings.boot = BootOptions{c.platform, c.emulation, c.loadSegment, c.sectors, dir / "boot.img"};
    ASSERT_EQ(checkBootOptions(*settings.boot), std::nullopt);
    ImageStream stream(comp, settings);
    const std::string iso = dir / "boot.iso";
    writeImageFile(stream, iso);

    std::string out;
    ASSERT_EQ(testing::run({"xorriso", "-indev", iso, "-report_el_torito", "plain"}, &out), 0) << out;
    // The rows use only segments 0x7C0 and 0, so two spellings are enough.
    const std::string seg = c.loadSegment ? "0x07c0" : "0x0000";
    // The "y" after the platform is the column that marks the entry as bootable.
    const std::string row = std::string(c.xorrisoPlatform) + "  y";
    EXPECT_NE(out.find(row), std::string::npos) << out;
    EXPECT_NE(out.find(c.xorrisoEmulation), std::string::npos) << out;
    EXPECT_NE(out.find(seg), std::string::npos) << out;

    ASSERT_EQ(testing::run({"isoinfo", "-d", "-i", iso}, &out), 0) << out;
    EXPECT_NE(out.find(std::string("Boot media ") + c.isoinfoMedia), std::string::npos) << out;
    EXPECT_NE(out.find("Nsect " + std::to_string(c.sectors)), std::string::npos) << out;

    // geteltorito copies sector count x 512 bytes for no emulation, the whole
    // floppy or disk otherwise: either way, the source image.
    const std::string extracted = dir / "extracted.img";
    ASSERT_EQ(testing::run({"geteltorito", "-o", extracted, iso}, &out), 0) << out;
    EXPECT_EQ(testing::readFile(extracted), c.image);

    // The project's own reader must give back the options that were written. The image is opened
    // afresh, so nothing is carried over from the stream.
    const ReadSession s = readSession(openImageFile(iso));
    ASSERT_TRUE(s.boot.has_value());
    EXPECT_EQ(s.boot->platform, c.platform);
    EXPECT_EQ(s.boot->emulation, c.emulation);
    EXPECT_EQ(s.boot->loadSegment, c.loadSegment);
    EXPECT_EQ(s.boot->sectorCount, c.sectors);
    const auto back = readBootImage(*openImageFile(iso), *s.boot);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.data()), back.size()), c.image);
  }
}

// With UDF beside ISO 9660, the boot image lies where UDF readers expect file
// data, and every reader takes the image as sound.
TEST(Boot, BootableUdfImagesAreSoundForEveryReader) {
  struct Case {
    int fileSystems;
    BootEmulation emulation;
    std::string image;
    const char* isoinfoMedia;
  };
  // UDF is paired with ISO 9660 both with and without Joliet, and with boot images from 4096 bytes
  // up to a whole floppy.
  const Case cases[] = {
      {kIso9660 | kUdf, BootEmulation::None, pattern(4096, 1), "0 (No Emulation Boot)"},
      {kIso9660 | kJoliet | kUdf, BootEmulation::None, pattern(4096, 2), "0 (No Emulation Boot)"},
      {kIso9660 | kJoliet | kUdf, BootEmulation::Floppy144, pattern(1474560, 3), "2 (1.44MB Floppy)"},
      {kIso9660 | kUdf, BootEmulation::HardDisk, hardDiskImage(), "4 (Hard Disk Emulation)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileSystems) + " " + c.isoinfoMedia);
    TempDir dir;
    testing::writeFile(dir / "src/file.txt", "payload\n");
    // 300000 bytes fill 146 blocks and 992 bytes of another, so the tree holds a file of many
    // blocks with a partial tail, inside a subfolder.
    testing::writeFile(dir / "src/folder/big.bin", pattern(300000, 4));
    testing::writeFile(dir / "boot.img", c.image);
    Compilation comp;
    comp.addTree(dir / "src", "/");
    ImageSettings settings;
    settings.fileSystems = c.fileSystems;
    // A 4096-byte image without emulation gives 8 sectors, all of it. A smaller count would make
    // geteltorito extract only the start.
    const auto sectors = static_cast<std::uint16_t>(c.emulation == BootEmulation::None ? c.image.size() / 512 : 1);
    settings.boot = BootOptions{BootPlatform::X86, c.emulation, 0, sectors, dir / "boot.img"};
    ImageStream stream(comp, settings);
    const std::string iso = dir / "boot.iso";
    writeImageFile(stream, iso);

    std::string out;
    // The type is forced to UDF, since 7z could otherwise open the ISO 9660 side of the same
    // image. The checks here are mostly EXPECT, so one reader's complaint doesn't hide what the
    // others say.
    EXPECT_EQ(testing::run({"7z", "t", "-tudf", iso}, &out), 0) << out;
    EXPECT_NE(out.find("Everything is Ok"), std::string::npos) << out;
    EXPECT_EQ(testing::run({"udfinfo", iso}, &out), 0) << out;
    EXPECT_EQ(testing::run({"xorriso", "-indev", iso, "-report_el_torito", "plain"}, &out), 0) << out;
    EXPECT_NE(out.find("BIOS  y"), std::string::npos) << out;
    EXPECT_EQ(testing::run({"isoinfo", "-d", "-i", iso}, &out), 0) << out;
    EXPECT_NE(out.find(std::string("Boot media ") + c.isoinfoMedia), std::string::npos) << out;
    // The comparison after this needs the extracted file, hence ASSERT.
    ASSERT_EQ(testing::run({"geteltorito", "-o", dir / "extracted.img", iso}, &out), 0) << out;
    // Compared within EXPECT_TRUE, which keeps a mismatch from printing the binary content, up to
    // 1.4 MB of it.
    EXPECT_TRUE(testing::readFile(dir / "extracted.img") == c.image);
    ASSERT_EQ(testing::run({"7z", "x", "-y", "-tudf", "-o" + (dir / "x"), iso}, &out), 0) << out;
    std::string report;
    // The files come out through UDF alone, so this checks that the boot image has not displaced
    // or overwritten their data.
    EXPECT_TRUE(testing::sameTree(dir / "src", dir / "x", &report)) << report;
  }
}

TEST(Boot, RefusesOptionsItCannotWrite) {
  TempDir dir;
  testing::writeFile(dir / "small.img", pattern(1000, 1));
  // Byte 510 of this pattern is 0x01 and not 0x55, so the first sector lacks the boot record
  // signature.
  testing::writeFile(dir / "nombr.img", pattern(4096, 1));
  testing::writeFile(dir / "empty.img", "");
  struct Case {
    BootOptions options;
    const char* why;
  };
  // The floppy row offers 1000 bytes where 1474560 are needed. The last two rows cast numbers to
  // the enums to get values that have no enumerator.
  const Case cases[] = {
      {{BootPlatform::X86, BootEmulation::Floppy144, 0, 1, dir / "small.img"}, "floppy of the wrong size"},
      {{BootPlatform::X86, BootEmulation::HardDisk, 0, 1, dir / "nombr.img"}, "disk without boot record"},
      {{BootPlatform::X86, BootEmulation::None, 0, 4, dir / "missing.img"}, "missing file"},
      {{BootPlatform::X86, BootEmulation::None, 0, 4, dir / "empty.img"}, "empty file"},
      {{BootPlatform::X86, BootEmulation::None, 0, 4, ""}, "no file"},
      {{static_cast<BootPlatform>(7), BootEmulation::None, 0, 4, dir / "small.img"}, "unknown platform"},
      {{BootPlatform::X86, static_cast<BootEmulation>(5), 0, 4, dir / "small.img"}, "unknown emulation"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(checkBootOptions(c.options), std::nullopt) << c.why;
    ImageSettings settings;
    settings.boot = c.options;
    // The same options must also be refused by the constructor, for callers that never ask
    // checkBootOptions() first.
    EXPECT_THROW(ImageStream(Compilation(), settings), MasteringError) << c.why;
  }
}

}  // namespace
}  // namespace vantiro::mastering
