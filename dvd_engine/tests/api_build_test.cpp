// Build through the public interface: refusals before the folder is touched,
// the clean-up of the output folder, and what the callback hears.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_fixture.h"

namespace ostrevane_test {
namespace {

class EngineBuildTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    out = dir / "out";
    fs::create_directories(out);
  }
  fs::path out;
};

TEST_F(EngineBuildTest, RefusalsComeInOrderBeforeTheFolderIsTouched) {
  WriteBytes(out / "VIDEO_TS.IFO", {1});
  EXPECT_EQ(engine.Build(nullptr), -2022);
  EXPECT_EQ(ErrorText(-2022), u"The output directory has not been set!");

  ASSERT_EQ(engine.SetOutputDir(U16(out).c_str()), 0);
  EXPECT_EQ(engine.Build(nullptr), -2001);
  EXPECT_TRUE(fs::exists(out / "VIDEO_TS.IFO"));

  AddTitles(3);
  ASSERT_EQ(engine.AddTitleMenu(3, U16(menuVideo).c_str()), 3001);
  EXPECT_EQ(engine.Build(nullptr), -2002);
  EXPECT_EQ(ErrorText(-2002), u"No button found in title 3 menu!");
  EXPECT_TRUE(fs::exists(out / "VIDEO_TS.IFO"));

  ASSERT_EQ(engine.AddMainMenu(U16(menuVideo).c_str()), 1);
  EXPECT_EQ(engine.Build(nullptr), -2002);
  EXPECT_EQ(ErrorText(-2002), u"No button found in main menu!");

  // A button the add-call accepts but the NTSC picture cannot hold: 599 x 399
  // pixels at 678, 534 would end at column 1277 and line 933.
  const fs::path mask = dir / "big.bmp";
  WriteBytes(mask, MakeBmp24(599, 399, [](int32_t, int32_t) { return 0xFFFFFFu; }));
  ASSERT_EQ(engine.AddMenuBtn(1, 678, 534, 0, 0, 1, 1, U16(mask).c_str()), 0);
  ASSERT_EQ(engine.AddMenuBtn(3001, 100, 100, 200, 200, 1, 1, nullptr), 0);
  EXPECT_EQ(engine.Build(nullptr), -2012);
  EXPECT_EQ(ErrorText(-2012), u"Invalid button position!");
  EXPECT_TRUE(fs::exists(out / "VIDEO_TS.IFO"));
}

TEST_F(EngineBuildTest, CleanupKeepsForeignFilesAndFolders) {
  WriteBytes(out / "notes.txt", {1});
  WriteBytes(out / "VTS_05_1.VOB", {1});
  fs::create_directories(out / "sub");
  WriteBytes(out / "sub" / "VIDEO_TS.VOB", {1});
  ASSERT_EQ(engine.SetOutputDir(U16(out).c_str()), 0);
  AddTitles(1);
  // The fixture's movie is no program stream: the build stops at its analysis,
  // after the clean-up.
  EXPECT_EQ(engine.Build(nullptr), -4011);
  EXPECT_FALSE(fs::exists(out / "VTS_05_1.VOB"));
  EXPECT_TRUE(fs::exists(out / "notes.txt"));
  EXPECT_TRUE(fs::exists(out / "sub" / "VIDEO_TS.VOB"));
}

TEST_F(EngineBuildTest, AMovieInsideTheOutputFolderIsRefusedBeforeAnyDeletion) {
  const fs::path inside = out / "VTS_01_1.VOB";
  WriteBytes(inside, std::vector<uint8_t>(2048, 0));
  WriteBytes(out / "VIDEO_TS.VOB", {1});
  ASSERT_EQ(engine.SetOutputDir(U16(out).c_str()), 0);
  ASSERT_EQ(engine.AddTitle(U16(inside).c_str(), 1, nullptr), 1);
  EXPECT_EQ(engine.Build(nullptr), -4001);
  EXPECT_EQ(ErrorText(-4001), u"Can not delete file:\n" + U16(inside) + u"\nPlease check if it's in use.");
  EXPECT_TRUE(fs::exists(inside));
  EXPECT_TRUE(fs::exists(out / "VIDEO_TS.VOB"));
}

std::vector<std::u16string> g_messages;
std::vector<double> g_overall;

int Listen(double overall, double, const char16_t* message) {
  g_messages.emplace_back(message);
  g_overall.push_back(overall);
  return 0;
}

TEST_F(EngineBuildTest, TheCallbackHearsTheStepWithItsTitle) {
  ASSERT_EQ(engine.SetOutputDir(U16(out).c_str()), 0);
  AddTitles(2);
  g_messages.clear();
  g_overall.clear();
  EXPECT_EQ(engine.Build(Listen), -4011);
  ASSERT_FALSE(g_messages.empty());
  EXPECT_EQ(g_messages.front(), u"Analyzing movie video file of title 1...");
  EXPECT_DOUBLE_EQ(g_overall.front(), 5.0 + 0.9 * 10 / 2);  // a title without menu starts at 10 % of its slice
}

}  // namespace
}  // namespace ostrevane_test
