// Titles, chapters, output folder and auto-next through the public interface.

#include <string>
#include <vector>

#include "api_fixture.h"

namespace ostrevane_test {
namespace {

using EngineTitleTest = EngineTest;

// One AddTitle call on an engine without titles. A positive result is the new title's number, a
// negative one the error code. An empty chapterStarts means that the stored times are not
// compared, as in the 99-chapter case.
struct AddTitleCase {
  const char* name;
  bool movieExists;
  int32_t chapterCount;
  std::vector<float> starts;  // empty: null pointer
  int32_t expected;
  std::vector<double> chapterStarts;  // after success
};

// A step of 3 s stays above the 2 s minimum between chapters, so the chapter count alone decides
// the cases that use this.
std::vector<float> EveryThreeSeconds(int n) {
  std::vector<float> starts;
  for (int i = 0; i < n; ++i) {
    starts.push_back(3.0f * static_cast<float>(i));
  }
  return starts;
}

TEST_F(EngineTitleTest, AddTitleMakesItsChecksInOrder) {
  // Null starts with more than one chapter come first (-2006), then the movie file (-4003), then
  // the chapter count. The first start is stored as 0 but compared as given: 9 and 10 are 1 s
  // apart and fail, although 0 and 10 would pass. 5, 10 and 12 pass with gaps of 5 and 2.
  const AddTitleCase cases[] = {
      {"one chapter without starts", true, 1, {}, 1, {0.0}},
      {"null starts before the missing movie", false, 2, {}, -2006, {}},
      {"missing movie", false, 1, {}, -4003, {}},
      {"missing movie before the chapter count", false, 0, {}, -4003, {}},
      {"zero chapters", true, 0, {}, -2008, {}},
      {"negative chapters", true, -1, {1.0f}, -2008, {}},
      {"100 chapters", true, 100, EveryThreeSeconds(100), -2021, {}},
      {"99 chapters", true, 99, EveryThreeSeconds(99), 1, {}},
      {"first start replaced by 0", true, 3, {5.0f, 10.0f, 12.0f}, 1, {0.0, 10.0, 12.0}},
      {"a chapter under 2 s", true, 3, {0.0f, 10.0f, 11.9f}, -2009, {}},
      {"exactly 2 s", true, 3, {0.0f, 10.0f, 12.0f}, 1, {0.0, 10.0, 12.0}},
      {"first element compared too", true, 2, {9.0f, 10.0f}, -2009, {}},
      {"start times going back", true, 2, {0.0f, -5.0f}, -2009, {}},
  };
  for (const AddTitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset, titles from earlier accepted cases would remain, and neither the
    // expected number 1 nor the title count below would hold.
    engine.Init();
    const fs::path file = c.movieExists ? movie : missing;
    const int32_t result =
        engine.AddTitle(U16(file).c_str(), c.chapterCount, c.starts.empty() ? nullptr : c.starts.data());
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(engine.GetTitleCount(), c.expected > 0 ? 1 : 0);
    if (c.expected == -4003) {
      EXPECT_EQ(ErrorText(-4003), u"File does not exist:\n" + U16(missing));
    }
    if (c.expected > 0) {
      EXPECT_EQ(std::u16string(engine.GetMovieFileName(1)), U16(movie));
      EXPECT_EQ(engine.GetChapterCount(1), c.chapterCount);
      for (size_t k = 0; k < c.chapterStarts.size(); ++k) {
        EXPECT_DOUBLE_EQ(engine.GetChapterStartTime(1, static_cast<int32_t>(k + 1)), c.chapterStarts[k]);
      }
    }
  }
}

TEST_F(EngineTitleTest, NinetyNineTitlesAtMost) {
  // AddTitles returns the result of its last call, so 99 means that the last title got number 99.
  // The next one is refused with -2010.
  EXPECT_EQ(AddTitles(99), 99);
  EXPECT_EQ(engine.AddTitle(U16(movie).c_str(), 1, nullptr), -2010);
  EXPECT_EQ(engine.GetTitleCount(), 99);
  // The movie is looked at before the title count.
  EXPECT_EQ(engine.AddTitle(U16(missing).c_str(), 1, nullptr), -4003);
}

TEST_F(EngineTitleTest, SetTitleChecksTheNumberFirstAndKeepsTheMenu) {
  AddTitles(2);
  ASSERT_EQ(engine.AddTitleMenu(2, U16(menuVideo).c_str()), 2001);
  const float starts[] = {7.0f, 300.0f, 600.0f};
  // The file is missing and the starts are null as well, yet the answer is -2011: the title number
  // comes first. With a valid number the same arguments give -2006, and with starts supplied
  // -4003.
  EXPECT_EQ(engine.SetTitle(3, U16(missing).c_str(), 2, nullptr), -2011);
  EXPECT_EQ(engine.SetTitle(0, U16(movie).c_str(), 1, nullptr), -2011);
  EXPECT_EQ(engine.SetTitle(2, U16(missing).c_str(), 2, nullptr), -2006);
  EXPECT_EQ(engine.SetTitle(2, U16(missing).c_str(), 3, starts), -4003);
  // The array holds three values only, so a count of 100 has to be refused before the starts are
  // read.
  EXPECT_EQ(engine.SetTitle(2, U16(movie).c_str(), 100, starts), -2021);
  EXPECT_EQ(engine.GetChapterCount(2), 1);  // failures change nothing

  const fs::path other = dir / "other.mpg";
  WriteBytes(other, {0});
  // SetTitle answers 0, not the title number. The first start, 7, is stored as 0 just as in
  // AddTitle, and the title's menu 2001 outlives the change of movie.
  EXPECT_EQ(engine.SetTitle(2, U16(other).c_str(), 3, starts), 0);
  EXPECT_EQ(std::u16string(engine.GetMovieFileName(2)), U16(other));
  EXPECT_EQ(engine.GetChapterCount(2), 3);
  EXPECT_DOUBLE_EQ(engine.GetChapterStartTime(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(engine.GetChapterStartTime(2, 2), 300.0);
  EXPECT_DOUBLE_EQ(engine.GetChapterStartTime(2, 3), 600.0);
  EXPECT_EQ(engine.GetMenuID(0, 2), 2001);
}

TEST_F(EngineTitleTest, DeleteTitleMovesLaterTitlesAndRenumbersTheirMenus) {
  std::vector<fs::path> movies;
  for (int t = 1; t <= 3; ++t) {
    movies.push_back(dir / ("title" + std::to_string(t) + ".mpg"));
    WriteBytes(movies.back(), {0});
    ASSERT_EQ(engine.AddTitle(U16(movies.back()).c_str(), 1, nullptr), t);
    ASSERT_EQ(engine.AddTitleMenu(t, U16(menuVideo).c_str()), t * 1000 + 1);
  }
  // A button naming title 3 keeps its number: actions are not renumbered.
  ASSERT_EQ(engine.AddMenuBtn(3001, 100, 100, 200, 200, 1, 3, nullptr), 0);

  EXPECT_EQ(engine.DeleteTitle(0), -2011);
  EXPECT_EQ(engine.DeleteTitle(4), -2011);
  // Titles 2 and 3 move down to 1 and 2, and their menu identifiers follow the new numbers: 2001
  // becomes 1001 and 3001 becomes 2001. A caller has to fetch identifiers again after a deletion.
  EXPECT_EQ(engine.DeleteTitle(1), 0);
  EXPECT_EQ(engine.GetTitleCount(), 2);
  EXPECT_EQ(engine.GetMenuID(0, 1), 1001);
  EXPECT_EQ(engine.GetMenuID(0, 2), 2001);
  EXPECT_EQ(engine.GetMenuID(0, 3), -2011);
  EXPECT_EQ(std::u16string(engine.GetMovieFileName(1)), U16(movies[1]));
  EXPECT_EQ(std::u16string(engine.GetMovieFileName(2)), U16(movies[2]));
  // A title number out of range gives an empty string here, whereas GetMenuFileName gives a null
  // pointer for an unknown menu.
  EXPECT_EQ(std::u16string(engine.GetMovieFileName(3)), u"");
  EXPECT_EQ(engine.GetButtonCount(3001), 0);
  // This is the button added to menu 3001 above, now reached through 2001. Its value is still 3,
  // although the title it was meant for is now title 2.
  EXPECT_EQ(engine.GetButtonCount(2001), 1);
  int32_t action = 0, value = 0;
  EXPECT_EQ(engine.GetButton(2001, 1, nullptr, nullptr, nullptr, nullptr, &action, &value, nullptr,
                             nullptr, 0),
            0);
  EXPECT_EQ(action, 1);
  EXPECT_EQ(value, 3);
}

TEST_F(EngineTitleTest, DeleteTitleLeavesTitlesWithoutMenusWithout) {
  AddTitles(3);
  ASSERT_EQ(engine.AddTitleMenu(3, U16(menuVideo).c_str()), 3001);
  // Title 3 becomes title 2 and brings its menu along as 2001. Title 1 had no menu and must not
  // gain one from the move.
  EXPECT_EQ(engine.DeleteTitle(2), 0);
  EXPECT_EQ(engine.GetMenuID(0, 1), 0);
  EXPECT_EQ(engine.GetMenuID(0, 2), 2001);
  EXPECT_EQ(engine.GetMenuFileName(2001), U16(menuVideo));
  EXPECT_EQ(engine.GetMenuFileName(3001), nullptr);
}

TEST_F(EngineTitleTest, ChapterStartTimes) {
  const float starts[] = {0.0f, 10.0f, 20.0f};
  ASSERT_EQ(engine.AddTitle(U16(movie).c_str(), 3, starts), 1);
  struct Case {
    int32_t title, chapter;
    float seconds;
    int32_t expected;
  };
  // The time is checked first, then the title, then the chapter: 9/9 with a negative time gives
  // -2006, not -2011. Chapter 1 accepts 3.0 here and keeps it, whereas AddTitle and SetTitle put
  // its start at 0.
  const Case cases[] = {
      {1, 1, -0.5f, -2006}, {9, 9, -0.5f, -2006},  // the time is checked first
      {0, 1, 1.0f, -2011},  {2, 1, 1.0f, -2011},  {1, 0, 1.0f, -2024},
      {1, 4, 1.0f, -2024},  {1, 1, 3.0f, 0},      {1, 3, 25.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.title << "/" << c.chapter << "/" << c.seconds);
    EXPECT_EQ(engine.SetChapterStartTime(c.title, c.chapter, c.seconds), c.expected);
  }
  EXPECT_DOUBLE_EQ(engine.GetChapterStartTime(1, 1), 3.0);
  EXPECT_DOUBLE_EQ(engine.GetChapterStartTime(1, 2), 10.0);
  EXPECT_DOUBLE_EQ(engine.GetChapterStartTime(1, 3), 25.5);
  // The error code comes back through the same double as the time. A negative result is therefore
  // an error, as SetChapterStartTime refuses negative times.
  EXPECT_DOUBLE_EQ(engine.GetChapterStartTime(2, 1), -2011.0);
  EXPECT_DOUBLE_EQ(engine.GetChapterStartTime(1, 4), -2024.0);
  EXPECT_DOUBLE_EQ(engine.GetChapterStartTime(1, 0), -2024.0);
  EXPECT_EQ(engine.GetChapterCount(0), 0);
  EXPECT_EQ(engine.GetChapterCount(2), 0);
}

TEST_F(EngineTitleTest, OutputFolderMustExist) {
  EXPECT_EQ(std::u16string(engine.GetOutputDir()), u"");
  const fs::path absent = dir / "absent";
  // A refused folder must not be stored, so GetOutputDir stays empty. A null name gets the same
  // -4002 as a folder that is absent.
  EXPECT_EQ(engine.SetOutputDir(U16(absent).c_str()), -4002);
  EXPECT_EQ(ErrorText(-4002), u"Directory does not exists:\n" + U16(absent));
  EXPECT_EQ(std::u16string(engine.GetOutputDir()), u"");
  EXPECT_EQ(engine.SetOutputDir(nullptr), -4002);
  EXPECT_EQ(engine.SetOutputDir(U16(dir).c_str()), 0);
  EXPECT_EQ(std::u16string(engine.GetOutputDir()), U16(dir));
  // The existence test does not tell folders from files.
  EXPECT_EQ(engine.SetOutputDir(U16(movie).c_str()), 0);
  EXPECT_EQ(std::u16string(engine.GetOutputDir()), U16(movie));
}

TEST_F(EngineTitleTest, AutoNextFlag) {
  EXPECT_EQ(engine.IsAutoNextTitle(), 1);
  // Values above 0 switch the flag on, 0 and below switch it off, and it reads back as 1 or 0, so
  // 2 comes back as 1. A fresh engine starts with 1, and Init restores that.
  const struct {
    int32_t flag, expected;
  } cases[] = {{0, 0}, {-1, 0}, {2, 1}, {1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(engine.SetAutoNextTitle(c.flag), 0);
    EXPECT_EQ(engine.IsAutoNextTitle(), c.expected) << c.flag;
  }
  engine.SetAutoNextTitle(0);
  engine.Init();
  EXPECT_EQ(engine.IsAutoNextTitle(), 1);
}

TEST_F(EngineTitleTest, InitForgetsEverything) {
  AddTitles(2);
  ASSERT_EQ(engine.AddMainMenu(U16(menuVideo).c_str()), 1);
  ASSERT_EQ(engine.SetOutputDir(U16(dir).c_str()), 0);
  engine.Init();
  EXPECT_EQ(engine.GetTitleCount(), 0);
  EXPECT_EQ(engine.GetMenuID(1, 0), 0);
  EXPECT_EQ(std::u16string(engine.GetOutputDir()), u"");
  // Init empties the settings but the pointer to them must still be usable by a caller, so it may
  // not be null.
  EXPECT_NE(engine.GetSettingData(), nullptr);
}

}  // namespace
}  // namespace ostrevane_test
