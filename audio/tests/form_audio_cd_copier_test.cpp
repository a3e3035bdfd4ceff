// The audio CD copier on the scripted engine and ripper: drive lists, the
// rip and its status lines, the same-drive wait for a blank, Cancel, and
// the refusals.
#include "audio_cd_fixture.h"

#include "vantiro/dvdenginex/engine_codes.h"

#include <QCheckBox>
#include <QPushButton>

namespace vantiro::audio::testing {
namespace {

using cdripperx::FakeCDRipperX;
using cdripperx::FakeRipperDrive;
using cdripperx::FakeRipperTrack;
using forms::MsgAnswer;
namespace Status = dvdenginex::ProgressStatus;

// A disc of three 2-s tracks, the second of them data.
FakeRipperDrive discWithDataTrack() {
  FakeRipperDrive d;
  // A CD plays 75 sectors a second, so 150 sectors are two seconds. Tracks count from 1, which
  // makes the usable ones 1.wav and 3.wav and leaves 2.wav as the name the data track would have
  // had.
  d.tracks = {FakeRipperTrack{}, FakeRipperTrack{false, 150}, FakeRipperTrack{}};
  return d;
}

class FormAudioCDCopierTest : public AudioCdTest {
 protected:
  // Drives D (a reader holding the disc) and E (a recorder with a blank CD-R)
  // unless given; the ripper sees the same drives.
  FormAudioCDCopier* openCopier(std::function<void(FakeEngineBackend&)> drives = {},
                                QList<FakeRipperDrive> ripperDrives = {}, bool initialise = true) {
    // An empty std::function tests false, so the default pair is added when the caller gives no
    // drives.
    if (!drives) {
      drives = [](FakeEngineBackend& f) {
        f.addDrive(FakeDrive::reader("D", "Reader"));
        f.addDrive(FakeDrive::recorder("E", "Recorder"));
      };
      // The ripper's list is filled in together with the default drives alone. A caller who passes
      // engine drives but no ripper drives gets a ripper without drives.
      if (ripperDrives.isEmpty()) ripperDrives = {discWithDataTrack(), FakeRipperDrive{false, {}}};
    }
    // Destroys the old factory before the new one is built. Plain assignment would construct the
    // new one first and run the old one's destructor afterwards.
    rippers_.reset();
    // The list is captured by value, so the callback does not depend on the parameter still being
    // alive when a ripper is created.
    rippers_ = std::make_unique<cdripperx::ScopedFakeCDRipperXFactory>([ripperDrives](FakeCDRipperX& r) {
      for (const FakeRipperDrive& d : ripperDrives) r.addDrive(d);
    });
    auto* form = open<FormAudioCDCopier>(FormAudioCDCopier::kFormName, std::move(drives));
    // Calls the timer's handler directly instead of waiting for the tick. A test that passes false
    // sees the form still loading and makes the call itself.
    if (form && initialise) form->TimerInit_Timer();
    // Points the copier at the work folder, so that file() names the same paths the rip writes to.
    if (form) form->Text1->setText(work);
    return form;
  }

  // The first ripper made by the current factory, or null if none was made yet, since value() does
  // not fail on an empty list.
  FakeCDRipperX* ripper() const { return rippers_->created().value(0); }

  QString file(const QString& name) const { return QDir(work).filePath(name); }

  static bool waitForEnd(FormAudioCDCopier* form) {
    // All three must be clear at once: the rip may be over while the start of the write is still
    // pending on the timer, and the dialog may outlast both. The engine itself is not asked, so
    // tests that need its job finished also call waitForJobEnd. Gives false after five seconds.
    return QTest::qWaitFor([form] { return !dialog() && !form->TimerStartBurn->isActive() && !form->isRipping(); }, 5000);
  }

