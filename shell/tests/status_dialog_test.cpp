// The status dialog family as tables of its rules, against a fake shell.
#include "vantiro/core/twips.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/disable_close_button.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/shell_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace vantiro::shell {
namespace {

using forms::FloatProgressBar;
using forms::forms;

// A shell whose Cancel can run a job form's reaction.
class ScriptedShell : public FakeShellApi {
 public:
  // Runs at the end of each Cancel call when set; while it is empty, Cancel does just what the
  // plain fake does.
  std::function<void()> onCancel;
  void Cancel() override {
    // The base goes first, so the call is already counted when the reaction runs and perhaps
    // unloads the very dialog that asked.
    FakeShellApi::Cancel();
    if (onCancel) onCancel();
  }
};

// Each test starts from an emptied form registry whose dialogs are registered against this
// fixture's shell, so what a dialog does to the main window, the power-off flag or Cancel can be
// read straight from the fake.
class StatusDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms().reset();
    registerShellDialogs(forms(), shell);
  }
  void TearDown() override {
    // A reaction may capture a test's locals by reference, and those are gone by now; clearing it
    // first keeps the deletions below from ever running it.
    shell.onCancel = nullptr;
    for (forms::Form* form : forms().loadedForms()) delete form->widget();
    // Objects given to deleteLater wait for an event loop, and none turns between tests, so
    // pending deletions are forced here before the registry is emptied.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms().reset();
  }

  // A failed load is recorded with EXPECT and returned as null, because gtest's ASSERT macros need
  // a function returning void. A caller that must stop on null has to assert it itself.
  BurnStatusDialog* load(const QString& name) {
    auto* dialog = forms().loadAs<BurnStatusDialog>(name);
    EXPECT_NE(dialog, nullptr) << name.toStdString();
    return dialog;
  }

  // Sets the range before the value, so that a value such as 150 of 300 is applied to its own
  // limits and not to the loaded 0 to 100. A failing ASSERT ends this helper, not the test that
  // called it.
  static void setBar(FloatProgressBar* bar, double minimum, double maximum, double value) {
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->setRange(minimum, maximum));
    ASSERT_TRUE(bar->setValue(value));
  }

  // Handed to the dialogs in SetUp and destroyed after TearDown, so it outlives the loaded dialogs
  // that are deleted there.
  ScriptedShell shell;
};

// What one member of the family must look like right after loading. Sizes are in twips, 1440 to
// the inch: at 96 dpi a pixel is 15 twips, so 7590 by 4260 is 506 by 284 pixels.
struct MemberCase {
  const char* name;
  int widthTwips;
  int heightTwips;
  std::vector<std::pair<const char*, const char*>> labels;  // name, design-time text
  std::vector<const char*> bars;
  // The expected stageOfCompletion after loading: 1 for the DVD dialog, 0 for the other three.
  short stage;
};

