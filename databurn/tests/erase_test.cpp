// The disc eraser: its load, the checks before an erase, the erase's events
// through the status dialog, device errors and the end of an erase.
#include "data_burner_fixture.h"

#include "vantiro/databurn/form_erase.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/forms/float_progress_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace vantiro::databurn::testing {
namespace {

namespace DiscType = dvdenginex::DiscType;
namespace MediaType = dvdenginex::MediaType;
namespace EraseStatus = dvdenginex::EraseStatus;
using shell::BurnStatusDialog;

// A recorder at D whose supported types and erase argument are set by the test, since the form
// checks the types against the medium and passes the argument on to the engine.
FakeDrive eraser(const QList<long>& discTypes, FakeMedium medium, long argument = 1) {
  FakeDrive drive = FakeDrive::recorder("D", "Rewriter", medium);
  drive.description.supportedDiscTypes = discTypes;
  drive.description.eraseArgument = argument;
  return drive;
}

FakeMedium rewritable(long mediaType) { return FakeMedium::blank(mediaType, 1000); }

class EraseTest : public DataBurnerTest {
 protected:
  FormErase* openEraser(std::function<void(FakeEngineBackend&)> drives) {
    // The old factory is destroyed before the new one is built. A plain assignment would build
    // first and destroy after, so clean-up by the old one would come last and could undo the new
    // one.
    engines_.reset();
    engines_ = std::make_unique<dvdenginex::ScopedFakeEngineFactory>(std::move(drives));
    // Set to false first, so that a true found after loading was put there by the form.
    shell.toolbarEnabled = false;
    auto* form = forms::forms().loadAs<FormErase>("FormErase");
    shell.form = form;
    return form;
  }
  FormErase* openEraser(FakeDrive drive) {
    return openEraser([drive](FakeEngineBackend& f) { f.addDrive(drive); });
  }
  // Valid only after openEraser(), since engines_ is null until then. Each further openEraser()
  // replaces the engine, so the result should not be kept across calls.
  FakeEngineBackend* engine() const { return engines_->last(); }

  // The status dialog, the status bar and the unload flag after each erase event.
  void follow(FormErase* form) {
    // Qt calls slots in the order they were connected. follow() has to come after the form has
    // loaded, so that this slot sees what the form's own handler has already changed.
    QObject::connect(form->DVDEngineX1, &dvdenginex::DVDEngineX::EraseProgress, form, [this, form](int status, int) {
      // The dialog is looked up on every event because the form closes it at the end; a missing
      // one is written as "closed" with the value -1.
      auto* dialog = forms::forms().findAs<BurnStatusDialog>("BurnStatusDialog");
      seen.append(QString("%1|%2|%3|%4|%5")
                      .arg(status)
                      .arg(dialog ? dialog->LabelStatus->text() : "closed")
                      .arg(dialog ? dialog->prgTotalProgress()->value() : -1)
                      .arg(shell.statusText())
                      .arg(form->mblnUnloadOk ? "ok" : "held"));
    });
  }
  bool waitForEnd(FormErase* form) {
    return QTest::qWaitFor([form] { return !form->DVDEngineX1->isJobRunning(); }, 5000);
  }
  QStringList seen;

