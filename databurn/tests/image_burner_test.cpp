// The ISO and IMG burners: their texts and file choice, the burn of the
// chosen file with its checks and settings, the space line on a recorder
// change, a refused start and the boot options.
#include "data_burner_fixture.h"

#include "vantiro/databurn/form_image_burner.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/shell/boot_options_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace vantiro::databurn::testing {
namespace {

namespace MediaType = dvdenginex::MediaType;
using Target = dvdenginex::DataWriteRequest::Target;

// Records what the image burners hand the boot options dialog.
class RecordingBootDialog : public forms::FormDialog, public shell::BootOptionsDialog {
 public:
  // Static, because the form registry creates the dialog itself and the test never holds the
  // object; the test clears the list before each use.
  static inline QStringList calls;
  void showBootOptions(dvdenginex::DataDiscImage* image, QWidget*, const QString& driveLetter) override {
    calls.append(QString("%1 %2").arg(image ? "image" : "none", driveLetter));
  }
};

// Every test goes through openBurner, which rebuilds the fake engine with the test's own drives
// and brings the form to the state it has once its drives are known. A started burn runs on after
// burnDisc returns, so tests wait for the job's end before they read a successful write, while
// refusals are complete on return.
class ImageBurnerTest : public DataBurnerTest {
 protected:
  FormImageBurner* openBurner(const ImageBurnerKind& kind, std::function<void(FakeEngineBackend&)> drives = {}) {
    if (!drives) drives = [](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("D", "Virtual Recorder")); };
    // Destroys the old factory before the new one is constructed; plain assignment would construct
    // the new one first and let the old one's teardown run after it.
    engines_.reset();
    engines_ = std::make_unique<dvdenginex::ScopedFakeEngineFactory>(drives);
    auto* form = forms::forms().loadAs<FormImageBurner>(kind.formName);
    shell.form = form;
    // Runs the form's delayed start at once, so its recorder list and status are ready on return;
    // messages from this phase are dropped next so that tests see only their own.
    form->TimerInit_Timer();
    prompts.clear();
    return form;
  }
  FakeEngineBackend* engine() const { return engines_->last(); }
  QString chooseFile(FormImageBurner* form, const QString& path) {
    // The answer has to be queued before the click, which asks for it at once. The path need not
    // exist: one test passes a missing file on purpose.
    prompts.chooseNextFile(path);
    form->btnSelectFile->click();
    prompts.clear();
    return path;
  }

 private:
  std::unique_ptr<dvdenginex::ScopedFakeEngineFactory> engines_;
};