TEST_F(StatusDialogTest, EveryMemberLoadsWithItsControlsSizeAndLoadSteps) {
  const std::vector<MemberCase> members = {
      {"BurnStatusDialog", 7590, 4260, {{"lblTotalWritten", "Total Burned"}}, {"prgTotalProgress"}, 0},
      {"StatusDialogVideoConversion",
       7725,
       5055,
       {{"LabelTotalWritten", "Total Progress"}, {"LabelTrackWritten", "Decoding Video"}},
       {"TotalProgress", "ProgressBarVideoDecoder"},
       0},
      {"BurnStatusDialogVideoDVD",
       7725,
       5355,
       {{"Label1", "Burning DVD"},
        {"LabelTotalWritten", "Creating DVD File Structure"},
        {"LabelTrackWritten", "Decoding Video"}},
       {"TotalProgress", "ProgressBarVideoDecoder", "ProgressBarBurningDVD"},
       1},
      {"BurnStatusDialogVideo",
       7725,
       5055,
       {{"LabelTrackWritten", "Decoding Video"}, {"LabelTotalWritten", "Creating DVD File Structure"}},
       {"ProgressBarVideoDecoder", "TotalProgress"},
       0},
  };
  // The bar names of the whole family together, so the loop below also proves that a member lacks
  // the bars belonging to the others.
  const QStringList allBars = {"prgTotalProgress", "TotalProgress", "ProgressBarVideoDecoder",
                               "ProgressBarBurningDVD"};

  for (const MemberCase& member : members) {
    SCOPED_TRACE(member.name);
    BurnStatusDialog* dialog = load(member.name);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Status");
    EXPECT_EQ(dialog->size(), QSize(core::twipsToPixels(member.widthTwips), core::twipsToPixels(member.heightTwips)));
    EXPECT_EQ(dialog->LabelStatus->text(), "");
    EXPECT_EQ(dialog->btnCancel->text(), "Cancel");
    EXPECT_EQ(dialog->CheckShutDown->text(), "Turn Off Computer when done");
    EXPECT_FALSE(dialog->CheckShutDown->isChecked());
    EXPECT_EQ(dialog->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(dialog->stageOfCompletion, member.stage);
    EXPECT_EQ(dialog->closeTimerTicks(), 0);
    EXPECT_EQ(dialog->percentShown(), 0);
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Used as a probe: a false result means there was no close command left to remove, so loading
    // had removed it.
    EXPECT_FALSE(DisableCloseButton(dialog)) << "the close command is already gone";
    // Both timers run from loading on, but this test turns no event loop, so the title, tick count
    // and percentage checked above are still those set by the load.
    EXPECT_TRUE(dialog->TimerUpDateStatus->isActive());
    EXPECT_EQ(dialog->TimerUpDateStatus->interval(), 1000);
    EXPECT_TRUE(dialog->TimerCloseMainForm->isActive());
    EXPECT_EQ(dialog->TimerCloseMainForm->interval(), 2000);
    EXPECT_NE(dialog->Picture1, nullptr);
    for (const auto& [name, text] : member.labels) {
      ASSERT_NE(dialog->label(name), nullptr) << name;
      EXPECT_EQ(dialog->label(name)->text(), text);
    }
    for (const QString& name : allBars) {
      FloatProgressBar* bar = dialog->bar(name);
      // The comparison is between a QString and C strings, so it matches by text and not by
      // pointer.
      const bool expected = std::find(member.bars.begin(), member.bars.end(), name) != member.bars.end();
      EXPECT_EQ(bar != nullptr, expected) << name.toStdString();
      if (bar) {
        EXPECT_EQ(bar->minimum(), 0.0);
        EXPECT_EQ(bar->maximum(), 100.0);
        EXPECT_EQ(bar->value(), 0.0);
      }
    }
    EXPECT_TRUE(forms().unload(dialog));
  }
}

// Captions round halves to even: 2.5 gives 2%, 5.5 gives 6%. Hiding goes by the rounded number, so
// 4.5 counts as 4 and hides the main window, while 4.6 counts as 5 and does not.
TEST_F(StatusDialogTest, BurnStatusDialogCaptionFollowsItsBarAndHidesTheMainWindowBelowFive) {
  struct Case {
    double value;
    const char* caption;
    bool hidesMainWindow;
  };
  const Case cases[] = {
      {0.0, "0%", true},   {2.5, "2%", true},    {4.5, "4%", true},   {4.6, "5%", false},
      {5.0, "5%", false},  {5.5, "6%", false},   {42.0, "42%", false}, {99.5, "100%", false},
      {100.0, "100%", false},
  };
  BurnStatusDialog* dialog = load("BurnStatusDialog");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(dialog->prgTotalProgress()->setValue(c.value));
    // Shown again before each tick, so a hide left over from an earlier row cannot pass for one
    // made by this row.
    shell.mainVisible = true;
    dialog->TimerUpDateStatus_Timer();
    EXPECT_EQ(dialog->windowTitle(), c.caption);
    EXPECT_EQ(shell.mainVisible, !c.hidesMainWindow);
  }
}

