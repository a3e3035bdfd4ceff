// The DVD maker on the scripted conversion control, a recording authoring
// control and the scripted burning kit: its list, its settings, the job's
// three nested stages, its work folder and every way a job ends.
#include "dvd_fixture.h"

#include "vantiro/core/folder_lock.h"
#include "vantiro/testing/processes.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/shell/web_pages.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <csignal>

namespace vantiro::video::testing {
namespace {

using forms::MsgIcon;

// Drives the DVD maker form through scripted doubles and checks what the user, the disk and the
// burning kit see afterwards. A test adds a drive, opens the form, lists clips and calls Convert,
// which returns with the conversion still pending. The test then fires progress, failure or
// completion on the fake conversion control by hand. A completion runs authoring and burning
// before it returns, so the lines after it see the ended job. The kit, prompts, shell and
// power-off recorder outlive a form, so loops over cases unload the form, remove drive E and reset
// what they count.
class DvdMakerTest : public DvdFormTest {
 public:
  // Gives a form ready for Convert, with one clip for each duration in seconds. The clip paths go
  // to the optional out-parameter, for tests that check the sources afterwards.
  FormVideoDVDConverter* readyMaker(const QList<double>& durations, QStringList* paths = nullptr) {
    // The drive comes before the form, because the form fills its writer list while it loads.
    kit->addDrive(writer("E"));
    FormVideoDVDConverter* form = maker();
    const QStringList listed = listClips(form, durations);
    if (paths) *paths = listed;
    // Cleared last, so that shown() later holds just the messages of the job itself and none from
    // listing the clips.
    prompts.clear();
    return form;
  }
  // Convert, then the conversion's completion: authoring and burn nest inside it.
  static void runJob(FormVideoDVDConverter* form) {
    // A failed ASSERT leaves this helper alone, not the test that called it; the caller goes on
    // with its own checks.
    form->Convert();
    ASSERT_TRUE(form->isConverting());
    fake(form).fireCompletion();
  }
  // Read from the text box at each call, so a path fetched before the box is changed is the old
  // one.
  static QString workFolder(FormVideoDVDConverter* form) { return form->txtVideoDir->text(); }
  // Whether another job could claim the folder now.
  static bool claimable(const QString& folder) {
    // The lock object is a temporary that is gone at the end of the statement. The probe therefore
    // claims the folder for a moment at most, and a Convert that follows can still take it.
    return core::FolderLock().lock(folder) == core::FolderLock::Outcome::Taken;
  }
  // Turns each recorded property write into one string of id, type and value, in writing order.
  // Writing 29.97 to id 16 as a double reads "16 VT_R8 29.97", so one list comparison checks the
  // set, the types and the order.
  static QStringList writesOf(const FakeVideoEdit& edit) {
    QStringList writes;
    for (const auto& write : edit.propertyWrites)
      writes.append(QStringLiteral("%1 %2 %3").arg(write.dispid).arg(write.type, write.value.toString()));
    return writes;
  }
};

// Opens the form with one writer and one read-only drive present, then checks everything loading
// leaves behind: the instruction rows, the combo boxes, the default work folder and the order of
// the log lines.
TEST_F(DvdMakerTest, LoadFillsInstructionsStandardsWritersAndTheLog) {
  kit->addDrive(writer("E"));
  FakeStarBurnDriveSetup reader = writer("F", "ROM", "Reader");
  // An empty write mask makes this drive a plain reader, which must stay out of the writer list.
  reader.writeSupportMask = 0;
  kit->addDrive(reader);
  FormVideoDVDConverter* form = maker();

  EXPECT_EQ(form->windowTitle(), "Zurodi VOD Izeri");
  EXPECT_EQ(form->TagName, "video_dvd_converter");
  EXPECT_EQ(shell.statusText(), "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP and MOV files to DVD");
  // Rows are numbered from 1 and columns from 0: row 25 is the last row, and text(1) is the second
  // column.
  ASSERT_EQ(form->ListView1->rowCount(), 25);
  EXPECT_EQ(form->ListView1->rowText(1), "Instructions");
  EXPECT_EQ(form->ListView1->rowText(3), "Info:");
  EXPECT_TRUE(form->ListView1->row(3)->text(1).contains(shell::kDvdMakerPage));
  EXPECT_EQ(form->ListView1->row(8)->text(1), "Drag your Video files into this form - Max time 135 mins");
  EXPECT_EQ(form->ListView1->row(25)->text(1), "And pause or temporarily turn off your virus scanning software.");
  EXPECT_TRUE(form->ListView1->row(1)->icon(0).isNull());

  EXPECT_EQ(form->ComboOutputType->currentText(), "DVD-NTSC");
  EXPECT_EQ(form->ComboOutputType->count(), 2);
  // The default work folder hangs off an environment variable, which keeps the jobs of the tests
  // under the test's own root.
  EXPECT_EQ(workFolder(form), QDir(qEnvironmentVariable("VANTIRO_TEMP_ROOT")).filePath("VantiroDVDBurner"));
  // Only the writer is listed; its fastest listed speed is its current one.
  ASSERT_EQ(form->cmbDrives->count(), 1);
  EXPECT_EQ(form->cmbDrives->itemText(0), "[E:] ACME X1");
  EXPECT_EQ(form->cmbDrives->currentIndex(), 0);
  // The speeds are listed from slow to fast at 1385 KB/sec for each x: 4 x 1385 = 5540 and 8 x
  // 1385 = 11080. The burn later receives the KB figure of the current entry.
  EXPECT_EQ(form->cmbWriteSpeeds->itemText(0), "4x(5540 KB/sec)");
  EXPECT_EQ(form->cmbWriteSpeeds->currentText(), "8x(11080 KB/sec)");
  // The form shown while the drives are read must be gone again once loading is over.
  EXPECT_EQ(forms::forms().find("FormLoadingDriveData"), nullptr);

  const QStringList log = logLines();
  const QString dashes(48, '-');
  const QStringList expected{"",
                             dashes,
                             "------------------ DVD Maker -------------------",
                             dashes,
                             "",
                             "ToolBar Enabled",
                             "After Load Combo",
                             "After Load BurnX",
                             "After Load InitializeDVDVideoBurner",
                             "After Load FormLoadingDriveData",
                             "Unload FormLoadingDriveData",
                             "instructions"};
  // Fatal, because the loop below indexes the log by the expected list's length. The log may be
  // longer.
  ASSERT_GE(log.size(), expected.size());
  // Compared by ending, so a log line may carry a prefix. The empty entries match any line and
  // merely hold their place in the sequence.
  for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_TRUE(log[i].endsWith(expected[i])) << log[i].toStdString();
}

// Opens and closes the settings panel, then tests the folder picker. The layout is checked by
// relative position, not by pixel values, except that closing must restore the list's exact
// rectangle.
TEST_F(DvdMakerTest, TheSettingsPanelShowsAndHidesItsControlsAndMovesTheList) {
  FormVideoDVDConverter* form = maker();
  // A fixed size keeps the rectangles taken before and after the clicks comparable.
  form->resize(800, 600);
  const QList<QWidget*> panel{form->cmbDrives, form->cmbWriteSpeeds, form->btnRefreshDrive, form->txtVideoDir,
                              form->btnSelectFile};
  const QRect closed = form->ListView1->geometry();
  for (QWidget* widget : panel) EXPECT_FALSE(widget->isVisible()) << widget->objectName().toStdString();

  form->CheckSettings->click();
  for (QWidget* widget : panel) EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
  // With the panel open the order from the top is drives, output type, list; the list gives up the
  // room.
  EXPECT_GT(form->ListView1->geometry().top(), closed.top());
  EXPECT_GT(form->ComboOutputType->geometry().top(), form->cmbDrives->geometry().bottom());
  EXPECT_LT(form->ComboOutputType->geometry().bottom(), form->ListView1->geometry().top());

  form->CheckSettings->click();
  EXPECT_EQ(form->ListView1->geometry(), closed);
  for (QWidget* widget : panel) EXPECT_FALSE(widget->isVisible());
  // These options exist on the form but stay hidden with the panel closed. Other tests still set
  // one of them directly, as a hidden control keeps its state.
  for (QWidget* widget : std::initializer_list<QWidget*>{form->OptionResizeToFit, form->OptionNoResize,
                                                          form->chkdoubleLayer, form->TextDiscName})
    EXPECT_FALSE(widget->isVisible()) << widget->objectName().toStdString();

  // Browse: a cancelled picker keeps the folder, a chosen one replaces it.
  const QString before = workFolder(form);
  // The picker's answer has to be scripted before the click, since the handler asks for it at
  // once.
  prompts.cancelNextFolder();
  form->btnSelectFile_Click();
  EXPECT_EQ(workFolder(form), before);
  prompts.chooseNextFolder(folder("work"));
  form->btnSelectFile_Click();
  EXPECT_EQ(workFolder(form), folder("work"));
  EXPECT_EQ(prompts.records().back().file.title, "Please Select a Folder");
}

// Covers what a drop accepts, how the total time is rounded, where the time limit lies and what an
// unreadable clip causes.
TEST_F(DvdMakerTest, DropsAddVideosAndTheRunningTotalRoundsAtEachStep) {
  FormVideoDVDConverter* form = maker();
  const QString text = writeFile(QDir(folder("in")).filePath("notes.txt"));
  const QString a = writeFile(QDir(folder("in")).filePath("a.avi"));
  const QString b = writeFile(QDir(folder("in")).filePath("b.mpg"));
  fake(form).media[a] = {1.5, 320, 240, 25.0, true};
  fake(form).media[b] = {2.5, 320, 240, 25.0, true};

  // Three items are dropped and two of them are turned away, yet the user sees a single warning
  // and the valid clip is still added.
  form->dropFiles({folder("in"), a, text});
  ASSERT_EQ(form->ListView1->rowCount(), 1) << "the instructions went, the folder and the text file were not added";
  EXPECT_EQ(shown(), QStringList{"Please load video files only - FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP and MOV"});
  EXPECT_EQ(lastBox().title, "Warning");
  EXPECT_EQ(shell.statusText(), "Total Video Time: 0 min 2 sec");
  form->dropFiles({b});
  // A half goes to the even neighbour: 1.5 becomes 2, and 4.5 becomes 4. Rounding halves upwards
  // would show 5 here.
  EXPECT_EQ(shell.statusText(), "Total Video Time: 0 min 4 sec") << "1.5 -> 2, then 2 + 2.5 -> 4";

  struct Case {
    double seconds;
    QString status;
    bool limitMessage;
  };
  // The limit works on whole minutes: 8159 seconds are 135 minutes and 59 seconds and still pass,
  // while 8160 seconds make 136 minutes and bring the message.
  for (const Case& c : {Case{135 * 60 + 59, "Total Video Time: 135 min 59 sec", false},
                        Case{136 * 60, "Total Video Time: 136 min 0 sec", true}}) {
    SCOPED_TRACE(c.status.toStdString());
    prompts.clear();
    // Emptying the list also restarts the running total; otherwise the second case would add to
    // the first.
    form->RemoveAll();
    fake(form).media[a].duration = c.seconds;
    form->dropFiles({a});
    EXPECT_EQ(shell.statusText(), c.status);
    EXPECT_EQ(shown().contains("135 Minutes is the maximum time allowed - Please remove some items - Thank you"),
              c.limitMessage);
  }

  // Nothing readable: the codec help.
  std::unique_ptr<ModalWatcher> watcher = std::make_unique<ModalWatcher>([](QWidget* window) {
    if (auto* help = qobject_cast<DialogMpegWarning*>(window)) help->OKButton->click();
  });
  form->RemoveAll();
  EXPECT_EQ(form->ListView1->rowCount(), 0);
  // This path gets no entry in the fake control's media table, which is what makes the clip
  // unreadable.
  const QString unreadable = writeFile(QDir(folder("in")).filePath("broken.avi"));
  bool helpShown = false;
  // The help is modal, so the drop would not return until someone closes it; the watcher presses
  // OK from inside.
  watcher = std::make_unique<ModalWatcher>([&](QWidget* window) {
    if (auto* help = qobject_cast<DialogMpegWarning*>(window)) {
      helpShown = true;
      help->OKButton->click();
    }
  });
  form->dropFiles({unreadable});
  EXPECT_TRUE(helpShown);
  // Remove with nothing selected changes nothing.
  form->ListView1->clearSelection();
  form->Remove();
  // The list was empty before the last drop, so this one row came from the unreadable clip:
  // showing the help does not keep it out of the list.
  EXPECT_EQ(form->ListView1->rowCount(), 1);
}

// moveRow counts from 0, while the list's own rows count from 1. Moving 0 to 2 turns a b c d into
// a b a c d and then b a c d. Moving 3 to 1 gives a d b c d first, and the original, pushed down
// by one, is what must go.
TEST_F(DvdMakerTest, ARowMovesByInsertingACopyThenRemovingTheDraggedRow) {
  struct Case {
    int dragged;
    int target;
    QStringList order;
  };
  const Case cases[] = {{0, 2, {"b", "a", "c", "d"}},   // down: lands before the target
                        {3, 1, {"a", "d", "b", "c"}},   // up: takes the target's place
                        {1, 1, {"a", "b", "c", "d"}},   // onto itself: unchanged
                        {0, 7, {"a", "b", "c", "d"}}};  // nowhere: nothing
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dragged * 10 + c.target);
    FormVideoDVDConverter* form = maker();
    form->RemoveAll();
    for (const QString name : {"a", "b", "c", "d"}) form->ListView1->addFileRow("/clips/" + name + ".avi", name);
    // The move works on a copy, so the tag and the path have to be carried over as well as the
    // text.
    VideoFileList::setTagOf(form->ListView1->row(c.dragged + 1), "tagged");
    form->moveRow(c.dragged, c.target);
    QStringList order;
    for (int row = 1; row <= form->ListView1->rowCount(); ++row) order.append(form->ListView1->rowText(row));
    EXPECT_EQ(order, c.order);
    // Finds the moved row by its letter: for dragged 3 that is 'd', at index 1 of the new order,
    // so row 2.
    const int moved = static_cast<int>(order.indexOf(QString(QChar('a' + c.dragged)))) + 1;
    EXPECT_EQ(form->ListView1->rowTag(moved), "tagged");
    EXPECT_EQ(form->ListView1->rowPath(moved), "/clips/" + order[moved - 1] + ".avi");
    forms::forms().unload(form);
  }
}