 private:
  std::unique_ptr<cdripperx::ScopedFakeCDRipperXFactory> rippers_;
};

TEST_F(FormAudioCDCopierTest, ListsEveryDriveAsASourceAndAudioRecordersAsDestinations) {
  // The last argument holds back the initialisation, so the loading state can be checked before
  // the lists are filled.
  FormAudioCDCopier* form = openCopier({}, {}, false);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->mblnUnloadOk);
  EXPECT_EQ(shell.statusText(), "Loading drive data...");
  EXPECT_EQ(form->windowTitle(), "Audio CD Copier");
  EXPECT_EQ(form->TagName, "audio_cd_copier");
  form->TimerInit_Timer();
  EXPECT_TRUE(form->mblnUnloadOk);
  EXPECT_TRUE(shell.toolbarEnabled);
  EXPECT_EQ(shell.statusText(), "Ready");
  ASSERT_EQ(form->cboDevicesSource->count(), 2);
  EXPECT_EQ(form->cboDevicesSource->itemText(0), "D: Reader");
  EXPECT_EQ(form->cboDevicesSource->itemData(1).toInt(), 1);
  ASSERT_EQ(form->cboDevices->count(), 1);
  EXPECT_EQ(form->cboDevices->itemText(0), "E: Recorder");
  // The item data is the drive's index, not the row: E is row 0 among the destinations but drive
  // 1, as it is in the source list.
  EXPECT_EQ(form->cboDevices->itemData(0).toInt(), 1);
  EXPECT_EQ(form->cboWriteSpeed->itemText(0), "40.0x");
  EXPECT_TRUE(prompts.messages().isEmpty());