 private:
  std::unique_ptr<dvdenginex::ScopedFakeEngineFactory> engines_;
};

TEST_F(EraseTest, LoadingListsTheRecordersAtOnceWithoutLogLines) {
  const QStringList logBefore = logLines();
  FormErase* form = openEraser([](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::reader("D", "Reader"));
    f.addDrive(FakeDrive::recorder("E", "Rewriter"));
  });
  // Unlike the data disc form, this one initialises the drives during load, so no timer step is
  // needed before the checks.
  EXPECT_EQ(engine()->initializeCalls(), 1);
  EXPECT_EQ(form->TagName, "erase_disc");
  EXPECT_EQ(form->windowTitle(), "Erase");
  EXPECT_EQ(form->Label1->text(), "Erase a Disc");
  EXPECT_EQ(form->lblRecorder->text(), "Please Select a Drive to Erase:");
  EXPECT_EQ(form->chkQuikErase->text(), "Perform Quick Erase - Erase the table of contents - Recommended");
  EXPECT_TRUE(form->chkQuikErase->isChecked());
  ASSERT_EQ(form->cboDevices->count(), 1);
  EXPECT_EQ(form->cboDevices->itemText(0), "E: Rewriter");
  // The reader takes engine index 0, so the first row of the list carries index 1.
  EXPECT_EQ(form->cboDevices->itemData(0).toInt(), 1);
  ASSERT_NE(form->device(), nullptr);
  EXPECT_EQ(form->device()->DriveLetter(), "E");
  EXPECT_TRUE(form->mblnUnloadOk);
  EXPECT_TRUE(shell.toolbarEnabled);
  EXPECT_EQ(logLines(), logBefore);
}

TEST_F(EraseTest, WithoutARecorderTheNoticeShowsAndTheProgramRunsOnWithoutItsMenus) {
  // Has to exist before the form is opened, because the notice is shown while it loads.
  ModalCloser closer;
  FormErase* form = openEraser([](FakeEngineBackend& f) { f.addDrive(FakeDrive::reader("D", "Reader")); });
  EXPECT_EQ(closer.shown, QStringList{"FormNoDriveDetected"});
  for (const char* menu : {"mnuFile", "mnuSettings", "mnuHelp"}) {
    // A menu without an entry counts as visible, so the check passes only if the form hid it
    // explicitly.
    EXPECT_FALSE(shell.menuVisible.value(menu, true)) << menu;
  }
  EXPECT_FALSE(shell.toolbarEnabled);
  EXPECT_TRUE(form->mblnUnloadOk);
  EXPECT_EQ(form->cboDevices->count(), 0);
  // With no device selected the call returns without a message and without reaching the engine.
  form->burnDisc();
  EXPECT_TRUE(prompts.records().empty());
  EXPECT_TRUE(engine()->erases().isEmpty());
  EXPECT_FALSE(form->isUnloaded());
}

