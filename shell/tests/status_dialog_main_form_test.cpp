// The status dialog against the real main window and a current project form.
#include "main_form_fixture.h"

#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/shell_dialogs.h"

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
  int cancels = 0;
  bool nestedUnloadResult = true;
  void Cancel() override {
    ++cancels;
    nestedUnloadResult = forms().unload("BurnStatusDialog");
    shell().setMainWindowVisible(true);
  }
};

class StatusDialogMainFormTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    main = &start();
    registerShellDialogs(forms(), *main);
    form = new CancellingProjectForm(*main);
    forms().load(form, "FormCancelling");
    main->mdiArea()->addSubWindow(form)->show();
    main->formShowing = form;
    main->show();
  }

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
  for (const Case c : {Case{99.9, 1}, Case{0, 1}, Case{100, 0}}) {
    SCOPED_TRACE(c.percent);
    form->cancels = 0;
    BurnStatusDialog* dialog = startJob(c.percent);
    EXPECT_TRUE(forms().unload(dialog));
    EXPECT_EQ(form->cancels, c.cancels);
    if (c.cancels) {
      EXPECT_FALSE(form->nestedUnloadResult) << "unload inside unload returns at once";
    }
    EXPECT_EQ(forms().find("BurnStatusDialog"), nullptr);
  }
}

TEST_F(StatusDialogMainFormTest, ClosingTheMainWindowUnloadsTheDialogWithoutCancellingAnUnloadedForm) {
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
  main->formShowing = nullptr;
  QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
  EXPECT_TRUE(forms().unload(dialog));
  EXPECT_EQ(form->cancels, 0);
}

}  // namespace
}  // namespace vantiro::shell::testing