  // An engine that cannot start and no recorder: both told, the form stays.
  ModalCloser closer;
  // The first form goes before openCopier replaces the ripper factory it was built with.
  forms::forms().unload(form);
  form = openCopier([](FakeEngineBackend& f) {
    f.setInitializeResult(false);
    f.addDrive(FakeDrive::reader("D", "Reader"));
  });
  // value(0) gives an empty string when nothing was shown, so a missing message fails the
  // comparison instead of indexing past the end.
  EXPECT_EQ(prompts.messages().value(0), "Devices Cannot be initialized... Admin Privileges Required... Contact support!");
  EXPECT_EQ(closer.shown, QStringList{"FormNoDriveDetected"});
  EXPECT_EQ(form->cboDevices->count(), 0);
  EXPECT_EQ(form->cboDevicesSource->count(), 1);
  EXPECT_TRUE(form->mblnUnloadOk);
}

TEST_F(FormAudioCDCopierTest, CopiesTheUsableTracksBetweenTwoDrivesAndDeletesOnlyItsOwnFiles) {
  FormAudioCDCopier* form = openCopier();
  ASSERT_NE(form, nullptr);
  QFile keep(file("2.wav"));  // the data track's name: not the copy's
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.write("mine");
  keep.close();
  // All three options are set against what the copy does: the write below is expected to be real
  // and uncached, and the disc to come out, whatever these say.
  setOption("Test Burn", true);
  setOption("Cache", true);
  setOption("Eject After Burn", false);
  form->burnDisc();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_TRUE(dialog()->isVisible());
  EXPECT_FALSE(shell.mainVisible);
  EXPECT_EQ(dialog()->label("LabelTrackWritten")->text(), "Decoding Audio");
  EXPECT_EQ(dialog()->label("LabelTotalWritten")->text(), "Burning Disc");
  EXPECT_EQ(dialog()->ProgressBarVideoDecoder()->maximum(), 3);
  // The dialog can close without a write, so this wait proves that a request exists before the
  // first one is indexed below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fake()->audioWrites().isEmpty(); }, 5000));
  ASSERT_TRUE(waitForEnd(form));
  const dvdenginex::AudioWriteRequest write = fake()->audioWrites()[0];
  EXPECT_EQ(write.tracks, QStringList({file("1.wav"), file("3.wav")}));
  EXPECT_EQ(write.settings.WriteMode, dvdenginex::WriteMode::DiscAtOnceAudio);
  EXPECT_FALSE(write.settings.UseCache);
  EXPECT_FALSE(write.settings.TestWrite);
  EXPECT_EQ(write.device, 1);
  // The ripper's first call carries 0, the index of source drive D, while the write above goes to
  // device 1, the recorder E.
  EXPECT_EQ(ripper()->calls().value(0).arguments, QVariantList{short(0)});
  EXPECT_FALSE(QFile::exists(file("1.wav")));
  EXPECT_FALSE(QFile::exists(file("3.wav")));
  EXPECT_TRUE(QFile::exists(file("2.wav")));
  EXPECT_EQ(fake()->ejects(), QList<int>{1}) << "the destination always comes out";
  EXPECT_EQ(shell.statusText(), "Burning Completed!");
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(FormAudioCDCopierTest, AFileOfATracksNameRefusesTheStart) {
  FormAudioCDCopier* form = openCopier();
  QFile existing(file("1.wav"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("mine");
  existing.close();
  form->burnDisc();
  // The refusal comes from within burnDisc, so everything can be checked at once without running
  // the event loop.
  EXPECT_EQ(prompts.messages(), QStringList{file("1.wav") + " already exists. Please choose another folder."});
  EXPECT_FALSE(ripper()->callNames().contains("StartExtraction"));
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(fake()->ejects().isEmpty());
  // The content is read back because a file overwritten by the copier would still pass a check for
  // existence.
  QFile check(file("1.wav"));
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), "mine");
}

TEST_F(FormAudioCDCopierTest, OneDriveWaitsForABlankDiscAfterTheRip) {
  struct Case {
    const char* name;
    // The length of this list is also the number of times the question is expected: none, two and
    // one for the three cases.
    QList<MsgAnswer> answers;  // to the blank-disc question, in turn
    bool written;
  };
  const Case cases[] = {
      {"blank at once", {}, true},
      {"OK without a disc, then OK with a blank", {MsgAnswer::Ok, MsgAnswer::Ok}, true},
      {"Cancel", {MsgAnswer::Cancel}, false},
  };
  const QString question = "Please load a Blank Disc to complete the Copy. Thank You.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    // The same drive starts with a closed disc as the source, which cannot be written to, so the
    // copy depends on the medium being changed after the rip.
    FakeMedium source = FakeMedium::closed(dvdenginex::MediaType::CdR);
    FormAudioCDCopier* form = openCopier(
        [&](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("E", "Recorder", source)); }, {discWithDataTrack()});
    ASSERT_EQ(form->cboDevices->currentText(), form->cboDevicesSource->currentText());
    int asked = 0;
    // Changes the disc at the moment the rip ends. Without scripted answers a blank is already
    // there and no question is due; otherwise the drive is empty and the copier has to ask.
    QObject::connect(ripper(), &cdripperx::CDRipperX::ExtractionFinished, form, [&] {
      fake()->setMedium(0, c.answers.isEmpty() ? FakeMedium::blank(dvdenginex::MediaType::CdR, 359849) : FakeMedium::none());
    });
    prompts.onMessage = [&](const forms::MessageBoxRequest& request) {
      if (request.text != question) return;
      ++asked;
      // In the second case the first OK finds the drive still empty, so the question returns; the
      // blank goes in while the second question is up, and its OK leads to the write. With Cancel
      // the count stops at 1 and no blank appears.
      if (asked == 2) fake()->setMedium(0, FakeMedium::blank(dvdenginex::MediaType::CdR, 359849));
    };
    for (MsgAnswer answer : c.answers) prompts.answerNext(answer);
    form->burnDisc();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog(); }, 5000));
    // The dialog may be gone before the engine has finished, and the counts below need the
    // finished job.
    ASSERT_TRUE(waitForJobEnd(form->DVDEngineX1));
    EXPECT_EQ(asked, c.answers.size());
    EXPECT_EQ(fake()->audioWrites().size(), c.written ? 1 : 0);
    EXPECT_FALSE(fake()->ejects().isEmpty()) << "the source comes out first";
    EXPECT_FALSE(QFile::exists(file("1.wav")));
    EXPECT_FALSE(QFile::exists(file("3.wav")));
    // The handler holds references to locals of this loop pass, so it is dropped before they go
    // out of scope.
    prompts.onMessage = nullptr;
    forms::forms().unload(form);
  }
}

