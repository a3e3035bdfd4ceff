// The burning core on the scripted kit, through the Video DVD burner and the
// DVD maker: writer and speed lists, refresh, the checks before a burn, the
// burn's outcomes and its finish steps.
#include "dvd_fixture.h"

#include "vantiro/forms/float_progress_bar.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QKeyEvent>
#include <QPushButton>

namespace vantiro::video::testing {
namespace {

using forms::MsgAnswer;
using forms::MsgIcon;

// Adds what the burner tests share to the two-form fixture: a folder that passes as a DVD, a form
// set up to burn, and a way to choose a row as a user does.
class DvdBurnerTest : public DvdFormTest {
 public:
  // A folder the kit takes as DVD-Video.
  QString videoTs(const QString& name = "movie/VIDEO_TS") {
    // The default name gives media/movie/VIDEO_TS, and the path returned is the folder, not the
    // IFO file in it. Asking twice for one name gives the same path, so tests call this again to
    // spell out the path they expect in a kit call.
    const QString path = QDir(folder("media")).filePath(name);
    writeFile(QDir(path).filePath("VIDEO_TS.IFO"), "DVDVIDEO-VMG");
    return path;
  }
  // The drive goes into the kit before the form loads, so the form finds it when it fills its
  // list. The letter is fixed: tests that change the drive afterwards look it up as "E", and a
  // loop has to remove it before calling this again.
  FormDvdVideoBurner* readyBurner(const QString& folder) {
    kit->addDrive(writer("E"));
    FormDvdVideoBurner* form = burner();
    form->txtVideoDir->setText(folder);
    return form;
  }
  // Qt emits activated only when the user chooses a row, so setCurrentIndex alone would not run
  // handlers tied to that signal. Row -1 stands for no selection.
  static void pick(QComboBox* box, int row) {
    box->setCurrentIndex(row);
    emit box->activated(row);
  }
};

TEST_F(DvdBurnerTest, WritersAreListedWithTheirDriveIndexesAndSpeeds) {
  // The kit holds four drives in the order D, R, F, G. R cannot record, so it is left out of the
  // form's list and leaves a gap: rows 0, 1, 2 belong to drive indexes 0, 2, 3.
  FakeStarBurnDriveSetup first = writer("D");
  FakeStarBurnDriveSetup reader = writer("R", "ROM", "Reader");
  reader.secondSupportMask = starburnx::DiscType::DvdRom;
  FakeStarBurnDriveSetup second = writer("F", "ACME", "X2");
  // The same speed is listed twice on purpose, to settle which row is selected when the current
  // speed matches both.
  second.writeSpeeds = {2770, 5540, 5540};
  second.currentWriteSpeed = 5540;
  FakeStarBurnDriveSetup third = writer("G", "ACME", "X3");
  third.currentWriteSpeed = 16620;  // none of its listed speeds
  for (const auto& drive : {first, reader, second, third}) kit->addDrive(drive);
  FormDvdVideoBurner* form = burner();
  form->txtVideoDir->setText(videoTs());

  ASSERT_EQ(form->cmbDrives->count(), 3);
  EXPECT_EQ(form->cmbDrives->itemText(0), "[D:] ACME X1");
  EXPECT_EQ(form->burning()->mDriveIndexes, (QList<qint16>{0, 2, 3}));
  EXPECT_EQ(form->cmbDrives->currentIndex(), 0);
  // The multiplier counts in units of 1385 KB/sec: 11080 / 1385 = 8. It is also the writer's
  // current speed, which is why this row is selected rather than the first.
  EXPECT_EQ(form->cmbWriteSpeeds->currentText(), "8x(11080 KB/sec)");

  // No listed speed matches: nothing selected, no speed set for the burn.
  pick(form->cmbDrives, 2);
  EXPECT_EQ(form->cmbWriteSpeeds->currentIndex(), -1);
  form->burnDisc();
  ASSERT_EQ(kitCalls("Burn"), 1);
  EXPECT_TRUE(kit->callText(kit->callNames().lastIndexOf("Burn")).startsWith("Burn(G, "));
  // Argument 6, counted from 0, is the write speed, as the full call text at the end of this test
  // shows. An invalid QVariant means the burn was started without one. The names, texts and calls
  // of the kit share one index, so lastIndexOf finds the latest burn in all of them.
  EXPECT_EQ(kit->calls()[kit->callNames().lastIndexOf("Burn")].arguments.value(6), QVariant());

  pick(form->cmbDrives, 1);
  EXPECT_EQ(form->cmbWriteSpeeds->count(), 3);
  EXPECT_EQ(form->cmbWriteSpeeds->itemText(0), QLocale().toString(2.0) + "x(2770 KB/sec)");
  EXPECT_EQ(form->cmbWriteSpeeds->currentIndex(), 2) << "the later of two equal speeds";
  // A second burn from the same form shows that the speed left unset for G does not stick: this
  // one passes 5540 again.
  form->burnDisc();
  EXPECT_EQ(kit->callText(kit->callNames().lastIndexOf("Burn")),
            "Burn(F, " + videoTs() + ", false, Video DVD, Vantiro DVD Burner, Vantiro DVD Burner, 5540, true, false, "
                                     "true)")
      << "row 2 is drive 2";
}

// A refresh keeps the selection by row number, not by drive letter. A row that no longer exists
// leaves nothing selected and empties the speed list.
TEST_F(DvdBurnerTest, RefreshKeepsTheRowWhenItStillExists) {
  for (const char* letter : {"D", "E", "F"}) kit->addDrive(writer(letter));
  FormDvdVideoBurner* form = burner();
  pick(form->cmbDrives, 2);
  // With E gone the list is D, F. The selected row was 2 and the last row is now 1, so the
  // selection is dropped even though F, the drive that was selected, is still there.
  kit->removeDrive("E");
  form->btnRefreshDrive->click();
  EXPECT_EQ(form->cmbDrives->count(), 2);
  EXPECT_EQ(form->cmbDrives->currentIndex(), -1);
  EXPECT_EQ(form->cmbWriteSpeeds->count(), 0);
  EXPECT_EQ(form->burning()->getSelectedDrive(), nullptr);

  // Row 1 still exists after this refresh, so both the selection and the two speeds of F stay.
  pick(form->cmbDrives, 1);
  form->refreshDrives();
  EXPECT_EQ(form->cmbDrives->currentIndex(), 1);
  EXPECT_EQ(form->cmbDrives->currentText(), "[F:] ACME X1");
  EXPECT_EQ(form->cmbWriteSpeeds->count(), 2);

  // With no writers left the refresh empties both lists, and a burn stops at the drive check
  // before the kit is asked to burn.
  kit->removeDrive("D");
  kit->removeDrive("F");
  form->refreshDrives();
  EXPECT_EQ(form->cmbDrives->count(), 0);
  EXPECT_EQ(form->cmbWriteSpeeds->count(), 0);
  form->txtVideoDir->setText(videoTs());
  form->burnDisc();
  EXPECT_EQ(shown(), QStringList{"Drive is not specified"});
  EXPECT_EQ(lastBox().icon, MsgIcon::Critical);
  EXPECT_EQ(kitCalls("Burn"), 0);
}

// Each check of both forms: its message, icon, title, whether the drive list
// is read again, and the answer.
TEST_F(DvdBurnerTest, EachCheckRefusesWithItsOwnMessage) {
  enum class Setup { EmptyFolder, NoWriter, NotReady, NotAWriter, NotADvd, NotEmpty, TestBurnCancel, TestBurnOk,
                     NoFolder, NotVideoTs, VideoTsAnyCase, TrailingSlash };
  struct Case {
    // True runs the case on the DVD maker, false on the burner form. Both go through
    // ValidateBurningData but differ in texts, icons and refreshing.
    bool maker;
    Setup setup;
    QString message;  // "" passes
    MsgIcon icon;
    // Whether the check asks the kit to read its drives again. In this table only the maker does,
    // and not for its test burn question or its missing folder.
    bool refresh;
  };
  const QString info = "Information";
  const Case cases[] = {
      {true, Setup::EmptyFolder, "No video directory is specified", MsgIcon::Information, true},
      {true, Setup::NoWriter, "Drive is not specified", MsgIcon::Critical, true},
      {true, Setup::NotReady, "The drive is not ready - please insert a blank disc.", MsgIcon::Information, true},
      {true, Setup::NotAWriter, "Drive is not a recordable DVD drive", MsgIcon::Information, true},
      {true, Setup::NotADvd, "Disc is not a recordable DVD disc", MsgIcon::Information, true},
      {true, Setup::NotEmpty, "Burning can not be performed on the current disc - because it is not empty",
       MsgIcon::Information, true},
      {true, Setup::TestBurnCancel,
       "The current drive can not perform the test burning! Do You want to continue burning or cancel operation?",
       MsgIcon::Question, false},
      {true, Setup::TestBurnOk, "", MsgIcon::Question, false},
      {true, Setup::NoFolder, "Please select a VIDEO_TS directory... Thank you", MsgIcon::Information, false},
      {true, Setup::NotVideoTs, "", MsgIcon::None, false},  // the maker checks its work folder only
      {false, Setup::EmptyFolder, "No video directory is specified", MsgIcon::Critical, false},
      {false, Setup::NoWriter, "Drive is not specified", MsgIcon::Critical, false},
      {false, Setup::NotReady, "Drive is not ready to burn", MsgIcon::Critical, false},
      {false, Setup::NotAWriter, "Drive is not a recordable DVD drive", MsgIcon::Critical, false},
      {false, Setup::NotADvd, "Disc is not a recordable DVD disc", MsgIcon::Critical, false},
      {false, Setup::NotEmpty, "Burning can not be performed on the current disc because it is not empty",
       MsgIcon::Critical, false},
      {false, Setup::TestBurnCancel,
       "The current drive can not perform the test burning! Do You want to continue burning or cancel operation?",
       MsgIcon::Question, false},
      {false, Setup::NoFolder, "Please select a VIDEO_TS directory... Thank you", MsgIcon::Critical, false},
      {false, Setup::NotVideoTs, "A VIDEO_TS directory is required to burn a Video DVD", MsgIcon::Critical, false},
      {false, Setup::VideoTsAnyCase, "", MsgIcon::None, false},
      {false, Setup::TrailingSlash, "A VIDEO_TS directory is required to burn a Video DVD", MsgIcon::Critical, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.maker ? "maker" : "burner").arg(static_cast<int>(c.setup)).toStdString());
    prompts.clear();
    // Every drive here lacks test writing, so this option alone decides whether the test burn
    // question comes up. Leaving it on would put the question into the other cases.
    setOption("Test Burn", c.setup == Setup::TestBurnCancel || c.setup == Setup::TestBurnOk);
    // Letters run from D to W and then start over: the 21st case has index 20, and 20 % 20 = 0
    // gives D again. That works because each case removes its drive at the end.
    const QString letter = QString(QChar('D' + index++ % 20));
    FakeStarBurnDriveSetup drive = writer(letter);
    drive.testWriteSupported = false;
    kit->addDrive(drive);
    // The two forms have different types, so the parts the rest of the loop needs are kept in
    // common ones: the form to unload, the burning core to ask, and the caption that holds the
    // folder.
    forms::Form* loaded = nullptr;
    DvdVideoBurning* core = nullptr;
    QLabel* folderCaption = nullptr;
    if (c.maker) {
      FormVideoDVDConverter* form = maker();
      loaded = form;
      core = form->burning();
      folderCaption = form->txtVideoDir;
      folderCaption->setText(folder("work"));
    } else {
      FormDvdVideoBurner* form = burner();
      loaded = form;
      core = form->burning();
      folderCaption = form->txtVideoDir;
      folderCaption->setText(videoTs());
    }
    // The drive is changed after the form has listed it, as when a disc is swapped while the form
    // is open. The pointer leads to the kit's own state, so the check meets the new values.
    FakeStarBurnDriveSetup* state = kit->drive(letter);
    switch (c.setup) {
      case Setup::EmptyFolder: folderCaption->setText(""); break;
      case Setup::NoWriter: pick(static_cast<QComboBox*>(loaded->widget()->findChild<QComboBox*>("cmbDrives")), -1); break;
      case Setup::NotReady: state->status = 1; break;
      case Setup::NotAWriter: state->writeSupportMask = starburnx::DiscType::CdR; break;
      case Setup::NotADvd: state->discTypeMask = starburnx::DiscType::DvdRom; break;
      case Setup::NotEmpty: state->hasData = true; break;
      case Setup::TestBurnCancel: prompts.answerNext(MsgAnswer::Cancel); break;
      case Setup::TestBurnOk: prompts.answerNext(MsgAnswer::Ok); break;
      case Setup::NoFolder: folderCaption->setText(folder("media") + "/missing"); break;
      // This is the parent of a VIDEO_TS folder. The burner refuses it by its name, while the
      // maker accepts it.
      case Setup::NotVideoTs: folderCaption->setText(folder("media/movie")); break;
      // The burner compares the folder name without regard to case, so Video_Ts passes.
      case Setup::VideoTsAnyCase: folderCaption->setText(videoTs("other/Video_Ts")); break;
      // The folder is the one that other tests burn from, but the caption now ends in a slash, and
      // the burner refuses it as not being a VIDEO_TS directory.
      case Setup::TrailingSlash: folderCaption->setText(videoTs() + "/"); break;
    }
    // The kit's call log runs on through the whole loop, so the case is judged by the difference
    // from this count.
    const int refreshes = kitCalls("RefreshDrives");
    const bool answer = core->ValidateBurningData();
    EXPECT_EQ(answer, c.message.isEmpty() || c.setup == Setup::TestBurnOk);
    if (c.message.isEmpty() && c.setup != Setup::TestBurnOk) {
      EXPECT_TRUE(shown().isEmpty());
    } else {
      ASSERT_FALSE(shown().isEmpty());
      // Going on with a burn passes the check, so its table entry has no message, yet the question
      // was still shown. Its text is therefore expected here instead of being taken from the
      // table.
      EXPECT_EQ(shown().first(), c.setup == Setup::TestBurnOk
                                     ? QString("The current drive can not perform the test burning! Do You want to "
                                               "continue burning or cancel operation?")
                                     : c.message);
      EXPECT_EQ(shown().size(), 1);
      EXPECT_EQ(prompts.records().front().message.icon, c.icon);
      // Only the maker's information boxes carry a title. Its critical box for a missing drive and
      // the test burn question have none, and neither does any box of the burner.
      const bool infoTitle = c.maker && c.icon == MsgIcon::Information;
      EXPECT_EQ(prompts.records().front().message.title, infoTitle ? info : QString());
    }
    EXPECT_EQ(kitCalls("RefreshDrives") - refreshes, c.refresh ? 1 : 0);
    forms::forms().unload(loaded);
    kit->removeDrive(letter);
  }
}

TEST_F(DvdBurnerTest, EachOutcomeShowsOneMessageThenRunsTheFinishStepsOnce) {
  // InvalidFolder has the right name but no content, so it passes the form's checks and fails only
  // in the burn. Failed and FailedAtSixty show the same message and differ in how far the progress
  // got.
  enum class Outcome { Success, InvalidFolder, Finalized, Failed, FailedAtSixty };
  struct Case {
    Outcome outcome;
    QStringList messages;
    MsgIcon icon;
    QString status;
  };
  const Case cases[] = {
      {Outcome::Success, {}, MsgIcon::None, "Burning is Complete!"},
      {Outcome::InvalidFolder, {"Wrong content of the VIDEO_TS directory! DVD video disc can not be burned!"},
       MsgIcon::Information, ""},
      {Outcome::Finalized, {"Burning operation can not be performed because disc is finalized!"}, MsgIcon::Information,
       ""},
      {Outcome::Failed, {"Burning operation failed! Returned error is 'The drive refused a block'"}, MsgIcon::Critical,
       ""},
      {Outcome::FailedAtSixty, {"Burning operation failed! Returned error is 'The drive refused a block'"},
       MsgIcon::Critical, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    // One fixture serves all five cases, so boxes, status text, cancel calls and sounds are reset
    // here. Otherwise the counts of one case would add to the next.
    prompts.clear();
    shell.status.clear();
    shell.cancelCalls = 0;
    sound.plays = 0;
    FormDvdVideoBurner* form = readyBurner(c.outcome == Outcome::InvalidFolder ? folder("media/empty/VIDEO_TS")
                                                                                : videoTs());
    starburnx::FakeStarBurnX::BurnScript script;
    if (c.outcome == Outcome::Finalized) kit->drive("E")->closed = true;
    if (c.outcome == Outcome::Failed || c.outcome == Outcome::FailedAtSixty) {
      script.errorNumber = starburnx::ErrorNumber::WriteFailed;
      script.errorDescription = "The drive refused a block";
      // Progress stops at 60, so the status dialog closes below 100 %. Plain Failed keeps the
      // script's default progress and counts as having reached the end.
      if (c.outcome == Outcome::FailedAtSixty) script.progress = {0, 30, 60};
    }
    kit->setBurnScript(script);
    QStringList labels;
    // The last burner in the kit belongs to the form just loaded. With the form as context, the
    // connection ends with it, before the next case makes new labels. The checks inside run in
    // mid-burn, when the main window is hidden and the dialog offers no cancel button.
    QObject::connect(kit->burners().last(), &starburnx::StarBurnDvdVideoBurner::OnBuffer, form, [&] {
      auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialog");
      ASSERT_NE(dialog, nullptr);
      labels.append(dialog->LabelStatus->text());
      EXPECT_FALSE(shell.mainVisible);
      EXPECT_FALSE(dialog->btnCancel->isVisible());
    });
    const int refreshes = kitCalls("RefreshDrives");
    const int ejects = kitCalls("Eject");
    form->burnDisc();

    EXPECT_EQ(shown(), c.messages);
    if (!c.messages.isEmpty()) {
      EXPECT_EQ(lastBox().icon, c.icon);
    }
    EXPECT_EQ(shell.statusText(), c.status);
    EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_TRUE(form->isEnabled());
    // The count stays 1 even where leaving the dialog early starts a cancel, so that ejecting, the
    // sound and the refresh are not repeated.
    EXPECT_EQ(form->burning()->finishCount(), 1);
    EXPECT_EQ(kitCalls("Eject") - ejects, 1) << "Eject After Burn is on when never stored";
    EXPECT_EQ(sound.plays, 1);
    EXPECT_EQ(kitCalls("RefreshDrives") - refreshes, 1);
    EXPECT_FALSE(form->burning()->objDVDVideoBurner->BurnSessionFlag());
    // The master dialog left below 100 % asks the main window to cancel; the
    // nested finish returns at once.
    const bool belowFull = c.outcome != Outcome::Success && c.outcome != Outcome::Failed;
    EXPECT_EQ(shell.cancelCalls, belowFull ? 1 : 0);
    if (c.outcome == Outcome::Success || c.outcome == Outcome::Failed || c.outcome == Outcome::FailedAtSixty) {
      EXPECT_EQ(labels.value(0), "Buffering - 100%");
    }
    forms::forms().unload(form);
    // Deferred deletions normally wait for the event loop, which this test does not run. They are
    // delivered here so that nothing of this form is left when the next case loads its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kit->removeDrive("E");
  }
}

// Test mode is asked about twice, first by the form's check and then by the kit inside the burn.
// With the failure message that makes three boxes. The answers are used up in the order they are
// queued.
TEST_F(DvdBurnerTest, ATestBurnOnADiscWithoutTestWritingAsksAgainInTheBurn) {
  setOption("Test Burn", true);
  FormDvdVideoBurner* form = readyBurner(videoTs());
  kit->drive("E")->testWriteSupported = false;
  prompts.answerNext(MsgAnswer::Ok);  // the form's question: go on
  prompts.answerNext(MsgAnswer::No);  // the kit's: no real burn
  form->burnDisc();
  ASSERT_EQ(shown().size(), 3);
  EXPECT_EQ(shown()[1], "The current disc does not support the Test write mode! Do you want to continue the *REAL* "
                        "burning?");
  EXPECT_EQ(shown()[2], "Burning operation failed! Returned error is 'Burning cancelled by the user'");
  // Refusing the real burn leaves the disc empty, although the Burn call itself was made with its
  // test flag, the third argument, set to true.
  EXPECT_FALSE(kit->drive("E")->hasData);
  EXPECT_TRUE(kit->callText(kit->callNames().indexOf("Burn")).startsWith("Burn(E, " + videoTs() + ", true, Video DVD"));
}

TEST_F(DvdBurnerTest, CancelWhileIdleRunsTheFinishStepsButNeverPowersOff) {
  FormDvdVideoBurner* form = readyBurner(videoTs());
  // The main window starts hidden and shutting down is requested, so the test can tell that Cancel
  // brings the window back and that it leaves the power alone.
  shell.mainVisible = false;
  shell.shutDown = true;
  setOption("Eject After Burn", false);
  form->Cancel();
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(kitCalls("Eject"), 0);
  EXPECT_EQ(powerOff.requests, 0);
  EXPECT_EQ(kitCalls("RefreshDrives"), 1);
  // The option is read again at each finish: the second Cancel on the same form ejects once, where
  // the first did not.
  setOption("Eject After Burn", true);
  form->Cancel();
  EXPECT_EQ(kitCalls("Eject"), 1);
  EXPECT_EQ(powerOff.requests, 0);
}

TEST_F(DvdBurnerTest, InputPostedDuringABurnWaitsUntilItEnds) {
  FormDvdVideoBurner* form = readyBurner(videoTs());
  // Notes for each key press whether the burn was still running when it arrived. Returning false
  // lets the key go on to the combo box.
  struct KeyRecorder : QObject {
    bool burning = false;
    QList<bool> seenWhileBurning;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress) seenWhileBurning.append(burning);
      return false;
    }
  } recorder;
  form->cmbDrives->installEventFilter(&recorder);
  // The key is posted at 50 %, so a burn that handled user input while it worked would deliver it
  // with the flag still true.
  QObject::connect(kit->burners().last(), &starburnx::StarBurnDvdVideoBurner::OnProgress, form, [&](int percent) {
    recorder.burning = percent < 100;
    if (percent == 50)
      QCoreApplication::postEvent(form->cmbDrives, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
  });
  form->burnDisc();
  recorder.burning = false;
  // An empty list here means the key is still queued. The single false after processEvents then
  // shows both that it was posted and that it arrived after the burn.
  EXPECT_TRUE(recorder.seenWhileBurning.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(recorder.seenWhileBurning, QList<bool>{false});
}

TEST_F(DvdBurnerTest, UnloadingTheFormFromABurnEventIsSafe) {
  FormDvdVideoBurner* form = readyBurner(videoTs());
  // A QPointer becomes null when its object is deleted. After the burn the plain pointer dangles,
  // so only this one may be used.
  const QPointer<FormDvdVideoBurner> alive(form);
  // This connection has no context object and so outlives the form. The null check keeps later
  // progress events from unloading it again.
  QObject::connect(kit->burners().last(), &starburnx::StarBurnDvdVideoBurner::OnProgress, [&](int percent) {
    if (percent != 50 || !alive) return;
    forms::forms().unload(alive.data());
    // Forces the deletion at once, while burnDisc of that same form is still on the call stack.
    // Without it the form might live until the burn was over and the test would prove less.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  form->burnDisc();
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(kit->burners().size(), 0) << "the burn's own reference went with it";
  EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
  EXPECT_TRUE(shell.mainVisible);
}

TEST_F(DvdBurnerTest, BrowseCancelledKeepsTheCaption) {
  FormDvdVideoBurner* form = readyBurner(FormDvdVideoBurner::kFolderPrompt);
  // The first dialog is cancelled and the second chooses a folder. Only the second may change the
  // caption.
  prompts.cancelNextFolder();
  form->btnSelectFile->click();
  EXPECT_EQ(form->txtVideoDir->text(), FormDvdVideoBurner::kFolderPrompt);
  prompts.chooseNextFolder(videoTs());
  form->selectFolder();
  EXPECT_EQ(form->txtVideoDir->text(), videoTs());
  // The dialog is opened at whatever the caption holds, even when that is the prompt text.
  EXPECT_EQ(prompts.records().back().file.initialFolder, FormDvdVideoBurner::kFolderPrompt);
  // The prompt is not a folder: check 8.
  form->txtVideoDir->setText(FormDvdVideoBurner::kFolderPrompt);
  form->burnDisc();
  EXPECT_EQ(shown().value(0), "Please select a VIDEO_TS directory... Thank you");
}

}  // namespace
}  // namespace vantiro::video::testing
