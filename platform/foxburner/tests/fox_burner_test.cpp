/*
 * Drives FakeFoxBurner and checks the drive names, disc states, recorded calls and signals it
 * gives back. The FakeFox fixture adds three drives before each test, and its BurnLog turns two
 * signals into text lines that the burn tests compare with the expected ones. A burn reports
 * through the Qt event loop, so these tests start it and then wait with QTest::qWaitFor before
 * they read the log. The last test gets its burners from FoxBurner::create instead, inside and
 * outside the scope of a fake factory.
 */
#include "vantiro/foxburner/fake_fox_burner.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vantiro::foxburner;

namespace {

// Records Progress and Finished as text lines.
struct BurnLog {
  // The lambdas hold this and the connections last as long as the burner, so a log must stay at
  // its address and still exist whenever a signal comes.
  explicit BurnLog(FoxBurner& burner) {
    QObject::connect(&burner, &FoxBurner::Progress, [this](float& percent) { lines << QString("Progress %1").arg(percent); });
    QObject::connect(&burner, &FoxBurner::Finished, [this](const QString& text) {
      lines << "Finished " + text;
      ++finished;
    });
  }
  QStringList lines;
  int finished = 0;
};

class FakeFox : public ::testing::Test {
 protected:
  void SetUp() override {
    burner.addDrive({"D", "FAKE DVD-ROM", kNoDiscText, DiscState::Empty});
    burner.addDrive({"E", "VENDOR CD-RW DRIVE 52X", "CD-R", DiscState::Empty});
    burner.addDrive({"F", "OTHER", "DVD+RW", DiscState::Appendable});
  }
  // Must stay above log: members are built in order of declaration, and log connects to the burner
  // as it is built.
  FakeFoxBurner burner;
  BurnLog log{burner};
};

// What the Bin/Cue burner shows for a drive: the first three characters, then
// the name from its 12th character without its last five.
QString formatted(const QString& name) { return name.left(3) + name.mid(11, name.size() - 11 - 5); }

}  // namespace

TEST_F(FakeFox, DriveNamesFollowTheDocumentedLayout) {
  EXPECT_EQ(burner.DriveCount(1), 3);
  QStringList shown;
  for (short i = 0; i < 3; ++i) shown << formatted(burner.DriveName(i));
  EXPECT_EQ(shown, QStringList({"D: FAKE DVD-ROM", "E: VENDOR CD-RW DRIVE 52X", "F: OTHER"}));
  short outside = 3;
  EXPECT_TRUE(burner.DriveName(outside).isEmpty());
  // "G: " and "[CD-RW] " take the first 11 characters and " (07)" the last five, so for this
  // 17-character name formatted would cut mid(11, 1), which is "X".
  EXPECT_EQ(foxDriveName("G", "X", 7), "G: [CD-RW] X (07)");
}

TEST_F(FakeFox, MediaAndStateAreThoseOfTheChosenDrive) {
  struct Case { const char* letter; const char* media; short state; };
  // State 0 is Empty and 1 Appendable. The letter matches in either case, and a letter without a
  // drive, Z, reads like a drive without a disc.
  const Case cases[] = {{"D", kNoDiscText, 0}, {"E", "CD-R", 0}, {"e", "CD-R", 0}, {"F", "DVD+RW", 1}, {"Z", kNoDiscText, 0}};
  for (const auto& c : cases) {
    burner.setDriveLetter(c.letter);
    EXPECT_EQ(burner.MediaTypeText(), c.media) << c.letter;
    EXPECT_EQ(burner.DiscState(), c.state) << c.letter;
  }
  burner.setDisc("E", "CD-RW", DiscState::Closed);
  burner.setDriveLetter("E");
  EXPECT_EQ(burner.MediaTypeText(), "CD-RW");
  EXPECT_EQ(burner.DiscState(), DiscState::Closed);
}

TEST_F(FakeFox, CallsAreRecordedWithTheirArguments) {
  short type = ProjectType::UdfVideoDvd;
  burner.SetProjectType(type);
  burner.ClearContent();
  burner.AddContentFolder("/movies/VIDEO_TS", "/", "*.*", 63, 0, 2);
  burner.AddContentFile("/images/a.cue", "/", "", 1, 0);
  burner.setEjectAfterBurn("True");
  EXPECT_EQ(burner.callNames(),
            QStringList({"SetProjectType", "ClearContent", "AddContentFolder", "AddContentFile", "EjectAfterBurn"}));
  EXPECT_EQ(burner.callText(0), "SetProjectType(5)");
  EXPECT_EQ(burner.callText(2), "AddContentFolder(/movies/VIDEO_TS, /, *.*, 63, 0, 2)");
  // callText writes 63 and 2 alike as plain numbers, so only the stored type shows the width each
  // argument was recorded with.
  EXPECT_EQ(burner.calls()[2].arguments[3].typeId(), QMetaType::Int);    // the 32-bit attributes
  EXPECT_EQ(burner.calls()[2].arguments[5].typeId(), QMetaType::Short);  // the 16-bit layout
  EXPECT_EQ(burner.callText(3), "AddContentFile(/images/a.cue, /, , 1, 0)");
  EXPECT_EQ(burner.projectType(), ProjectType::UdfVideoDvd);
  EXPECT_EQ(burner.EjectAfterBurn(), "True");
}