TEST_F(FormAudioCDCopierTest, CancelDuringTheRipEndsTheJob) {
  FormAudioCDCopier* form = openCopier();
  // The hold counts positions in the rip queue from 0, not track numbers. Position 1 is track 3,
  // as the data track is not queued, which is why the wait below looks for 3.wav.
  ripper()->setHoldAtTrack(1);
  form->burnDisc();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file("3.wav")); }, 5000));
  EXPECT_TRUE(form->isRipping());
  dialog()->CheckShutDown->click();
  ASSERT_TRUE(shell.shutDown);
  dialog()->btnCancel->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog(); }, 5000));
  EXPECT_EQ(shell.statusText(), "Cancelled!");
  EXPECT_FALSE(QFile::exists(file("1.wav")));
  EXPECT_FALSE(QFile::exists(file("3.wav")));
  EXPECT_TRUE(shell.mainVisible);
  // Once the rip has begun, cancelling still honours the shut-down box; a refusal before the rip
  // does not.
  EXPECT_EQ(powerOff.requests, 1);
  // A late end of the extraction starts nothing.
  emit ripper()->ExtractionFinished();
  EXPECT_FALSE(form->TimerStartBurn->isActive());
  // Runs the event loop for a while, so a start that was wrongly queued would have time to show up
  // as a write.
  QTest::qWait(700);
  EXPECT_TRUE(fake()->audioWrites().isEmpty());
}

// Cancel after the rip: pending start, blank-disc question or running
// write, the copy ends as a cancelled write, with nothing written.
TEST_F(FormAudioCDCopierTest, CancelAfterTheRipEndsTheCopyWithNothingWritten) {
  enum class Stage { StartPending, BlankDiscQuestion, Writing };
  struct Case {
    const char* name;
    Stage stage;
  };
  const Case cases[] = {
      {"the write's start pending", Stage::StartPending},
      {"the blank-disc question up", Stage::BlankDiscQuestion},
      {"the write running", Stage::Writing},
  };
  const QString question = "Please load a Blank Disc to complete the Copy. Thank You.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    // The question arises when source and destination are the same drive, so that stage needs the
    // single-recorder setup; the other two use the default pair.
    const bool oneDrive = c.stage == Stage::BlankDiscQuestion;
    FormAudioCDCopier* form =
        oneDrive ? openCopier(
                       [](FakeEngineBackend& f) {
                         f.addDrive(FakeDrive::recorder("E", "Recorder", FakeMedium::closed(dvdenginex::MediaType::CdR)));
                       },
                       {discWithDataTrack()})
                 : openCopier();
    ASSERT_NE(form, nullptr);
    QFile mine(file("2.wav"));  // the data track's number: the user's file
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    bool cancelled = false;
    const auto cancel = [&] {
      // A handler may fire more than once. A second pass would untick the shut-down box again and
      // could reach for a dialog that has closed.
      if (cancelled) return;
      cancelled = true;
      dialog()->CheckShutDown->click();
      // A failed ASSERT leaves this lambda, not the test, and then Cancel is never clicked.
      ASSERT_TRUE(shell.shutDown);
      dialog()->btnCancel->click();
    };
    switch (c.stage) {
      case Stage::StartPending:
        // Connected after the form's own handler, which arms the start.
        QObject::connect(ripper(), &cdripperx::CDRipperX::ExtractionFinished, form, [&] {
          EXPECT_TRUE(form->TimerStartBurn->isActive());
          cancel();
        });
        break;
      case Stage::BlankDiscQuestion:
        prompts.onMessage = [&](const forms::MessageBoxRequest& request) {
          if (request.text != question) return;
          // The blank is loaded and the answer is OK, so the copy has all it needs to go on and
          // the cancel alone accounts for the missing write.
          fake()->setMedium(0, FakeMedium::blank(dvdenginex::MediaType::CdR, 359849));
          cancel();
        };
        prompts.answerNext(MsgAnswer::Ok);
        break;
      // The held script keeps the write from finishing, so the cancel below lands while it is
      // running.
      case Stage::Writing: fake()->setWriteScript(dvdenginex::FakeScripts::heldWrite()); break;
    }
    form->burnDisc();
    if (c.stage == Stage::Writing) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return fake()->isHolding(); }, 5000));
      cancel();
    }
    ASSERT_TRUE(waitForEnd(form));
    ASSERT_TRUE(waitForJobEnd(form->DVDEngineX1));
    EXPECT_TRUE(cancelled);
    // A stray tick of the start timer starts nothing either.
    form->TimerStartBurn_Timer();
    // Only in the writing stage has a request reached the engine, so there one write and one abort
    // are counted. The two earlier stages end with neither, even after the extra tick.
    EXPECT_EQ(fake()->audioWrites().size(), c.stage == Stage::Writing ? 1 : 0);
    EXPECT_EQ(fake()->abortCalls(), c.stage == Stage::Writing ? 1 : 0);
    EXPECT_EQ(shell.statusText(), "Burning Cancelled...");
    EXPECT_EQ(prompts.messages().filter("Please load").size(), oneDrive ? 1 : 0);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_FALSE(QFile::exists(file("1.wav")));
    EXPECT_FALSE(QFile::exists(file("3.wav")));
    QFile kept(file("2.wav"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
    EXPECT_EQ(powerOff.requests, 1) << "the copy ran: its end powers off as asked";
    prompts.onMessage = nullptr;
    // The recorder belongs to the fixture and is shared by the cases, so the count starts again
    // from 0 for the next one.
    powerOff.requests = 0;
    QFile::remove(file("2.wav"));
    forms::forms().unload(form);
  }
}

