// The two forms on the scripted kits: source and destination lists, the
// readiness test, the space status, activation order and closing.
#include "fake_kits.h"

#include "vantiro/shell/compilation_views.h"
#include "vantiro/shell/dvd_engine_x_globals.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace vantiro::discimage::testing {
namespace {

using DiscCopyFormTest = FakeKitsTest;

QStringList itemTexts(const QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts.append(box->itemText(i));
  return texts;
}

// Both variants get the same two drives, so the rows may differ only in their form: brackets
// around the letter for the copy, none for the raw image. Only F holds a disc, which makes
// readiness follow the selected row.
TEST_F(DiscCopyFormTest, SourceRowsAndLettersFollowTheVariant) {
  struct Case {
    const char* form;
    QStringList rows;
    QString letterOfSecond;
    QString tag;
  };
  for (const Case& c : {Case{"FormCopyDataDisc", {"[E:] VEND Reader", "[F:] Maker X DVD Writer 9"}, "F", "copy_data_disc"},
                        Case{"FormRawDiscImage", {"E: VEND Reader", "F: Maker X DVD Writer 9"}, "F", "raw_disc_image"}}) {
    SCOPED_TRACE(c.form);
    FormCopyDataDisc* form = ready(c.form, {}, [](starburnx::FakeStarBurnX& k) {
      k.addDrive({.letter = "E", .vendor = "VEND", .product = "Reader"});
      k.addDrive({.letter = "F", .vendor = "Maker X", .product = "DVD Writer 9"});
      k.loadDataDisc("F", discContent());
    });
    EXPECT_EQ(form->TagName, c.tag);
    EXPECT_EQ(itemTexts(form->cmbDrives), c.rows);
    EXPECT_TRUE(form->cmbDrives->isEnabled());
    EXPECT_EQ(form->sourceDriveLetter(), "E");
    EXPECT_FALSE(form->isReadDriveReady()) << "E holds no disc";
    form->cmbDrives->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends the signal itself.
    emit form->cmbDrives->activated(1);
    EXPECT_EQ(form->sourceDriveLetter(), c.letterOfSecond);
    EXPECT_TRUE(form->isReadDriveReady());
    forms::forms().unload(form);
    // The kit outlives the form. Drives left in it would show up as extra rows in the next case.
    kit->removeDrive("E");
    kit->removeDrive("F");
  }
}

// The raw image variant has the same widgets as the copy but hides the destination ones, so one
// table row per variant covers title, frame and visibility.
TEST_F(DiscCopyFormTest, WindowShowsWhatEachVariantOffers) {
  struct Case {
    const char* form;
    const char* title;
    const char* frame;
    bool destination;
  };
  for (const Case& c : {Case{"FormCopyDataDisc", "Copy a Data Disc", "Select the Source and Destination Drives", true},
                        Case{"FormRawDiscImage", "Create a Raw Disc Image", "Select the Source Drive", false}}) {
    SCOPED_TRACE(c.form);
    FormCopyDataDisc* form = ready(c.form);
    form->resize(700, 450);
    // A child of a hidden window reports isVisible() as false. Without show() the checks for
    // hidden widgets would pass whatever the form does, and those for visible ones would fail.
    form->show();
    EXPECT_EQ(form->Label1->text(), c.title);
    EXPECT_EQ(form->Frame1->title(), c.frame);
    EXPECT_TRUE(form->cmbDrives->isVisible());
    for (QWidget* w : QList<QWidget*>{form->cboDevices, form->cboWriteSpeed, form->LabelDrive, form->Text1,
                                      form->btnBrowse, form->Label3}) {
      EXPECT_EQ(w->isVisible(), c.destination) << w->objectName().toStdString();
    }
    // State only: the compilation and the bad-block choice.
    for (QWidget* w : QList<QWidget*>{form->tvwFolders, form->lvwImageFiles, form->txtVolIdentifier,
                                      form->chkIgnoreBadBlock}) {
      EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
    // The box is hidden but its state still matters: it has to start out checked.
    EXPECT_TRUE(form->chkIgnoreBadBlock->isChecked());
    EXPECT_EQ(form->Text1->text(), core::tempRootPath());
    forms::forms().unload(form);
    kit->removeDrive("E");
  }
}

// An empty setup function leaves the kit without a source drive. burnDisc and saveDisc are both
// called, yet together they may leave just one message, no status dialog and no grab.
TEST_F(DiscCopyFormTest, NoSourceDriveLeavesTheListEmptyAndDisabled) {
  for (const char* name : {"FormCopyDataDisc", "FormRawDiscImage"}) {
    SCOPED_TRACE(name);
    // The prompts are shared by both passes, so the first pass's message would otherwise be
    // counted in the second.
    prompts.clear();
    FormCopyDataDisc* form = ready(name, {}, [](starburnx::FakeStarBurnX&) {});
    EXPECT_EQ(form->cmbDrives->count(), 0);
    EXPECT_FALSE(form->cmbDrives->isEnabled());
    EXPECT_FALSE(form->isReadDriveReady());
    form->burnDisc();
    form->saveDisc();
    EXPECT_EQ(prompts.messages(),
              QStringList{"Please wait... the disc is not loaded yet or there is no disc in the drive."});
    EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
    // Either no grabber was made at all, or one was made and got no grab call.
    EXPECT_TRUE(kit->grabbers().isEmpty() || grabCalls().isEmpty());
    forms::forms().unload(form);
  }
}

// A refresh keeps the row index while it still exists: row 1 of three stays on F. With row 2
// selected and only E left, the index is past the end, and the list goes to -1 instead of falling
// back to row 0.
TEST_F(DiscCopyFormTest, RefreshKeepsTheChoiceOrSelectsNothingPastTheEnd) {
  FormCopyDataDisc* form = ready("FormCopyDataDisc", {}, [](starburnx::FakeStarBurnX& k) {
    for (const char* letter : {"E", "F", "G"}) k.addDrive({.letter = letter, .product = "R"});
  });
  form->cmbDrives->setCurrentIndex(1);
  emit form->cmbDrives->activated(1);
  form->refreshDrives();
  EXPECT_EQ(form->cmbDrives->currentIndex(), 1);
  EXPECT_EQ(form->sourceDriveLetter(), "F");

  form->cmbDrives->setCurrentIndex(2);
  kit->removeDrive("F");
  kit->removeDrive("G");
  form->refreshDrives();
  EXPECT_EQ(itemTexts(form->cmbDrives), QStringList{"[E:] FAKE R"});
  EXPECT_EQ(form->cmbDrives->currentIndex(), -1);
  EXPECT_TRUE(form->isEnabled()) << "the busy state ended";
}

// Filling both lists needs the timer's drive loading and an activation, which may come in either
// order. One pass calls Form_Activate before the timer, the other runs the timer first and lets
// the shown window activate itself.
TEST_F(DiscCopyFormTest, ActivationBeforeOrAfterTheDriveLoadingFillsBothLists) {
  for (bool activateFirst : {true, false}) {
    SCOPED_TRACE(activateFirst ? "activated first" : "drives loaded first");
    kit->addDrive({.letter = "E", .vendor = "VEND", .product = "Reader"});
    dvdenginex::ScopedFakeEngineFactory engines(
        [](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("D", "Virtual Recorder")); });
    auto* form = forms::forms().loadAs<FormCopyDataDisc>("FormCopyDataDisc");
    shell.form = form;
    EXPECT_EQ(shell.statusText(), "Loading drive data...");
    // Loading the form alone reads no drives; it only announces the loading in the status text.
    EXPECT_FALSE(form->objDrivesBuff.has_value());
    if (activateFirst) form->Form_Activate();
    form->TimerInit_Timer();
    if (!activateFirst) {
      // The window's own activation, as the main window shows the form.
      form->show();
      // The window system delivers the activation through the event loop, so the test has to wait
      // for the drive buffer to be filled.
      ASSERT_TRUE(waitFor([form] { return form->objDrivesBuff.has_value(); }, 3000));
    }
    EXPECT_EQ(itemTexts(form->cmbDrives), QStringList{"[E:] VEND Reader"});
    EXPECT_EQ(itemTexts(form->cboDevices), QStringList{"D: Virtual Recorder"});
    EXPECT_EQ(form->destDriveLetter(), "D");
    EXPECT_TRUE(shell.toolbarEnabled);
    // A later activation reads nothing again.
    kit->addDrive({.letter = "F"});
    form->Form_Activate();
    // F was added after the lists were filled. A count still at 1 shows that the second activation
    // did not read the drives again.
    EXPECT_EQ(form->cmbDrives->count(), 1);
    forms::forms().unload(form);
    kit->removeDrive("E");
    kit->removeDrive("F");
  }
}

// With a reader D and a recorder E, the copy lists only E, since it has to write. The raw image
// lists both, and its destination letter is that of the first row, D.
TEST_F(DiscCopyFormTest, RecordersOnlyForTheCopyEveryDeviceForTheRawImage) {
  auto drives = [](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::reader("D", "Reader Only"));
    f.addDrive(FakeDrive::recorder("E", "Writer"));
  };
  ModalCloser closer;
  FormCopyDataDisc* copyForm = ready("FormCopyDataDisc", drives);
  EXPECT_EQ(itemTexts(copyForm->cboDevices), QStringList{"E: Writer"});
  forms::forms().unload(copyForm);
  FormCopyDataDisc* raw = ready("FormRawDiscImage", drives);
  EXPECT_EQ(itemTexts(raw->cboDevices), (QStringList{"D: Reader Only", "E: Writer"}));
  EXPECT_EQ(raw->destDriveLetter(), "D");
  EXPECT_EQ(shell.statusText(), "Ready");
  // A recorder was there for both forms, so no modal notice may have come up.
  EXPECT_TRUE(closer.shown.isEmpty());
}

