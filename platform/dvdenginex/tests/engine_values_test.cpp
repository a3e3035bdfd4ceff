/*
 * Checks the engine's value helpers without an engine or a drive: time conversion, image paths,
 * speed factors, final statuses and media names. Most tests walk a table or a range of inputs and
 * add the input to the failure message, which tells the failing case apart.
 */
#include "vantiro/dvdenginex/disc_time_converter.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/dvdenginex/image_item.h"

#include <gtest/gtest.h>

using namespace vantiro::dvdenginex;

TEST(DiscTimeConverter, BlocksBecomeMinutesAndSeconds) {
  struct Case { long blocks; long minutes; long seconds; };
  // A second is 75 blocks and a started second is dropped: 359849 blocks give 4797 whole seconds,
  // which is 79 * 60 + 57. A negative count reads as 0:00.
  const Case cases[] = {
      {0, 0, 0},        {74, 0, 0},         {75, 0, 1},      {4499, 0, 59}, {4500, 1, 0},
      {359849, 79, 57}, {359925, 79, 59},   {333000, 74, 0}, {-5, 0, 0},
  };
  for (const auto& c : cases) {
    DiscTimeConverter converter;
    converter.setBlocks(c.blocks);
    EXPECT_EQ(converter.Minutes(), c.minutes) << c.blocks;
    EXPECT_EQ(converter.Seconds(), c.seconds) << c.blocks;
  }
}

TEST(DiscTimeConverter, LengthComparesWithinTheSameSecond) {
  DiscTimeConverter free, required;
  free.setBlocks(7500);
  required.setBlocks(7501);  // same 1:40 shown, yet one block too many
  EXPECT_EQ(free.Minutes(), required.Minutes());
  EXPECT_EQ(free.Seconds(), required.Seconds());
  // Whether something fits must be decided on Length, since minutes and seconds hide a difference
  // of less than 75 blocks.
  EXPECT_LT(free.Length(), required.Length());
  required.setBlocks(7500);
  EXPECT_EQ(free.Length(), required.Length());  // equal lengths pass
}

TEST(ImagePaths, NormalizeSplitAndJoin) {
  struct Case { const char* path; const char* normal; const char* parent; const char* name; };
  // A missing leading slash is added, while repeated and trailing ones go. The empty path means
  // the root, which is its own parent and has an empty name. Parent and name are taken from the
  // raw path, so they must cope with "//a///b/" too.
  const Case cases[] = {
      {"", "/", "/", ""},
      {"/", "/", "/", ""},
      {"a", "/a", "/", "a"},
      {"/New Folder", "/New Folder", "/", "New Folder"},
      {"//a///b/", "/a/b", "/a", "b"},
      {"/a/b/c.txt", "/a/b/c.txt", "/a/b", "c.txt"},
      {"/a\\b", "/a\\b", "/", "a\\b"},  // a backslash is part of a name
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalizeImagePath(c.path), c.normal) << c.path;
    EXPECT_EQ(imageParentPath(c.path), c.parent) << c.path;
    EXPECT_EQ(imageName(c.path), c.name) << c.path;
  }
  // Joining leaves exactly one slash between the parts, whether neither or both bring one.
  EXPECT_EQ(joinImagePath("", "x"), "/x");
  EXPECT_EQ(joinImagePath("/a/", "/x"), "/a/x");
  ImageItem item;
  item.ImagePath = "/docs/2009/report.doc";
  EXPECT_EQ(item.ParentFolder().ImagePath, "/docs/2009");
  EXPECT_EQ(item.ParentFolder().Name, "2009");
  EXPECT_TRUE(item.ParentFolder().IsFolder);
}

TEST(SpeedFactor, DependsOnTheMediumFamily) {
  struct Case { long media; long speed; double factor; };
  // The divisor follows the medium: 7056 / 176.4 is 40 for CD, 5540 / 1385 is 4 for DVD and 8991 /
  // 4495.5 is 2 for BD. With no medium the CD divisor applies.
  const Case cases[] = {
      {MediaType::CdR, 7056, 40.0},      {MediaType::CdRw, 1764, 10.0},  {MediaType::None, 176, 176 / 176.4},
      {MediaType::DvdPlusRw, 5540, 4.0}, {MediaType::DvdR, 22160, 16.0}, {MediaType::BdR, 8991, 2.0},
      {MediaType::CdR, 0, 0.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(speedFactorFor(c.media, c.speed), c.factor, 1e-9) << c.media << " " << c.speed;
}

TEST(FinalStatuses, OnlyNineTenElevenEndAWriteAndTwoThreeAnErase) {
  // The range goes past both ends of the final codes, so a status wrongly counted as final fails
  // here as well.
  for (int status = 0; status <= 12; ++status) {
    EXPECT_EQ(isFinalStatus(status), status == 9 || status == 10 || status == 11) << status;
  }
  for (int status = 0; status <= 4; ++status) {
    EXPECT_EQ(isFinalEraseStatus(status), status == 2 || status == 3) << status;
  }
}

TEST(MediaTypes, RegistryNamesMapToTheCodesTheEraserPairs) {
  struct Case { const char* name; long type; bool rewritable; };
  // The rewritable types are given as plain numbers, so renumbering a constant fails the test. An
  // unknown name gives 0, just as "none" does, and so is not rewritable.
  const Case cases[] = {
      {"cd-rw", 9, true},  {"dvd-rw", 4, true},   {"dvd-ram", 2, true}, {"dvd+rw", 5, true},
      {"bd-re", 15, true}, {"CD-R", MediaType::CdR, false}, {"dvd+r", MediaType::DvdPlusR, false},
      {"none", 0, false},  {"laserdisc", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mediaTypeFromName(c.name), c.type) << c.name;
    EXPECT_EQ(isRewritableMedia(mediaTypeFromName(c.name)), c.rewritable) << c.name;
  }
  // Media and capability codes never overlap, so a mix-up cannot pass unnoticed.
  EXPECT_LT(MediaType::BdRe, DiscType::CdR);
}