// Compares the complete list of property writes for each standard, so an added, missing or
// reordered write fails the test.
TEST_F(DvdMakerTest, EachStandardWritesItsSettingsInOrder) {
  struct Case {
    QString standard;
    QStringList writes;
  };
  const Case cases[] = {
      {"DVD-NTSC",
       {"15 VT_I4 7", "21 VT_I4 44100", "16 VT_R8 29.97", "17 VT_I4 128000", "31 VT_I2 2", "32 VT_I4 4300000",
        "41 VT_BOOL true", "13 VT_I2 24", "12 VT_I2 720", "11 VT_I2 480"}},
      {"DVD-PAL", {"15 VT_I4 4", "33 VT_I2 0", "29 VT_BOOL false", "13 VT_I2 24"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.standard.toStdString());
    FormVideoDVDConverter* form = readyMaker({10.0});
    form->ComboOutputType->setCurrentText(c.standard);
    // Asks for the picture not to be resized, the choice that tells the two standards apart in the
    // check further down.
    form->OptionNoResize->setChecked(true);
    form->Convert();
    EXPECT_EQ(writesOf(fake(form)), c.writes);
    // NTSC always fits the picture; PAL keeps the chosen mode.
    const qsizetype add = fake(form).methodNames().indexOf("VideoEditAddVideoClip");
    // indexOf gives -1 when the clip was not added; stopping here keeps that from being used as an
    // index.
    ASSERT_GE(add, 0);
    EXPECT_EQ(fake(form).calls[add].arguments.value(3).toInt(), c.standard == "DVD-NTSC" ? 0 : 1);
    // Convert left a job running, and it is ended before its form is unloaded.
    form->Cancel();
    forms::forms().unload(form);
    // readyMaker adds drive E again in the next round, so the old one has to go first.
    kit->removeDrive("E");
  }
}

// A PAL job relies on the control's own defaults for what it does not
// write: nothing an NTSC job wrote before may still be there.
TEST_F(DvdMakerTest, AJobStartsFromTheControlsDefaults) {
  FormVideoDVDConverter* form = readyMaker({10.0});
  form->ComboOutputType->setCurrentText("DVD-NTSC");
  form->Convert();
  ASSERT_TRUE(form->isConverting());
  form->Cancel();
  kit->drive("E")->status = 0;  // the disc back in after the job's eject
  form->ComboOutputType->setCurrentText("DVD-PAL");
  form->Convert();
  ASSERT_TRUE(form->isConverting());
  using videoedit::VideoEditProperty;
  QStringList held;
  // Asks for each id from 0 to 99, a range that covers the highest id either standard writes, 41.
  // The names come out in id order, 13, 15, 29, 33, and not in the order PAL writes them.
  for (int dispid = 0; dispid < 100; ++dispid) {
    if (fake(form).hasProperty(static_cast<VideoEditProperty>(dispid)))
      held.append(videoedit::VideoEdit::propertyName(dispid));
  }
  EXPECT_EQ(held,
            QStringList({"VideoEditOption13", "VideoEditOutputFormat", "VideoEditOption29", "VideoEditOption33"}));
  form->Cancel();
}

// Before anything is converted, the disc's free blocks are weighed against
// an upper estimate of the DVD at the standard's rates: at about 6.5 Mbit/s
// 97 minutes of PAL overflow a 4.7 GB DVD-R, while NTSC's lower rate lets
// the whole time limit fit.
TEST_F(DvdMakerTest, ADvdTheDiscCannotTakeIsRefusedBeforeAnyConversion) {
  struct Case {
    const char* standard;
    double minutes;
    bool refused;
  };
  const Case cases[] = {
      {"DVD-PAL", 97.0, true}, {"DVD-PAL", 90.0, false}, {"DVD-NTSC", 97.0, false}, {"DVD-NTSC", 135.9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1, %2 min").arg(c.standard).arg(c.minutes).toStdString());
    FormVideoDVDConverter* form = readyMaker({c.minutes * 60.0});
    form->ComboOutputType->setCurrentText(c.standard);
    form->Convert();
    EXPECT_EQ(form->isConverting(), !c.refused);
    EXPECT_EQ(fake(form).methodNames().contains("VideoEditConvertTimeline"), !c.refused);
    if (c.refused) {
      // Fatal, because first() needs a message to be there.
      ASSERT_EQ(shown().size(), 1);
      EXPECT_TRUE(shown().first().startsWith("The folder needs ")) << shown().first().toStdString();
      EXPECT_TRUE(shown().first().endsWith(" blocks; the disc holds 2298496.")) << shown().first().toStdString();
      EXPECT_EQ(lastBox().title, "Information");
      // The refusal comes before the job writes anything, its own record file included.
      EXPECT_EQ(tree(workFolder(form)), QStringList{});
      EXPECT_EQ(forms::forms().find("BurnStatusDialogVideoDVD"), nullptr);
      EXPECT_TRUE(shell.mainVisible);
    } else {
      EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
      // Just the accepted cases have a job to end.
      form->Cancel();
    }
    forms::forms().unload(form);
    kit->removeDrive("E");
    prompts.clear();
  }
}

// Follows one successful job from start to finish, checking the dialog in each stage, the exact
// calls to the authoring control and the burner, and the state left afterwards.
TEST_F(DvdMakerTest, AJobConvertsAuthorsAndBurnsNestedThenLeavesTheWorkFolderAsItWas) {
  QStringList clips;
  FormVideoDVDConverter* form = readyMaker({60.0, 30.5}, &clips);
  const QString work = workFolder(form);
  QStringList authored;
  // The hook runs while the authored files are still in place. Once the job has ended the folder
  // is empty, so this is the moment to record them.
  form->beforeCleanUp = [&](const QString& folder) { authored = tree(folder); };
  QList<short> stages;
  QList<float> burnBar;
  // Runs inside each burn report, nested in the completion fired below. It collects values for
  // later comparison, since the dialog is gone by the time that call returns.
  QObject::connect(kit->burners().first(), &starburnx::StarBurnDvdVideoBurner::OnProgress, form, [&] {
    auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialogVideoDVD");
    ASSERT_NE(dialog, nullptr);
    stages.append(dialog->stageOfCompletion);
    burnBar.append(dialog->ProgressBarBurningDVD()->value());
    // During the burn the dialog offers neither Cancel nor the shutdown box.
    EXPECT_FALSE(dialog->btnCancel->isVisible());
    EXPECT_FALSE(dialog->CheckShutDown->isVisible());
    EXPECT_EQ(dialog->TotalProgress()->value(), 100.0f);
  });

  form->Convert();
  ASSERT_TRUE(form->isConverting());
  EXPECT_FALSE(shell.mainVisible);
  auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialogVideoDVD");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->stageOfCompletion, 1);
  // Convert hands the work to the control and returns. Starting the timeline is its last call, so
  // all settings and clips were given before.
  EXPECT_EQ(fake(form).calls.last().method, "VideoEditConvertTimeline");
  EXPECT_EQ(fake(form).calls.last().arguments.value(0).toString(), work + "/output.mpg");
  shell.shutDown = true;  // ticked in the job's dialog
  // The second argument is the length of the whole job, 60 + 30.5 seconds; the first is the
  // percentage the decoder bar shows.
  fake(form).fireProgress(30.0, 90.5);
  EXPECT_EQ(dialog->ProgressBarVideoDecoder()->value(), 30.0f);
  fake(form).fireCompletion();

  // A chapter starts with each clip, at 0 and 60, and a last mark sits one second before the end:
  // 60 + 30.5 - 1 = 89.5. The old titles are cleared first and the build comes last, after the
  // output folder is set.
  EXPECT_EQ(control(form).calls,
            (QStringList{"ClearAll", "RemoveAllTitleChapter", "AddTitle(" + work + "/output.mpg)",
                         "EnableAutoNextTitle=1", "AddTitleChapter(1, 0)", "AddTitleChapter(1, 60)",
                         "AddTitleChapter(1, 89.5)", "OutputDir=" + work + "/DVD/Video_Ts", "BuildDVDImage"}));
  ASSERT_EQ(kitCalls("Burn"), 1);
  // The burner gets the authored Video_Ts folder, and 11080 is the speed selected in the form's
  // box.
  EXPECT_EQ(kit->callText(kit->callNames().indexOf("Burn")),
            "Burn(E, " + work + "/DVD/Video_Ts, false, Video DVD, Vantiro DVD Burner, Vantiro DVD Burner, 11080, "
                                "true, false, true)");
  // The scripted burn reports three times, at 0, 50 and 100, each time with the dialog already in
  // its third stage.
  EXPECT_EQ(stages, (QList<short>{3, 3, 3}));
  EXPECT_EQ(burnBar, (QList<float>{0, 50, 100}));
  EXPECT_FALSE(kit->burners().first()->BurnSessionFlag());
  EXPECT_TRUE(authored.contains("DVD/Video_Ts/VIDEO_TS.IFO"));

  // Idle again: the folder as before, the completion text, one power-off.
  EXPECT_FALSE(form->isConverting());
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(forms::forms().find("BurnStatusDialogVideoDVD"), nullptr);
  EXPECT_EQ(shell.statusText(), "Conversion Complete: " + work);
  EXPECT_EQ(tree(work), QStringList{});
  EXPECT_EQ(powerOff.requests, 1);
  EXPECT_EQ(sound.plays, 1);
  EXPECT_EQ(kitCalls("Eject"), 1);
  EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
  for (const QString& clip : clips) EXPECT_TRUE(QFileInfo::exists(clip));
  const QStringList log = logLines();
  // Matching a string list against an expression takes the whole line, hence the leading .* for
  // whatever stands before the text.
  const qsizetype done = log.indexOf(QRegularExpression(".*Done startMakingDVD$"));
  const qsizetype complete = log.indexOf(QRegularExpression(".*Video Complete$"));
  // Fatal, since a negative index used as a starting point below would count from the end of the
  // list.
  ASSERT_GE(done, 0);
  EXPECT_GT(complete, done);
  for (const char* line : {"burnDisc", "startBurn", "endBurn"})
    EXPECT_GE(log.indexOf(QRegularExpression(QStringLiteral(".*%1$").arg(line)), done), done) << line;
}

// Checks the chapter list at its limits: at most 99 marks, and no mark too close to the one before
// it.
TEST_F(DvdMakerTest, ChapterMarksStayWithinWhatTheEngineTakes) {
  auto times = [](int clips, double each) { return QList<double>(clips, each); };
  // Builds the marks for clips of equal length: one at each start and, if asked, one a second
  // before the end. For 98 clips of 5 seconds the last is 490 - 1 = 489.
  auto expectedMarks = [](int starts, double each, bool endMark) {
    QList<float> marks;
    for (int i = 0; i < starts; ++i) marks.append(static_cast<float>(i * each));
    if (endMark) marks.append(static_cast<float>(starts * each - 1.0));
    return marks;
  };
  struct Case {
    const char* name;
    QList<double> durations;
    QList<float> marks;
  };
  // 98 starts and the end mark make exactly 99. With 99 clips the end mark no longer fits, and
  // with 120 the later starts drop out too. After a 1.5 second clip the second start is left out,
  // and a single 2.5 second clip loses its end mark at 1.5.
  const Case cases[] = {
      {"one clip", {60.0}, {0.0f, 59.0f}},
      {"two clips", {60.0, 30.5}, {0.0f, 60.0f, 89.5f}},
      {"98 clips", times(98, 5.0), expectedMarks(98, 5.0, true)},
      {"99 clips", times(99, 5.0), expectedMarks(99, 5.0, false)},
      {"120 clips", times(120, 5.0), expectedMarks(99, 5.0, false)},
      {"a short first clip", {1.5, 10.0}, {0.0f, 10.5f}},
      {"one short clip", {2.5}, {0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormVideoDVDConverter* form = readyMaker(c.durations);
    // The kit goes on counting over all the cases, so each one is measured by the difference.
    const int burns = kitCalls("Burn");
    runJob(form);
    EXPECT_EQ(control(form).chapters, c.marks);
    EXPECT_LE(control(form).chapters.size(), 99);
    EXPECT_EQ(kitCalls("Burn") - burns, 1) << "a short or long list never fails the build";
    forms::forms().unload(form);
    kit->removeDrive("E");
  }
}

// Two rounds show that foreign files stop a job. The last part shows that a record left by an
// earlier job lets the next one remove what it lists, and how far that permission goes.
TEST_F(DvdMakerTest, TheJobRemovesOnlyWhatAJobOfThisProgramMade) {
  // The user's own output.mpg or DVD folder: refused before anything is written.
  for (const QString& users : {QString("output.mpg"), QString("DVD/keep.txt")}) {
    SCOPED_TRACE(users.toStdString());
    FormVideoDVDConverter* form = readyMaker({10.0});
    // The length of the name keeps the two folders apart: work-10 for output.mpg and work-12 for
    // DVD/keep.txt.
    const QString work = folder("work-" + QString::number(users.size()));
    form->txtVideoDir->setText(work);
    writeFile(QDir(work).filePath(users), "mine");
    form->Convert();
    EXPECT_FALSE(form->isConverting());
    EXPECT_EQ(shown(), QStringList{"The work folder already holds output.mpg or a DVD folder this program did not "
                                   "make - Please select another work folder"});
    EXPECT_EQ(lastBox().title, "Information");
    // tree() lists folders as well as files, so DVD has its own entry. The exact match also shows
    // that the refused job left no record file behind.
    const QStringList expected =
        users == "output.mpg" ? QStringList{"output.mpg"} : QStringList{"DVD", "DVD/keep.txt"};
    EXPECT_EQ(tree(work), expected);
    EXPECT_FALSE(fake(form).methodNames().contains("VideoEditConvertTimeline"));
    forms::forms().unload(form);
    kit->removeDrive("E");
  }

  // A killed job's leftovers go with the next job; the user's files stay.
  FormVideoDVDConverter* form = readyMaker({10.0});
  const QString work = folder("killed");
  form->txtVideoDir->setText(work);
  // The record names one path per line, relative to the work folder. Its last line leads out of
  // that folder and must not be followed.
  writeFile(QDir(work).filePath(".vantiro-dvd-job"), "output.mpg\nDVD\nDVD/Video_Ts\n../elsewhere\n");
  writeFile(QDir(work).filePath("output.mpg"), "old");
  // The part file is not in the record; it goes because its name belongs to the recorded
  // output.mpg.
  writeFile(QDir(work).filePath(".output.mpg.Ab12Cd.part"), "old");
  writeFile(QDir(work).filePath("DVD/Video_Ts/VIDEO_TS.IFO"), "old");
  writeFile(QDir(work).filePath("DVD/Video_Ts/VTS_01_1.VOB"), "old");
  // A foreign file inside a recorded folder. It stays, and so do the two folders above it, as they
  // are not empty.
  writeFile(QDir(work).filePath("DVD/Video_Ts/notes.txt"), "mine");
  writeFile(QDir(work).filePath("mpexout1.tmp"), "not recorded");
  writeFile(QDir(folder("elsewhere")).filePath("keep.txt"), "mine");
  runJob(form);
  // The two refused rounds burned nothing, so the kit's whole count is this job's single burn.
  EXPECT_EQ(kitCalls("Burn"), 1);
  EXPECT_EQ(tree(work), (QStringList{"DVD", "DVD/Video_Ts", "DVD/Video_Ts/notes.txt", "mpexout1.tmp"}));
  EXPECT_TRUE(QFileInfo::exists(QDir(folder("elsewhere")).filePath("keep.txt")));
}

// Tests both sides of the free-space limit on one form, which also shows that a refused job can be
// tried again.
TEST_F(DvdMakerTest, FreeSpaceEqualToTheNeedPassesAndOneByteLessRefuses) {
  FormVideoDVDConverter* form = readyMaker({10.0, 20.0});
  // Three times the size of the sources plus 50 x 1024 x 1024 bytes, here 6 + 52428800 = 52428806.
  const double need = 2 * 1.0 * 3 + 52428800.0;  // two one-byte files
  freeBytes = static_cast<qint64>(need) - 1;
  form->Convert();
  EXPECT_FALSE(form->isConverting());
  // Both figures read 50 MB, because one byte of difference disappears when the amounts are given
  // in whole megabytes.
  EXPECT_EQ(shown(), QStringList{"Please check the free space on your hard drive or remove some video files 50 MB is "
                                 "Required - you have 50 MB - To copy this message press Ctrl - C"});
  freeBytes = static_cast<qint64>(need);
  form->Convert();
  EXPECT_TRUE(form->isConverting());
}

// Runs ten endings through the same set of checks. The table holds what differs: the messages, the
// status, whether a burn began, the power-offs and whether the finished DVD stays.
TEST_F(DvdMakerTest, EveryWayAJobEndsLeavesTheFormIdleAndTheFolderClean) {
  enum class Way {
    RefusedStart,
    FailureEvent,
    BuildFails,
    CancelThenLateCompletion,
    BurnRefused,
    BurnFails,
    CancelWhileConverting,
    CancelWhileAuthoring,
    CancelAtTheHandOver,
    CancelDuringTheBurn
  };
  struct Case {
    const char* name;
    Way way;
    QStringList messages;
    QString status;
    bool burned;
    int powerOffs;
    bool keepsFolder = false;
  };
  // The status of a kept DVD ends with its path, which is known only inside the loop; the case
  // holds this prefix and the check appends the rest.
  const QString keptText = "The DVD was not burned - its folder is kept: ";
  const Case cases[] = {
      {"refused start", Way::RefusedStart, {}, "Conversion Cancelled", false, 0},
      {"failure event", Way::FailureEvent, {}, "Conversion Cancelled", false, 1},
      {"build fails", Way::BuildFails, {"build dvd image failed"}, "Conversion Cancelled", false, 1},
      {"late completion", Way::CancelThenLateCompletion, {}, "Conversion Cancelled", false, 1},
      // The authored folder outlasts the refused burn, and the status names it.
      {"burn refused", Way::BurnRefused, {"The drive is not ready - please insert a blank disc."}, keptText, false, 0,
       true},
      {"burn fails", Way::BurnFails, {"Burning operation failed! Returned error is 'The disc could not be written.'"},
       keptText, true, 1, true},
      {"cancel while converting", Way::CancelWhileConverting, {}, "Conversion Cancelled", false, 1},
      // The click waits in the queue like the window system's: the build
      // runs to its end, and the finished DVD is kept, nothing burned.
      {"cancel while authoring", Way::CancelWhileAuthoring, {}, "Conversion Cancelled", false, 1, true},
      // Taken after the last report: the finished DVD is kept, nothing burned.
      {"cancel at the hand-over", Way::CancelAtTheHandOver, {}, "Conversion Cancelled", false, 1, true},
      // Routed as the program's end routes it: the burn stops as cancelled,
      // with no failure shown, and the finished DVD is kept.
      {"cancel during the burn", Way::CancelDuringTheBurn, {}, "Conversion Cancelled", true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew in each round, so the failing build does not carry over into the cases after it.
    buildAnswer = c.way == Way::BuildFails ? -6 : 1;
    FormVideoDVDConverter* form = readyMaker({10.0, 12.0});
    // A clip of another type goes last, because the codec help is marked for the last clip. It is
    // put into the list directly, so its media data is entered by hand.
    form->ListView1->addFileRow(QDir(folder("in")).filePath("last.mov"), "last.mov");
    fake(form).media[form->ListView1->rowPath(3)] = {5.0, 320, 240, 25.0, true};
    const QString work = workFolder(form);
    QStringList help;
    // Closes the codec help whenever it opens during this round and notes the line it marks.
    // Without it the modal window would hold up the endings that show the help.
    ModalWatcher watcher([&](QWidget* window) {
      if (auto* dialog = qobject_cast<DialogMpegWarning*>(window)) {
        help.append(dialog->markedLine() ? dialog->markedLine()->text() : QString());
        dialog->OKButton->click();
      }
    });
    fake(form).convertAnswer = c.way != Way::RefusedStart;
    const int burnsBefore = kitCalls("Burn");
    // Whether the program's end would wait, at every report of the build and the burn.
    QList<bool> running;
    // The connections are kept because the lambdas use this round's variables by reference; both
    // are cut once the way has been played out.
    const QMetaObject::Connection building = QObject::connect(
        &control(form), &RecordingAuthoringControl::TotalProcessing, [&](double, double) {
          running.append(form->isJobRunning());
        });
    const QMetaObject::Connection burning = QObject::connect(
        form->burning()->objDVDVideoBurner.get(), &starburnx::StarBurnDvdVideoBurner::OnProgress, [&](int percent) {
          running.append(form->isJobRunning());
          // Cancels from inside the burn's own report, with the completion, the authoring and the
          // burn still on the stack.
          if (c.way == Way::CancelDuringTheBurn && percent == 50) form->Cancel();
        });
    form->Convert();
    // Set after Convert has returned. A refused start is over by then and powers nothing off.
    shell.shutDown = true;
    // The job holds its work folder from its start to its end.
    EXPECT_EQ(claimable(work), c.way == Way::RefusedStart);
    EXPECT_EQ(form->isJobRunning(), c.way != Way::RefusedStart);
    switch (c.way) {
      case Way::RefusedStart:
        break;
      case Way::FailureEvent:
        fake(form).fireFailure("no decoder");
        break;
      case Way::BuildFails:
        fake(form).fireCompletion();
        // The dialog waits for the user's Cancel.
        EXPECT_NE(forms::forms().find("BurnStatusDialogVideoDVD"), nullptr);
        EXPECT_FALSE(shell.mainVisible);
        // A failed build leaves the dialog open with its message; this click is what brings the
        // form back to idle.
        forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialogVideoDVD")->btnCancel->click();
        break;
      case Way::CancelThenLateCompletion:
        form->Cancel();
        // The control may still report its end after a Cancel. By then the job is over, so nothing
        // may be authored.
        fake(form).fireCompletion();
        break;
      case Way::BurnRefused:
        // Changed after Convert has accepted the drive, so the refusal comes at the burn, when the
        // DVD is already built.
        kit->drive("E")->status = 1;
        fake(form).fireCompletion();
        break;
      case Way::BurnFails:
        kit->setBurnScript({.errorNumber = starburnx::ErrorNumber::WriteFailed,
                            .errorDescription = "The disc could not be written."});
        fake(form).fireCompletion();
        // The script belongs to the kit, not to the form, and would otherwise make the later burns
        // fail too.
        kit->setBurnScript({});
        break;
      case Way::CancelWhileConverting:
        forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialogVideoDVD")->btnCancel->click();
        break;
      case Way::CancelWhileAuthoring:
        // Queued before the completion, so the click is waiting when the build starts and takes
        // effect once events are handled.
        postClick(forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialogVideoDVD")->btnCancel);
        fake(form).fireCompletion();
        break;
      case Way::CancelDuringTheBurn:
        fake(form).fireCompletion();
        break;
      case Way::CancelAtTheHandOver: {
        // Posted after the form's own handling of the last report.
        const QMetaObject::Connection last =
            QObject::connect(&control(form), &RecordingAuthoringControl::TotalProcessing, [](double, double overall) {
              if (overall == 100.0)
                postClick(forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialogVideoDVD")->btnCancel);
            });
        fake(form).fireCompletion();
        QObject::disconnect(last);
        break;
      }
    }
    QObject::disconnect(building);
    QObject::disconnect(burning);
    EXPECT_FALSE(form->isConverting());
    EXPECT_FALSE(form->isJobRunning());
    // Endings that reach neither the build nor the burn leave this list empty, which passes as
    // well.
    EXPECT_FALSE(running.contains(false)) << "the program's end would not wait for the job";
    EXPECT_TRUE(claimable(work)) << "the folder is free for the next job";
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_EQ(forms::forms().find("BurnStatusDialogVideoDVD"), nullptr);
    EXPECT_EQ(shown(), c.messages);
    // Compared as a total, not as a difference like the burns, so the case that aborts has to stay
    // last in the table.
    EXPECT_EQ(kitCalls("Abort"), c.way == Way::CancelDuringTheBurn ? 1 : 0);
    EXPECT_FALSE(kit->drive("E")->closed) << "the disc was written";
    if (c.way == Way::FailureEvent) {
      EXPECT_TRUE(logLines().contains("Conversion of " + work + "/output.mpg failed: no decoder"))
          << "the failed file is named";
    }
    const bool kept = c.keepsFolder;
    EXPECT_EQ(shell.statusText(), c.status == keptText ? c.status + work + "/DVD-1/Video_Ts" : c.status);
    EXPECT_EQ(kitCalls("Burn") - burnsBefore, c.burned ? 1 : 0);
    EXPECT_EQ(powerOff.requests, c.powerOffs);
    // A kept DVD lies in DVD-1 and not in DVD. A folder named DVD without a record would make the
    // next job refuse the work folder.
    const QStringList keptTree{"DVD-1", "DVD-1/Video_Ts", "DVD-1/Video_Ts/VIDEO_TS.IFO"};
    EXPECT_EQ(tree(work), kept ? keptTree : QStringList{});
    // The control itself failed in these two ways, so the help appears, once, with the line for
    // the .mov clip.
    if (c.way == Way::RefusedStart || c.way == Way::FailureEvent) {
      EXPECT_EQ(help, QStringList{"MP4, MOV - IPod, IPhone, Video Camera"}) << "marked for the last clip's type";
    }
    // These ways end before a completion is accepted, so the authoring control must not have been
    // called at all.
    if (c.way == Way::CancelThenLateCompletion || c.way == Way::RefusedStart || c.way == Way::FailureEvent ||
        c.way == Way::CancelWhileConverting) {
      EXPECT_TRUE(control(form).calls.isEmpty()) << "nothing authored";
    }
    // A Cancel routed while idle runs the finish steps but never powers off.
    const int before = powerOff.requests;
    form->Cancel();
    EXPECT_EQ(powerOff.requests, before);
    if (kept) {
      // A later job in the same work folder starts, and its end leaves the kept folder.
      kit->drive("E")->status = 0;
      form->Convert();
      EXPECT_TRUE(form->isConverting()) << shown().join('|').toStdString();
      form->Cancel();
      EXPECT_EQ(tree(work), keptTree);
      // The rounds share the default work folder, and a folder left here would show up in the next
      // one's tree.
      QDir(work + "/DVD-1").removeRecursively();
    }
    forms::forms().unload(form);
    kit->removeDrive("E");
    prompts.clear();
    // The count is compared as it stands, so each round has to start from zero.
    powerOff.requests = 0;
  }
}

// Another program's job is converting into the work folder: this job refuses
// the folder before touching it, and its idle form never cleans it up. Once
// that program has been killed, its leftovers go with the next job.
TEST_F(DvdMakerTest, AWorkFolderALiveJobHoldsIsRefusedUntouchedUntilThatJobIsGone) {
  FormVideoDVDConverter* form = readyMaker({10.0});
  const QString work = folder("shared");
  form->txtVideoDir->setText(work);
  writeFile(QDir(work).filePath(".vantiro-dvd-job"), "output.mpg\nDVD\nDVD/Video_Ts\n");
  writeFile(QDir(work).filePath(".output.mpg.Ab12Cd.part"), "being written");
  writeFile(QDir(work).filePath("DVD/Video_Ts/VTS_01_1.VOB"), "being written");
  // A picture of the folder before the form acts, compared again after the refused job and the
  // idle Cancel.
  const QStringList live = tree(work);
  QProcess other;  // holds the folder as the other program's job does
  // --close: the lock is flock's own, not its command's.
  other.start("flock", {"--nonblock", "--close", work, "sleep", "600"});
  ASSERT_TRUE(other.waitForStarted(5000));
  // A started process has not necessarily taken the lock yet, so the test waits until its own
  // claim fails.
  ASSERT_TRUE(vantiro::testing::waitUntil([&] { return !claimable(work); }, 5000));
  QList<pid_t> command;
  // The sleep is a child of flock and would outlive it by up to ten minutes. Its id is looked up
  // now, while the parent still lives and the link between them can be read.
  vantiro::testing::waitUntil(
      [&] { return !(command = vantiro::testing::childrenOf(static_cast<pid_t>(other.processId()))).isEmpty(); },
      5000);
  const QString status = shell.statusText();

  form->Convert();
  EXPECT_FALSE(form->isConverting());
  EXPECT_EQ(shown(), QStringList{"The work folder " + work + " is in use by another DVD job - Please wait until it "
                                 "has finished or select another work folder"});
  EXPECT_EQ(lastBox().title, "Information");
  EXPECT_EQ(lastBox().icon, MsgIcon::Information);
  EXPECT_EQ(shell.statusText(), status) << "as for a job that did not start";
  EXPECT_FALSE(fake(form).methodNames().contains("VideoEditConvertTimeline"));
  EXPECT_EQ(kitCalls("Burn"), 0);
  // The program's end routes a Cancel to the idle form.
  form->Cancel();
  EXPECT_EQ(tree(work), live) << "the live job's files were touched";
  kit->drive("E")->status = 0;  // the idle Cancel's finish steps opened the tray

  // A kill gives the holder no chance to tidy up; the system drops its lock when the process ends,
  // and the files stay behind.
  other.kill();
  ASSERT_TRUE(other.waitForFinished(5000));
  for (pid_t pid : command) ::kill(pid, SIGKILL);
  prompts.clear();
  form->Convert();
  ASSERT_TRUE(form->isConverting()) << shown().join('|').toStdString();
  // What remains is the new job's own record, written at the start so that its files could be
  // recognised if it were killed as well.
  EXPECT_EQ(tree(work), QStringList{".vantiro-dvd-job"}) << "the dead job's leftovers go first";
  fake(form).fireCompletion();
  EXPECT_EQ(kitCalls("Burn"), 1);
  EXPECT_EQ(tree(work), QStringList{});
}

// Destroys the form in the middle of its own burn, four calls deep, and checks that every level
// above copes with the object being gone.
TEST_F(DvdMakerTest, UnloadingTheFormFromABurnEventEndsTheChainSafely) {
  FormVideoDVDConverter* form = readyMaker({10.0, 12.0});
  // Turns null when the form is deleted, which makes it the one handle that can still be asked
  // about the form afterwards.
  const QPointer<FormVideoDVDConverter> alive(form);
  bool unloaded = false;
  QObject::connect(kit->burners().first(), &starburnx::StarBurnDvdVideoBurner::OnProgress, [&](int percent) {
    // Acts once, at the first report of 50 or more; a later report finds the flag set and does not
    // touch the dead form.
    if (percent < 50 || unloaded) return;
    unloaded = true;
    forms::forms().unload(alive.data());
    // Deleted here, with the whole chain still on the stack.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  form->Convert();
  // Fetched while the form is still alive. Once the completion has returned, the plain form
  // pointer must not be used again.
  FakeVideoEdit& edit = fake(form);
  edit.fireCompletion();
  EXPECT_TRUE(unloaded);
  EXPECT_TRUE(alive.isNull());
  // The main window has to come back even though the form that hid it no longer exists.
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(forms::forms().find("BurnStatusDialogVideoDVD"), nullptr);
}

}  // namespace
}  // namespace vantiro::video::testing
