// The build driver's own arithmetic and checks: overall percent and messages,
// the validation of the model in its order, and the output folder clean-up.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "build_progress.h"
#include "build_progress_text.h"
#include "build_validate.h"
#include "error_context.h"
#include "model.h"
#include "ostrevane/ostrevane.h"
#include "output_cleanup.h"
#include "synthetic_stream.h"
#include "test_support.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;
using ostrevane_test::SequenceHeader;
using ostrevane_test::SyntheticStream;

// Exercises the build's progress figures and its checks on a model by calling the engine's
// internal functions directly. Models are made with the public calls of CTolvaringAPI and handed
// over as the CDVDSettings behind GetSettingData(). Validate, CleanOutputFolder and
// ValidateButtonFrames answer with a code and leave details in one shared error context, a title
// number and a file name. That context outlives a call, so several tests plant a value first to
// see it replaced. The cleanup and button tests build on the EngineValidate fixture, whose SetUp
// has to run before its paths mean anything.
TEST(EngineBuildProgressText, OverallPercentTable) {
  // The cases pin down how the scale is divided. The main menu takes 0 to 5, with its analysis
  // ending at 1.5; the titles share 5 to 95 equally; the title sets' information files take 95 to
  // 99 and the last one 99 to 100. Within a title the marks are 3, 10, 37 and 100. Half of the
  // movie writing of a single title is 37 + 63 / 2 = 68.5 percent of that title, so 5 + 0.9 * 68.5
  // = 66.65 overall.
  const struct {
    int phase;
    double step;
    int title;
    int titles;
    double overall;
  } cases[] = {
      {kPhaseAnalyzeMainMenu, 0, 0, 1, 0.0},
      {kPhaseAnalyzeMainMenu, 50, 0, 1, 0.75},
      {kPhaseWriteMainMenu, 0, 0, 1, 1.5},
      {kPhaseWriteMainMenu, 100, 0, 1, 5.0},
      {kPhaseAnalyzeTitleMenu, 0, 0, 1, 5.0},
      {kPhaseAnalyzeTitleMenu, 100, 0, 1, 5.0 + 0.9 * 3},
      {kPhaseWriteTitleMenu, 100, 0, 1, 5.0 + 0.9 * 10},
      {kPhaseAnalyzeMovie, 0, 0, 2, 5.0 + 0.9 * 10 / 2},   // a title without menu starts at 10 %
      {kPhaseAnalyzeMovie, 0, 1, 2, 54.5},                  // 5 + 0.9 * (100 + 10) / 2
      {kPhaseAnalyzeMovie, 100, 0, 1, 5.0 + 0.9 * 37},
      {kPhaseWriteMovie, 50, 0, 1, 5.0 + 0.9 * (37 + 31.5)},
      {kPhaseWriteMovie, 100, 2, 3, 95.0},
      {kPhaseWriteVtsIfo, 0, 0, 3, 95.0},
      {kPhaseWriteVtsIfo, 100, 2, 3, 99.0},
      {kPhaseWriteVtsIfo, 50, 1, 3, 97.0},  // restarts for every title set
      {kPhaseWriteVmgIfo, 50, 0, 3, 99.5},
      {kPhaseWriteVmgIfo, 100, 0, 3, 100.0},
      {kPhaseComplete, 100, 0, 3, 100.0},
  };
  for (const auto& c : cases) {
    // These fractions have no exact binary form, so the comparison allows a tiny difference
    // instead of asking for equality.
    EXPECT_NEAR(OverallPercent(c.phase, c.step, c.title, c.titles), c.overall, 1e-9)
        << "phase " << c.phase << " step " << c.step << " title " << c.title << " of " << c.titles;
  }
}

