// The automation members over a scripted engine, called by name.
#include <QSignalSpy>

#include "control_fixture.h"
#include "vantiro/automation/type_info.h"

namespace va = vantiro::automation;

using MorvecastMembersTest = ControlTest;

TEST_F(MorvecastMembersTest, AddTitleChapterAcceptsTitlesOneTo99) {
  // The values sit on both sides of each bound: 0 and 100 give -1, while 1 and 99 give 1. The test
  // adds no title first, so a record may name a title that the engine does not hold yet.
  const struct {
    short title;
    int expected;
  } cases[] = {{0, -1}, {1, 1}, {99, 1}, {100, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(addChapter(c.title, 10.0f), c.expected) << c.title;
}

TEST_F(MorvecastMembersTest, AddTitleNeedsAnExistingFileAndIgnoresTheEngine) {
  EXPECT_FALSE(callBool("AddTitle", Q_ARG(QString, dir_.filePath("missing.mpg"))));
  // An empty path counts as a missing file and gets the same false.
  EXPECT_FALSE(callBool("AddTitle", Q_ARG(QString, QString())));
  const QString movie = file("a.mpg");
  // ScriptedEngine holds 99 titles and answers -2010 to the next one, so this loop fills it
  // exactly.
  for (int i = 0; i < 99; ++i) ASSERT_TRUE(callBool("AddTitle", Q_ARG(QString, movie)));
  // The engine refuses a 100th title; the answer is still true.
  EXPECT_TRUE(callBool("AddTitle", Q_ARG(QString, movie)));
  // The return type must be named exactly as the member declares it, here short; otherwise
  // invokeMethod refuses the call and returns false.
  short count = 0;
  ASSERT_TRUE(QMetaObject::invokeMethod(control_.get(), "GetTitleCount", Q_RETURN_ARG(short, count)));
  // The count comes from the engine's list, so it shows that the 100th title was turned away
  // although AddTitle answered true.
  EXPECT_EQ(count, 99);
}

TEST_F(MorvecastMembersTest, MenuButtonsNeedTheMainMenu) {
  // Q_ARG types must match the member's signature: coordinates travel as int, the button's number
  // as short. The coordinates here are good ones, so the missing menu is what makes the call fail.
  EXPECT_FALSE(callBool("AddMainMenuButton", Q_ARG(int, 100), Q_ARG(int, 100), Q_ARG(int, 200), Q_ARG(int, 150),
                        Q_ARG(short, 1)));
  EXPECT_EQ(buttonCount(), 0);
  EXPECT_FALSE(callBool("RemoveMainMenuButton", Q_ARG(short, 1)));
  EXPECT_FALSE(callBool("AddMainMenuBitmapButton", Q_ARG(QString, bitmap("b.bmp", 10, 10)), Q_ARG(int, 100),
                        Q_ARG(int, 100), Q_ARG(short, 1)));
  // A missing video must not create a menu: the engine returns -4003 before it touches its menu
  // state.
  EXPECT_FALSE(callBool("AddMainMenu", Q_ARG(QString, dir_.filePath("missing.mpg"))));

  ASSERT_TRUE(callBool("AddMainMenu", Q_ARG(QString, file("menu.mpg"))));
  EXPECT_TRUE(callBool("AddMainMenuButton", Q_ARG(int, 100), Q_ARG(int, 100), Q_ARG(int, 200), Q_ARG(int, 150),
                       Q_ARG(short, 2)));
  EXPECT_TRUE(callBool("AddMainMenuButton", Q_ARG(int, 300), Q_ARG(int, 100), Q_ARG(int, 400), Q_ARG(int, 150),
                       Q_ARG(short, -1)));
  // Coordinates are taken as 16-bit values: 65636 becomes 100.
  EXPECT_TRUE(callBool("AddMainMenuButton", Q_ARG(int, 65636), Q_ARG(int, 100), Q_ARG(int, 150), Q_ARG(int, 150),
                       Q_ARG(short, 1)));
  // An engine refusal (right not past left) answers false.
  EXPECT_FALSE(callBool("AddMainMenuButton", Q_ARG(int, 100), Q_ARG(int, 100), Q_ARG(int, 100), Q_ARG(int, 150),
                        Q_ARG(short, 1)));
  // Three of the four calls above succeeded. This is an ASSERT because the lines below index the
  // list and would run past its end if a button were absent.
  ASSERT_EQ(buttonCount(), 3);
  // The number 2 arrives as action 1 with value 2. The number -1 arrives as action 3, its value
  // widened with the sign to 32 bits, hence 0xFFFFFFFF.
  EXPECT_EQ(engine_->buttons[0].action, 1u);
  EXPECT_EQ(engine_->buttons[0].value, 2u);
  EXPECT_EQ(engine_->buttons[1].action, 3u);
  EXPECT_EQ(engine_->buttons[1].value, 0xFFFFFFFFu);
  // Third button: 65636 - 65536 = 100, which lies left of its right edge 150, so the engine's edge
  // check accepts it.
  EXPECT_EQ(engine_->buttons[2].left, 100);
  // Buttons are numbered from 1 here, while the engine's list starts at 0. After this removal two
  // are left, so number 5 names none.
  EXPECT_TRUE(callBool("RemoveMainMenuButton", Q_ARG(short, 1)));
  EXPECT_FALSE(callBool("RemoveMainMenuButton", Q_ARG(short, 5)));
  EXPECT_EQ(buttonCount(), 2);
}

TEST_F(MorvecastMembersTest, BitmapButtonTakesItsSizeFromTheFile) {
  ASSERT_TRUE(callBool("AddMainMenu", Q_ARG(QString, file("menu.mpg"))));
  // Left is 100 and top is 50 in each call, so only the bitmap decides whether the button is
  // accepted.
  const auto add = [&](const QString& path) {
    return callBool("AddMainMenuBitmapButton", Q_ARG(QString, path), Q_ARG(int, 100), Q_ARG(int, 50),
                    Q_ARG(short, 1));
  };
  // This is the largest size taken: 599 wide and 399 high give right = 100 + 599 = 699 and bottom
  // = 50 + 399 = 449. The right edge is beyond the engine's limit of 679 for plain buttons, but
  // that check is skipped when a mask is given.
  ASSERT_TRUE(add(bitmap("fits.bmp", 599, 399)));
  EXPECT_EQ(engine_->buttons.last().right, 699);
  EXPECT_EQ(engine_->buttons.last().bottom, 449);
  EXPECT_EQ(engine_->buttons.last().mask, dir_.filePath("fits.bmp"));
  // One pixel more in either direction is refused: width must stay below 600 and height below 400.
  EXPECT_FALSE(add(bitmap("wide.bmp", 600, 10)));
  EXPECT_FALSE(add(bitmap("tall.bmp", 10, 400)));
  EXPECT_FALSE(add(file("garbage.bmp")));
  EXPECT_FALSE(add(QString()));
  // The four refused calls left nothing behind; the button from fits.bmp is the one counted.
  EXPECT_EQ(buttonCount(), 1);
}

TEST_F(MorvecastMembersTest, ButtonColoursReachTheEngineAtBuildTime) {
  ASSERT_TRUE(callBool("AddMainMenu", Q_ARG(QString, file("menu.mpg"))));
  // The arguments are pairs of colour index and contrast, for the normal, selected and activated
  // states in that order. Each pair lands in entry 1 of its scheme.
  ASSERT_TRUE(callBool("SetMainMenuButtonColor", Q_ARG(short, 9), Q_ARG(short, 15), Q_ARG(short, 10),
                       Q_ARG(short, 15), Q_ARG(short, 11), Q_ARG(short, 15)));
  EXPECT_EQ(engine_->schemes, ScriptedEngine::defaultSchemes());  // not before the build
  // Colours alone cannot be built: the engine's Build wants an existing folder and at least one
  // title before it answers with success.
  ASSERT_TRUE(callBool("AddTitle", Q_ARG(QString, file("a.mpg"))));
  control_->setProperty("OutputDir", outputFolder());
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(engine_->schemes.normal.colorIndex[1], 9);
  EXPECT_EQ(engine_->schemes.selected.colorIndex[1], 10);
  EXPECT_EQ(engine_->schemes.activated.colorIndex[1], 11);
  EXPECT_EQ(engine_->schemes.normal.contrast[1], 15);
  EXPECT_EQ(engine_->schemes.normal.colorIndex[0], 0);  // the rest untouched

  // A later AddMainMenu brings the engine's defaults back.
  ASSERT_TRUE(callBool("AddMainMenu", Q_ARG(QString, file("menu.mpg"))));
  // This reads the control's own copy, so the reset shows without another build.
  EXPECT_EQ(control_->schemesCopy(), ScriptedEngine::defaultSchemes());
}

TEST_F(MorvecastMembersTest, AutoNextReachesTheEngineAsOneOrZero) {
  ASSERT_TRUE(callBool("AddTitle", Q_ARG(QString, file("a.mpg"))));
  control_->setProperty("OutputDir", outputFolder());
  EXPECT_TRUE(control_->property("EnableAutoNextTitle").toBool());
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(engine_->autoNext, 1);
  // Each change is followed by its own build, and the engine's flag is read after that build.
  control_->setProperty("EnableAutoNextTitle", false);
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(engine_->autoNext, 0);
  // An automation true arrives as -1 and still reaches the engine as 1.
  control_->setProperty("EnableAutoNextTitle", -1);
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(engine_->autoNext, 1);
}

TEST_F(MorvecastMembersTest, ChapterRecordsBecomeTheTitlesChapters) {
  ASSERT_TRUE(callBool("AddTitle", Q_ARG(QString, file("a.mpg"))));
  ASSERT_TRUE(callBool("AddTitle", Q_ARG(QString, file("b.mpg"))));
  control_->setProperty("OutputDir", outputFolder());
  // The first record's time is not kept: makeTitle starts each title at 0.0 and copies from the
  // second entry on, so 7, 300, 600 become 0, 300, 600.
  for (float t : {7.0f, 300.0f, 600.0f}) addChapter(1, t);
  addChapter(2, 0.0f);  // one record: title 2 keeps its single chapter
  ASSERT_EQ(build(), 1);
  EXPECT_EQ(engine_->titles[0].starts, (std::vector<double>{0.0, 300.0, 600.0}));
  EXPECT_EQ(engine_->titles[1].starts, (std::vector<double>{0.0}));

  // The lists stay until RemoveAllTitleChapter.
  ASSERT_TRUE(QMetaObject::invokeMethod(control_.get(), "RemoveAllTitleChapter"));
  // The log is emptied so that it holds the second build's calls alone.
  engine_->calls.clear();
  ASSERT_EQ(build(), 1);
  // With no lists left, the build must not rewrite any title. Joining the log lets one search
  // match an entry whatever title and chapter counts follow it; "SetAutoNextTitle" does not
  // contain the text.
  EXPECT_FALSE(engine_->calls.join(',').contains("SetTitle"));
}

TEST_F(MorvecastMembersTest, RemoveTitleKeepsTheListNumbers) {
  for (const char* name : {"a.mpg", "b.mpg", "c.mpg"}) ASSERT_TRUE(callBool("AddTitle", Q_ARG(QString, file(name))));
  control_->setProperty("OutputDir", outputFolder());
  // The second chapters differ, 30 and 40 seconds, so the result shows which list went to which
  // title.
  addChapter(1, 0.0f);
  addChapter(1, 30.0f);
  addChapter(2, 0.0f);
  addChapter(2, 40.0f);
  ASSERT_TRUE(callBool("RemoveTitle", Q_ARG(short, 1)));
  // Two titles remain after the removal, so number 3 no longer exists.
  EXPECT_FALSE(callBool("RemoveTitle", Q_ARG(short, 3)));
  ASSERT_EQ(build(), 1);
  // List 1 now describes the former title 2, list 2 the former title 3.
  EXPECT_EQ(engine_->titles[0].movie, dir_.filePath("b.mpg"));
  EXPECT_EQ(engine_->titles[0].starts, (std::vector<double>{0.0, 30.0}));
  EXPECT_EQ(engine_->titles[1].starts, (std::vector<double>{0.0, 40.0}));
}

TEST_F(MorvecastMembersTest, ClearAllKeepsTheControlsCopies) {
  const QString out = outputFolder();
  control_->setProperty("OutputDir", out);
  control_->setProperty("EnableAutoNextTitle", false);
  // One second between records is under the 2.0 that the engine's checkTitle demands, which makes
  // the surviving list visible later as a refused build.
  addChapter(1, 0.0f);
  addChapter(1, 1.0f);
  ASSERT_TRUE(QMetaObject::invokeMethod(control_.get(), "ClearAll"));
  EXPECT_EQ(control_->property("OutputDir").toString(), out);
  EXPECT_FALSE(control_->property("EnableAutoNextTitle").toBool());
  // The engine did forget its folder, while the property above still reports it; the two are out
  // of step until the property is written again.
  EXPECT_TRUE(engine_->outputDir.isEmpty());

  // The chapter list survived: its records are too close.
  ASSERT_TRUE(callBool("AddTitle", Q_ARG(QString, file("a.mpg"))));
  // The engine has no folder at this point either, yet the answer is -6 and not -1: the chapter
  // lists are dealt with before the folder matters.
  EXPECT_EQ(build(), -6);
  // Without writing OutputDir again the engine has no folder: -1.
  ASSERT_TRUE(QMetaObject::invokeMethod(control_.get(), "RemoveAllTitleChapter"));
  EXPECT_EQ(build(), -1);
  // The value equals the one the control already holds, so a setter that skipped unchanged values
  // would never give the engine its folder back.
  control_->setProperty("OutputDir", out);
  EXPECT_EQ(build(), 1);
}

TEST_F(MorvecastMembersTest, OutputDirIsKeptEvenWhenTheEngineRefusesIt) {
  const QString missing = dir_.filePath("nowhere");
  control_->setProperty("OutputDir", missing);
  EXPECT_EQ(control_->property("OutputDir").toString(), missing);
  // The refused folder still counts as a change: the control reports itself as modified.
  EXPECT_TRUE(control_->isModified());
}

TEST_F(MorvecastMembersTest, TypeLibraryNumbersEveryMember) {
  const QMetaObject& meta = *control_->metaObject();
  // Automation clients may store these numbers when they are compiled, so a changed number would
  // break them. The run has a gap between 12 and 16, and new members must not shift the others.
  const struct {
    const char16_t* name;
    int dispid;
  } members[] = {{u"AddMainMenu", 2},
                 {u"AddTitle", 3},
                 {u"OutputDir", 4},
                 {u"AddMainMenuButton", 5},
                 {u"SetMainMenuButtonColor", 6},
                 {u"EnableAutoNextTitle", 7},
                 {u"GetTitleCount", 8},
                 {u"RemoveTitle", 9},
                 {u"ClearAll", 10},
                 {u"GetMainMenuButtonCount", 11},
                 {u"RemoveMainMenuButton", 12},
                 {u"RemoveAllTitleChapter", 16},
                 {u"AddTitleChapter", 17},
                 {u"AddMainMenuBitmapButton", 18},
                 {u"BuildDVDImage", 19},
                 {u"AboutBox", -552}};
  for (const auto& m : members) {
    const QString name = QString::fromUtf16(m.name);
    EXPECT_EQ(va::dispidOf(meta, name), m.dispid) << name.toStdString();
    // Every numbered member is callable or a property by that name.
    const bool method = [&] {
      // Starting at methodOffset looks at the methods this class declares itself and leaves out
      // those inherited from its base classes.
      for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (QString::fromLatin1(meta.method(i).name()) == name) return true;
      return false;
    }();
    EXPECT_TRUE(method || meta.indexOfProperty(name.toLatin1()) >= 0) << name.toStdString();
    // AboutBox, the member numbered -552, is left out of the help text check.
    if (m.dispid != -552) {
      EXPECT_TRUE(va::helpStringOf(meta, name).endsWith(QLatin1Char(' ') + name)) << name.toStdString();
    }
  }
  EXPECT_EQ(va::helpStringOf(meta, u"OutputDir"), "property OutputDir");
  EXPECT_EQ(va::helpStringOf(meta, u"BuildDVDImage"), "method BuildDVDImage");
  // Events have numbers of their own: 2 is OnCompleted here and AddMainMenu among the members.
  EXPECT_EQ(va::eventDispidOf(meta, u"TotalProcessing"), 1);
  EXPECT_EQ(va::eventDispidOf(meta, u"OnCompleted"), 2);
  // indexOfSignal compares normalized signatures, so the text must have no space after the comma.
  EXPECT_GE(meta.indexOfSignal("TotalProcessing(double,double)"), 0);
  EXPECT_GE(meta.indexOfSignal("OnCompleted()"), 0);
}
