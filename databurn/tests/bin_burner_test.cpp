// The Bin/Cue burner on the scripted FoxBurner: the drive list, the project
// types and their sources, the checks before a burn, the start sequence, the
// timer that ends the job, and cancelling.
#include "data_burner_fixture.h"

#include "vantiro/databurn/form_bin_burner.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/foxburner/fake_fox_burner.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vantiro::databurn::testing {
namespace {

using foxburner::FakeFoxBurner;
using foxburner::FakeFoxDrive;
namespace FoxState = foxburner::DiscState;

// Gives each test a Bin/Cue form whose control is the fake, with helpers to choose a source and
// read the control's recorded calls.
class BinBurnerTest : public DataBurnerTest {
 protected:
  FormBinBurner* openBinBurner(QList<FakeFoxDrive> drives = {{"D", "FAKE CD-RW", "CD-R"}}) {
    // The old factory must go before the new one is made; with the assignment alone the new one
    // would be constructed first and the old one destroyed after it.
    fox_.reset();
    fox_ = std::make_unique<foxburner::ScopedFakeFoxBurnerFactory>([drives](FakeFoxBurner& f) {
      for (const FakeFoxDrive& drive : drives) f.addDrive(drive);
    });
    // Starts off, so that a test can see the form switch it on.
    shell.toolbarEnabled = false;
    auto* form = forms::forms().loadAs<FormBinBurner>("FormBinBurner");
    shell.form = form;
    form->Timer1->setInterval(10);
    return form;
  }
  // The cast holds as long as the form was loaded through openBinBurner, which installs the
  // factory for the fake.
  FakeFoxBurner* burner(FormBinBurner* form) const { return static_cast<FakeFoxBurner*>(form->FoxBurner1); }
  void choose(FormBinBurner* form, int type, const QString& path) {
    form->Projecttype->setCurrentIndex(type);
    // setCurrentIndex alone does not emit activated, so the signal is raised by hand as a user's
    // pick would. The answer for the picker is queued before the click, because the click opens
    // it.
    emit form->Projecttype->activated(type);
    if (FormBinBurner::kProjectEntries[type].folder) {
      prompts.chooseNextFolder(path);
    } else {
      prompts.chooseNextFile(path);
    }
    form->btnBrowse1->click();
  }
  // The calls of the form's control from the n-th on, as texts.
  static QStringList callsFrom(FakeFoxBurner* fake, qsizetype first) {
    QStringList texts;
    for (qsizetype i = first; i < fake->calls().size(); ++i) texts << fake->callText(i);
    return texts;
  }