TEST_F(FormAudioCDCopierTest, RipperStatusesShowInTheStatusLine) {
  FormAudioCDCopier* form = openCopier();
  // Holding at the first queued track keeps the rip open, so the dialog stays up while the test
  // sends statuses by hand.
  ripper()->setHoldAtTrack(0);
  // Sector 0 is a valid start, so -1 marks that no track has begun; the wait below ends at 0 or
  // above.
  qint32 start = -1, end = -1;
  QObject::connect(ripper(), &cdripperx::CDRipperX::TrackStarted, form, [&](const QString&, qint32 s, qint32 e, qint32) {
    start = s;
    end = e;
  });
  form->burnDisc();
  ASSERT_TRUE(QTest::qWaitFor([&] { return start >= 0; }, 5000));
  QTest::qWait(20);
  // Codes 0 and 15 are expected to show the same text as 13. Each status is sent with the value 5,
  // which appears in the text of code 2 alone.
  const QList<QPair<qint32, QString>> cases = {
      {2, "Jitter Could Not Be Corrected.  5"},
      {3, "Speed Adjusted to Correct Error."},
      {4, "Read Failed."},
      {5, "Retrying Read."},
      {6, "Retry Failed."},
      {8, "File Aborted."},
      {9, "Buffer Could Not Be Initialized."},
      {10, "Error Creating File."},
      {11, "Error Writing File."},
      {12, "Error Closing File."},
      {13, "Drive Could Not Be Initialized."},
      {0, "Drive Could Not Be Initialized."},
      {15, "Drive Could Not Be Initialized."},
  };
  for (const auto& [code, text] : cases) {
    emit ripper()->Status(code, 5);
    // Read straight after the emit without a wait, so the label must be updated within the signal
    // itself.
    EXPECT_EQ(dialog()->LabelStatus->text(), text) << code;
  }
  emit ripper()->Status(cdripperx::StatusCode::Position, start + 75);
  // The position is an absolute sector: 75 past the start is one second into the track, and the
  // length of 150 sectors checked below gives the two seconds after the slash.
  EXPECT_EQ(dialog()->LabelStatus->text(), "Track 01     0:01 / 0:02");
  EXPECT_EQ(end - start, 150);
  ripper()->finish();
  // The copy runs to its end here, so no rip is left held when the fixture is taken down.
  ASSERT_TRUE(waitForEnd(form));
}