TEST_F(FakeFox, ABurnReportsItsProgressAfterReturningThenFinishesOnce) {
  burner.setDriveLetter("E");
  burner.AddContentFile("/images/a.cue", "/", "", 1, 0);
  burner.PrepareImage();
  burner.setBurnScript({10.0f, 60.5f, 100.0f});
  burner.Burn();
  EXPECT_TRUE(log.lines.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.finished == 1; }));
  // Gives a second Finished time to arrive, which the exact list below would then show.
  QTest::qWait(10);
  EXPECT_EQ(log.lines, QStringList({"Progress 10", "Progress 60.5", "Progress 100", "Finished "}));
  EXPECT_EQ(burner.DiscState(), DiscState::Closed);

  // Only the lines start afresh: finished keeps counting, so the second burn is over at 2.
  log.lines.clear();
  burner.setDisc("E", "CD-R", DiscState::Empty);
  burner.setBurnScript({50.0f}, "Write error on sector 1234");
  burner.BurnIsoFile("/images/b.iso");
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.finished == 2; }));
  EXPECT_EQ(log.lines, QStringList({"Progress 50", "Finished Write error on sector 1234"}));
  EXPECT_EQ(burner.DiscState(), DiscState::Empty);  // a failed burn leaves the disc as it was
}

TEST_F(FakeFox, AbortEndsARunningBurnOnceAndDoesNothingOtherwise) {
  burner.Abort();  // nothing runs
  QTest::qWait(10);
  EXPECT_TRUE(log.lines.isEmpty());

  burner.setDriveLetter("E");
  burner.AddContentFolder("/movies/VIDEO_TS", "/", "*.*", 63, 0, 2);
  burner.setBurnScript({20.0f});
  // Keeps the burn running after its last progress report, so that Abort below meets a burn in
  // progress and not one that has ended.
  burner.setHoldBeforeFinish(true);
  burner.Burn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines.size() == 1; }));
  EXPECT_TRUE(burner.isBurning());
  burner.Abort();
  burner.Abort();
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.finished == 1; }));
  burner.Abort();  // after the end: the form's status dialog does this
  QTest::qWait(20);
  EXPECT_EQ(log.lines, QStringList({"Progress 20", QString("Finished ") + FakeFoxBurner::kAbortedText}));
  // All four calls count, also those that found nothing to stop: one before the burn, two in a row
  // to end it and one after.
  EXPECT_EQ(burner.abortCalls(), 4);
}

TEST_F(FakeFox, BurnsThatCannotRunFinishWithAnError) {
  struct Case { const char* letter; bool content; const char* error; };
  const Case cases[] = {{"Z", true, "No drive selected."}, {"D", true, "No disc in the drive."}, {"E", false, "Nothing to burn."}};
  for (const auto& c : cases) {
    // Drops the file added for the case before; otherwise E, the one case without content, would
    // have something to burn.
    burner.ClearContent();
    burner.setDriveLetter(c.letter);
    if (c.content) burner.AddContentFile("/a.cue", "/", "", 1, 0);
    const int before = log.finished;
    burner.Burn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.finished == before + 1; }));
    EXPECT_EQ(log.lines.last(), QString("Finished ") + c.error);
  }
}

TEST(FoxBurnerFactory, CreatesFakesWhileInstalledAndADrivelessBurnerOtherwise) {
  QObject owner;
  {
    ScopedFakeFoxBurnerFactory factory([](FakeFoxBurner& fake) { fake.addDrive({"D"}); });
    FoxBurner* first = FoxBurner::create(&owner);
    FoxBurner* second = FoxBurner::create(&owner);
    ASSERT_EQ(factory.created().size(), 2);
    EXPECT_EQ(factory.created()[0], first);
    EXPECT_EQ(second->DriveCount(1), 1);
    EXPECT_EQ(first->parent(), &owner);
  }
  // The factory has gone out of scope, so create no longer makes fakes and this burner has no
  // drive D to choose.
  FoxBurner* plain = FoxBurner::create(&owner);
  EXPECT_EQ(plain->DriveCount(1), 0);
  plain->setDriveLetter("D");
  EXPECT_EQ(plain->MediaTypeText(), kNoDiscText);
  int finished = 0;
  QObject::connect(plain, &FoxBurner::Finished, [&](const QString& text) {
    EXPECT_FALSE(text.isEmpty());
    ++finished;
  });
  plain->Burn();
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished == 1; }));
}
