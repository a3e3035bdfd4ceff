// The copy job on the scripted kits: the grab, the burn step and its checks,
// the engine's events and the one job end, and the folder the image goes to.
#include "fake_kits.h"

#include "vantiro/core/os_version.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/dvdenginex/image_item.h"
#include "vantiro/shell/dvd_engine_x_globals.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace vantiro::discimage::testing {
namespace {

namespace Status = dvdenginex::ProgressStatus;

// Exposes the engine's progress handler, so its table can be driven by hand.
class ProbeForm : public FormCopyDataDisc {
 public:
  using FormCopyDataDisc::FormCopyDataDisc;
  using FormCopyDataDisc::onProgress;
};

// Adds the image folder to the scripted kits. Most job tests take a snapshot of that folder before
// the job and compare it afterwards, which catches a leftover temporary image as well as a change
// to the user's own file.
class DiscCopyJobTest : public FakeKitsTest {
 protected:
  // The user's own image in the chosen folder, which no job may touch.
  QString userFolderWithImage() {
    // The name matters: burnDiscFromISO takes MyIso.iso from this folder, while a grab has to use
    // a name of its own beside it.
    const QString folder = QDir(work).filePath("images");
    QDir().mkpath(folder);
    QFile mine(QDir(folder).filePath("MyIso.iso"));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // string.
    EXPECT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("the user's own image");
    return folder;
  }

  // Sets the folder after the form is ready, which replaces the temp root that the field starts
  // with.
  FormCopyDataDisc* readyIn(const QString& folder, std::function<void(FakeEngineBackend&)> recorders = {}) {
    FormCopyDataDisc* form = ready("FormCopyDataDisc", std::move(recorders));
    form->Text1->setText(folder);
    return form;
  }