// The title argument counts from zero and the text from one, so 98 reads as title 99. The
// main-menu messages and the closing one carry no title number.
TEST(EngineBuildProgressText, MessagesNameTitlesFromOne) {
  EXPECT_EQ(ProgressMessage(kPhaseAnalyzeMainMenu, 0), u"Analyzing main menu video file...");
  EXPECT_EQ(ProgressMessage(kPhaseWriteMainMenu, 0), u"Creating main menu video file...");
  EXPECT_EQ(ProgressMessage(kPhaseAnalyzeTitleMenu, 0), u"Analyzing menu video file of title 1...");
  EXPECT_EQ(ProgressMessage(kPhaseWriteTitleMenu, 1), u"Creating menu video file of title 2...");
  EXPECT_EQ(ProgressMessage(kPhaseAnalyzeMovie, 0), u"Analyzing movie video file of title 1...");
  EXPECT_EQ(ProgressMessage(kPhaseWriteMovie, 98), u"Creating movie video file of title 99...");
  EXPECT_EQ(ProgressMessage(kPhaseWriteVtsIfo, 0), u"Creating info file of title 1...");
  EXPECT_EQ(ProgressMessage(kPhaseWriteVmgIfo, 0), u"Creating info file of main menu");
  EXPECT_EQ(ProgressMessage(kPhaseComplete, 0), u"Complete");
}

// A model built through the public interface, checked from the inside.
class EngineValidate : public ::testing::Test {
 public:
  void SetUp() override {
    dir = FreshTestDir();
    out = dir / "out";
    fs::create_directories(out);
    movie = dir / "movie.mpg";
    menu = dir / "menu.mpg";
    // Zero-filled files are enough here: the add calls and Validate accept them, so these tests
    // depend on the files being present and not on their content.
    WriteBytes(movie, std::vector<uint8_t>(2048, 0));
    WriteBytes(menu, std::vector<uint8_t>(2048, 0));
  }
  // Asks the engine again on each call, so no test holds a reference to the settings across
  // engine.Init().
  CDVDSettings& Settings() { return *static_cast<CDVDSettings*>(engine.GetSettingData()); }
  // Every title uses the same movie file. A failed ASSERT leaves only this helper, not the test
  // that called it, so a test carries on with fewer titles.
  void AddTitles(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_GT(engine.AddTitle(U16(movie).c_str(), 1, nullptr), 0);
    }
  }

  CTolvaringAPI engine;
  fs::path dir, out, movie, menu;
};

