// A third session appended to two that xorriso wrote, read back by xorriso,
// 7z and bsdtar, which all see the files of every session.
#include "test_support.h"
#include "tree_listing.h"
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_stream.h"

#include <gtest/gtest.h>

namespace vantiro::mastering {
namespace {
using testing::TempDir;

TEST(MultiSession, AppendsAThirdSessionThatKeepsTheEarlierFiles) {
  TempDir dir;
  testing::writeFile(dir / "all/first/one.txt", "session one\n");
  testing::writeFile(dir / "all/first/big one.bin", std::string(300000, 'o'));
  testing::writeFile(dir / "all/second/two.txt", "session two\n");
  testing::makeAwkwardTree(dir / "all/third");
  const std::string image = dir / "disc.iso";
  std::string out;
  ASSERT_EQ(testing::run({"xorriso", "-joliet", "on", "-outdev", "stdio:" + image, "-map", dir / "all/first", "/first"},
                         &out), 0) << out;
  ASSERT_EQ(testing::run({"xorriso", "-joliet", "on", "-dev", "stdio:" + image, "-map", dir / "all/second", "/second"},
                         &out), 0) << out;

  auto medium = openImageFile(image);
  ReadSession last = readSession(medium);
  EXPECT_TRUE(last.hasJoliet);
  ASSERT_NE(last.tree.find("/first/one.txt"), nullptr);
  ASSERT_NE(last.tree.find("/second/two.txt"), nullptr);
  last.tree.addTree(dir / "all/third", "/third");

  ImageSettings settings;
  settings.volumeLabel = "THIRD";
  settings.append = SessionAppend{nextSessionStart(*medium), medium};
  ImageStream stream(last.tree, settings);
  const std::uint64_t before = medium->blockCount();
  EXPECT_GE(stream.startLba(), before);
  // Only the new files are in the session: the earlier ones are referenced.
  ImageSettings whole = settings;
  whole.append.reset();
  EXPECT_GE(ImageStream(last.tree, whole).requiredBytes(), stream.requiredBytes() + 300000);
  appendToImageFile(stream, image);

  ASSERT_EQ(testing::run({"xorriso", "-indev", "stdio:" + image, "-toc"}, &out), 0) << out;
  EXPECT_NE(out.find("3 sessions"), std::string::npos) << out;

  const std::vector<std::vector<std::string>> extractors = {
      {"xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", dir / "x-xorriso"},
      {"7z", "x", "-y", "-o" + (dir / "x-7z"), image},
      {"bsdtar", "-xf", image, "-C", dir / "x-bsdtar"},
  };
  for (const auto& cmd : extractors) {
    const std::string into = cmd[0] == "7z" ? dir / "x-7z" : cmd[0] == "bsdtar" ? dir / "x-bsdtar" : dir / "x-xorriso";
    testing::makeFolders(into);
    ASSERT_EQ(testing::run(cmd, &out), 0) << cmd[0] << ": " << out;
    std::string report;
    EXPECT_TRUE(testing::sameTree(dir / "all", into, &report)) << cmd[0] << ":\n" << report;
  }

  // Our own reader finds the newest session through block 16 as well.
  const ReadSession again = readSession(openImageFile(image));
  EXPECT_EQ(again.volumeLabel, "THIRD");
  EXPECT_EQ(testing::listing(again.tree), testing::listing(dir / "all"));
}

// Without Joliet, the names of the earlier session come from its Rock Ridge
// entries, so the new session keeps them as they were.
TEST(MultiSession, KeepsRockRidgeNamesOfAnEarlierSession) {
  TempDir dir;
  testing::writeFile(dir / "all/Earlier Files/Mixed Case.txt", "earlier\n");
  testing::writeFile(dir / "all/later.txt", "later\n");
  const std::string image = dir / "disc.iso";
  std::string out;
  ASSERT_EQ(testing::run({"xorriso", "-outdev", "stdio:" + image, "-map", dir / "all/Earlier Files", "/Earlier Files"},
                         &out), 0) << out;
  auto medium = openImageFile(image);
  ReadSession last = readSession(medium);
  EXPECT_FALSE(last.hasJoliet);
  last.tree.addFile("/later.txt", dir / "all/later.txt");
  ImageSettings settings;
  settings.append = SessionAppend{nextSessionStart(*medium), medium};
  ImageStream stream(last.tree, settings);
  appendToImageFile(stream, image);
  ASSERT_EQ(testing::run({"7z", "x", "-y", "-o" + (dir / "x"), image}, &out), 0) << out;
  std::string report;
  EXPECT_TRUE(testing::sameTree(dir / "all", dir / "x", &report)) << report;
}

TEST(MultiSession, RefusesAnAppendWithoutItsMedium) {
  ImageSettings settings;
  settings.append = SessionAppend{64, nullptr};
  EXPECT_THROW(ImageStream(Compilation(), settings), MasteringError);
}

}  // namespace
}  // namespace vantiro::mastering