  // The scripted failure and the expected message both use this one error, so the text compared is
  // the one made from it.
  static dvdenginex::EngineError writeError() {
    dvdenginex::EngineError error;
    error.Kind = 1;
    error.Message = "The drive refused the write";
    return error;
  }
};

// Follows one job through its two halves. burnDisc grabs the source into a new file and starts a
// timer; the timer's handler then burns that file. Looking in between is the only way to see the
// image, since the end of the job deletes it.
TEST_F(DiscCopyJobTest, ACopyGrabsIntoAFreshImageBurnsItAndDeletesIt) {
  const QString folder = userFolderWithImage();
  const QStringList before = folderSnapshot(folder);
  FormCopyDataDisc* form = readyIn(folder);
  form->burnDisc();
  // Between the grab and the burn: the image is a new file of the folder.
  const QString image = form->tempImagePath();
  EXPECT_EQ(QFileInfo(image).absolutePath(), folder);
  EXPECT_TRUE(QFileInfo(image).fileName().startsWith("MyIso-"));
  // Neither the group nor others may read the grabbed copy of the disc.
  EXPECT_EQ(QFile(image).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
  QFile grabbed(image);
  ASSERT_TRUE(grabbed.open(QIODevice::ReadOnly));
  EXPECT_EQ(grabbed.readAll(), discContent());
  EXPECT_EQ(grabCalls(), QStringList{"Grab(E, 1, " + image + ", true)"});
  EXPECT_EQ(form->txtVolIdentifier->text(), "SRC_E");
  EXPECT_TRUE(form->TimerStartBurn->isActive());
  // Two seconds lie between the grab and the burn.
  EXPECT_EQ(form->TimerStartBurn->interval(), 2000);
  EXPECT_FALSE(shell.mainVisible);
  auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->btnCancel->isVisible());
  EXPECT_FALSE(dialog->CheckShutDown->isVisible());
  EXPECT_EQ(dialog->prgTotalProgress()->value(), 100.0);

  // Calls the timer's handler directly rather than waiting the two seconds.
  form->TimerStartBurn_Timer();
  ASSERT_EQ(engine()->dataWrites().size(), 1);
  EXPECT_EQ(engine()->dataWrites()[0].path, image);
  EXPECT_EQ(engine()->dataWrites()[0].target, dvdenginex::DataWriteRequest::Target::ImageFileToDisc);
  ASSERT_TRUE(waitForJobEnd(form));
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
  EXPECT_FALSE(QFile::exists(image));
  // The same names, sizes and times as before: the temporary image is gone and the user's file is
  // unchanged.
  EXPECT_EQ(folderSnapshot(folder), before);
  EXPECT_TRUE(prompts.messages().isEmpty());
}

// The menus ask for verify, cache, test burn and disc at once, but a copy has fixed settings:
// those three stay off and the mode is track at once. Only the write speed follows a choice, the
// one made on the form.
TEST_F(DiscCopyJobTest, WriteSettingsIgnoreTheOptionMenus) {
  for (const char* option : {"AutoVerify", "Finalize", "Cache", "Test Burn", "Disc At Once"}) setOption(option, true);
  shell.isDao = true;
  FormCopyDataDisc* form = readyIn(work);
  // Picks the second row, so that the speed in the request can be compared with that row's data.
  form->cboWriteSpeed->setCurrentIndex(1);
  copy(form);
  ASSERT_EQ(engine()->dataWrites().size(), 1);
  const dvdenginex::DataImageSettings s = engine()->dataWrites()[0].settings;
  EXPECT_EQ(s.ImageSettingB, 1);
  EXPECT_EQ(s.WriteSpeed, form->cboWriteSpeed->itemData(1).toLongLong());
  EXPECT_FALSE(s.AutoVerify);
  EXPECT_FALSE(s.UseCache);
  EXPECT_FALSE(s.TestWrite);
  EXPECT_TRUE(s.Finalize);
  EXPECT_TRUE(s.OptionalWriteFeature);
  EXPECT_EQ(s.WriteMode, dvdenginex::WriteMode::TrackAtOnce);
  ASSERT_TRUE(waitForJobEnd(form));
}

// Sends status codes straight to the handler. Codes 1, 2 and 3 change both label and bar, 0, 4, 5,
// 6 and 8 change only the label, and 7 and 12 change nothing. Code 4 arrives with 15 percent, for
// example, and the bar stays at 14.
TEST_F(DiscCopyJobTest, ProgressStatusesDriveTheDialogUntilTheEnd) {
  // Must come before readyIn, which loads the form by this name. The cast on the next line is
  // valid only because this factory makes a ProbeForm.
  forms::forms().registerForm("FormCopyDataDisc", [this] { return new ProbeForm(shell); });
  auto* form = static_cast<ProbeForm*>(readyIn(work));
  form->saveImageAsISO();  // the status dialog of a job
  auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialog");
  ASSERT_NE(dialog, nullptr);
  struct Case {
    int status;
    int percent;
    const char* label;  // nullptr: unchanged
    double bar;         // -1: unchanged
  };
  // Known starting values, so that the first case, which leaves the bar alone, has something to be
  // compared with.
  dialog->LabelStatus->setText("before");
  dialog->prgTotalProgress()->setValue(5);
  for (const Case& c : {Case{0, 11, "Preparing Image...", -1}, Case{1, 12, "Caching Image...", 12},
                        Case{2, 13, "Caching Track...", 13}, Case{3, 14, "Burning...", 14},
                        Case{4, 15, "Closing Track...", -1}, Case{5, 16, "Burning Lead-in...", -1},
                        Case{6, 17, "Burning Lead-out...", -1}, Case{7, 18, nullptr, -1},
                        Case{8, 19, "Updating Volume...", -1}, Case{12, 20, nullptr, -1}}) {
    SCOPED_TRACE(c.status);
    // Read before the call, because a case marked unchanged is compared with what the previous
    // case left behind.
    const QString label = dialog->LabelStatus->text();
    const double bar = dialog->prgTotalProgress()->value();
    form->onProgress(c.percent, 1, c.percent, c.status);
    EXPECT_EQ(dialog->LabelStatus->text(), c.label ? QString(c.label) : label);
    EXPECT_EQ(dialog->prgTotalProgress()->value(), c.bar < 0 ? bar : c.bar);
    EXPECT_EQ(forms::forms().find("BurnStatusDialog"), dialog);
  }
  // A final status with no write of this job running ends nothing.
  form->onProgress(100, 1, 100, Status::Complete);
  EXPECT_EQ(forms::forms().find("BurnStatusDialog"), dialog);
}

// Runs one write per way of ending. Success takes both the Complete status and 100 percent:
// Complete at 60 ends as an abort. Failed ends as an error even at 100 percent, and an engine
// error reported before it replaces the general "Write Error!" text, so there is still a single
// message.
TEST_F(DiscCopyJobTest, EachEndOfTheWriteEndsTheJobOnce) {
  struct Case {
    const char* name;
    QList<FakeStep> script;
    QString status;
    QStringList messages;
  };
  // The last status says Complete, but the progress never gets past 60.
  const QList<FakeStep> completeBelowFull = {FakeStep::progress(0, Status::PreparingImage),
                                             FakeStep::progress(60, Status::Writing),
                                             FakeStep::progress(60, Status::Complete)};
  for (const Case& c :
       {Case{"complete", dvdenginex::FakeScripts::successfulWrite(), "Burning is Complete!", {}},
        Case{"complete below 100", completeBelowFull, "Aborting Write...Please Wait!", {}},
        Case{"cancelled",
             {FakeStep::progress(0, Status::PreparingImage), FakeStep::progress(30, Status::Writing),
              FakeStep::progress(30, Status::Cancelled)},
             "Burning Cancelled...",
             {}},
        Case{"failed",
             {FakeStep::progress(0, Status::PreparingImage), FakeStep::progress(100, Status::Writing),
              FakeStep::progress(100, Status::Failed)},
             "Burning Error!",
             {"Write Error!"}},
        Case{"error then failed", dvdenginex::FakeScripts::failedWrite(writeError()), "Burning Error!",
             {shell::GetBurnErrorText(writeError())}}}) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    // The counter belongs to the fixture and would otherwise add up over the cases.
    sound.plays = 0;
    core::ScopedOsVersionSource os([] { return core::OsVersion{2, 5, 1, {}}; });
    const QString folder = userFolderWithImage();
    const QStringList before = folderSnapshot(folder);
    FormCopyDataDisc* form = readyIn(folder, [&c](FakeEngineBackend& f) {
      f.addDrive(FakeDrive::recorder("D", "Virtual Recorder", FakeMedium::blank(dvdenginex::MediaType::DvdR, 2298496)));
      f.setWriteScript(c.script);
    });
    copy(form);
    ASSERT_TRUE(waitForJobEnd(form));
    QTest::qWait(50);  // a late event of the write would show here
    EXPECT_EQ(shell.statusText(), c.status);
    EXPECT_EQ(prompts.messages(), c.messages);
    // One eject and one sound show that the job end ran once, even where the engine reports an
    // error and then a failed status.
    EXPECT_EQ(engine()->ejects().size(), 1);
    EXPECT_EQ(sound.plays, 1);
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
    EXPECT_EQ(folderSnapshot(folder), before);
    forms::forms().unload(form);
    kit->removeDrive("E");
  }
}

