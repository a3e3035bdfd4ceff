// UDF 1.02 alone and bridged with ISO 9660 (and Joliet), as udfinfo, 7z and
// isoinfo read them.
#include "test_support.h"
#include "tree_listing.h"
#include "udf_reader.h"
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace vantiro::mastering {
namespace {
using testing::TempDir;

// The key must start the line and be followed by an equals sign: numfiles=85 gives 85. A missing
// key gives a text naming it, so the failed comparison tells which one.
std::string value(const std::string& udfinfo, const std::string& key) {
  std::istringstream lines(udfinfo);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "<missing " + key + ">";
}

// name -> first block of each file, from `isoinfo -l` (the ISO side).
std::map<std::string, std::uint64_t> isoinfoBlocks(const std::string& image, bool joliet) {
  std::string out;
  std::vector<std::string> args{"isoinfo", "-l", "-i", image};
  // Goes in right after the program's name.
  if (joliet) args.insert(args.begin() + 1, "-J");
  EXPECT_EQ(testing::run(args, &out), 0) << out;
  std::map<std::string, std::uint64_t> blocks;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto open = line.find('[');
    // File lines begin with a dash; folders, headings and blank lines are passed over.
    if (line.empty() || line[0] != '-' || open == std::string::npos) continue;
    // stoull skips leading spaces and stops after the first number in the brackets, which is the
    // block.
    const std::uint64_t lba = std::stoull(line.substr(open + 1));
    // Steps over the bracket and the two spaces after it.
    std::string name = line.substr(line.find(']', open) + 3);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Cuts the version suffix, which the UDF names do not have.
    if (auto semi = name.rfind(';'); semi != std::string::npos) name.erase(semi);
    // Keyed by the bare name without its folder, so file names must be unique across the whole
    // tree, as makeTree() keeps them.
    blocks[name] = lba;
  }
  return blocks;
}

void collectBlocks(const Entry& e, std::map<std::string, std::uint64_t>& out) {
  for (const auto& c : e.children()) {
    if (c->isFolder()) {
      collectBlocks(*c, out);
    } else {
      // An empty file may have no extents; it gets 0 as a placeholder, which the test does not
      // compare.
      out[c->name()] = c->source.extents.empty() ? 0 : c->source.extents[0].lba;
    }
  }
}

void makeTree(const std::string& root) {
  testing::writeFile(root + "/readme.txt", "hello\n");
  testing::writeFile(root + "/Ünïcødé ファイル.txt", "non-ascii\n");
  testing::writeFile(root + "/a name longer than sixty-four characters, which Joliet would have to cut.txt", "long\n");
  testing::writeFile(root + "/empty.bin", "");
  testing::makeFolders(root + "/empty folder");
  testing::writeFile(root + "/sub/deeper/data.bin", std::string(200000, 'd'));
  for (int i = 0; i < 80; ++i) testing::writeFile(root + "/many/f" + std::to_string(i) + ".txt", std::to_string(i));
}

TEST(Udf, EveryCodeIsReadBackByUdfinfoAnd7z) {
  // Sums of the file system bits: UDF alone, with ISO 9660, and with Joliet as well.
  for (const int code : {4, 5, 7}) {
    SCOPED_TRACE(code);
    TempDir dir;
    makeTree(dir / "src");
    Compilation c;
    c.addTree(dir / "src", "/");
    ImageSettings settings;
    settings.fileSystems = code;
    // Level 3 keeps names in their own case and length, so the ISO names can be looked up among
    // the UDF ones.
    settings.isoLevel = 3;
    settings.volumeLabel = "UDF Disc";
    ImageStream stream(c, settings);
    const std::string image = dir / "udf.iso";
    writeImageFile(stream, image);

    std::string out;
    ASSERT_EQ(testing::run({"udfinfo", image}, &out), 0) << out;
    EXPECT_EQ(value(out, "label"), "UDF Disc") << out;
    EXPECT_EQ(value(out, "udfrev"), "1.02") << out;
    EXPECT_EQ(value(out, "integrity"), "closed") << out;
    EXPECT_EQ(value(out, "numfiles"), std::to_string(c.fileCount())) << out;
    // The extra one is the root, which folderCount() leaves out.
    EXPECT_EQ(value(out, "numdirs"), std::to_string(c.folderCount() + 1)) << out;

    // The type is forced, so 7z cannot read a bridge through its ISO side.
    ASSERT_EQ(testing::run({"7z", "x", "-tudf", "-y", "-o" + (dir / "x"), image}, &out), 0) << out;
    std::string report;
    EXPECT_TRUE(testing::sameTree(dir / "src", dir / "x", &report)) << report;

    ReadSession udf;
    // Called directly, so the UDF side is read whichever side readSession() would take.
    readUdf(openImageFile(image), 0, udf);
    EXPECT_EQ(udf.volumeLabel, "UDF Disc");
    EXPECT_EQ(testing::listing(udf.tree), testing::listing(dir / "src"));
    if (code == 4) {
      const ReadSession s = readSession(openImageFile(image));
      EXPECT_TRUE(s.hasUdf);
      EXPECT_EQ(testing::listing(s.tree), testing::listing(dir / "src"));
      continue;
    }
    // The ISO side lists the same files at the same blocks: data written once.
    std::map<std::string, std::uint64_t> udfBlocks;
    collectBlocks(udf.tree.root(), udfBlocks);
    for (const bool joliet : {false, true}) {
      // Only code 7 has a Joliet tree to list.
      if (joliet && code != 7) continue;
      auto isoBlocks = isoinfoBlocks(image, joliet);
      for (const auto& [name, lba] : isoBlocks) {
        // isoinfo prints Joliet names in 8-bit character sets only, and Joliet cuts long ones.
        const bool ascii = std::all_of(name.begin(), name.end(), [](char ch) { return ch > 0; });
        // The long name is skipped on both passes, the non-ASCII one only for Joliet.
        if ((joliet && !ascii) || name.find("sixty-four") != std::string::npos) continue;
        ASSERT_TRUE(udfBlocks.count(name)) << name;
        if (name != "empty.bin") {
          EXPECT_EQ(udfBlocks[name], lba) << name;
        }
      }
      // The 80 numbered files and a few more; without this, a listing that parsed to nothing would
      // pass the loop above.
      EXPECT_GE(isoBlocks.size(), 82u);
    }
  }
}

// An image from another writer, so a mistake shared by this library's writer and reader cannot
// hide.
TEST(Udf, ReaderTakesGenisoimageUdf) {
  TempDir dir;
  makeTree(dir / "src");
  std::string out;
  ASSERT_EQ(testing::run({"genisoimage", "-quiet", "-udf", "-input-charset", "utf-8", "-V", "GENUDF", "-o",
                          dir / "g.iso", dir / "src"}, &out), 0) << out;
  const ReadSession s = readSession(openImageFile(dir / "g.iso"));
  EXPECT_TRUE(s.hasUdf);
  EXPECT_EQ(s.volumeLabel, "GENUDF");
  EXPECT_EQ(testing::listing(s.tree), testing::listing(dir / "src"));
  const Entry* f = s.tree.find("/sub/deeper/data.bin");
  ASSERT_NE(f, nullptr);
  std::string data(f->size, '\0');
  readEntryData(*f, 0, data.size(), reinterpret_cast<std::byte*>(data.data()));
  EXPECT_EQ(data, std::string(200000, 'd'));
}

TEST(Udf, RefusesWhatItCannotWrite) {
  TempDir dir;
  testing::writeFile(dir / "boot.img", std::string(2048, 'b'));
  ImageSettings bootable;
  bootable.fileSystems = kUdf;
  bootable.boot = BootOptions{BootPlatform::X86, BootEmulation::None, 0, 4, dir / "boot.img"};
  // Boot records belong to the ISO 9660 side, which an image with UDF alone does not have.
  EXPECT_THROW(ImageStream(Compilation(), bootable), MasteringError);
  // Booting from a bridge is fine.
  bootable.fileSystems = kIso9660 | kUdf;
  EXPECT_NO_THROW(ImageStream(Compilation(), bootable));

  testing::writeFile(dir / "a.txt", "a");
  Compilation c;
  c.addFile("/a.txt", dir / "a.txt");
  ImageSettings first;
  // The temporary stream lives to the end of this statement, so it outlasts the write.
  writeImageFile(*std::make_unique<ImageStream>(c, first), dir / "one.iso");
  auto medium = openImageFile(dir / "one.iso");
  // The cast gives the list a single element type, which the loop needs to deduce it.
  for (const int code : {int(kUdf), kIso9660 | kUdf, kIso9660 | kJoliet | kUdf}) {
    ImageSettings later;
    later.fileSystems = code;
    // The new session would start at the next free place on the medium that already holds the
    // first.
    later.append = SessionAppend{nextSessionStart(*medium), medium};
    try {
      ImageStream s(readSession(medium).tree, later);
      // Reached only when no exception came.
      ADD_FAILURE() << "appended UDF " << code;
    } catch (const MasteringError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Settings);
      // The message must name UDF, so a refusal for some other reason does not count.
      EXPECT_NE(std::string(e.what()).find("UDF"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace vantiro::mastering
