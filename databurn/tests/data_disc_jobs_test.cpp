// Writing the compilation: checks, settings, the engine's events through the
// status dialog, verification, cancelling and the end of the job.
#include "data_burner_fixture.h"

#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/shell/dvd_engine_x_globals.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>

namespace vantiro::databurn::testing {
namespace {

namespace MediaType = dvdenginex::MediaType;
namespace Status = dvdenginex::ProgressStatus;
namespace VerifyResult = dvdenginex::VerifyResult;
using shell::BurnStatusDialog;

// Adds two helpers to the shared fixture: one brings a form to the point where burnDisc can be
// called, the other logs what the user would see after each Progress event.
class DataDiscJobsTest : public DataBurnerTest {
 protected:
  // Opens the form, drops one small file and then clears the prompts, so that a test can count the
  // messages of the burn alone. With no function passed, openReady receives an empty one and the
  // drives are left to it.
  FormDataDvdBurner* readyWithFile(std::function<void(FakeEngineBackend&)> drives = {}) {
    FormDataDvdBurner* form = openReady(std::move(drives));
    form->addDroppedFiles({makeFile("a.txt")});
    prompts.clear();
    return form;
  }

  // Records the status dialog's label and bar after each Progress event.
  void followProgress(FormDataDvdBurner* form) {
    // Each entry reads "status|label|bar|status bar text". The handler is connected after the form
    // was opened, so it sees the dialog as an earlier connected handler left it. Call this before
    // burnDisc, or the first events are lost.
    QStringList* seen = &progressSeen;
    QObject::connect(form->DVDEngineX1, &dvdenginex::DVDEngineX::Progress, form,
                     [seen, this](int, int, int, int status) {
                       // The dialog is looked up anew for each event because it is closed by the
                       // time Complete arrives; "-" and -1 then stand in for its label and bar.
                       BurnStatusDialog* dialog = forms::forms().findAs<BurnStatusDialog>("BurnStatusDialog");
                       seen->append(QString("%1|%2|%3|%4")
                                        .arg(status)
                                        .arg(dialog ? dialog->LabelStatus->text() : "-")
                                        .arg(dialog ? dialog->prgTotalProgress()->value() : -1)
                                        .arg(shell.statusText()));
                     });
  }
  // GoogleTest builds a new fixture object for each test, so the list starts empty, but within one
  // test it keeps growing across jobs.
  QStringList progressSeen;
};

// Most options pass straight into the settings. Two results are worked out: Finalize and WriteMode
// also depend on the file system, so file system 5 turns on finalizing and mode 248 even with both
// options off.
TEST_F(DataDiscJobsTest, WriteSettingsFollowTheOptionsTheFileSystemAndTheRecorder) {
  struct Case {
    const char* name;
    std::int16_t fileSystem;
    // The rows fill these flags by position, in this order. In "all on" the first five are true,
    // dates is false and writeFeature is true, followed by the two expected values.
    bool dao, finalize, verify, cache, test, dates, writeFeature;
    bool wantFinalize;
    long wantMode;
  };
  const Case cases[] = {
      {"defaults", 3, false, false, false, false, false, true, true, false, 2},
      {"all on", 7, true, true, true, true, true, false, true, true, 248},
      {"UDF bridge forces finalize and disc-at-once", 5, false, false, false, false, false, true, true, true, 248},
      {"no optional write feature", 1, false, false, false, false, false, true, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every option is written in every row, off as well as on, so no row inherits a value from the
    // one before.
    setOption("AutoVerify", c.verify);
    setOption("Finalize", c.finalize);
    setOption("Cache", c.cache);
    setOption("Test Burn", c.test);
    setOption("Use the Files Original Date", c.dates);
    shell.isDao = c.dao;
    shell.fileSystemVal = c.fileSystem;
    FormDataDvdBurner* form = readyWithFile([&c](FakeEngineBackend& f) {
      FakeDrive drive = FakeDrive::recorder("D", "Recorder");
      // Removing the code from the drive's list is the only change to the recorder; the write must
      // then have OptionalWriteFeature off.
      if (!c.writeFeature) drive.description.supportedDiscTypes.removeAll(dvdenginex::DiscType::OptionalWriteFeature);
      f.addDrive(drive);
    });
    form->txtVolIdentifier->setText("My Label");
    // The second entry of the speed list is picked, which gives the 4234 expected below.
    form->cboWriteSpeed->setCurrentIndex(1);
    form->burnDisc();
    ASSERT_TRUE(waitForJobEnd(form));
    // The count is one in each round and not a running total, because every opened form gets its
    // own fake engine.
    ASSERT_EQ(fake()->dataWrites().size(), 1);
    const dvdenginex::DataImageSettings s = fake()->dataWrites()[0].settings;
    EXPECT_EQ(s.VolumeInfo.VolumeLabel, "My Label");
    EXPECT_EQ(s.UseFileDates, c.dates);
    EXPECT_EQ(s.ImageSettingB, 1);
    EXPECT_EQ(s.WriteSpeed, 4234);
    EXPECT_EQ(s.FileSystem, c.fileSystem);
    EXPECT_EQ(s.AutoVerify, c.verify);
    EXPECT_EQ(s.ImageSettingA, 0);
    EXPECT_EQ(s.UseCache, c.cache);
    EXPECT_EQ(s.TestWrite, c.test);
    EXPECT_EQ(s.Finalize, c.wantFinalize);
    EXPECT_EQ(s.OptionalWriteFeature, c.writeFeature);
    EXPECT_EQ(s.WriteMode, c.wantMode);
    EXPECT_EQ(fake()->dataWrites()[0].target, dvdenginex::DataWriteRequest::Target::Disc);
    // The form must be gone before the next row opens one with other drives and options.
    forms::forms().unload(form);
  }
}

// Each refusal must come with exactly one message and leave no trace of a job: no write, no status
// dialog, and the main window still visible.
TEST_F(DataDiscJobsTest, ChecksRefuseWithTheirTextsBeforeAnythingStarts) {
  struct Case {
    const char* name;
    FakeMedium medium;
    QString message;
  };
  // The 10 free blocks are also too few for the 64-block file. Getting the "Writable Media" text
  // therefore shows that the writable check comes before the space check.
  FakeMedium closed = FakeMedium::closed(MediaType::CdR);
  closed.freeBlocks = 10;  // free blocks reported, yet not writable
  // 20 blocks are 40960 bytes, which print as 0.04 MB in the message below.
  FakeMedium tiny = FakeMedium::blank(MediaType::CdR, 20);
  const Case cases[] = {
      {"no disc", FakeMedium::none(), "Please wait... the disc is not loaded yet or there is no disc in the drive."},
      {"closed disc", closed, "Please Insert Writable Media before continuing!"},
      {"too small", tiny, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormDataDvdBurner* form = openReady([&c](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("D", "R", c.medium)); });
    form->addDroppedFiles({makeFile("big.bin", QByteArray(64 * 2048, 'b'))});
    prompts.clear();
    form->burnDisc();
    ASSERT_EQ(prompts.messages().size(), 1);
    QString expected = c.message;
    // An empty message marks the row whose text depends on the size of the image. It can only be
    // built here, once the form exists and the file has been dropped.
    if (expected.isEmpty()) {
      expected = "Free Space on the loaded disc is 0.04 MB\nThis data image requires " +
                 shell::FormatBytesAsMB(form->dataImage()->RequiredBytes()) + " of Free Space!";
    }
    EXPECT_EQ(prompts.messages().first(), expected);
    EXPECT_EQ(prompts.records().front().message.icon, forms::MsgIcon::Information);
    EXPECT_TRUE(fake()->dataWrites().isEmpty());
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
    forms::forms().unload(form);
  }
}

// The limit itself must pass: a disc is refused only when it has less room than the image needs.
TEST_F(DataDiscJobsTest, FreeSpaceEqualToTheRequiredBytesIsEnough) {
  FormDataDvdBurner* form = readyWithFile();
  // The division drops any remainder, so the test relies on RequiredBytes being a whole number of
  // 2048-byte blocks; otherwise the disc would come out smaller than the image.
  const long needed = static_cast<long>(form->dataImage()->RequiredBytes() / 2048);
  // The medium can only be sized now, since the required bytes are known after the file was
  // dropped.
  fake()->setMedium(0, FakeMedium::blank(MediaType::CdR, needed));
  form->burnDisc();
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join("|").toStdString();
  ASSERT_TRUE(waitForJobEnd(form));
  EXPECT_EQ(fake()->dataWrites().size(), 1);
}

// Runs every named status, one unknown code and a track event through the dialog, to show which of
// them change the label and which move the bar.
TEST_F(DataDiscJobsTest, ProgressStatusesDriveTheStatusDialogAndTheStatusBar) {
  FormDataDvdBurner* form = readyWithFile();
  // The percentages rise with each step, so a bar that stays behind shows which status left it
  // alone.
  fake()->setWriteScript({FakeStep::progress(0, Status::PreparingImage), FakeStep::progress(10, Status::CachingImage),
                          FakeStep::progress(20, Status::CachingTrack), FakeStep::progress(30, Status::Writing),
                          FakeStep::progress(40, Status::ClosingTrack), FakeStep::progress(50, Status::WritingLeadIn),
                          FakeStep::progress(60, Status::WritingLeadOut), FakeStep::progress(70, Status::Unnamed),
                          FakeStep::progress(80, Status::UpdatingVolume), FakeStep::progress(90, 12),
                          FakeStep::trackReading(3, 17, "data"), FakeStep::progress(100, Status::Writing),
                          FakeStep::progress(100, Status::Complete)});
  followProgress(form);
  form->burnDisc();
  EXPECT_FALSE(shell.mainVisible);
  ASSERT_TRUE(waitForJobEnd(form));
  QStringList labels;
  // The fourth field, the status bar text, is cut off here and checked separately for the last
  // event.
  for (const QString& seen : progressSeen) labels.append(seen.section('|', 0, 2));
  // The bar follows the percentage for preparing, caching and writing only: it stays at 30 from
  // Closing Track until the next Writing event sets 100. Unnamed and code 12 keep the previous
  // label. The track event adds no line because it does not arrive as Progress.
  EXPECT_EQ(labels, (QStringList{"0|Preparing Image...|0", "1|Caching Image...|10", "2|Caching Track...|20",
                                 "3|Burning...|30", "4|Closing Track...|30", "5|Burning Lead-in...|30",
                                 "6|Burning Lead-out...|30", "7|Burning Lead-out...|30", "8|Updating Volume...|30",
                                 "12|Updating Volume...|30", "3|Burning...|100", "9|-|-1"}));
  EXPECT_EQ(progressSeen.last().section('|', 3), "Burning is Complete!");
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(fake()->ejects(), QList<int>{0}) << "Eject After Burn is on by default";
  // The bar had reached 100 before the dialog closed, so the closing was not passed on as a
  // cancel.
  EXPECT_EQ(shell.cancelCalls, 0);
}

// The user answers the warning with Cancel, and the engine is still told to go on.
TEST_F(DataDiscJobsTest, TrackReadingAndFileWarningsReachTheStatusBarAndTheWriteGoesOn) {
  FormDataDvdBurner* form = readyWithFile();
  dvdenginex::FileProblemInfo problem{5, "cannot read", "/home/u/a.txt"};
  QStringList statuses;
  // The text is copied during the event because later events overwrite the status bar; by the end
  // of the job it holds the completion text.
  QObject::connect(form->DVDEngineX1, &dvdenginex::DVDEngineX::TrackReading, form,
                   [&] { statuses.append(shell.statusText()); });
  fake()->setWriteScript({FakeStep::trackReading(3, 17, "data"), FakeStep::fileWarning(problem),
                          FakeStep::progress(100, Status::Complete)});
  prompts.answerNext(forms::MsgAnswer::Cancel);
  form->burnDisc();
  ASSERT_TRUE(waitForJobEnd(form));
  // The track number is padded to two digits, so 3 becomes "03", while 17 and "data" are shown as
  // they come.
  EXPECT_EQ(statuses, QStringList{"Track: 03 - Reading...17 - data"});
  EXPECT_EQ(prompts.messages(), QStringList{"File Warning(5):/home/u/a.txt\ncannot read"});
  EXPECT_EQ(prompts.records().front().message.buttons, forms::MsgButtons::OkCancel);
  EXPECT_EQ(prompts.records().front().message.icon, forms::MsgIcon::Exclamation);
  // The answer handed to the engine is true although Cancel was queued above, so the button does
  // not stop the write.
  EXPECT_EQ(fake()->fileWarningAnswers(), QList<bool>{true});
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
}

// Two messages are expected in this order: the engine's own text with a critical icon as the error
// is raised, then the general "Write Error!" with an information icon as the job ends.
TEST_F(DataDiscJobsTest, AnEngineErrorShowsItsTextThenTheFailureEndsTheJob) {
  FormDataDvdBurner* form = readyWithFile();
  dvdenginex::EngineError error;
  error.Kind = dvdenginex::ErrorKind::System;
  error.SystemCode = 28;
  error.Message = "No space left";
  fake()->setWriteScript(dvdenginex::FakeScripts::failedWrite(error));
  form->burnDisc();
  ASSERT_TRUE(waitForJobEnd(form));
  EXPECT_EQ(prompts.messages(), (QStringList{"System Error: (28)   No space left", "Write Error!"}));
  EXPECT_EQ(prompts.records()[0].message.icon, forms::MsgIcon::Critical);
  EXPECT_EQ(prompts.records()[1].message.icon, forms::MsgIcon::Information);
  EXPECT_EQ(shell.statusText(), "Burning Error!");
  EXPECT_TRUE(shell.mainVisible);
}

// Three files are verified and two are given bad results, so the report must name those two and
// count the third as matched.
TEST_F(DataDiscJobsTest, VerifyReportListsEachFailureAndTheSummary) {
  setOption("AutoVerify", true);
  // The report opens as a modal window, which would hold up the test if nothing closed it, so the
  // closer has to exist before the burn starts.
  ModalCloser closer;
  FormDataDvdBurner* form = openReady();
  // The local paths are kept because the report names each failure twice, by its path on the disc
  // and by its source.
  const QString a = makeFile("a.txt"), b = makeFile("b.txt"), c = makeFile("c.txt");
  form->addDroppedFiles({a, b, c});
  prompts.clear();
  // Results are set by the path on the disc. Nothing is set for /b.txt, and it counts as matching.
  fake()->setVerifyResult("/a.txt", VerifyResult::SourceUnreadable);
  fake()->setVerifyResult("/c.txt", VerifyResult::SizesDiffer);
  form->burnDisc();
  ASSERT_TRUE(waitForJobEnd(form));
  const QString expected = "Auto-Verify... 3 new files.\n\n"
                           "Verify Error - Could not read Source file from disc: \n"
                           "/a.txt (disc) " + a + " (source)\n\n"
                           "Verify Error - Size of Source and Destination file did not match: \n"
                           "/c.txt (disc) " + c + " (source)\n\n"
                           "Write and Verify Complete! (1 of 3 MATCHED)\n";
  EXPECT_EQ(form->verifyReport(), expected);
  EXPECT_EQ(closer.reports, QStringList{expected});
  // The message box shows only the last line of the report, without its line break.
  EXPECT_EQ(prompts.messages(), QStringList{"Write and Verify Complete! (1 of 3 MATCHED)"});
  EXPECT_EQ(shell.statusText(), "Write and Verify Complete! (1 of 3 MATCHED)") << "no completion text with verify";
}

// With nothing to list, the summary box is enough. The closer is here to prove that no report
// window was opened.
TEST_F(DataDiscJobsTest, AllFilesMatchingShowsTheSummaryWithoutTheReport) {
  setOption("AutoVerify", true);
  ModalCloser closer;
  FormDataDvdBurner* form = readyWithFile();
  form->burnDisc();
  ASSERT_TRUE(waitForJobEnd(form));
  EXPECT_EQ(prompts.messages(), QStringList{"Write and Verify Complete! (1 of 1 MATCHED)"});
  EXPECT_TRUE(closer.shown.isEmpty());
}

// Before a burn, Cancel must neither reach the engine nor touch the status bar, which still shows
// the used space.
TEST_F(DataDiscJobsTest, CancelAbortsOnlyARunningJob) {
  FormDataDvdBurner* form = readyWithFile();
  form->Cancel();
  EXPECT_EQ(fake()->abortCalls(), 0);
  EXPECT_EQ(shell.statusText().startsWith("Used Space"), true);

  // The held script keeps the write running, so the cancel is sure to meet a job in progress and
  // does not race with its end.
  fake()->setWriteScript(dvdenginex::FakeScripts::heldWrite());
  form->burnDisc();
  ASSERT_TRUE(QTest::qWaitFor([this] { return fake()->isHolding(); }, 5000));
  // This goes through the dialog's own button and not through form->Cancel(), so the path from the
  // dialog to the engine is covered too. One click must give one abort.
  forms::forms().findAs<BurnStatusDialog>("BurnStatusDialog")->btnCancel->click();
  ASSERT_TRUE(waitForJobEnd(form));
  EXPECT_EQ(fake()->abortCalls(), 1);
  EXPECT_EQ(shell.statusText(), "Burning Cancelled...");
  EXPECT_TRUE(shell.mainVisible);
}

// The last percentage is 99, so the closing dialog takes the job for unfinished and sends a
// cancel. The job is already over by then: the engine gets no abort and the completion text must
// stay.
TEST_F(DataDiscJobsTest, AJobEndingBelowFullKeepsItsCompletion) {
  FormDataDvdBurner* form = readyWithFile();
  fake()->setWriteScript({FakeStep::progress(99, Status::Writing), FakeStep::progress(99, Status::Complete)});
  form->burnDisc();
  ASSERT_TRUE(waitForJobEnd(form));
  EXPECT_EQ(shell.cancelCalls, 1) << "the dialog closed below 100 passed Cancel on";
  EXPECT_EQ(fake()->abortCalls(), 0);
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
}

// The three actions at the end are independent: ejecting follows the option, turning off follows
// the request, and the sound follows the system version, played for 5.1 and 6.1 but not for 5.0.
TEST_F(DataDiscJobsTest, JobEndEjectsPlaysTheSoundAndTurnsOffAsAsked) {
  struct Case {
    const char* name;
    bool eject;
    unsigned major, minor;
    bool shutDown;
    int ejects, sounds, powerOffs;
  };
  for (const Case& c : {Case{"Vista family, all on", true, 6, 1, true, 1, 1, 1},
                        Case{"XP, eject off", false, 5, 1, false, 0, 1, 0},
                        Case{"2000: no sound", true, 5, 0, false, 1, 0, 0}}) {
    SCOPED_TRACE(c.name);
    setOption("Eject After Burn", c.eject);
    // These two counters live in the fixture and outlast the form, so they are set back by hand;
    // the ejects are counted by the fake engine, which is new in each round.
    sound.plays = 0;
    powerOff.requests = 0;
    // The replaced version holds until the end of the round, so it covers the whole job, including
    // the end where the sound is chosen.
    core::ScopedOsVersionSource os([&c] { return core::OsVersion{2, c.major, c.minor, {}}; });
    FormDataDvdBurner* form = readyWithFile();
    form->burnDisc();
    // The request belongs to the job: asked for while its status dialog shows.
    shell.shutDown = c.shutDown;
    ASSERT_TRUE(waitForJobEnd(form));
    EXPECT_EQ(fake()->ejects().size(), c.ejects);
    EXPECT_EQ(sound.plays, c.sounds);
    EXPECT_EQ(powerOff.requests, c.powerOffs);
    forms::forms().unload(form);
  }
}

// A refused start still runs the end of the job: the dialog goes, the main window returns and the
// disc is ejected, unlike a refused ISO save. There is no wait here because all of it has happened
// when burnDisc returns.
TEST_F(DataDiscJobsTest, ARefusedStartSaysSoAndEndsTheJob) {
  FormDataDvdBurner* form = readyWithFile();
  fake()->setStartResult(false);
  form->burnDisc();
  EXPECT_EQ(prompts.messages(), QStringList{"Disc Write could not be started."});
  EXPECT_EQ(prompts.records().front().message.icon, forms::MsgIcon::Critical);
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
  EXPECT_EQ(fake()->ejects().size(), 1);
  const QStringList lines = logLines();
  // The last three log lines fix the order: the checks finish first, then startBurn, then the call
  // to WriteDisc. Nothing may be logged after the refusal, or these would no longer be the last
  // lines.
  EXPECT_EQ(lines.mid(lines.size() - 3),
            (QStringList{"After DataDvdBurner.CheckWriteDisc", "DataDvdBurner.startBurn", "mobjDataImage.WriteDisc"}));
}

}  // namespace
}  // namespace vantiro::databurn::testing