// Apart from the first and third cases, each arrangement holds one fault, so the code can be tied
// to it. Those two have no title either, and the folder's code coming back shows that the folder
// is checked before the titles.
TEST_F(EngineValidate, ChecksInOrderWithTheTitleInTheContext) {
  const struct {
    const char* name;
    std::function<void(EngineValidate&)> arrange;
    int32_t code;
    int title;  // -1: the context's title is not asserted
  } cases[] = {
      {"no folder set", [](EngineValidate&) {}, kErrOutputDirMissing, 0},
      {"folder is a file",
       [](EngineValidate& t) {
         t.engine.SetOutputDir(U16(t.movie).c_str());
         t.AddTitles(1);
       },
       kErrOutputDirMissing, 0},
      {"folder gone after it was set",
       [](EngineValidate& t) {
         // The folder has to exist when it is set and vanish afterwards, which shows that Validate
         // looks at the disk again and does not rely on the earlier call.
         const fs::path gone = t.dir / "gone";
         fs::create_directories(gone);
         t.engine.SetOutputDir(U16(gone).c_str());
         fs::remove(gone);
       },
       kErrOutputDirMissing, 0},
      {"no title", [](EngineValidate& t) { t.engine.SetOutputDir(U16(t.out).c_str()); }, kErrNoTitle, 0},
      {"main menu without buttons",
       [](EngineValidate& t) {
         t.engine.SetOutputDir(U16(t.out).c_str());
         t.AddTitles(2);
         t.engine.AddMainMenu(U16(t.menu).c_str());
       },
       kErrNoMenuButton, 0},
      {"main menu video gone",
       [](EngineValidate& t) {
         t.engine.SetOutputDir(U16(t.out).c_str());
         t.AddTitles(1);
         t.engine.AddMainMenu(U16(t.menu).c_str());
         // Menu 1 is the main menu. The button is needed because a menu without one gives
         // kErrNoMenuButton, which would hide the missing video.
         t.engine.AddMenuBtn(1, 100, 100, 200, 150, 2, 1, nullptr);
         fs::remove(t.menu);
       },
       kErrMenuVideoMissing, 0},
      {"title 3 menu without buttons",
       [](EngineValidate& t) {
         t.engine.SetOutputDir(U16(t.out).c_str());
         t.AddTitles(3);
         t.engine.AddTitleMenu(3, U16(t.menu).c_str());
       },
       kErrNoMenuButton, 3},
      {"title 2 menu video gone",
       [](EngineValidate& t) {
         t.engine.SetOutputDir(U16(t.out).c_str());
         t.AddTitles(2);
         t.engine.AddTitleMenu(2, U16(t.menu).c_str());
         // 2001 is the menu id of title 2's menu, as 1 is that of the main menu.
         t.engine.AddMenuBtn(2001, 100, 100, 200, 150, 3, 0, nullptr);
         fs::remove(t.menu);
       },
       kErrMenuVideoMissing, 2},
      {"title 2 movie gone",
       [](EngineValidate& t) {
         t.engine.SetOutputDir(U16(t.out).c_str());
         t.AddTitles(1);
         // Title 2 gets a file of its own. Removing the shared movie.mpg would make title 1 fail
         // as well, and the loop below does not write that file again.
         const fs::path other = t.dir / "other.mpg";
         WriteBytes(other, std::vector<uint8_t>(2048, 0));
         t.engine.AddTitle(U16(other).c_str(), 1, nullptr);
         fs::remove(other);
       },
       kErrMovieMissing, 2},
      {"first chapter not at zero",
       [](EngineValidate& t) {
         t.engine.SetOutputDir(U16(t.out).c_str());
         t.AddTitles(1);
         t.engine.SetChapterStartTime(1, 1, 3.0f);
       },
       kErrFirstChapterNotZero, 1},
      {"first chapter within a millisecond",
       [](EngineValidate& t) {
         t.engine.SetOutputDir(U16(t.out).c_str());
         t.AddTitles(1);
         // A start of 0.0009 seconds still counts as zero, while the 3.0 of the case before does
         // not.
         t.engine.SetChapterStartTime(1, 1, 0.0009f);
       },
       kOk, 0},
      {"chapters closer than two seconds",
       [](EngineValidate& t) {
         t.engine.SetOutputDir(U16(t.out).c_str());
         const float starts[] = {0.0f, 10.0f, 20.0f};
         t.engine.AddTitle(U16(t.movie).c_str(), 3, starts);
         // The starts are legal when the title is added, 10 seconds apart. Moving chapter 3 from
         // 20 to 11.5 leaves chapter 2 with 11.5 - 10 = 1.5 seconds.
         t.engine.SetChapterStartTime(1, 3, 11.5f);
       },
       kErrChapterTooShort, -1},
      {"a sound model", [](EngineValidate& t) {
         t.engine.SetOutputDir(U16(t.out).c_str());
         // Chapter 2 lasts 12 - 10 = 2 seconds, which is the shortest length that still passes.
         const float starts[] = {0.0f, 10.0f, 12.0f};
         t.engine.AddTitle(U16(t.movie).c_str(), 3, starts);
         t.engine.AddMainMenu(U16(t.menu).c_str());
         t.engine.AddMenuBtn(1, 100, 100, 200, 150, 2, 1, nullptr);
       },
       kOk, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset, titles of one case would reach the next, and the case with no title would
    // find the one added before it.
    engine.Init();
    // Two cases delete the menu video, so it is written anew before each arrangement.
    WriteBytes(menu, std::vector<uint8_t>(2048, 0));
    c.arrange(*this);
    // 77 is expected by no case. A match therefore proves that Validate set the number itself,
    // also on success, where it has to be 0.
    SetErrorTitle(77);
    EXPECT_EQ(Validate(Settings()), c.code);
    if (c.title >= 0) {
      EXPECT_EQ(TheErrorContext().titleNumber, c.title);
    }
  }
}

// The folder's path goes into the file name of the context, which is where the text for this code
// takes it from. An empty name there would read as a folder that was never set.
TEST_F(EngineValidate, MissingFolderIsNamedInTheContext) {
  const fs::path gone = dir / "gone";
  fs::create_directories(gone);
  ASSERT_EQ(engine.SetOutputDir(U16(gone).c_str()), 0);
  fs::remove(gone);
  EXPECT_EQ(Validate(Settings()), kErrOutputDirMissing);
  EXPECT_EQ(TheErrorContext().fileName, U16(gone));
}

// Case does not matter. Title numbers have two digits from 01 to 99; part 0 goes with IFO, BUP and
// VOB, parts 1 to 9 with VOB alone. The rejected names sit close to that pattern, such as title
// 00, part 10 or an extra suffix, because a name wrongly accepted here could cost the user a file.
TEST(EngineOutputNames, OnlyWhatTheEngineWrites) {
  for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB", "video_ts.ifo", "VTS_01_0.IFO",
                           "vts_99_0.bup", "VTS_05_1.VOB", "VTS_12_9.vob", "VTS_01_0.VOB"}) {
    EXPECT_TRUE(IsEngineOutputName(name)) << name;
  }
  for (const char* name : {"VIDEO_TS.TXT", "VIDEO_TS", "VTS_01_1.IFO", "VTS_00_1.VOB", "VTS_1_1.VOB",
                           "VTS_01_10.VOB", "VTS_0A_1.VOB", "XVTS_01_1.VOB", "VTS_01_1.VOB.bak", "movie.mpg",
                           ""}) {
    EXPECT_FALSE(IsEngineOutputName(name)) << name;
  }
}