TEST_F(EraseTest, TheDiscAndTheRecorderDecideWhetherAnEraseStarts) {
  const char* notRewritable = "The current media is not re-writable.";
  const char* unsupported = "Selected drive does not support re-writable discs of this format.";
  struct Case {
    const char* name;
    QList<long> discTypes;
    FakeMedium medium;
    const char* message;  // nullptr: the erase starts
  };
  // The checks run in order: a disc must be present, it must be rewritable, and the recorder must
  // support its kind. The CD-R row shows that the medium is judged before the recorder, as its
  // drive does list CdRw. DVD+RW and DVD-RW are separate capabilities, and having one does not
  // stand in for the other.
  const Case cases[] = {
      {"empty drive", {DiscType::CdRw}, FakeMedium::none(), "No Media Loaded."},
      {"CD-R", {DiscType::CdR, DiscType::CdRw}, FakeMedium::blank(MediaType::CdR, 1000), notRewritable},
      {"CD-RW", {DiscType::CdRw}, rewritable(MediaType::CdRw), nullptr},
      {"DVD+RW in a DVD+RW recorder", {DiscType::DvdPlusRw}, rewritable(MediaType::DvdPlusRw), nullptr},
      {"DVD+RW where only CD-RW and DVD-RW erase", {DiscType::CdRw, DiscType::DvdRw}, rewritable(MediaType::DvdPlusRw),
       unsupported},
      {"DVD-RW passes the second pair", {DiscType::CdRw, DiscType::DvdRw}, rewritable(MediaType::DvdRw), nullptr},
      {"DVD-RW where only CD-RW erases", {DiscType::CdRw}, rewritable(MediaType::DvdRw), unsupported},
      {"DVD-RAM", {DiscType::DvdRam}, rewritable(MediaType::DvdRam), nullptr},
      {"BD-RE", {DiscType::BdRe}, rewritable(MediaType::BdRe), nullptr},
      {"BD-RE without the capability", {DiscType::DvdRam, DiscType::DvdPlusRw}, rewritable(MediaType::BdRe), unsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    FormErase* form = openEraser(eraser(c.discTypes, c.medium));
    form->burnDisc();
    if (c.message) {
      EXPECT_EQ(prompts.messages(), QStringList{c.message});
      // The refusals are notices with the information icon; a failed start or a device error uses
      // the critical one.
      EXPECT_EQ(prompts.records().back().message.icon, forms::MsgIcon::Information);
      EXPECT_TRUE(engine()->erases().isEmpty());
      // After a refusal no status dialog is open and the main window is showing, as before the
      // call.
      EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
      EXPECT_TRUE(shell.mainVisible);
    } else {
      ASSERT_TRUE(waitForEnd(form));
      EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join("|").toStdString();
      EXPECT_EQ(engine()->erases().size(), 1);
    }
    forms::forms().unload(form);
  }
}

TEST_F(EraseTest, TheQuickBoxAndTheRecordersArgumentReachTheErase) {
  for (const bool quick : {true, false}) {
    // 42 differs from eraser()'s default of 1, so a fixed value in the form could not pass for the
    // recorder's argument.
    FormErase* form = openEraser(eraser({DiscType::CdRw}, rewritable(MediaType::CdRw), 42));
    form->chkQuikErase->setChecked(quick);
    form->burnDisc();
    ASSERT_TRUE(waitForEnd(form));
    ASSERT_EQ(engine()->erases().size(), 1);
    EXPECT_EQ(engine()->erases()[0].quick, quick);
    EXPECT_EQ(engine()->erases()[0].argument, 42);
    forms::forms().unload(form);
  }
}

TEST_F(EraseTest, ASuccessfulEraseShowsEachStatusAndEndsTheJob) {
  setOption("Eject After Burn", true);
  FormErase* form = openEraser(eraser({DiscType::DvdPlusRw}, rewritable(MediaType::DvdPlusRw)));
  follow(form);
  // The script goes to the engine that the form created while loading, so it can be set only after
  // openEraser() and must be set before burnDisc(). Status 7 is none of the named ones used here.
  engine()->setEraseScript({FakeStep::eraseProgress(EraseStatus::Started, 0),
                            FakeStep::eraseProgress(EraseStatus::Progress, 37),
                            FakeStep::eraseProgress(7, 50),
                            FakeStep::eraseProgress(EraseStatus::Complete, 100)});
  form->burnDisc();
  // burnDisc returns while the erase is still to come, with the main window already hidden.
  EXPECT_FALSE(shell.mainVisible);
  ASSERT_TRUE(waitForEnd(form));
  // The event with status 7 and 50 percent changes nothing, so the bar stays at 37. At the end the
  // dialog is already closed and the unload flag is free again.
  EXPECT_EQ(seen, (QStringList{"0|Erasing Disc...Please Wait!|0||held", "1|Erasing Disc...Please Wait!|37||held",
                               "7|Erasing Disc...Please Wait!|37||held", "2|closed|-1|Erase Complete!|ok"}));
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(engine()->ejects(), QList<int>{0});
  EXPECT_TRUE(prompts.records().empty());
}

TEST_F(EraseTest, AnUnloadIsRefusedWhileTheEngineErases) {
  FormErase* form = openEraser(eraser({DiscType::CdRw}, rewritable(MediaType::CdRw)));
  // The script stops at hold() until release() is called, which keeps the erase running for as
  // long as the test needs.
  engine()->setEraseScript({FakeStep::eraseProgress(EraseStatus::Started, 0), FakeStep::hold(),
                            FakeStep::eraseProgress(EraseStatus::Complete, 100)});
  form->burnDisc();
  // The flag falls when the Started event is handled, not yet when burnDisc returns, so the test
  // waits for it before it tries to unload.
  ASSERT_TRUE(QTest::qWaitFor([form] { return !form->mblnUnloadOk; }, 5000));
  forms::forms().unload(form);
  EXPECT_FALSE(form->isUnloaded());
  engine()->release();
  ASSERT_TRUE(waitForEnd(form));
  EXPECT_TRUE(form->mblnUnloadOk);
  forms::forms().unload(form);
  EXPECT_TRUE(form->isUnloaded());
}

TEST_F(EraseTest, AFailedEraseEndsOnceWithOrWithoutADeviceError) {
  dvdenginex::DeviceErrorInfo info;
  info.Code = 5;
  info.ErrorText = "Medium error";
  info.DetailText = "D: Rewriter";
  info.ExtraText = "blank";
  // The code and the error text form the first line; the extra text in brackets and the detail
  // text form the second.
  const QString text = "Device Error: (5)   Medium error\r\n(blank) D: Rewriter";
  struct Case {
    const char* name;
    QList<FakeStep> script;
    QStringList messages;
  };
  // Both scripts end the erase through the error status. The device error adds its message and
  // must not end the job a second time.
  const Case cases[] = {
      {"status 3 alone", {FakeStep::eraseProgress(EraseStatus::Started, 0), FakeStep::eraseProgress(EraseStatus::Error, 0)}, {}},
      {"device error, then status 3", dvdenginex::FakeScripts::failedErase(info), {text}},
  };
  // With this option on, the end of a job ejects the disc, so the list of ejects counts how often
  // the job ended.
  setOption("Eject After Burn", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    FormErase* form = openEraser(eraser({DiscType::CdRw}, rewritable(MediaType::CdRw)));
    engine()->setEraseScript(c.script);
    form->burnDisc();
    ASSERT_TRUE(waitForEnd(form));
    // Gives a second end of the job, if one were queued, time to arrive before the ejects are
    // counted.
    QTest::qWait(20);
    EXPECT_EQ(prompts.messages(), c.messages);
    if (!c.messages.isEmpty()) {
      EXPECT_EQ(prompts.records().back().message.icon, forms::MsgIcon::Critical);
    }
    EXPECT_EQ(shell.statusText(), "Error Erasing Disc!");
    EXPECT_TRUE(form->mblnUnloadOk);
    EXPECT_FALSE(form->isErasing());
    EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_EQ(engine()->ejects(), QList<int>{0});  // the job ended once
    forms::forms().unload(form);
  }

  // A device error with no erase running only tells what it says.
  FormErase* form = openEraser(eraser({DiscType::CdRw}, rewritable(MediaType::CdRw)));
  prompts.clear();
  // A known text is set first, so that any change made by the error handler would be seen.
  shell.setStatusText("Ready");
  // The signal is emitted directly, with no job started, to reach the handler while the form is
  // idle.
  emit form->DVDEngineX1->DeviceErrorRaised(info);
  EXPECT_EQ(prompts.messages(), QStringList{text});
  EXPECT_EQ(shell.statusText(), "Ready");
  EXPECT_TRUE(engine()->ejects().isEmpty());
}

TEST_F(EraseTest, ARefusedStartClosesTheDialogThenSaysSo) {
  setOption("Eject After Burn", true);
  FormErase* form = openEraser(eraser({DiscType::CdRw}, rewritable(MediaType::CdRw)));
  // Makes the engine refuse the start, so no erase event will come and burnDisc itself has to undo
  // its preparations.
  engine()->setStartResult(false);
  form->burnDisc();
  EXPECT_EQ(prompts.messages(), QStringList{"Could not start Erase operation!!!"});
  EXPECT_EQ(prompts.records().back().message.icon, forms::MsgIcon::Critical);
  EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
  EXPECT_TRUE(shell.mainVisible);
  // The refused start goes through the same end of job as a finished erase, including the eject.
  EXPECT_EQ(engine()->ejects(), QList<int>{0});
  EXPECT_TRUE(form->mblnUnloadOk);
}

}  // namespace
}  // namespace vantiro::databurn::testing
