// The reader against images made by other writers, and against broken images.
#include "test_support.h"
#include "tree_listing.h"
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace vantiro::mastering {
namespace {
using testing::TempDir;

// A tree the peers can list in 8-bit character sets (isoinfo cannot print UTF-8).
void makeAsciiTree(const std::string& root) {
  testing::writeFile(root + "/readme.txt", "hello\n");
  testing::writeFile(root + "/Mixed Case Name.html", "<p>\n");
  testing::writeFile(root + "/empty.bin", "");
  testing::makeFolders(root + "/empty dir");
  // 70000 bytes fill 34 blocks and 368 bytes of a 35th, so reading it back covers a partly used
  // last block.
  testing::writeFile(root + "/sub/deeper/file.dat", std::string(70000, 'q'));
  // Two blocks long, while the boot cases load only four 512-byte sectors, so the load size can be
  // told from the file size.
  testing::writeFile(root + "/boot/boot.img", std::string(2048 * 2, '\x42'));
  std::string deep = root + "/deep";
  // Puts bottom.txt ten folders below the root, past the eight levels plain ISO 9660 allows, which
  // forces the writers to relocate or drop folders.
  for (int i = 1; i <= 9; ++i) deep += "/d" + std::to_string(i);
  testing::writeFile(deep + "/bottom.txt", "bottom\n");
}

// `isoinfo -f` prints one path per entry; ISO names lose ";1" and a lone period
// the way the reader drops them.
std::set<std::string> isoinfoPaths(const std::string& image, const char* names) {
  std::string out;
  std::vector<std::string> args{"isoinfo", "-f", "-i", image};
  // An empty option lists the plain ISO 9660 names; any other goes right after the program name.
  if (*names) args.insert(args.begin() + 1, names);
  EXPECT_EQ(testing::run(args, &out), 0) << out;
  std::set<std::string> paths;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Only lines starting with a slash are paths; the rest is isoinfo's other output.
    if (line.empty() || line[0] != '/') continue;
    // The version goes first, because only then is a lone period the last character: "/NAME.;1"
    // becomes "/NAME." and then "/NAME".
    if (auto semi = line.rfind(';'); semi != std::string::npos) line.erase(semi);
    if (!line.empty() && line.back() == '.') line.pop_back();
    paths.insert(line);
  }
  return paths;
}

// Reduces a listing to bare paths, the form isoinfoPaths returns, so that the two sets compare
// directly.
std::set<std::string> paths(const Compilation& tree) {
  std::set<std::string> out;
  for (std::string s : testing::listing(tree)) {
    // Folder lines end in a slash. Other lines lose what follows their last blank, so blanks
    // inside a name such as "Mixed Case Name.html" survive.
    if (s.back() == '/') s.pop_back();
    else s.erase(s.rfind(' '));
    out.insert(s);
  }
  return out;
}

struct PeerCase {
  const char* name;
  std::vector<std::string> args;  // between the program and the source folder
  // An empty string is not nullptr: isoinfo still runs then, without a name option.
  const char* isoinfoNames;       // the isoinfo option listing the same names; nullptr: none does
  bool joliet;
  bool wholeTree;                 // the names read hold the source tree whole
  bool boot;
};

// Each writer masters the same source tree. The names read are checked against isoinfo where it
// can list them, and against the folder on disk where the image keeps the whole tree.
TEST(Reader, ReadsWhatOtherWritersMake) {
  TempDir dir;
  makeAsciiTree(dir / "src");
  const PeerCase cases[] = {
      // genisoimage leaves folders below the eighth level out of its Joliet tree,
      // and moves them under "rr_moved" with Rock Ridge links that isoinfo does not follow.
      {"genisoimage", {"genisoimage", "-quiet"}, "", false, false, false},
      {"genisoimage -J", {"genisoimage", "-quiet", "-J"}, "-J", true, false, false},
      {"genisoimage -R", {"genisoimage", "-quiet", "-R"}, nullptr, false, true, false},
      {"genisoimage -J boot", {"genisoimage", "-quiet", "-J", "-b", "boot/boot.img", "-no-emul-boot", "-boot-load-size", "4"}, "-J", true, false, true},
      // xorriso writes Rock Ridge whether asked or not.
      {"xorriso -as mkisofs", {"xorriso", "-as", "mkisofs"}, "-R", false, true, false},
      {"xorriso -as mkisofs -J", {"xorriso", "-as", "mkisofs", "-J"}, "-J", true, true, false},
      {"xorriso -as mkisofs -R", {"xorriso", "-as", "mkisofs", "-R"}, "-R", false, true, false},
      {"xorriso -as mkisofs -J boot", {"xorriso", "-as", "mkisofs", "-J", "-b", "boot/boot.img", "-no-emul-boot", "-boot-load-size", "4"}, "-J", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string image = dir / "peer.iso";
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-V", "PEERVOL", "-o", image, dir / "src"});
    std::string out;
    ASSERT_EQ(testing::run(args, &out), 0) << out;

    auto medium = openImageFile(image);
    const ReadSession s = readSession(medium);
    EXPECT_EQ(s.hasJoliet, c.joliet);
    EXPECT_EQ(s.volumeLabel, "PEERVOL");
    // Both sides come from the same image, so a boot catalogue the writer made visible needs no
    // filtering here, unlike in the comparison with the disk below.
    if (c.isoinfoNames) {
      EXPECT_EQ(paths(s.tree), isoinfoPaths(image, c.isoinfoNames));
    }
    if (c.wholeTree) {
      std::set<std::string> expected = testing::listing(dir / "src");
      std::set<std::string> got = testing::listing(s.tree);
      // Writers may add a visible boot catalogue.
      for (auto it = got.begin(); it != got.end();) {
        it = it->find("boot.cat") != std::string::npos ? got.erase(it) : std::next(it);
      }
      EXPECT_EQ(got, expected);
      const Entry* f = s.tree.find("/sub/deeper/file.dat");
      ASSERT_NE(f, nullptr);
      std::string data(f->size, '\0');
      readEntryData(*f, 0, data.size(), reinterpret_cast<std::byte*>(data.data()));
      EXPECT_EQ(data, std::string(70000, 'q'));
    }
    // Has to stop the test on a mismatch, since the lines below dereference the boot entry.
    ASSERT_EQ(s.boot.has_value(), c.boot);
    if (c.boot) {
      EXPECT_EQ(s.boot->emulation, BootEmulation::None);
      EXPECT_EQ(s.boot->sectorCount, 4);
      const auto bootImage = readBootImage(*medium, *s.boot);
      // Four sectors of 512 bytes make 2048, half of the 4096-byte boot.img: the load size
      // decides, not the length of the file.
      EXPECT_EQ(bootImage.size(), 2048u);
      EXPECT_EQ(std::to_integer<char>(bootImage[0]), '\x42');
    }
  }
}

// A small image of our own, ISO 9660 only, with its bytes at hand to break.
class BrokenImage : public ::testing::Test {
 protected:
  void SetUp() override {
    makeAsciiTree(dir_ / "src");
    Compilation c;
    c.addTree(dir_ / "src", "/");
    ImageSettings settings;
    settings.fileSystems = kIso9660;
    ImageStream stream(c, settings);
    bytes_.resize(stream.requiredBytes());
    stream.read(0, static_cast<std::uint32_t>(stream.blockCount()), reinterpret_cast<std::byte*>(bytes_.data()));
    // The primary volume descriptor is block 16, its root directory record starts at byte 156, and
    // the extent's block number is 2 bytes into that record: offset 32926 in all.
    rootLba_ = le32(16 * 2048 + 156 + 2);
  }

  // Copies the bytes because the fields are not aligned: 32926, for one, is not a multiple of 4.
  std::uint32_t le32(std::size_t at) const {
    std::uint32_t v;
    std::memcpy(&v, bytes_.data() + at, 4);
    return v;
  }
  // ISO 9660 stores such numbers twice, little-endian and then big-endian. Both halves are changed
  // together, so the reader meets the bad value itself and not a disagreement between the halves.
  void putBoth32(std::size_t at, std::uint32_t v) {
    std::memcpy(bytes_.data() + at, &v, 4);
    for (int i = 0; i < 4; ++i) bytes_[at + 4 + i] = static_cast<char>(v >> (24 - 8 * i));
  }
  // Offset of the record with this identifier in the root directory.
  std::size_t recordOf(const std::string& id) const {
    // Walks the first block of the root directory: byte 0 of a record is its length, byte 32 the
    // identifier's length, and the identifier starts at byte 33. A zero length ends the walk. The
    // unsigned casts keep lengths above 127 from turning negative.
    std::size_t off = rootLba_ * 2048;
    while (bytes_[off] != 0) {
      if (std::string(bytes_.data() + off + 33, static_cast<unsigned char>(bytes_[off + 32])) == id) return off;
      off += static_cast<unsigned char>(bytes_[off]);
    }
    ADD_FAILURE() << "no record " << id;
    return 0;
  }
  // Passes only if opening or reading throws MasteringError of kind MalformedImage; an exception
  // of another type escapes and fails the test.
  void expectRefused(const std::string& why) {
    const std::string path = dir_ / "broken.iso";
    // The temporary stream is closed at the end of this statement, so the whole image is in the
    // file before it is opened for reading. Opening it also truncates the file of the previous,
    // perhaps longer, case.
    std::ofstream(path, std::ios::binary).write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    try {
      readSession(openImageFile(path));
      ADD_FAILURE() << "accepted: " << why;
    } catch (const MasteringError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::MalformedImage) << why;
    }
  }

  TempDir dir_;
  std::string bytes_;
  // Taken from the intact image in SetUp, so recordOf still finds the root after a case has
  // changed the descriptor.
  std::uint32_t rootLba_ = 0;
};

TEST_F(BrokenImage, IsRefusedWithAnError) {
  const std::string good = bytes_;
  struct Break {
    const char* why;
    std::function<void()> apply;
  };
  // Each entry damages one thing. The block size becomes 512 in its little-endian half only. SUB
  // pointing at the root makes a loop of folders. A root size of 90 ends inside the third record,
  // as "." and ".." take 34 bytes each when they carry no extra data.
  const Break breaks[] = {
      {"truncated before the descriptors", [&] { bytes_.resize(16 * 2048 + 100); }},
      {"no descriptor signature", [&] { bytes_[16 * 2048 + 1] = 'X'; }},
      {"odd block size", [&] { bytes_[16 * 2048 + 128] = 0; bytes_[16 * 2048 + 129] = 2; }},
      {"folder pointing back at the root", [&] { putBoth32(recordOf("SUB") + 2, rootLba_); }},
      {"file beyond the end", [&] { putBoth32(recordOf("README.TXT;1") + 2, 0x7FFFFFF0); }},
      {"huge folder", [&] { putBoth32(recordOf("SUB") + 10, 0xFFFFF000); }},
      {"folder size cutting a record in two", [&] { putBoth32(16 * 2048 + 156 + 10, 90); }},
      {"record shorter than its fixed part", [&] { bytes_[recordOf("README.TXT;1")] = 20; }},
      {"identifier longer than its record", [&] { bytes_[recordOf("README.TXT;1") + 32] = static_cast<char>(200); }},
      {"descriptor set without end",
       [&] {
         bytes_.resize(40 * 2048);
         // Blocks 17 to 39 all become primary descriptors, overwriting any terminator, so a scan
         // for the end of the set runs to the end of the image.
         for (int b = 17; b < 40; ++b) bytes_[b * 2048 + 0] = 1, std::memcpy(&bytes_[b * 2048 + 1], "CD001", 5);
       }},
  };
  for (const auto& b : breaks) {
    // Restores contents and length, since some cases resize the image and recordOf relies on
    // undamaged records.
    bytes_ = good;
    b.apply();
    expectRefused(b.why);
  }
}

}  // namespace
}  // namespace vantiro::mastering