// Each case spoils one condition of a job that would otherwise work. The first four are refused
// before the grab, so no grab call is recorded; the last one fails during it. Both kinds must end
// the job in the same way: one critical message, one eject, the main window back and nothing
// written.
TEST_F(DiscCopyJobTest, EveryRefusedCheckShowsOneTextAndEndsTheJobWithoutWriting) {
  struct Case {
    const char* name;
    std::function<void(FormCopyDataDisc*, starburnx::FakeStarBurnX&)> arrange;
    QStringList messages;
    bool grabs;
  };
  for (const Case& c : {
           Case{"no drive selected",
                [](FormCopyDataDisc* f, starburnx::FakeStarBurnX&) { f->cmbDrives->setCurrentIndex(-1); },
                {"Drive is not specified"}, false},
           Case{"drive not ready", [](FormCopyDataDisc*, starburnx::FakeStarBurnX& k) { k.drive("E")->status = 2; },
                {"Drive is not ready"}, false},
           Case{"no folder", [](FormCopyDataDisc* f, starburnx::FakeStarBurnX&) { f->Text1->setText(""); },
                {"Name and location are not specified for image file"}, false},
           Case{"no data", [](FormCopyDataDisc*, starburnx::FakeStarBurnX& k) { k.drive("E")->hasData = false; },
                {"Grabbing can not be performed because disc is empty"}, false},
           Case{"grab fails halfway", [](FormCopyDataDisc*, starburnx::FakeStarBurnX& k) { k.setGrabFailAfterBytes(32768); },
                {}, true},
       }) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    const QString folder = userFolderWithImage();
    const QStringList before = folderSnapshot(folder);
    FormCopyDataDisc* form = readyIn(folder);
    // Runs after the form is ready, so the drive is fine while the lists are filled and goes wrong
    // only for the job.
    c.arrange(form, kit.kit());
    form->burnDisc();
    if (c.grabs) {
      ASSERT_EQ(prompts.messages().size(), 1);
      // Only the start is compared, as the message goes on with the error that the kit returned.
      EXPECT_TRUE(prompts.messages()[0].startsWith("Cgrabbing operation failed! Returned error is '"));
    } else {
      EXPECT_EQ(prompts.messages(), c.messages);
      EXPECT_TRUE(grabCalls().isEmpty());
    }
    EXPECT_EQ(prompts.records().front().message.icon, forms::MsgIcon::Critical);
    EXPECT_FALSE(form->TimerStartBurn->isActive());
    EXPECT_TRUE(engine()->dataWrites().isEmpty());
    EXPECT_EQ(engine()->ejects().size(), 1) << "one job end";
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
    EXPECT_EQ(shell.statusText(), "Aborting Write...Please Wait!");
    // In the last case this also shows that the half-written image was removed.
    EXPECT_EQ(folderSnapshot(folder), before);
    forms::forms().unload(form);
    kit->removeDrive("E");
    // Drive E takes its own changes with it when it is removed, but the grab limit belongs to the
    // kit and has to be reset.
    kit->setGrabFailAfterBytes(-1);
  }
}

