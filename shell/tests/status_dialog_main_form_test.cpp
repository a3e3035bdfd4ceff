// The status dialog against the real main window and a current project form.
#include "main_form_fixture.h"

#include "vantiro/core/power_off.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/shell_dialogs.h"
#include "vantiro/shell/shut_down.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace vantiro::shell::testing {
namespace {

using forms::forms;

// A burner form whose Cancel ends the job at once: it closes the status
// dialog and shows the main window again.
class CancellingProjectForm : public ProjectForm {
 public:
  using ProjectForm::ProjectForm;
  // The tests set this back to 0 between rows, since one form serves the whole test.
  int cancels = 0;
  // Holds what the unload inside Cancel returned; it keeps its old value when Cancel is not
  // called.
  bool nestedUnloadResult = true;
  void Cancel() override {
    ++cancels;
    // The result depends on who called Cancel. From the button, this call does the unload and
    // returns true; from an unload of the dialog already under way, it returns false at once.
    nestedUnloadResult = forms().unload("BurnStatusDialog");
    shell().setMainWindowVisible(true);
  }
};

// Sets up a real main window with a loaded project form as the current one, so that the dialog's
// calls go through the window to a form that counts them.
class StatusDialogMainFormTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    main = &start();
    // The dialogs must be registered before startJob loads one by name.
    registerShellDialogs(forms(), *main);
    form = new CancellingProjectForm(*main);
    forms().load(form, "FormCancelling");
    main->mdiArea()->addSubWindow(form)->show();
    // The dialog's Cancel goes to the form named here, and a null value means there is none to
    // tell.
    main->formShowing = form;
    main->show();
  }

  // Brings up a job as the tests need it: main window hidden, dialog shown, progress at the given
  // percent. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
  BurnStatusDialog* startJob(double percent) {
    main->setMainWindowVisible(false);
    auto* dialog = forms().loadAs<BurnStatusDialog>("BurnStatusDialog");
    dialog->show();
    EXPECT_TRUE(dialog->prgTotalProgress()->setValue(percent));
    return dialog;
  }

  RecordingMainForm* main = nullptr;
  CancellingProjectForm* form = nullptr;
};

TEST_F(StatusDialogMainFormTest, CancelButtonReachesTheFormOnceThoughItsCancelClosesTheDialog) {
  BurnStatusDialog* dialog = startJob(30);
  QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
  // The click calls Cancel, which unloads the dialog while the click is still being handled. That
  // unload happens at 30 percent and must not call Cancel a second time.
  EXPECT_EQ(form->cancels, 1);
  EXPECT_TRUE(form->nestedUnloadResult) << "the dialog was unloaded by the form's Cancel";
  EXPECT_EQ(forms().find("BurnStatusDialog"), nullptr);
  EXPECT_TRUE(main->isVisible());
}

TEST_F(StatusDialogMainFormTest, JobEndBelowFullPassesThroughTheFormsCancelOnce) {
  struct Case {
    double percent;
    int cancels;
  };
  // The limit is exactly 100: 99.9 and 0 both call Cancel once, and 100 does not.
  for (const Case c : {Case{99.9, 1}, Case{0, 1}, Case{100, 0}}) {
    SCOPED_TRACE(c.percent);
    form->cancels = 0;
    BurnStatusDialog* dialog = startJob(c.percent);
    EXPECT_TRUE(forms().unload(dialog));
    EXPECT_EQ(form->cancels, c.cancels);
    // At 100 Cancel does not run, so the flag would still hold the result of an earlier row.
    if (c.cancels) {
      EXPECT_FALSE(form->nestedUnloadResult) << "unload inside unload returns at once";
    }
    EXPECT_EQ(forms().find("BurnStatusDialog"), nullptr);
  }
}

TEST_F(StatusDialogMainFormTest, ClosingTheMainWindowUnloadsTheDialogWithoutCancellingAnUnloadedForm) {
  // At 50 percent, unloading the dialog would normally call Cancel on the current form. No call is
  // expected here because the project form is unloaded before it.
  startJob(50);
  main->close();
  EXPECT_EQ(forms().find("BurnStatusDialog"), nullptr);
  EXPECT_TRUE(form->isUnloaded());
  EXPECT_EQ(form->cancels, 0) << "the project form went first and stopped its own job";
}