TEST_F(StatusDialogTest, FirstStageMembersShowTheStageShareThenTheTotal) {
  // The first three numbers go to the decoder's bar, the fourth to the overall bar. The row with
  // minimum -1 exists so that a range can end at 0, making value and maximum both 0; that counts
  // as a full stage and shows the total, 42.4, as 42%.
  struct Case {
    double stageMinimum, stageMaximum, stageValue, total;
    const char* caption;
  };
  const Case cases[] = {
      {0, 100, 0, 80, "0%"},       // a fresh dialog: the first stage has not started
      {0, 60, 30, 0, "50%"},
      {0, 12, 3, 0, "25%"},
      {0, 3, 1, 0, "33%"},         // 33.3
      {0, 8, 1, 0, "12%"},         // 12.5: halves to even
      {0, 8, 3, 0, "38%"},         // 37.5
      {0, 100, 2.5, 0, "2%"},      // the value is rounded before dividing
      {0, 60, 60, 57.5, "58%"},    // stage full: the total, halves to even
      {0, 60, 60, 56.5, "56%"},
      {-1, 0, 0, 42.4, "42%"},     // value and maximum both 0
      {0, 100, 100, 100, "100%"},
  };
  for (const char* name : {"StatusDialogVideoConversion", "BurnStatusDialogVideo"}) {
    SCOPED_TRACE(name);
    BurnStatusDialog* dialog = load(name);
    // The last row must stay last: it leaves the caption at 100%, which the check after the loop
    // expects to find unchanged.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.caption);
      setBar(dialog->ProgressBarVideoDecoder(), c.stageMinimum, c.stageMaximum, c.stageValue);
      // The overall bar keeps its loaded range of 0 to 100 here, so its value is already a
      // percentage.
      ASSERT_TRUE(dialog->TotalProgress()->setValue(c.total));
      shell.mainVisible = true;
      dialog->TimerUpDateStatus_Timer();
      EXPECT_EQ(dialog->windowTitle(), c.caption);
      EXPECT_EQ(QString::number(dialog->percentShown()) + "%", c.caption);
      EXPECT_TRUE(shell.mainVisible) << "this rule leaves the main window alone";
    }
    // A stage maximum that rounds to 0 gives no percentage: the last one stays.
    setBar(dialog->ProgressBarVideoDecoder(), 0, 0.4, 0);
    dialog->TimerUpDateStatus_Timer();
    EXPECT_EQ(dialog->windowTitle(), "100%");
    forms().unload(dialog);
  }
}

// The audio converter's overall bar counts files: once the current file's bar is
// full, the caption is the share of the batch done, never the count itself.
TEST_F(StatusDialogTest, AnOverallBarCountingFilesReadsAsItsShareOfTheBatch) {
  // The share is rounded to a whole percent: 2 of 3 is 66.7 and shows 67%, 1 of 300 is 0.33 and
  // shows 0%. 299 of 300 is 99.67, so 100% can appear one file before the end.
  struct Case {
    int files, done;
    const char* caption;
  };
  const Case cases[] = {
      {3, 0, "0%"},     {3, 1, "33%"},     {3, 2, "67%"},     {3, 3, "100%"},
      {300, 1, "0%"},   {300, 111, "37%"}, {300, 222, "74%"}, {300, 299, "100%"},
      {300, 300, "100%"},
  };
  BurnStatusDialog* dialog = load("StatusDialogVideoConversion");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.done << " of " << c.files);
    // The current file's bar is filled, since below its maximum the caption would come from this
    // bar and not from the count of files.
    setBar(dialog->ProgressBarVideoDecoder(), 0, 100, 100);
    setBar(dialog->TotalProgress(), 0, c.files, c.done);
    dialog->TimerUpDateStatus_Timer();
    EXPECT_EQ(dialog->windowTitle(), c.caption);
  }
  forms().unload(dialog);

  // A single-bar dialog whose bar does not run to 100 reads the same way.
  BurnStatusDialog* burn = load("BurnStatusDialog");
  // 150 is the raw value and 50 its share of 300, so a caption taken from the value alone would
  // fail here.
  setBar(burn->prgTotalProgress(), 0, 300, 150);
  burn->TimerUpDateStatus_Timer();
  EXPECT_EQ(burn->windowTitle(), "50%");
  forms().unload(burn);
}

