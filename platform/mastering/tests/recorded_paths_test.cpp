// Where a reader finds each written file, for every file system's name rules.
#include "test_support.h"
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_stream.h"
#include "vantiro/mastering/recorded_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace vantiro::mastering {
namespace {
using testing::TempDir;

// Descends depth first and hands over files only, so an empty folder adds nothing to the counts
// the test makes.
void forEachFile(const Entry& folder, const std::function<void(const Entry&)>& f) {
  for (const auto& c : folder.children()) {
    if (c->isFolder()) {
      forEachFile(*c, f);
    } else {
      f(*c);
    }
  }
}

// Takes the length from the entry itself; an empty file gives an empty string without any read.
std::string dataOf(const Entry& file) {
  std::string bytes(file.size, '\0');
  if (file.size) readEntryData(file, 0, bytes.size(), reinterpret_cast<std::byte*>(bytes.data()));
  return bytes;
}

TEST(RecordedPaths, LeadToEveryWrittenFileUnderEachFileSystemsNames) {
  TempDir dir;
  const std::string src = dir / "src";
  testing::makeAwkwardTree(src);
  // Names each file system shortens, maps or numbers.
  const std::string wide = "\xD0\x96" + std::string(130, 'w');  // 16-bit in UDF: 127 characters
  // Names that differ only near the end or in case: the two wide ones share 131 characters,
  // already past the 127 noted above, so cutting alone would make them equal.
  for (const std::string& name :
       {std::string(60, 'j') + " first.txt", std::string(60, 'j') + " second.txt", std::string(96, 'x') + ".dat",
        wide + " one.bin", wide + " two.bin", std::string(251, 'n') + ".bin", std::string("Case.txt"),
        std::string("case.txt"), std::string("dots.in.a.name."), std::string("semi;colon.txt")}) {
    // Each file holds its own name, so two clashing names led to each other's records would fail
    // the byte comparison below.
    testing::writeFile(src + "/names/" + name, name);
  }
  // The long name here belongs to a folder: where it is shortened, the path of the file inside
  // changes too.
  testing::writeFile(src + "/" + std::string(80, 'F') + "/inner.txt", "inner\n");

  struct Case {
    const char* name;
    int fileSystems;
    int isoLevel;
    bool longJoliet;
    bool rockRidge;
  };
  const Case cases[] = {
      {"ISO 9660 level 1", kIso9660, 1, false, false},
      {"ISO 9660 level 2", kIso9660, 2, false, false},
      {"ISO 9660 level 3", kIso9660, 3, false, false},
      {"Joliet", kIso9660 | kJoliet, 1, false, false},
      {"long Joliet", kIso9660 | kJoliet, 2, true, false},
      {"UDF", kUdf, 1, false, false},
      {"ISO 9660 with UDF", kIso9660 | kUdf, 1, false, false},
      {"all three", kIso9660 | kJoliet | kUdf, 1, false, false},
      {"Rock Ridge", kIso9660 | kJoliet, 2, false, true},
  };
  Compilation compilation;
  compilation.addTree(src, "/");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageSettings settings;
    settings.fileSystems = c.fileSystems;
    settings.isoLevel = c.isoLevel;
    settings.longJolietNames = c.longJoliet;
    settings.rockRidge = c.rockRidge;
    ImageStream stream(compilation, settings);
    const std::string image = dir / "image.iso";
    writeImageFile(stream, image);
    const ReadSession read = readSession(openImageFile(image));

    // Maps a file's path in the compilation to the path under which the session just read has it.
    const auto recorded = recordedFilePaths(compilation, settings, read);
    std::set<std::string> distinct;
    std::size_t files = 0, renamed = 0;
    forEachFile(compilation.root(), [&](const Entry& file) {
      ++files;
      const auto at = recorded.find(file.imagePath());
      // A failed ASSERT returns from the lambda only, so the walk goes on with the next file.
      ASSERT_NE(at, recorded.end()) << file.imagePath();
      // Collects the paths found; two files sharing one would leave this set smaller than the file
      // count.
      distinct.insert(at->second);
      // Adds 1 for a path that changed and 0 for one that did not.
      renamed += at->second != file.imagePath();
      const Entry* written = read.tree.find(at->second);
      ASSERT_NE(written, nullptr) << file.imagePath() << " -> " << at->second;
      ASSERT_FALSE(written->isFolder()) << at->second;
      EXPECT_EQ(dataOf(*written), testing::readFile(file.source.diskPath)) << at->second;
    });
    // Every file was looked up above, so equal counts also rule out extra entries, for folders for
    // instance.
    EXPECT_EQ(recorded.size(), files);
    EXPECT_EQ(distinct.size(), files);
    // Only Rock Ridge keeps every name as it is.
    EXPECT_EQ(renamed == 0, c.rockRidge) << renamed;
  }
}

}  // namespace
}  // namespace vantiro::mastering
