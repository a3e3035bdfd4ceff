#include "vantiro/dvdenginex/disc_time_converter.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/dvdenginex/image_item.h"

#include <gtest/gtest.h>

using namespace vantiro::dvdenginex;

TEST(DiscTimeConverter, BlocksBecomeMinutesAndSeconds) {
  struct Case { long blocks; long minutes; long seconds; };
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
  EXPECT_LT(free.Length(), required.Length());
  required.setBlocks(7500);
  EXPECT_EQ(free.Length(), required.Length());  // equal lengths pass
}

TEST(ImagePaths, NormalizeSplitAndJoin) {
  struct Case { const char* path; const char* normal; const char* parent; const char* name; };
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
  const Case cases[] = {
      {DiscType::CdR, 7056, 40.0},     {DiscType::CdRw, 1764, 10.0},  {DiscType::None, 176, 176 / 176.4},
      {DiscType::DvdPlusRw, 5540, 4.0}, {DiscType::DvdR, 22160, 16.0}, {DiscType::BdR, 8991, 2.0},
      {DiscType::CdR, 0, 0.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(speedFactorFor(c.media, c.speed), c.factor, 1e-9) << c.media << " " << c.speed;
}

TEST(FinalStatuses, OnlyNineTenElevenEndAWriteAndTwoThreeAnErase) {
  for (int status = 0; status <= 12; ++status) {
    EXPECT_EQ(isFinalStatus(status), status == 9 || status == 10 || status == 11) << status;
  }
  for (int status = 0; status <= 4; ++status) {
    EXPECT_EQ(isFinalEraseStatus(status), status == 2 || status == 3) << status;
  }
}