// Each medium fails a different check. A disc that is not writable or too small first gets a text
// of its own, then the question; an empty drive gets the question at once. Cancelling there ends
// the job without a write and removes the grabbed image.
TEST_F(DiscCopyJobTest, TheBurnStepAsksForABlankDiscUntilOneFitsOrTheUserCancels) {
  const QString question = "Please load a Blank Disc to complete the Copy... Thank You.";
  struct Case {
    const char* name;
    FakeMedium medium;
    QStringList messages;
  };
  FakeMedium readOnly = FakeMedium::blank(dvdenginex::MediaType::DvdRom, 2298496);
  // The medium has plenty of blocks, so only the missing write support can refuse it.
  readOnly.isWritable = false;
  FakeMedium small = FakeMedium::blank(dvdenginex::MediaType::DvdR, 8);  // 16 KiB for a 64 KiB image
  // The 8 blocks come to 16384 bytes, against the 65536 bytes of the grabbed image.
  const QString shortSpace = "Free Space on the loaded disc is " + shell::FormatBytesAsMB(8 * 2048.0) +
                             "\nThis data image requires " + shell::FormatBytesAsMB(65536) + " of Free Space!";
  for (const Case& c : {Case{"no disc", FakeMedium::none(), {question}},
                        Case{"not writable", readOnly, {"Please Insert Writable Media before continuing!", question}},
                        Case{"short space", small, {shortSpace, question}}}) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    const QString folder = userFolderWithImage();
    const QStringList before = folderSnapshot(folder);
    FormCopyDataDisc* form = readyIn(folder, [&c](FakeEngineBackend& f) {
      f.addDrive(FakeDrive::recorder("D", "Virtual Recorder", c.medium));
    });
    // OK to each check's text, Cancel at the question.
    prompts.onMessage = [this, &question](const forms::MessageBoxRequest& request) {
      if (request.text == question) prompts.answerNext(forms::MsgAnswer::Cancel);
    };
    copy(form);
    // The handler refers to the local question text, so it must not stay installed after the test.
    prompts.onMessage = {};
    EXPECT_EQ(prompts.messages(), c.messages);
    EXPECT_EQ(prompts.records().back().message.buttons, forms::MsgButtons::OkCancel);
    EXPECT_TRUE(engine()->dataWrites().isEmpty());
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
    EXPECT_EQ(engine()->ejects().size(), 1);
    EXPECT_EQ(folderSnapshot(folder), before);
    forms::forms().unload(form);
    kit->removeDrive("E");
  }
}