// A separate name for the same fixture, because tests sharing a suite name must share one fixture
// class.
class EngineCleanup : public EngineValidate {};

TEST_F(EngineCleanup, RemovesOnlyEngineFilesAndKeepsFolders) {
  // The model below has one title, yet VTS_05_1.VOB has to go too: leftovers are judged by name
  // and not by what this model will write. VTS_01_1.IFO stays since an information file has part 0
  // only.
  for (const char* name : {"VIDEO_TS.IFO", "video_ts.bup", "VTS_05_1.VOB", "VTS_01_0.IFO", "notes.txt",
                           "VTS_01_1.IFO"}) {
    WriteBytes(out / name, {1, 2, 3});
  }
  fs::create_directories(out / "VTS_02_1.VOB");  // a folder of an engine name stays too
  fs::create_directories(out / "keep");
  // An engine name inside a subfolder must survive, so the clean-up may not descend into folders.
  WriteBytes(out / "keep" / "VIDEO_TS.VOB", {1});
  ASSERT_EQ(engine.SetOutputDir(U16(out).c_str()), 0);
  AddTitles(1);

  EXPECT_EQ(CleanOutputFolder(Settings()), kOk);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(out)) {
    left.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no fixed order. Sorting by character value puts the
  // upper-case names first.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"VTS_01_1.IFO", "VTS_02_1.VOB", "keep", "notes.txt"}));
  EXPECT_TRUE(fs::exists(out / "keep" / "VIDEO_TS.VOB"));
}

// The movie lies in the output folder under a name the clean-up would delete. Its lower-case
// spelling has to be recognised as well.
TEST_F(EngineCleanup, RefusesWhenAnInputIsAnOutputName) {
  WriteBytes(out / "VIDEO_TS.IFO", {1});
  const fs::path inside = out / "vts_01_1.vob";
  WriteBytes(inside, std::vector<uint8_t>(2048, 0));
  ASSERT_EQ(engine.SetOutputDir(U16(out).c_str()), 0);
  ASSERT_EQ(engine.AddTitle(U16(inside).c_str(), 1, nullptr), 1);

  EXPECT_EQ(CleanOutputFolder(Settings()), kErrDeleteFailed);
  EXPECT_EQ(TheErrorContext().fileName, U16(inside));
  EXPECT_TRUE(fs::exists(inside));
  EXPECT_TRUE(fs::exists(out / "VIDEO_TS.IFO"));  // refused before anything was deleted
}

// The mask is the linked input here. Opening VIDEO_TS.BUP for writing would follow the link and
// overwrite the mask, so the clean-up has to compare what a name leads to and not just the paths.
// The refusal names the link in the output folder, not its target.
TEST_F(EngineCleanup, RefusesAMenuVideoOrMaskReachedThroughALink) {
  const fs::path mask = dir / "mask.bmp";
  WriteBytes(mask, MakeBmp24(20, 10, [](int32_t, int32_t) { return 0xFFFFFFu; }));
  fs::create_symlink(mask, out / "VIDEO_TS.BUP");
  ASSERT_EQ(engine.SetOutputDir(U16(out).c_str()), 0);
  AddTitles(1);
  ASSERT_EQ(engine.AddMainMenu(U16(menu).c_str()), 1);
  // Right and bottom are zero because a mask button takes its extent from the bitmap.
  ASSERT_EQ(engine.AddMenuBtn(1, 100, 100, 0, 0, 2, 1, U16(mask).c_str()), 0);

  EXPECT_EQ(CleanOutputFolder(Settings()), kErrDeleteFailed);
  EXPECT_EQ(TheErrorContext().fileName, U16(out / "VIDEO_TS.BUP"));
  EXPECT_TRUE(fs::exists(mask));
}