TEST_F(FormAudioCDCopierTest, RefusalsBeforeTheRipEndTheJobWithoutPoweringOff) {
  struct Case {
    const char* name;
    std::function<void(FakeCDRipperX&)> script;
    QStringList messages;
  };
  // A disc with nothing but a data track gives the same message as a ripper that refuses to start,
  // so the text does not tell the two apart.
  const Case cases[] = {
      {"no disc", [](FakeCDRipperX& r) { r.setDrive(0, FakeRipperDrive{false, {}}); },
       {"Please load a CD into the Drive - Thank you"}},
      {"start refused", [](FakeCDRipperX& r) { r.setRefuseStart(true); }, {"Extraction could not be started."}},
      {"no usable track", [](FakeCDRipperX& r) { r.setDrive(0, FakeRipperDrive{true, {FakeRipperTrack{false, 75}}}); },
       {"Extraction could not be started."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    FormAudioCDCopier* form = openCopier();
    // The script runs on the ripper of a form already initialised, so the copier has to notice the
    // condition when the copy starts, not when it loaded its drives.
    c.script(*ripper());
    // Set on the shell directly, as no dialog is open yet whose box could be ticked. It makes the
    // power-off check below mean something.
    shell.shutDown = true;
    form->burnDisc();
    EXPECT_EQ(prompts.messages(), c.messages);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_EQ(powerOff.requests, 0);
    // These refusals still eject the destination, unlike the refusal over an existing file, which
    // ejects nothing.
    EXPECT_EQ(fake()->ejects(), QList<int>{1});
    forms::forms().unload(form);
  }
}

TEST_F(FormAudioCDCopierTest, ATrackTheRipperRefusesIsNamedAndTheRestIsCopied) {
  FormAudioCDCopier* form = openCopier();
  // Refusal goes by track number, so 3 is the last track on the disc and leaves track 1 as the
  // whole copy.
  ripper()->setRefusedTracks({3});
  form->burnDisc();
  // The message is already recorded when burnDisc returns, while the rip of the remaining track is
  // still to be waited for.
  EXPECT_EQ(prompts.messages(), QStringList{"Track #03 could not be added for extraction!"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fake()->audioWrites().isEmpty(); }, 5000));
  ASSERT_TRUE(waitForEnd(form));
  EXPECT_EQ(fake()->audioWrites()[0].tracks, QStringList{file("1.wav")});
}

TEST_F(FormAudioCDCopierTest, AFailedWriteStartOrANonBlankDestinationEndsTheCopy) {
  struct Case {
    const char* name;
    std::function<void(FakeEngineBackend&)> script;
    QString message;
  };
  // The last case has an empty script because its fault lies in the ripped files, not in the
  // engine; the loop tells it apart by that.
  const Case cases[] = {
      {"start refused", [](FakeEngineBackend& f) { f.setStartResult(false); }, "Disc Write could not be started."},
      {"closed destination", [](FakeEngineBackend& f) { f.setMedium(1, FakeMedium::closed(dvdenginex::MediaType::CdR)); },
       "Please insert a blank disc before continuing!"},
      {"a ripped file gone", {}, "These files could not be added to the disc:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    FormAudioCDCopier* form = openCopier();
    if (c.script) {
      c.script(*fake());
    } else {
      // The file vanishes once the rip is complete, so the rip counts as a success and the loss
      // comes to light when the write is prepared.
      QObject::connect(ripper(), &cdripperx::CDRipperX::ExtractionFinished, form, [this] { QFile::remove(file("3.wav")); });
    }
    form->burnDisc();
    ASSERT_TRUE(waitForEnd(form));
    // The third message ends with the path of the lost file, which depends on the work folder and
    // is therefore appended here.
    const QString expected = c.script ? c.message : c.message + file("3.wav");
    EXPECT_EQ(prompts.messages(), QStringList{expected});
    // Rules out the success text without fixing what the status line says instead, as the three
    // cases fail at different points.
    EXPECT_NE(shell.statusText(), "Burning Completed!");
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(QFile::exists(file("1.wav")));
    EXPECT_TRUE(shell.mainVisible);
    forms::forms().unload(form);
  }
}

}  // namespace
}  // namespace vantiro::audio::testing