TEST_F(DiscCopyFormTest, WithoutARecorderTheNoticeShowsAndTheFormStaysUsable) {
  // Has to exist before ready(), because the notice comes up while the form is being made ready.
  ModalCloser closer;
  FormCopyDataDisc* form = ready("FormCopyDataDisc", [](FakeEngineBackend&) {});
  EXPECT_EQ(closer.shown, QStringList{"FormNoDriveDetected"});
  EXPECT_EQ(form->cboDevices->count(), 0);
  // The missing recorder affects only the destination list; the source drive is still listed.
  EXPECT_EQ(form->cmbDrives->count(), 1);
  EXPECT_TRUE(shell.toolbarEnabled);
  // Burning has no destination: the job ends without writing.
  copy(form);
  EXPECT_TRUE(form->tempImagePath().isEmpty());
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
}

// Readiness depends on free blocks, not on whether the files fit. 1024 blocks are 2 MiB, less than
// the 3 MiB file, yet the disc counts as ready and the free space shows as 0.00 MB rather than a
// negative figure. Only 0 blocks ask for an empty disc.
TEST_F(DiscCopyFormTest, SpaceStatusShowsFreeSpaceAndReadiness) {
  struct Case {
    long freeBlocks;
    qint64 fileBytes;  // a file in the hidden compilation; 0: none
    const char* text;  // "<used>" and "<remaining>" stand for the figures
    bool ready;
  };
  for (const Case& c : {Case{0, 0, "Used Space: <used>   Free Space: 0.00 MB - Load an Empty Disc", false},
                        Case{0, 3 << 20, "Used Space: <used>   Free Space: 0.00 MB - Load an Empty Disc", false},
                        Case{10, 0, "Used Space: <used>   Free Space: 0.00 MB", true},
                        Case{1024, 3 << 20, "Used Space: <used>   Free Space: 0.00 MB", true},
                        Case{359849, 3 << 20, "Used Space: <used>   Free Space: <remaining>", true}}) {
    SCOPED_TRACE(QString("%1 blocks free, %2 bytes of files").arg(c.freeBlocks).arg(c.fileBytes).toStdString());
    FormCopyDataDisc* form = ready("FormCopyDataDisc", [&c](FakeEngineBackend& f) {
      FakeMedium medium = FakeMedium::blank(dvdenginex::MediaType::DvdR, 359849);
      // The medium starts with 359849 blocks, and each case then sets how many of them are free.
      medium.freeBlocks = c.freeBlocks;
      f.addDrive(FakeDrive::recorder("D", "Virtual Recorder", medium));
    });
    if (c.fileBytes > 0) {
      QFile file(QDir(work).filePath("big.bin"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // Resizing gives the file its length without writing 3 MiB of data.
      ASSERT_TRUE(file.resize(c.fileBytes));
      file.close();
      ASSERT_TRUE(form->dataImage()->RootFolder()->AddFile(file.fileName(), "/big.bin"));
    }
    form->UpdateImage();
    const double required = form->dataImage()->RequiredBytes();
    // The image needs room for more than the file's own bytes, so the expected figures are worked
    // out from RequiredBytes and not from fileBytes.
    ASSERT_GT(required, static_cast<double>(c.fileBytes));
    QString expected = c.text;
    expected.replace("<used>", shell::FormatBytesAsMB(required));
    // A block holds 2048 bytes, so 359849 free blocks are 736970752 bytes, less what the image
    // needs.
    expected.replace("<remaining>", shell::FormatBytesAsMB(c.freeBlocks * 2048.0 - required));
    EXPECT_EQ(shell.statusText(), expected);
    EXPECT_EQ(form->isDiscReady(), c.ready);
    EXPECT_TRUE(shell.capacityCalls.empty()) << "the copy has no capacity bar";
    forms::forms().unload(form);
    kit->removeDrive("E");
  }
}

// The cancelled prompt comes first, so the second one must still open at the temp root. That shows
// the cancel changed neither the text nor the starting folder.
TEST_F(DiscCopyFormTest, BrowseChangesTheImageFolderUnlessCancelled) {
  FormCopyDataDisc* form = ready();
  prompts.cancelNextFolder();
  form->btnBrowse->click();
  EXPECT_EQ(form->Text1->text(), core::tempRootPath());
  prompts.chooseNextFolder(work);
  form->btnBrowse->click();
  EXPECT_EQ(form->Text1->text(), work);
  EXPECT_EQ(prompts.records().back().file.title, "Please Select a Folder");
  EXPECT_EQ(prompts.records().back().file.initialFolder, core::tempRootPath());
}

// mblnUnloadOk is the form's veto on closing. While it is false, unload fails and the kit object
// stays alive; once it is true, unload succeeds and the kit records the shutdown.
TEST_F(DiscCopyFormTest, ClosingReleasesTheKitAndIsRefusedWhileTheImageIsMade) {
  FormCopyDataDisc* form = ready();
  form->mblnUnloadOk = false;
  EXPECT_FALSE(forms::forms().unload(form));
  EXPECT_NE(form->objStarBurnX, nullptr);
  form->mblnUnloadOk = true;
  EXPECT_TRUE(forms::forms().unload(form));
  // Asks the kit and not the form, which has been unloaded by now.
  EXPECT_TRUE(kit->callNames().contains("Shutdown"));
}

}  // namespace
}  // namespace vantiro::discimage::testing