// The bars hold values that would act under the other members' rules: 30 of 60 would caption 50%,
// and a 3 would hide the main window. An update tick must change neither these nor the stage
// number set by the burn.
TEST_F(StatusDialogTest, DvdDialogKeepsItsCaptionAndLeavesTheMainWindowAlone) {
  BurnStatusDialog* dialog = load("BurnStatusDialogVideoDVD");
  setBar(dialog->ProgressBarVideoDecoder(), 0, 60, 30);
  ASSERT_TRUE(dialog->TotalProgress()->setValue(3));
  ASSERT_TRUE(dialog->ProgressBarBurningDVD()->setValue(1));
  dialog->stageOfCompletion = 3;
  dialog->TimerUpDateStatus_Timer();
  EXPECT_EQ(dialog->windowTitle(), "Status");
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(dialog->stageOfCompletion, 3);
}

// Calls the timer's handler directly, so no time passes. A newly loaded dialog counts from 0,
// hides the main window on ticks 1, 2 and 3, and stops the timer on the third.
TEST_F(StatusDialogTest, CloseTimerHidesTheMainWindowOnItsFirstThreeTicksOnly) {
  for (const char* name : {"BurnStatusDialog", "StatusDialogVideoConversion", "BurnStatusDialogVideoDVD",
                           "BurnStatusDialogVideo"}) {
    SCOPED_TRACE(name);
    BurnStatusDialog* dialog = load(name);
    for (short tick = 1; tick <= 3; ++tick) {
      shell.mainVisible = true;
      dialog->TimerCloseMainForm_Timer();
      EXPECT_FALSE(shell.mainVisible) << "tick " << tick;
      EXPECT_EQ(dialog->closeTimerTicks(), tick);
      EXPECT_EQ(dialog->TimerCloseMainForm->isActive(), tick < 3);
    }
    // The caption timer is independent of the close timer and goes on after it has stopped.
    EXPECT_TRUE(dialog->TimerUpDateStatus->isActive());
    forms().unload(dialog);
  }
}

// Two dialogs share one shell. Once three ticks have used up both close timers, just the update
// tick can still hide the main window, and it does so for the burn dialog at 4.4, which rounds to
// 4, but not at 5.
TEST_F(StatusDialogTest, MainWindowShownAfterTheCloseTimerStoppedStaysUnlessTheBurnBarIsBelowFive) {
  BurnStatusDialog* burn = load("BurnStatusDialog");
  BurnStatusDialog* video = load("StatusDialogVideoConversion");
  for (int i = 0; i < 3; ++i) {
    burn->TimerCloseMainForm_Timer();
    video->TimerCloseMainForm_Timer();
  }
  shell.mainVisible = true;
  video->TimerUpDateStatus_Timer();
  EXPECT_TRUE(shell.mainVisible);
  ASSERT_TRUE(burn->prgTotalProgress()->setValue(5));
  burn->TimerUpDateStatus_Timer();
  EXPECT_TRUE(shell.mainVisible);
  ASSERT_TRUE(burn->prgTotalProgress()->setValue(4.4));
  burn->TimerUpDateStatus_Timer();
  EXPECT_FALSE(shell.mainVisible);
}