 private:
  std::unique_ptr<foxburner::ScopedFakeFoxBurnerFactory> fox_;
};

TEST_F(BinBurnerTest, DriveNamesAreCutAroundTheModelAndShortNamesShowWhole) {
  const std::pair<QString, QString> cases[] = {
      {foxburner::foxDriveName("D", "VENDOR CD-RW 52x", 0), "D: VENDOR CD-RW 52x"},
      {"E: [CD-RW] X (01)", "E: X"},           // 16 characters: nothing of the model is lost
      {"F: [CD-RW] (02)", "F: [CD-RW] (02)"},  // 15: too short to cut, shown whole
      {"G:", "G:"},
      {"", ""},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(FormBinBurner::formatDriveName(name), shown) << name.toStdString();

  FormBinBurner* form = openBinBurner({{"D", "VIRTUAL CD WRITER"}, {"E", "OTHER"}});
  ASSERT_EQ(form->Drives->count(), 2);
  EXPECT_EQ(form->Drives->itemText(0), "D: VIRTUAL CD WRITER");
  EXPECT_EQ(form->Drives->itemText(1), "E: OTHER");
  EXPECT_EQ(form->Drives->currentIndex(), 0);
  EXPECT_EQ(form->TagName, "bin_burner");
  EXPECT_EQ(form->windowTitle(), "Bin/Cue Burner");
  EXPECT_EQ(form->Label1->text(), "Burn a Bin/Cue Disc");
  EXPECT_TRUE(form->mblnUnloadOk);
  EXPECT_TRUE(shell.toolbarEnabled);
  EXPECT_TRUE(form->Timer1->isActive());
  // Type 1 is set before anything else; the content and project are then reset and the type set
  // again before the drives are counted.
  EXPECT_EQ(burner(form)->callText(0), "SetProjectType(1)");
  EXPECT_EQ(burner(form)->callNames().mid(1, 4), (QStringList{"ClearContent", "ResetProject", "SetProjectType", "DriveCount"}));
}

TEST_F(BinBurnerTest, EachProjectTypeBrowsesForItsSourceAndAChangeEmptiesTheChoice) {
  FormBinBurner* form = openBinBurner();
  QStringList texts;
  for (int i = 0; i < form->Projecttype->count(); ++i) texts << form->Projecttype->itemText(i);
  EXPECT_EQ(texts, (QStringList{"Bin/Cue Image", "Iso Image", "UDF VideoDVD", "UDF/ISO VideoDVD"}));

  // The list index is not the control's type number: rows 0 to 3 must send 1, 2, 5 and 8.
  const struct {
    int type;
    const char* filter;  // nullptr: the folder picker
    short foxType;
  } cases[] = {{0, "Bin/Cue Files(*.cue)|*.cue", 1}, {1, "Iso Files (*.iso)|*.iso", 2}, {2, nullptr, 5}, {3, nullptr, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    prompts.clear();
    // Marks where this choice begins, so callsFrom leaves out the calls of loading and of earlier
    // cases.
    const qsizetype before = burner(form)->calls().size();
    choose(form, c.type, "/media/source");
    // Changing the type and browsing together make just these three calls; the content reaches the
    // control only when a burn starts.
    EXPECT_EQ(callsFrom(burner(form), before),
              (QStringList{"ClearContent()", "ResetProject()", QString("SetProjectType(%1)").arg(c.foxType)}));
    ASSERT_EQ(prompts.records().size(), 1u);
    if (c.filter) {
      EXPECT_EQ(prompts.records()[0].kind, RecordingPrompts::Kind::OpenFile);
      EXPECT_EQ(prompts.records()[0].file.filter, c.filter);
    } else {
      EXPECT_EQ(prompts.records()[0].kind, RecordingPrompts::Kind::Folder);
      EXPECT_EQ(prompts.records()[0].file.title, "Select a VIDEO_TS folder");
    }
    EXPECT_EQ(form->toBurn->text(), "/media/source");
    // A cancelled choice keeps it; a change of type empties it.
    if (c.filter) {
      prompts.cancelNextFile();
    } else {
      prompts.cancelNextFolder();
    }
    form->btnBrowse1->click();
    EXPECT_EQ(form->toBurn->text(), "/media/source");
    // The same type is picked again: the choice is emptied even though the row did not change.
    emit form->Projecttype->activated(c.type);
    EXPECT_EQ(form->toBurn->text(), "");
  }
}

TEST_F(BinBurnerTest, ChecksRefuseWithTheirMessagesAndNeverLeaveTheDriveFormLoaded) {
  struct Case {
    const char* name;
    int type;
    const char* path;
    FakeFoxDrive drive;
    const char* message;
  };
  const Case cases[] = {
      {"nothing chosen, Bin/Cue", 0, "", {"D", "W", "CD-R"}, "Please select a folder to burn"},
      {"nothing chosen, video", 3, "", {"D", "W", "CD-R"}, "Please select a folder to burn"},
      {"empty drive", 0, "/x/a.cue", {"D", "W", foxburner::kNoDiscText}, "Please load a disc to burn"},
      {"a DVD", 0, "/x/a.cue", {"D", "W", "DVD+RW"}, "Only CD-R or CD-RW Bin/Cue files are allowed."},
      {"a DVD for a video disc", 2, "/x/VIDEO_TS", {"D", "W", "DVD-R"}, "Only CD-R or CD-RW Bin/Cue files are allowed."},
      {"a closed CD-R", 1, "/x/a.iso", {"D", "W", "CD-R", FoxState::Closed},
       "This disc is closed (Finalized) no further writing is possible."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormBinBurner* form = openBinBurner({c.drive});
    // Tests the first character: an empty path takes the other branch, where the type is still
    // picked but the picker never opens.
    if (*c.path) choose(form, c.type, c.path);
    else {
      form->Projecttype->setCurrentIndex(c.type);
      emit form->Projecttype->activated(c.type);
    }
    prompts.clear();
    form->burnDisc();
    EXPECT_EQ(prompts.messages(), QStringList{c.message});
    EXPECT_EQ(prompts.records().back().message.icon, forms::MsgIcon::Information);
    EXPECT_EQ(forms::forms().find("FormFoxDriveData"), nullptr);
    // A refusal must come before either start call, and leave the form closable and the main
    // window visible.
    EXPECT_FALSE(burner(form)->callNames().contains("Burn"));
    EXPECT_FALSE(burner(form)->callNames().contains("BurnIsoFile"));
    EXPECT_TRUE(form->mblnUnloadOk);
    EXPECT_TRUE(shell.mainVisible);
    forms::forms().unload(form);
  }
}

TEST_F(BinBurnerTest, BurnsStartInOrderWithTheContentOfTheirType) {
  struct Case {
    const char* name;
    int type;
    QString path;
    QStringList calls;  // from EjectAfterBurn on
  };
  // ISO images go out by BurnIsoFile; the other types need PrepareImage and Burn. For video, a
  // folder named VIDEO_TS, in upper or lower case, goes to the disc's root, while another folder,
  // such as /m/MOVIE or /, is placed under /VIDEO_TS/.
  const Case cases[] = {
      {"Bin/Cue", 0, "/m/disc.cue",
       {"EjectAfterBurn(1)", "ClearContent()", "AddContentFile(/m/disc.cue, /, , 1, 0)", "PrepareImage()", "Burn()"}},
      {"ISO", 1, "/m/disc.iso",
       {"EjectAfterBurn(1)", "ClearContent()", "AddContentFile(/m/disc.iso, /, , 1, 0)", "BurnIsoFile(/m/disc.iso)"}},
      {"the VIDEO_TS folder", 3, "/m/MOVIE/VIDEO_TS",
       {"EjectAfterBurn(1)", "ClearContent()", "AddContentFolder(/m/MOVIE/VIDEO_TS, /, *.*, 63, 0, 2)", "PrepareImage()", "Burn()"}},
      {"video_ts in lower case", 2, "/m/MOVIE/video_ts",
       {"EjectAfterBurn(1)", "ClearContent()", "AddContentFolder(/m/MOVIE/video_ts, /, *.*, 63, 0, 2)", "PrepareImage()", "Burn()"}},
      {"the folder above it", 2, "/m/MOVIE",
       {"EjectAfterBurn(1)", "ClearContent()", "AddContentFolder(/m/MOVIE, /VIDEO_TS/, *.*, 63, 0, 0)", "PrepareImage()", "Burn()"}},
      {"the root", 3, "/",
       {"EjectAfterBurn(1)", "ClearContent()", "AddContentFolder(/, /VIDEO_TS/, *.*, 63, 0, 0)", "PrepareImage()", "Burn()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormBinBurner* form = openBinBurner({{"E", "W", "CD-RW", FoxState::Appendable}});
    choose(form, c.type, c.path);
    const qsizetype before = burner(form)->calls().size();
    // Holds the burn open, so that the state in mid-burn can be checked before finish() lets it
    // end.
    burner(form)->setHoldBeforeFinish(true);
    form->burnDisc();
    EXPECT_EQ(burner(form)->callText(before), "DriveLetter(E)");
    EXPECT_EQ(callsFrom(burner(form), before + 1), c.calls);
    EXPECT_FALSE(form->mblnUnloadOk);
    EXPECT_FALSE(shell.mainVisible);
    EXPECT_NE(forms::forms().find("BurnStatusDialog"), nullptr);
    EXPECT_EQ(forms::forms().find("FormFoxDriveData"), nullptr);
    EXPECT_TRUE(prompts.messages().isEmpty());
    burner(form)->finish();
    // qWaitFor runs the event loop, which the form's timer needs to tick and end the job.
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->mblnUnloadOk; }, 5000));
    forms::forms().unload(form);
  }
}

TEST_F(BinBurnerTest, TheTimerEndsTheJobWithTheControlsResult) {
  struct Case {
    const char* name;
    QList<float> percents;
    QString error;
    QString status;
  };
  // The fake replays the percents and then ends with the error text, if there is one. The 99 case
  // shows that completion rests on the control's end, not on reaching 100.
  const Case cases[] = {
      {"complete", {0, 50, 100}, "", "Burn is Complete!"},
      {"last report at 99 percent", {0, 50, 99}, "", "Burn is Complete!"},
      {"an error", {0, 30}, "The disc could not be written.", "Burn is Complete with errors - The disc could not be written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormBinBurner* form = openBinBurner();
    choose(form, 0, "/m/disc.cue");
    burner(form)->setBurnScript(c.percents, c.error);
    // -1 stands for no report at all and -2 for a report without a status dialog, so the two
    // failures differ in the output.
    float lastBar = -1;
    // form is the context object, so the connection ends with it; lastBar and atEnd live just for
    // this pass of the loop, and the form is unloaded before they go.
    QObject::connect(burner(form), &foxburner::FoxBurner::Progress, form, [&lastBar] {
      auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialog");
      lastBar = dialog ? dialog->prgTotalProgress()->value() : -2;
    });
    // The end only records the result; the next tick reports it.
    QString atEnd;
    QObject::connect(burner(form), &foxburner::FoxBurner::Finished, form, [&atEnd, form, this] {
      // Gives "1|0|Ready" when the job is done, the form still refuses to close and the status
      // text is untouched.
      atEnd = QString("%1|%2|%3").arg(form->burnDone()).arg(form->mblnUnloadOk).arg(shell.statusText());
    });
    shell.setStatusText("Ready");
    form->burnDisc();
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->burnDone(); }, 5000));
    EXPECT_EQ(atEnd, "1|0|Ready");
    EXPECT_EQ(form->burnError(), c.error);
    EXPECT_EQ(lastBar, c.percents.last());
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->mblnUnloadOk; }, 5000));
    EXPECT_EQ(shell.statusText(), c.status);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
    EXPECT_TRUE(shell.mainVisible);
    // Closing the status dialog during the clean-up must not count as a cancel, even with the bar
    // at 99 or 30.
    EXPECT_EQ(burner(form)->abortCalls(), 0);
    // The last two calls leave the control without content, ready for a next job.
    EXPECT_EQ(burner(form)->callNames().mid(burner(form)->calls().size() - 2),
              (QStringList{"ClearContent", "ResetProject"}));
    forms::forms().unload(form);
  }
}

