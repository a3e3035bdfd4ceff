// The data disc form opened by the real main window for each of its keys.
#include "data_burner_fixture.h"

#include "vantiro/shell/main_form.h"

namespace vantiro::databurn::testing {
namespace {

class DataDiscMainWindowTest : public DataBurnerTest {
 protected:
  void TearDown() override {
    // The form goes before the window it was shown in, and deletions posted along the way are run
    // at once, since no event loop runs between here and the base teardown.
    forms::forms().unload("FormDataDvdBurner");
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DataBurnerTest::TearDown();
  }

  shell::MainForm& startMain() {
    // The fake engine is installed before the window and its forms exist, so the engine a form
    // makes while loading has this one recorder.
    factory = std::make_unique<dvdenginex::ScopedFakeEngineFactory>(
        [](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("D", "Recorder")); });
    main = new shell::MainForm;
    forms::forms().load(main, "MainForm");
    shell::registerShellDialogs(forms::forms(), *main);
    registerDataBurnForms(forms::forms(), *main);
    return *main;
  }

  shell::MainForm* main = nullptr;
  std::unique_ptr<dvdenginex::ScopedFakeEngineFactory> factory;
};

TEST_F(DataDiscMainWindowTest, EveryKeyOpensTheFormWithItsCaptionAndImportFlag) {
  struct Case {
    void (shell::MainForm::*show)();
    QString runMode, caption;
    bool imports;
  };
  const Case cases[] = {
      {&shell::MainForm::showDataDisc, "data_disc", "Data Disc", true},
      {&shell::MainForm::showUdfDataDisc, "udf_data_disc", "UDF Data Disc", true},
      {&shell::MainForm::showIso9660Disc, "ISO9660_disc", "ISO9660 Disc", true},
      {&shell::MainForm::showMp3Disc, "mp3_disc", "MP3 Disc", false},
      {&shell::MainForm::showWmaDisc, "wma_disc", "WMA Disc", false},
  };
  shell::MainForm& window = startMain();
  // The form is not unloaded between cases, so from the second case on a show call starts with the
  // previous form still open.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runMode.toStdString());
    (window.*c.show)();
    auto* form = forms::forms().findAs<FormDataDvdBurner>("FormDataDvdBurner");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(window.formShowing.data(), form);
    EXPECT_EQ(window.runMode, c.runMode);
    EXPECT_EQ(form->windowTitle(), c.caption);
    // The tag stays the same for all five keys; the key itself is kept in the window's runMode.
    EXPECT_EQ(form->TagName, "data_disc");
    EXPECT_EQ(form->importsPreviousSession(), c.imports);
    EXPECT_FALSE(window.isToolbarEnabled()) << "until the drives are known";
    // Calling the timer's slot directly runs the drive initialisation here, without waiting for
    // the timer to fire.
    form->TimerInit_Timer();
    EXPECT_TRUE(window.isToolbarEnabled());
  }
}

TEST_F(DataDiscMainWindowTest, TheBootableEntryOpensTheBootOptionsOnceTheDrivesAreKnown) {
  ModalCloser closer;
  shell::MainForm& window = startMain();
  window.showDataDiscBootable();
  auto* form = forms::forms().findAs<FormDataDvdBurner>("FormDataDvdBurner");
  ASSERT_NE(form, nullptr);
  // The request for the boot options is held back during loading and is carried out by the timer
  // step below.
  EXPECT_TRUE(closer.shown.isEmpty());
  form->TimerInit_Timer();
  EXPECT_EQ(closer.shown, QStringList{"FormBootable"});
}

}  // namespace
}  // namespace vantiro::databurn::testing