// On POSIX, deleting a file needs write permission on its folder and not on the file, so a plain
// remove would succeed. The refusal has to come from a look at the file's own permissions.
TEST_F(EngineCleanup, ReadOnlyFileFailsAndNamesIt) {
  const fs::path locked = out / "VTS_01_1.VOB";
  WriteBytes(locked, {1});
  ::chmod(locked.c_str(), 0444);
  ASSERT_EQ(engine.SetOutputDir(U16(out).c_str()), 0);
  AddTitles(1);

  EXPECT_EQ(CleanOutputFolder(Settings()), kErrDeleteFailed);
  EXPECT_EQ(TheErrorContext().fileName, U16(locked));
  EXPECT_TRUE(fs::exists(locked));
  char16_t text[512];
  // GetErrText is called without an engine object, so the path in the text can only come from the
  // shared context.
  CTolvaringAPI::GetErrText(kErrDeleteFailed, text, 512);
  EXPECT_NE(std::u16string(text).find(U16(locked)), std::u16string::npos);
}

// The whole folder has to be examined before the first file is deleted. Otherwise files handled
// ahead of the obstacle would already be gone when the refusal comes.
TEST_F(EngineCleanup, ARefusalLeavesTheEarlierBuildWhole) {
  // An earlier build's five files; one of them read-only, or a folder in the
  // place of a file this build writes.
  const std::vector<std::string> earlier{"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP", "VTS_01_0.IFO",
                                         "VTS_01_1.VOB"};
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> arrange;  // gives the path the refusal names
  };
  const std::vector<Case> cases{
      {"a read-only VOB",
       [](const fs::path& o) {
         ::chmod((o / "VTS_01_1.VOB").c_str(), 0444);
         return o / "VTS_01_1.VOB";
       }},
      {"a read-only information file sorted last",
       [](const fs::path& o) {
         ::chmod((o / "VIDEO_TS.IFO").c_str(), 0444);
         return o / "VIDEO_TS.IFO";
       }},
      {"a folder named as the title's VOB",
       [](const fs::path& o) {
         // The file is swapped for a folder of the same name. As this model writes that name, the
         // folder blocks the build, unlike the two folders at the end of the test.
         fs::remove(o / "VTS_01_1.VOB");
         fs::create_directory(o / "VTS_01_1.VOB");
         return o / "VTS_01_1.VOB";
       }},
      {"a folder named as the manager's backup",
       [](const fs::path& o) {
         fs::remove(o / "VIDEO_TS.BUP");
         fs::create_directory(o / "VIDEO_TS.BUP");
         return o / "VIDEO_TS.BUP";
       }},
  };
  ASSERT_EQ(engine.SetOutputDir(U16(out).c_str()), 0);
  AddTitles(1);
  for (const Case& c : cases) {
    // Each case starts from a fresh folder. remove_all also takes the read-only file, since the
    // folder itself is writable.
    fs::remove_all(out);
    fs::create_directories(out);
    for (const std::string& name : earlier) {
      WriteBytes(out / name, {7, 7});
    }
    const fs::path named = c.arrange(out);
    // Clears the name left by the case before, so that a match comes from this call.
    SetErrorFile(u"");
    EXPECT_EQ(CleanOutputFolder(Settings()), kErrDeleteFailed) << c.name;
    EXPECT_EQ(TheErrorContext().fileName, U16(named)) << c.name;
    for (const std::string& name : earlier) {
      // exists() is true for a folder too, so the loop also holds for the cases that replaced a
      // file.
      EXPECT_TRUE(fs::exists(out / name)) << c.name << ": " << name;
    }
  }
  // A folder with the name of a file this model does not write stays and is no obstacle.
  fs::remove_all(out);
  fs::create_directories(out / "VTS_02_1.VOB");
  fs::create_directories(out / "VTS_01_2.VOB");  // a 2 KB movie has one part
  EXPECT_EQ(CleanOutputFolder(Settings()), kOk);
}