// Uses the conversion dialog because its caption rule leaves the main window alone. The burn
// dialog at 0% would hide it on each one-second update and mask the close timer's ticks.
TEST_F(StatusDialogTest, RealTimersHideTheMainWindowAtTwoFourAndSixSecondsThenStop) {
  BurnStatusDialog* dialog = load("StatusDialogVideoConversion");
  dialog->show();
  for (int tick = 1; tick <= 3; ++tick) {
    shell.mainVisible = true;
    // The limit of 3000 ms is longer than one 2000 ms interval and shorter than two, so each wait
    // covers a single tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.mainVisible; }, 3000)) << "tick " << tick;
  }
  EXPECT_EQ(dialog->closeTimerTicks(), 3);
  EXPECT_FALSE(dialog->TimerCloseMainForm->isActive());
  shell.mainVisible = true;
  // Longer than another full interval, so a fourth tick would have hidden the window by now.
  QTest::qWait(2500);
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(dialog->windowTitle(), "0%") << "the one-second timer has written the caption";
}

TEST_F(StatusDialogTest, ShutDownBoxSetsTheFlagOnEveryChange) {
  for (const char* name : {"BurnStatusDialog", "StatusDialogVideoConversion", "BurnStatusDialogVideoDVD",
                           "BurnStatusDialogVideo"}) {
    SCOPED_TRACE(name);
    BurnStatusDialog* dialog = load(name);
    dialog->show();
    shell.shutDown = false;
    QTest::mouseClick(dialog->CheckShutDown, Qt::LeftButton);
    EXPECT_TRUE(shell.shutDown);
    QTest::mouseClick(dialog->CheckShutDown, Qt::LeftButton);
    EXPECT_FALSE(shell.shutDown) << "clicked twice";
    // Changes the state from code, without a click, to show that the flag follows the box's state
    // and not the mouse.
    dialog->CheckShutDown->setCheckState(Qt::Checked);
    EXPECT_TRUE(shell.shutDown);
    dialog->CheckShutDown->setTristate(true);
    // Qt keeps isChecked() true for a partially checked box and does not emit toggled on the way
    // from checked, so the flag drops only if the handler looks at the check state itself.
    dialog->CheckShutDown->setCheckState(Qt::PartiallyChecked);
    EXPECT_FALSE(shell.shutDown) << "only a checked box asks for the power-off";
    forms().unload(dialog);
  }
}

TEST_F(StatusDialogTest, CancelButtonAsksTheShellOnceAndTheDialogStays) {
  for (const char* name : {"BurnStatusDialog", "StatusDialogVideoConversion", "BurnStatusDialogVideoDVD",
                           "BurnStatusDialogVideo"}) {
    SCOPED_TRACE(name);
    // Reset for each member, because unloading the burn dialog with its bar at 0 calls Cancel once
    // more at the end of its pass.
    shell.cancelCalls = 0;
    BurnStatusDialog* dialog = load(name);
    dialog->show();
    QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    EXPECT_EQ(shell.cancelCalls, 1);
    // Cancel is merely a request to the shell; the dialog stays loaded until someone unloads it.
    EXPECT_EQ(forms().find(name), dialog);
    forms().unload(dialog);
  }
}

// The bar is compared unrounded: 99.9 would be captioned 100% but still cancels, and exactly 100
// does not. The other three members unload at 10 without asking.
TEST_F(StatusDialogTest, UnloadingBelowAFullBarCancelsOnlyForTheBurnDialog) {
  struct Case {
    const char* name;
    double total;
    int cancels;
  };
  const Case cases[] = {
      {"BurnStatusDialog", 99.9, 1},          {"BurnStatusDialog", 100.0, 0},
      {"BurnStatusDialog", 0.0, 1},           {"StatusDialogVideoConversion", 10.0, 0},
      {"BurnStatusDialogVideoDVD", 10.0, 0}, {"BurnStatusDialogVideo", 10.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.total));
    shell.cancelCalls = 0;
    BurnStatusDialog* dialog = load(c.name);
    // The overall bar has a different name in different members, so it is looked up through the
    // dialog's own configuration.
    ASSERT_TRUE(dialog->bar(dialog->config().totalBar)->setValue(c.total));
    EXPECT_TRUE(forms().unload(dialog));
    EXPECT_EQ(shell.cancelCalls, c.cancels);
    // The dialog is read after its unload, so this and the next check need unloading to leave the
    // object alive for the moment.
    EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(dialog->TimerUpDateStatus->isActive());
    EXPECT_EQ(forms().find(c.name), nullptr);
  }
}