TEST_F(BinBurnerTest, CancelActsOnlyWhileABurnRuns) {
  FormBinBurner* form = openBinBurner();
  // No burn runs yet, so nothing may reach the control's abort.
  form->Cancel();
  EXPECT_EQ(burner(form)->abortCalls(), 0);

  choose(form, 1, "/m/disc.iso");
  burner(form)->setBurnScript({0, 40});
  // Without the hold the burn could end before the click. finish() is not called in this test, so
  // the abort must end the held burn.
  burner(form)->setHoldBeforeFinish(true);
  form->burnDisc();
  ASSERT_TRUE(QTest::qWaitFor([form] { return form->isBurning(); }, 5000));
  // The status dialog's Cancel button goes through the main window.
  auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialog");
  ASSERT_NE(dialog, nullptr);
  dialog->btnCancel->click();
  EXPECT_EQ(burner(form)->abortCalls(), 1);
  EXPECT_EQ(dialog->LabelStatus->text(), "Please wait...");
  // Written at once by the cancel; the tick that ends the job replaces it with the error text.
  EXPECT_EQ(shell.statusText(), "Burn Cancelled!");
  ASSERT_TRUE(QTest::qWaitFor([form] { return form->mblnUnloadOk; }, 5000));
  EXPECT_EQ(shell.statusText(), QString("Burn is Complete with errors - ") + FakeFoxBurner::kAbortedText);
  // The dialog closed below 100 percent after the end: no second abort.
  EXPECT_EQ(burner(form)->abortCalls(), 1);
}

}  // namespace
}  // namespace vantiro::databurn::testing