// Buttons must stay inside the picture of their menu's standard: 720 wide,
// 480 lines for NTSC and 576 for PAL.
class EngineButtonFrames : public EngineValidate {
 public:
  void SetUp() override {
    // The base has to run first, as it creates the output folder that is set below.
    EngineValidate::SetUp();
    const SequenceHeader pal{720, 576, 2, 3};
    // Real streams are needed here, because the picture size comes from the menu's video and the
    // zero-filled menu.mpg has none.
    SyntheticStream().Vobu(9000, 1).Save(ntscMenu);
    SyntheticStream().Vobu(9000, 1, pal).Save(palMenu);
    // 100 x 42 pixels: stored 100 to the right of its left and 42 below its top.
    WriteBytes(mask, MakeBmp24(100, 42, [](int32_t, int32_t) { return 0xFFFFFFu; }));
    ASSERT_EQ(engine.SetOutputDir(U16(out).c_str()), 0);
  }
  fs::path ntscMenu = dir / "ntsc.mpg";
  fs::path palMenu = dir / "pal.mpg";
  fs::path mask = dir / "mask.bmp";
};

TEST_F(EngineButtonFrames, TheLastLegalAndTheFirstIllegalPlace) {
  struct Case {
    const char* name;
    bool pal;
    bool isMask;
    int32_t left, top, right, bottom;  // right and bottom only for rectangles
    int32_t code;
  };
  const Case cases[] = {
      {"NTSC rectangle to line 479", false, false, 100, 400, 300, 479, kOk},
      {"NTSC rectangle to line 480", false, false, 100, 400, 300, 480, kErrInvalidButtonPosition},
      {"NTSC rectangle at the add-call limits", false, false, 678, 534, 679, 535, kErrInvalidButtonPosition},
      {"PAL rectangle at the add-call limits", true, false, 678, 534, 679, 535, kOk},
      {"NTSC mask to column 719", false, true, 619, 100, 0, 0, kOk},
      {"NTSC mask to column 720", false, true, 620, 100, 0, 0, kErrInvalidButtonPosition},
      {"NTSC mask to line 479", false, true, 100, 437, 0, 0, kOk},
      {"NTSC mask to line 480", false, true, 100, 438, 0, 0, kErrInvalidButtonPosition},
      {"PAL mask to column 719", true, true, 619, 100, 0, 0, kOk},
      {"PAL mask to column 720", true, true, 620, 100, 0, 0, kErrInvalidButtonPosition},
      {"PAL mask to line 575", true, true, 100, 533, 0, 0, kOk},
      {"PAL mask to line 576", true, true, 100, 534, 0, 0, kErrInvalidButtonPosition},
  };
  for (const Case& c : cases) {
    // Each place is tried in the main menu and in title 2's menu, to see that both are checked and
    // that the context tells them apart.
    for (bool titleMenu : {false, true}) {
      engine.Init();
      ASSERT_EQ(engine.SetOutputDir(U16(out).c_str()), 0);
      AddTitles(2);
      const fs::path& video = c.pal ? palMenu : ntscMenu;
      const int32_t id = titleMenu ? engine.AddTitleMenu(2, U16(video).c_str()) : engine.AddMainMenu(U16(video).c_str());
      ASSERT_GT(id, 0);
      // With a legal button in front, a check that looked only at the first one would miss the
      // fault.
      ASSERT_EQ(engine.AddMenuBtn(id, 40, 40, 41, 41, 1, 1, nullptr), 0);  // a first button well inside
      // The add call has to accept even the illegal places: it does not apply the menu's standard,
      // which is left to ValidateButtonFrames.
      ASSERT_EQ(engine.AddMenuBtn(id, c.left, c.top, c.right, c.bottom, 1, 1,
                                  c.isMask ? U16(mask).c_str() : nullptr),
                1)  // the second button's index
          << c.name;
      SetErrorFile(u"");
      // -1 is neither of the expected numbers, 0 for the main menu and 2 for the title.
      SetErrorTitle(-1);
      EXPECT_EQ(ValidateButtonFrames(Settings()), c.code) << c.name << (titleMenu ? " in title 2's menu" : "");
      if (c.code != kOk) {
        EXPECT_EQ(TheErrorContext().titleNumber, titleMenu ? 2 : 0) << c.name;
        EXPECT_EQ(TheErrorContext().fileName, U16(video)) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace ostrevane_test