// The outer unload finds the bar at 40 and calls Cancel, whose reaction unloads the same dialog by
// name. That nested call must return false without cancelling again, after which the outer one
// completes.
TEST_F(StatusDialogTest, JobFormUnloadingTheDialogFromInsideCancelIsAskedOnce) {
  BurnStatusDialog* dialog = load("BurnStatusDialog");
  ASSERT_TRUE(dialog->prgTotalProgress()->setValue(40));
  // Starts as true, so only the nested call can turn it false; a reaction that never ran would
  // fail the check.
  bool nestedUnload = true;
  // The job form's Cancel closes the dialog, as its end-of-job routine does.
  shell.onCancel = [&] { nestedUnload = forms().unload("BurnStatusDialog"); };
  EXPECT_TRUE(forms().unload(dialog));
  EXPECT_EQ(shell.cancelCalls, 1);
  EXPECT_FALSE(nestedUnload) << "the nested unload returns at once";
  EXPECT_EQ(forms().find("BurnStatusDialog"), nullptr);
}

TEST_F(StatusDialogTest, NeitherEscapeNorTheWindowSystemClosesTheDialog) {
  BurnStatusDialog* dialog = load("BurnStatusDialog");
  dialog->show();
  // The native window must exist before the close request below, since windowHandle() is null
  // until it has been created.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  // A plain QDialog rejects itself on Escape, so this key has to be swallowed for the dialog to
  // stay.
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_EQ(forms().find("BurnStatusDialog"), dialog);
  // What the window system sends for the title bar's close button or Alt+F4.
  QCloseEvent closeRequest;
  QCoreApplication::sendEvent(dialog->windowHandle(), &closeRequest);
  // A QCloseEvent starts out accepted, so false here means that the dialog actively refused it.
  EXPECT_FALSE(closeRequest.isAccepted());
  EXPECT_EQ(forms().find("BurnStatusDialog"), dialog);
  EXPECT_TRUE(dialog->isVisible());
  // The bar is at 0, where an unload would have called Cancel, so a count of 0 also shows that no
  // unload was begun.
  EXPECT_EQ(shell.cancelCalls, 0);
}

// Tries a resize that widens and shortens at once, then a setGeometry that also moves the window.
// The size is compared straight after each call, so it must snap back within the call and not on a
// later event.
TEST_F(StatusDialogTest, SizeSnapsBackWhateverResizesIt) {
  for (const char* name : {"BurnStatusDialog", "StatusDialogVideoConversion", "BurnStatusDialogVideoDVD",
                           "BurnStatusDialogVideo"}) {
    SCOPED_TRACE(name);
    BurnStatusDialog* dialog = load(name);
    dialog->show();
    const QSize fixed = dialog->size();
    dialog->resize(fixed.width() + 150, fixed.height() - 40);
    EXPECT_EQ(dialog->size(), fixed);
    dialog->setGeometry(10, 10, 80, 60);
    EXPECT_EQ(dialog->size(), fixed);
    forms().unload(dialog);
  }
}

// The load steps leave the status label empty, so text that survives the second load proves that
// they did not run again on the loaded dialog.
TEST_F(StatusDialogTest, LoadingALoadedMemberGivesTheSameDialog) {
  BurnStatusDialog* first = load("BurnStatusDialogVideo");
  first->LabelStatus->setText("Preparing Image...");
  EXPECT_EQ(load("BurnStatusDialogVideo"), first);
  EXPECT_EQ(first->LabelStatus->text(), "Preparing Image...");
}

}  // namespace
}  // namespace vantiro::shell
