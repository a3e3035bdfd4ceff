// A termination signal ends the program as Close does while a job runs: the
// job stops through its own Cancel, and the windows close once it has wound down.
#include "main_form_fixture.h"

#include <QSignalSpy>
#include <QTimer>

namespace vantiro::shell::testing {
namespace {

// A form whose job runs inside its command, pumping messages, and keeps the
// main window from closing until its loop has returned (as the audio converter does).
class LoopingJobForm : public ProjectForm {
 public:
  using ProjectForm::ProjectForm;
  int cancels = 0;
  bool running = false;
  void Cancel() override {
    ++cancels;
    running = false;
  }
};

class MainFormEndingTest : public MainFormTest {};

}  // namespace

TEST_F(MainFormEndingTest, AJobIsCancelledAndTheWindowsCloseOnlyOnceItHasWoundDown) {
  MainForm& main = start();
  main.show();
  auto* form = new LoopingJobForm(main);
  forms::forms().load(form, "FormJob");
  main.mdiArea()->addSubWindow(form)->show();
  main.formShowing = form;

  QStringList events;
  QSignalSpy closed(&main, &MainForm::closed);
  QObject::connect(&main, &MainForm::closed, [&] { events << "closed"; });
  // Two signals in a row, the second while the first is still being handled.
  QTimer::singleShot(0, &main, [&] {
    main.endProgram();
    main.endProgram();
  });

  form->mblnUnloadOk = false;
  form->running = true;
  while (form->running) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  events << "job loop ended";
  EXPECT_EQ(closed.count(), 0) << "the windows closed under the running job";
  form->mblnUnloadOk = true;

  ASSERT_TRUE(closed.count() == 1 || closed.wait(10000));
  EXPECT_EQ(events, (QStringList{"job loop ended", "closed"}));
  EXPECT_EQ(form->cancels, 1);
  EXPECT_TRUE(main.isEnding());
  EXPECT_FALSE(main.isVisible());
  EXPECT_EQ(forms::forms().find("FormJob"), nullptr);
  EXPECT_EQ(core::SettingsStore().getSetting("Settings", "MainLeft", "<missing>"), "400");
}

// Close refuses while no project is current or the form holds it; a signal
// still ends the program, and unloads every other window on its way.
TEST_F(MainFormEndingTest, TheProgramEndsEvenWhereCloseWouldBeRefused) {
  struct Case {
    const char* name;
    bool withProject;
  };
  for (const Case c : {Case{"no project", false}, Case{"idle project", true}}) {
    SCOPED_TRACE(c.name);
    vantiro::testing::resetSandbox();
    MainForm& main = start();
    main.show();
    if (c.withProject) addProject(main);
    forms::forms().registerForm("Dialog", [] { return new forms::FormDialog; });
    forms::forms().load("Dialog");
    QSignalSpy closed(&main, &MainForm::closed);
    main.endProgram();
    ASSERT_TRUE(closed.wait(10000));
    EXPECT_EQ(forms::forms().find("Dialog"), nullptr);
    EXPECT_EQ(forms::forms().find("FormTest"), nullptr);
    EXPECT_EQ(core::SettingsStore().getSetting("Settings", "MainTop", "<missing>"), "400");
    main.endProgram();
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 1);
  }
}

}  // namespace vantiro::shell::testing