// Source and recorder are both E here, so the source disc has to come out before a blank one can
// go in. The handler loads a blank disc while the question is open; the OK then makes the form
// check the medium again and start the write.
TEST_F(DiscCopyJobTest, OnOneDriveTheTrayOpensAndOkChecksTheNewDiscAgain) {
  FormCopyDataDisc* form = ready("FormCopyDataDisc", [](FakeEngineBackend& f) {
    // The recorder starts without a medium, which makes the first check fail and brings up the
    // question.
    f.addDrive(FakeDrive::recorder("E", "Virtual Recorder", FakeMedium::none()));
  });
  form->Text1->setText(work);
  form->burnDisc();
  int ejectsAtQuestion = -1;
  // The user swaps the disc while the question is open, then answers OK.
  prompts.onMessage = [&](const forms::MessageBoxRequest&) {
    // Counted inside the handler, because the end of the job may eject again and hide the order.
    ejectsAtQuestion = static_cast<int>(engine()->ejects().size());
    engine()->setMedium(0, FakeMedium::blank(dvdenginex::MediaType::DvdR, 2298496));
  };
  form->TimerStartBurn_Timer();
  // The handler holds references to locals of this test, so it is removed before they go away.
  prompts.onMessage = {};
  EXPECT_EQ(prompts.messages(), QStringList{"Please load a Blank Disc to complete the Copy... Thank You."});
  EXPECT_EQ(ejectsAtQuestion, 1) << "the source's tray opened first";
  ASSERT_TRUE(waitForJobEnd(form));
  EXPECT_EQ(engine()->dataWrites().size(), 1);
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
}

// burnDiscFromISO writes the user's file directly: there is no grab and no timer, so the request
// is there as soon as the call returns. As the file is not the job's own, the end of the job must
// leave it in place, after a success and after a refused start.
TEST_F(DiscCopyJobTest, TheShellsImageBurnTakesTheUsersFileAndKeepsIt) {
  const QString folder = userFolderWithImage();
  const QStringList before = folderSnapshot(folder);
  FormCopyDataDisc* form = readyIn(folder);
  form->burnDiscFromISO();
  ASSERT_EQ(engine()->dataWrites().size(), 1);
  EXPECT_EQ(engine()->dataWrites()[0].path, QDir(folder).filePath("MyIso.iso"));
  ASSERT_TRUE(waitFor([form] { return !form->DVDEngineX1->isJobRunning(); }));
  // Lets events still queued at the end of the write arrive before the status is read.
  QTest::qWait(20);
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
  EXPECT_EQ(folderSnapshot(folder), before);

  // A refused start says so and ends the job.
  engine()->setMedium(0, FakeMedium::blank(dvdenginex::MediaType::DvdR, 2298496));
  engine()->setStartResult(false);
  form->burnDiscFromISO();
  EXPECT_EQ(prompts.messages().last(), "Disc Write could not be started.");
  EXPECT_EQ(folderSnapshot(folder), before);
}

// The image is already grabbed when the engine refuses to start, so no engine event will come to
// end the job. The form has to do it itself: delete the image, forget its path, eject once and
// bring the main window back.
TEST_F(DiscCopyJobTest, ARefusedStartSaysSoAndRemovesTheGrabbedImage) {
  const QString folder = userFolderWithImage();
  const QStringList before = folderSnapshot(folder);
  FormCopyDataDisc* form = readyIn(folder);
  engine()->setStartResult(false);
  copy(form);
  EXPECT_EQ(prompts.messages(), QStringList{"Disc Write could not be started."});
  EXPECT_EQ(prompts.records().front().message.icon, forms::MsgIcon::Critical);
  EXPECT_TRUE(form->tempImagePath().isEmpty());
  EXPECT_EQ(folderSnapshot(folder), before);
  EXPECT_EQ(engine()->ejects().size(), 1);
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
}

// The shutdown wish is set after the grab and before the burn step, so it has to be read later
// than the start of the job. The request is only counted by the test's own service.
TEST_F(DiscCopyJobTest, TheJobEndTurnsOffTheComputerWhenAsked) {
  FormCopyDataDisc* form = readyIn(work);
  form->burnDisc();
  shell.shutDown = true;
  form->TimerStartBurn_Timer();
  ASSERT_TRUE(waitForJobEnd(form));
  EXPECT_EQ(powerOff.requests, 1);
}

}  // namespace
}  // namespace vantiro::discimage::testing
