// A termination signal ends the program as Close does while a job runs: the
// job stops through its own Cancel, and the windows close once it has wound down.
#include "main_form_fixture.h"

#include "vantiro/forms/prompts.h"

#include <QSignalSpy>
#include <QTimer>

#include <optional>

namespace vantiro::shell::testing {
namespace {

// A form whose job runs inside its command, pumping messages, as the audio
// converter's does, and asks the user a question once its loop has ended.
class LoopingJobForm : public ProjectForm {
 public:
  using ProjectForm::ProjectForm;
  int cancels = 0;
  bool running = false;
  QStringList* events = nullptr;
  std::optional<forms::MsgAnswer> answer;

  void Cancel() override {
    ++cancels;
    running = false;
  }
  void burnDisc() override { runJob(); }

  void runJob() {
    running = true;
    while (running) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    *events << "job loop ended";
    answer = forms::prompts().messageBox("These files were not converted:", forms::MsgButtons::OkCancel);
    *events << "asked";
  }
};

// A form whose job runs on from the event loop, as a burn does: its Cancel
// asks the job to stop, and the job reports its end a moment later.
class ReportingJobForm : public ProjectForm {
 public:
  using ProjectForm::ProjectForm;
  bool running = false;
  QStringList* events = nullptr;

  void burnDisc() override { running = true; }
  void Cancel() override {
    QTimer::singleShot(300, this, [this] {
      running = false;
      *events << "job ended";
    });
  }
  bool isJobRunning() const override { return running; }
};

class MainFormEndingTest : public MainFormTest {};

}  // namespace

// The job stops through its own Cancel; its question is answered as its
// close box would answer it; the windows close only once the job is over.
TEST_F(MainFormEndingTest, AJobIsCancelledAndTheWindowsCloseOnlyOnceItHasWoundDown) {
  struct Case {
    const char* name;
    bool fromCommand;  // runs inside the routed command (else from the form's own button)
    bool holdsClose;   // the form keeps the main window from closing while it runs
  };
  const Case cases[] = {{"inside its command", true, false}, {"holding the close", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vantiro::testing::resetSandbox();
    MainForm& main = start();
    main.show();
    auto* form = new LoopingJobForm(main);
    forms::forms().load(form, "FormJob");
    main.mdiArea()->addSubWindow(form)->show();
    main.formShowing = form;

    QStringList events;
    form->events = &events;
    QSignalSpy closed(&main, &MainForm::closed);
    QObject::connect(&main, &MainForm::closed, [&] { events << "closed"; });
    // Two signals in a row, the second while the first is still being handled.
    QTimer::singleShot(0, &main, [&] {
      main.endProgram();
      main.endProgram();
    });

    form->mblnUnloadOk = !c.holdsClose;
    if (c.fromCommand) {
      main.routeCommand("Burn Disc");
    } else {
      form->runJob();
    }
    EXPECT_EQ(closed.count(), 0) << "the windows closed under the running job";
    form->mblnUnloadOk = true;

    ASSERT_TRUE(closed.count() == 1 || closed.wait(10000));
    EXPECT_EQ(events, (QStringList{"job loop ended", "asked", "closed"}));
    EXPECT_EQ(form->answer, forms::MsgAnswer::Cancel);
    EXPECT_EQ(form->cancels, 1);
    EXPECT_TRUE(main.isEnding());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(forms::forms().find("FormJob"), nullptr);
    EXPECT_EQ(core::SettingsStore().getSetting("Settings", "MainLeft", "<missing>"), "400");
  }
}

// A burn's Cancel only asks it to stop: the windows close once it has
// reported its end, so its cancelled ending still runs.
TEST_F(MainFormEndingTest, TheEndWaitsForAJobThatReportsItsEndLater) {
  MainForm& main = start();
  main.show();
  auto* form = new ReportingJobForm(main);
  forms::forms().load(form, "FormJob");
  main.mdiArea()->addSubWindow(form)->show();
  main.formShowing = form;
  QStringList events;
  form->events = &events;
  QObject::connect(&main, &MainForm::closed, [&] { events << "closed"; });
  QSignalSpy closed(&main, &MainForm::closed);

  main.routeCommand("Burn Disc");
  main.endProgram();
  ASSERT_TRUE(closed.wait(10000));
  EXPECT_EQ(events, (QStringList{"job ended", "closed"}));
  EXPECT_EQ(forms::forms().find("FormJob"), nullptr);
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
