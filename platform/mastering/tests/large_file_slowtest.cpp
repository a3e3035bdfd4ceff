// A file of more than 4 GiB (sparse on disk) goes into ISO 9660 and Joliet as
// a multi-extent file and comes back whole from every reader.
#include "test_support.h"
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace vantiro::mastering {
namespace {
using testing::TempDir;

// The sum is 4609552441 bytes, too much for a 32-bit length field, and it leaves 57 bytes in the
// last 2048-byte block, so a size rounded to whole blocks fails the comparisons.
constexpr std::uint64_t kLargeSize = (4ULL << 30) + (300ULL << 20) + 12345;

// A write past the end extends the file and leaves a hole that reads as zeros. A failed ASSERT
// returns from this helper only; the calling test goes on.
void putAt(int fd, std::uint64_t offset, const std::string& data) {
  ASSERT_EQ(::pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(data.size()));
}

TEST(LargeFile, IsWrittenAsMultiExtentAndReadBackWhole) {
  TempDir dir;
  const std::string big = dir / "src/huge file.bin";
  testing::writeFile(dir / "src/small.txt", "small\n");
  testing::writeFile(big, "");
  const int fd = ::open(big.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  putAt(fd, 0, std::string(5000, 'A'));
  // 0xFFFFF800 is 4 GiB less one block, the largest multiple of 2048 that a 32-bit length can
  // hold. 3000 bytes fall on each side, so a gap or overlap at the join shows in the comparisons.
  putAt(fd, 0xFFFFF800ULL - 3000, std::string(6000, 'B'));  // across the first section's end
  // Ends exactly at kLargeSize, which is what gives the file its length.
  putAt(fd, kLargeSize - 777, std::string(777, 'C'));
  ::close(fd);
  ASSERT_EQ(std::filesystem::file_size(big), kLargeSize);

  Compilation c;
  c.addTree(dir / "src", "/");
  EXPECT_EQ(c.largestFileSize(), kLargeSize);
  ImageSettings settings;
  // Files of several sections need ISO 9660 interchange level 3.
  settings.isoLevel = 3;
  ImageStream stream(c, settings);
  const std::string image = dir / "large.iso";
  writeImageFile(stream, image);

  std::string out;
  ASSERT_EQ(testing::run({"isoinfo", "-J", "-l", "-i", image}, &out), 0) << out;
  // Two directory records, one per section.
  const auto first = out.find("huge file.bin");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find("huge file.bin", first + 1), std::string::npos) << out;
  ASSERT_EQ(testing::run({"xorriso", "-indev", image, "-compare", big, "/huge file.bin"}, &out), 0) << out;

  const ReadSession s = readSession(openImageFile(image));
  const Entry* e = s.tree.find("/huge file.bin");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->size, kLargeSize);
  EXPECT_EQ(e->source.extents.size(), 2u);
  std::string tail(777, '\0');
  // With a first section of 0xFFFFF800 bytes, this offset lies 314586416 bytes into the second, so
  // the read has to be mapped past the first extent.
  readEntryData(*e, kLargeSize - 777, tail.size(), reinterpret_cast<std::byte*>(tail.data()));
  EXPECT_EQ(tail, std::string(777, 'C'));

  const std::vector<std::pair<std::string, std::vector<std::string>>> extractors = {
      {"7z", {"7z", "x", "-y", "-o" + (dir / "x"), image}},
      {"bsdtar", {"bsdtar", "-xf", image, "-C", dir / "x"}},
  };
  for (const auto& [name, cmd] : extractors) {
    // bsdtar's -C needs an existing folder, and removing it after each round keeps one extractor's
    // output from passing for the next one's.
    testing::makeFolders(dir / "x");
    ASSERT_EQ(testing::run(cmd, &out), 0) << name << ": " << out;
    EXPECT_EQ(testing::run({"cmp", big, dir / "x/huge file.bin"}, &out), 0) << name << ": " << out;
    std::filesystem::remove_all(dir / "x");
  }
}

// The UDF side of codes 4 and 7 holds it in allocation descriptors of 1 GiB at most.
TEST(LargeFile, RoundTripsThroughUdf) {
  TempDir dir;
  const std::string big = dir / "src/huge.bin";
  testing::writeFile(big, "");
  const int fd = ::open(big.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  putAt(fd, 0, std::string(4000, 'U'));
  // 100 bytes before and 200 after 1 GiB less one block, the longest whole-block extent a
  // descriptor can hold.
  putAt(fd, 0x3FFFF800ULL - 100, std::string(300, 'V'));
  putAt(fd, kLargeSize - 99, std::string(99, 'W'));
  ::close(fd);
  for (const int code : {int(kUdf), kIso9660 | kJoliet | kUdf}) {
    SCOPED_TRACE(code);
    Compilation c;
    c.addTree(dir / "src", "/");
    ImageSettings settings;
    settings.fileSystems = code;
    ImageStream stream(c, settings);
    const std::string image = dir / "udf.iso";
    writeImageFile(stream, image);
    std::string out;
    testing::makeFolders(dir / "x");
    // -tudf makes 7z read the UDF tree even when the image holds ISO 9660 and Joliet as well.
    ASSERT_EQ(testing::run({"7z", "x", "-tudf", "-y", "-o" + (dir / "x"), image}, &out), 0) << out;
    EXPECT_EQ(testing::run({"cmp", big, dir / "x/huge.bin"}, &out), 0) << out;
    std::filesystem::remove_all(dir / "x");
    std::filesystem::remove(image);
  }
}

}  // namespace
}  // namespace vantiro::mastering
