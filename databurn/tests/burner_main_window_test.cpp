// The image burners, the eraser and the Bin/Cue burner opened by the real
// main window in place of their stand-ins, and reached by its commands.
#include "data_burner_fixture.h"

#include "vantiro/databurn/form_bin_burner.h"
#include "vantiro/databurn/form_erase.h"
#include "vantiro/databurn/form_image_burner.h"
#include "vantiro/foxburner/fake_fox_burner.h"
#include "vantiro/shell/main_form.h"

namespace vantiro::databurn::testing {
namespace {

class BurnerMainWindowTest : public DataBurnerTest {
 protected:
  // Deletes the window while both fake factories still exist, since they are members and go only
  // with the fixture object. A test that never calls startMain leaves main null, which the check
  // and delete both allow for.
  void TearDown() override {
    if (main) main->unLoadAllForms();
    delete main;
    // With no receiver given, this delivers the waiting deferred deletions of all objects. No
    // event loop runs here to do it, so objects would otherwise outlive the window they were made
    // for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DataBurnerTest::TearDown();
  }

  shell::MainForm& startMain() {
    // Both fakes are installed before the window and its forms exist, and both offer a drive D, so
    // a form finds a recorder whichever of the two engines it uses.
    engines = std::make_unique<dvdenginex::ScopedFakeEngineFactory>(
        [](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("D", "Recorder")); });
    fox = std::make_unique<foxburner::ScopedFakeFoxBurnerFactory>(
        [](foxburner::FakeFoxBurner& f) { f.addDrive({"D", "FAKE CD-RW WRITER", "CD-R"}); });
    main = new shell::MainForm;
    forms::forms().load(main, "MainForm");
    shell::registerShellDialogs(forms::forms(), *main);
    // Registers the forms against this window and not the fixture's own shell, so that the
    // commands routed below reach them.
    registerDataBurnForms(forms::forms(), *main);
    return *main;
  }

  shell::MainForm* main = nullptr;
  std::unique_ptr<dvdenginex::ScopedFakeEngineFactory> engines;
  std::unique_ptr<foxburner::ScopedFakeFoxBurnerFactory> fox;
};

TEST_F(BurnerMainWindowTest, EachProjectOpensItsRealFormWhichAnswersTheToolbar) {
  struct Case {
    void (shell::MainForm::*show)();
    const char* runMode;
    const char* caption;
    const char* command;
    const char* message;  // what the form answers the command with, as set up
  };
  const Case cases[] = {
      {&shell::MainForm::showIsoDisc, "iso_disc", "ISO Disc", "Burn Disc", "Please select an ISO File to burn... Thank you"},
      {&shell::MainForm::showImgDisc, "img_disc", "IMG Disc", "Burn Disc", "Please select an ISO File to burn... Thank you"},
      {&shell::MainForm::showEraseDisc, "erase_disc", "Erase", "Erase", "The current media is not re-writable."},
      {&shell::MainForm::showBinBurner, "bin_burner", "Bin/Cue Burner", "Burn Disc", "Please select a folder to burn"},
  };
  shell::MainForm& window = startMain();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runMode);
    // Emptied for each case, because the last check compares the whole list: the command must
    // bring up exactly one message.
    prompts.clear();
    (window.*c.show)();
    shell::ProjectForm* form = window.formShowing.data();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->TagName, c.runMode);
    EXPECT_EQ(form->windowTitle(), c.caption);
    // Tag and caption are plain strings that another form could carry too, so the type is checked
    // as well.
    EXPECT_TRUE(dynamic_cast<FormImageBurner*>(form) || dynamic_cast<FormErase*>(form) ||
                dynamic_cast<FormBinBurner*>(form));
    // Runs the image burner's delayed initialisation by hand instead of waiting for its timer. The
    // pointer is null for the eraser and the Bin/Cue burner, which skip this step.
    if (auto* burner = dynamic_cast<FormImageBurner*>(form)) burner->TimerInit_Timer();
    EXPECT_TRUE(window.isToolbarEnabled());
    window.routeCommand(c.command);
    EXPECT_EQ(prompts.messages(), QStringList{c.message});
  }
}

}  // namespace
}  // namespace vantiro::databurn::testing