TEST_F(StatusDialogMainFormTest, ShutDownBoxAndTimersReachTheMainWindow) {
  BurnStatusDialog* dialog = startJob(50);
  QTest::mouseClick(dialog->CheckShutDown, Qt::LeftButton);
  EXPECT_TRUE(main->isShutDown);
  QTest::mouseClick(dialog->CheckShutDown, Qt::LeftButton);
  EXPECT_FALSE(main->isShutDown);

  // The window is shown by hand first, so finding it hidden shows that the timer method did it.
  // The methods are called directly, which avoids waiting for the real timers.
  main->setMainWindowVisible(true);
  dialog->TimerCloseMainForm_Timer();
  EXPECT_FALSE(main->isVisible());

  ASSERT_TRUE(dialog->prgTotalProgress()->setValue(3));
  main->setMainWindowVisible(true);
  dialog->TimerUpDateStatus_Timer();
  EXPECT_FALSE(main->isVisible());
  EXPECT_EQ(dialog->windowTitle(), "3%");
}

TEST_F(StatusDialogMainFormTest, CancelWithNoCurrentFormDoesNothing) {
  BurnStatusDialog* dialog = startJob(10);
  // Both ways to Cancel are tried without a current form: the button, and an unload at 10 percent.
  main->formShowing = nullptr;
  QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
  EXPECT_TRUE(forms().unload(dialog));
  EXPECT_EQ(form->cancels, 0);
}

// "Turn Off Computer when done" belongs to the job whose dialog shows it: a
// box ticked in one job does not turn the computer off at the end of the next,
// whose dialog loads unticked. Each job ends the way the project forms end
// theirs: dialog unloaded, main window back, power-off when asked for.
TEST_F(StatusDialogMainFormTest, TheShutDownRequestBelongsToTheJobWhoseDialogShowsIt) {
  core::RecordingPowerOff powerOff;
  core::PowerOffService* previous = core::installPowerOffService(&powerOff);
  auto endJob = [&](BurnStatusDialog* dialog) {
    // Filling the total bar first lets the unload pass as a finished job, without a call to
    // Cancel. The configuration says which bar is the total, and a dialog may have none by that
    // name.
    if (auto* total = dialog->bar(dialog->config().totalBar)) total->setValue(100);
    forms().unload(dialog);
    main->setMainWindowVisible(true);
    // Read after the unload, so the request has to outlast the dialog that made it.
    if (main->isShutDown) ShutDownWindows();
  };
  for (const char* name : {"BurnStatusDialog", "StatusDialogVideoConversion", "BurnStatusDialogVideoDVD",
                           "BurnStatusDialogVideo"}) {
    SCOPED_TRACE(name);
    powerOff.requests = 0;
    // Clears what the dialog before left, so each name starts with no request and no count.
    main->isShutDown = false;

    auto* first = forms().loadAs<BurnStatusDialog>(name);
    ASSERT_NE(first, nullptr);
    first->show();
    QTest::mouseClick(first->CheckShutDown, Qt::LeftButton);
    ASSERT_TRUE(main->isShutDown);
    endJob(first);
    EXPECT_EQ(powerOff.requests, 1) << "the ticked job turns the computer off";

    auto* second = forms().loadAs<BurnStatusDialog>(name);
    ASSERT_NE(second, nullptr);
    second->show();
    EXPECT_FALSE(second->CheckShutDown->isChecked());
    // endJob does not clear the flag, so it was still true after the first job. Bringing up the
    // second dialog must have reset it.
    EXPECT_FALSE(main->isShutDown) << "the request matches the unticked box";
    endJob(second);
    EXPECT_EQ(powerOff.requests, 1) << "the next job does not";
    // Lets deferred deletes finish before the next kind of dialog is loaded.
    flushDeletes();
  }
  // The recorder is a local object, so the former service must be back in place before it is
  // destroyed.
  core::installPowerOffService(previous);
}

}  // namespace
}  // namespace vantiro::shell::testing