TEST_F(ImageBurnerTest, EachFormHasItsTextsAndAsksForItsKindOfFile) {
  struct Case {
    const ImageBurnerKind* kind;
    const char* tag, *caption, *title, *placeholder, *dialogTitle, *fileName, *filter;
  };
  const Case cases[] = {
      {&kIsoBurner, "iso_disc", "ISO Disc", "Burn an ISO Disc", "Please select the ISO File... Thank you",
       "Burn ISO File", "MyISO.iso", "ISO file (*.iso)|*.iso"},
      {&kImgBurner, "img_disc", "IMG Disc", "Burn an IMG Disc", "Please select the IMG File... Thank you",
       "Burn IMG File", "MyIMG.img", "IMG file (*.img)|*.img"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    FormImageBurner* form = openBurner(*c.kind);
    EXPECT_EQ(form->TagName, c.tag);
    EXPECT_EQ(form->windowTitle(), c.caption);
    EXPECT_EQ(form->Label1->text(), c.title);
    EXPECT_EQ(form->txtIsoFile->text(), c.placeholder);
    EXPECT_EQ(form->LabelDrive->text(), "Drive");
    EXPECT_EQ(form->LabelSpeed->text(), "Speed");
    EXPECT_EQ(form->LabelFile->text(), "File");
    EXPECT_EQ(form->btnSelectFile->text(), "Browse");
    EXPECT_TRUE(shell.toolbarEnabled);

    // Burn Disc before a file was chosen.
    form->burnDisc();
    // The wording names an ISO File for both kinds, so the text is not a column of the table.
    EXPECT_EQ(prompts.messages(), QStringList{"Please select an ISO File to burn... Thank you"});
    EXPECT_EQ(prompts.records().back().message.icon, forms::MsgIcon::None);
    EXPECT_TRUE(engine()->dataWrites().isEmpty());
    prompts.clear();

    // A confirmed name shows; a cancelled dialog keeps it.
    const QString chosen = makeFile(QString("disc-%1").arg(c.fileName));
    prompts.chooseNextFile(chosen);
    form->btnSelectFile->click();
    ASSERT_EQ(prompts.records().size(), 1u);
    const forms::FileDialogRequest& request = prompts.records()[0].file;
    EXPECT_EQ(request.title, c.dialogTitle);
    EXPECT_EQ(request.fileName, c.fileName);
    EXPECT_EQ(request.filter, c.filter);
    EXPECT_EQ(form->txtIsoFile->text(), chosen);
    prompts.cancelNextFile();
    form->btnSelectFile->click();
    EXPECT_EQ(form->txtIsoFile->text(), chosen);
    forms::forms().unload(form);
  }
}

TEST_F(ImageBurnerTest, TheBurnTakesTheDiscAtOnceAndTestBurnOptionsAndIgnoresTheOthers) {
  struct Case {
    const char* name;
    bool dao, test, verify, cache, finalize;
    long wantMode;
  };
  const Case cases[] = {
      {"defaults", false, false, false, false, false, 2},
      {"disc at once and test burn", true, true, false, false, false, 248},
      {"auto-verify, cache and finalize change nothing", false, false, true, true, false, 2},
      {"finalize off still finalizes", false, false, false, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormImageBurner* form = openBurner(kIsoBurner);
    const QString iso = chooseFile(form, makeFile("disc.iso", QByteArray(10 * 2048, 'i')));
    shell.isDao = c.dao;
    setOption("Test Burn", c.test);
    setOption("AutoVerify", c.verify);
    setOption("Cache", c.cache);
    setOption("Finalize", c.finalize);
    form->burnDisc();
    ASSERT_TRUE(waitForJobEnd(form));
    ASSERT_EQ(engine()->dataWrites().size(), 1);
    const dvdenginex::DataWriteRequest write = engine()->dataWrites()[0];
    EXPECT_EQ(write.target, Target::ImageFileToDisc);
    EXPECT_EQ(write.path, QFileInfo(iso).absoluteFilePath());
    EXPECT_EQ(write.settings.ImageSettingB, 1);
    EXPECT_EQ(write.settings.WriteSpeed, 7056);
    EXPECT_EQ(write.settings.TestWrite, c.test);
    // These values are the same for every row, whatever AutoVerify, Cache and Finalize were set
    // to; of the four named options only Test Burn reaches the request.
    EXPECT_FALSE(write.settings.AutoVerify);
    EXPECT_FALSE(write.settings.UseCache);
    EXPECT_TRUE(write.settings.Finalize);
    EXPECT_TRUE(write.settings.OptionalWriteFeature);
    EXPECT_EQ(write.settings.WriteMode, c.wantMode);
    EXPECT_EQ(shell.statusText(), "Burning is Complete!");
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join("|").toStdString();
    forms::forms().unload(form);
  }
}

TEST_F(ImageBurnerTest, AFileLargerThanTheFreeSpaceInWholeBlocksIsRefusedBeforeTheStatusDialog) {
  FormImageBurner* form = openBurner(kImgBurner, [](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::recorder("D", "Recorder", FakeMedium::blank(MediaType::CdR, 100)));
  });
  // One byte over 100 blocks needs a 101st block.
  chooseFile(form, makeFile("big.img", QByteArray(100 * 2048 + 1, 'b')));
  form->burnDisc();
  ASSERT_EQ(prompts.messages().size(), 1);
  // Both figures read 0.20 because they are rounded: 100 blocks are 204800 bytes, about 0.195 MB,
  // and 101 blocks are 206848 bytes, about 0.197 MB. The comparison is by blocks, so the burn is
  // refused although the text shows equal sizes.
  EXPECT_EQ(prompts.messages()[0], "Free Space on the loaded disc is 0.20 MB\nThis data image requires 0.20 MB of Free Space!");
  EXPECT_TRUE(engine()->dataWrites().isEmpty());
  EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
  EXPECT_TRUE(shell.mainVisible);

  // Exactly the free space fits.
  prompts.clear();
  chooseFile(form, makeFile("fits.img", QByteArray(100 * 2048, 'f')));
  form->burnDisc();
  ASSERT_TRUE(waitForJobEnd(form));
  EXPECT_EQ(engine()->dataWrites().size(), 1);
  EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(ImageBurnerTest, TheSpaceLineFollowsTheRecorderAndTheDiscBeforeEachBurn) {
  FormImageBurner* form = openBurner(kIsoBurner, [](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::recorder("D", "Empty", FakeMedium::none()));
    f.addDrive(FakeDrive::recorder("E", "Loaded", FakeMedium::blank(MediaType::DvdPlusRw, 2295104)));
  });
  EXPECT_TRUE(shell.statusText().endsWith(" - Load an Empty Disc")) << shell.statusText().toStdString();
  EXPECT_FALSE(form->isDiscReady());
  EXPECT_EQ(form->capacityPercent(), 0);

  form->cboDevices->setCurrentIndex(1);
  // Setting the index from code does not emit activated, which Qt sends only for a choice by the
  // user, so the test emits it to reach the form's handler.
  emit form->cboDevices->activated(1);
  EXPECT_EQ(form->mDriveLetter, "E");
  EXPECT_TRUE(form->isDiscReady());
  EXPECT_TRUE(shell.statusText().startsWith("Used Space: ")) << shell.statusText().toStdString();
  EXPECT_FALSE(shell.statusText().contains("Load an Empty Disc"));

  // The disc taken out after the change: the burn sees it gone.
  engine()->setMedium(1, FakeMedium::none());
  chooseFile(form, makeFile("disc.iso"));
  form->burnDisc();
  EXPECT_EQ(prompts.messages(),
            QStringList{"Please wait... the disc is not loaded yet or there is no disc in the drive."});
  EXPECT_FALSE(form->isDiscReady());
  EXPECT_TRUE(engine()->dataWrites().isEmpty());

  // And a disc put into the first recorder is found by the next burn.
  form->cboDevices->setCurrentIndex(0);
  emit form->cboDevices->activated(0);
  // Inserted after the recorder was chosen, so the form last saw this drive empty; the burn
  // succeeds only if it checks the disc again. The file chosen earlier is still selected.
  engine()->setMedium(0, FakeMedium::blank(MediaType::CdR, 1000));
  prompts.clear();
  form->burnDisc();
  ASSERT_TRUE(waitForJobEnd(form));
  ASSERT_EQ(engine()->dataWrites().size(), 1);
  EXPECT_EQ(engine()->dataWrites()[0].device, 0);
}

TEST_F(ImageBurnerTest, ARefusedStartClosesTheJobWithItsEndSteps) {
  FormImageBurner* form = openBurner(kIsoBurner);
  // The initial name of the dialog, with no such file: passed on, refused.
  const QString missing = QDir(work).filePath("MyISO.iso");
  chooseFile(form, missing);
  // The fake engine will turn down the write, so the job ends inside burnDisc and no wait is
  // needed.
  engine()->setStartResult(false);
  setOption("Eject After Burn", true);
  form->burnDisc();
  EXPECT_EQ(prompts.messages(), QStringList{"Disc Write could not be started."});
  EXPECT_EQ(prompts.records().back().message.icon, forms::MsgIcon::Critical);
  EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
  EXPECT_TRUE(shell.mainVisible);
  // Eject After Burn is one of the end steps and runs even though nothing was written.
  EXPECT_EQ(engine()->ejects(), QList<int>{0});
  EXPECT_EQ(form->txtIsoFile->text(), missing);
}

TEST_F(ImageBurnerTest, WithoutARecorderTheFormGoesOnAndRefusesToBurn) {
  // Must exist before openBurner, because the form shows the no-drive dialog while its start runs,
  // and without something to close it the test would hang.
  ModalCloser closer;
  FormImageBurner* form = openBurner(kIsoBurner, [](FakeEngineBackend& f) { f.addDrive(FakeDrive::reader("D", "Reader")); });
  EXPECT_EQ(closer.shown, QStringList{"FormNoDriveDetected"});
  EXPECT_FALSE(form->isUnloaded());
  EXPECT_TRUE(shell.toolbarEnabled);
  // The reader is not offered as a burning device, so the burn below has no drive to use and gets
  // the same message as for a missing disc.
  EXPECT_EQ(form->cboDevices->count(), 0);
  chooseFile(form, makeFile("disc.iso"));
  form->burnDisc();
  EXPECT_EQ(prompts.messages(),
            QStringList{"Please wait... the disc is not loaded yet or there is no disc in the drive."});
  EXPECT_TRUE(engine()->dataWrites().isEmpty());
}

TEST_F(ImageBurnerTest, BootOptionsUseTheFormsOwnImageAndLetterAndRemoveAllResetsTheMeterOnly) {
  RecordingBootDialog::calls.clear();
  // Puts the recording dialog under the name the form looks up, so showBootOptions returns at once
  // instead of waiting for input.
  forms::forms().registerForm(shell::kBootOptionsFormName, [] { return new RecordingBootDialog; });
  // The recorder comes second, behind a reader, so the letter F proves that the form passes on its
  // chosen recorder's letter and not the first drive's.
  FormImageBurner* form = openBurner(kImgBurner, [](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::reader("D", "Reader"));
    f.addDrive(FakeDrive::recorder("F", "Recorder"));
  });
  form->showBootOptions();
  EXPECT_EQ(RecordingBootDialog::calls, QStringList{"image F"});

  // The pending action of the "Bootable CD/DVD" entry runs once the drives are known.
  forms::forms().unload(form);
  RecordingBootDialog::calls.clear();
  // Loaded without openBurner, because both flags must be set before TimerInit_Timer runs, which
  // is where they are acted on. The fake engine of the earlier call is still in place, so the
  // drives are the same.
  auto* pending = forms::forms().loadAs<FormImageBurner>(kImgBurner.formName);
  pending->setShowBootable(true);
  pending->setShowOpenIso(true);
  pending->TimerInit_Timer();
  EXPECT_EQ(RecordingBootDialog::calls, QStringList{"image F"});
  // The open-ISO flag was set as well, yet no file dialog appeared: when both are set, the boot
  // options are what opens.
  EXPECT_TRUE(prompts.records().empty());

  const QString line = shell.statusText();
  // Calls made before RemoveAll are dropped, so that the one expected below can only come from it.
  shell.capacityCalls.clear();
  pending->RemoveAll();
  ASSERT_EQ(shell.capacityCalls.size(), 1u);
  EXPECT_EQ(shell.capacityCalls[0], std::make_pair(0, shell::DataBurnerForm::kGreen));
  EXPECT_EQ(shell.statusText(), line);
}

}  // namespace
}  // namespace vantiro::databurn::testing
