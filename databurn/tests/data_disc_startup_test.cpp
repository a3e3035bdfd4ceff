// The data disc form's life: load, drive initialisation, recorder and speed
// lists, the drive log, pending actions and the path without a recorder.
#include "data_burner_fixture.h"

#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/shell/dvd_engine_x_globals.h"

#include <QComboBox>

namespace vantiro::databurn::testing {
namespace {

namespace DiscType = dvdenginex::DiscType;

class DataDiscStartupTest : public DataBurnerTest {};

TEST_F(DataDiscStartupTest, LoadAndDriveInitialisationWriteTheLogLineByLine) {
  // open() stops with the form still loading, which the checks before TimerInit_Timer() rely on;
  // openReady() in the later tests goes past that point.
  FormDataDvdBurner* form = open([](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::recorder("D", "Virtual Recorder"));
    f.addDrive(FakeDrive::reader("E", "Virtual Reader"));
  });
  EXPECT_EQ(shell.statusText(), "Loading drive data...");
  EXPECT_TRUE(form->isBusy());
  EXPECT_FALSE(form->tvwFolders->isEnabled());
  EXPECT_FALSE(shell.toolbarEnabled);
  EXPECT_EQ(form->TagName, "data_disc");

  form->TimerInit_Timer();
  // The required space depends on the form's own compilation, so it is read from the image and
  // formatted with the shell's function instead of being fixed here.
  const QString required = shell::FormatBytesAsMB(form->dataImage()->RequiredBytes());
  // The whole log is compared, so an extra, missing or moved line fails. Both drives get a name
  // line, while the media and capability lines appear once, for the recorder.
  const QStringList expected = {
      "",
      "------------------------------------------------",
      "------------------ Data Disc -------------------",
      "------------------------------------------------",
      "",
      "Loading drive data...",
      "initialize drives",
      "D: Virtual Recorder",
      "E: Virtual Reader",
      "Disc Media Type - 8",
      "Disc Open - True",
      "Free Space     702.83 MB",
      "Space Required " + required,
      "Your Drive can burn these Disc Types...",
      "CDR",
      "CDRW",
      "DVDR",
      "DVDRW",
      "DVDPRW",
      "DVDRam",
  };
  EXPECT_EQ(logLines(), expected);
  EXPECT_FALSE(form->isBusy());
  EXPECT_TRUE(form->tvwFolders->isEnabled());
  EXPECT_TRUE(shell.toolbarEnabled);
  EXPECT_TRUE(form->mblnUnloadOk);
  EXPECT_FALSE(form->TimerInit->isActive());
  EXPECT_EQ(fake()->initializeCalls(), 1);
}

TEST_F(DataDiscStartupTest, DriveLogNamesCapabilitiesInItsOwnOrder) {
  openReady([](FakeEngineBackend& f) {
    FakeDrive drive = FakeDrive::recorder("D", "All Kinds");
    // The types are given out of order on purpose: HdDvdR stands first here and must be logged
    // last, so copying the drive's own order would fail.
    drive.description.supportedDiscTypes = {DiscType::HdDvdR, DiscType::BdRe, DiscType::BdR, DiscType::DvdRam,
                                            DiscType::DvdRDualLayer, DiscType::DvdPlusRw, DiscType::DvdRw};
    f.addDrive(drive);
  });
  const QStringList lines = logLines();
  const qsizetype head = lines.indexOf("Your Drive can burn these Disc Types...");
  // indexOf gives -1 for a missing heading, and mid(0) would then take the whole log, so the test
  // stops here first.
  ASSERT_GE(head, 0);
  EXPECT_EQ(lines.mid(head + 1), (QStringList{"DVDRW", "DVDPRW", "DVDRDual", "DVDRam", "BDR", "BDRE", "HDDVDR"}));
}

TEST_F(DataDiscStartupTest, RecorderListHoldsOnlyRecordersWithTheirEngineIndex) {
  // The combo box rows and the engine's drive numbers differ because readers are skipped. With
  // readers at 0 and 2, row 0 carries index 1 and row 1 carries index 3; code that needs the drive
  // must use the item data, not the row.
  FormDataDvdBurner* form = openReady([](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::reader("D", "Reader"));
    f.addDrive(FakeDrive::recorder("E", "First Recorder"));
    f.addDrive(FakeDrive::reader("F", "Reader Two"));
    FakeDrive noSpeeds = FakeDrive::recorder("G", "Quiet Recorder");
    noSpeeds.medium.writeSpeeds.clear();
    f.addDrive(noSpeeds);
  });
  ASSERT_EQ(form->cboDevices->count(), 2);
  EXPECT_EQ(form->cboDevices->itemText(0), "E: First Recorder");
  EXPECT_EQ(form->cboDevices->itemData(0).toInt(), 1);
  EXPECT_EQ(form->cboDevices->itemText(1), "G: Quiet Recorder");
  EXPECT_EQ(form->cboDevices->itemData(1).toInt(), 3);
  EXPECT_EQ(form->mDriveLetter, "E");

  QStringList speeds;
  for (int i = 0; i < form->cboWriteSpeed->count(); ++i) {
    speeds.append(form->cboWriteSpeed->itemText(i) + "=" + form->cboWriteSpeed->itemData(i).toString());
  }
  // The item data is the rate in kB/s and the label is that rate over the CD single speed of
  // 176.4: 7056 gives 40.0, 4234 gives 24.0 and 2822 gives 16.0.
  EXPECT_EQ(speeds, (QStringList{"40.0x=7056", "24.0x=4234", "16.0x=2822"}));
  EXPECT_EQ(form->cboWriteSpeed->currentIndex(), 0);

  // A recorder without listed speeds offers the fastest only.
  form->cboDevices->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the test
  // emits it to reach the form's handler.
  emit form->cboDevices->activated(1);
  EXPECT_EQ(form->mDriveLetter, "G");
  ASSERT_EQ(form->cboWriteSpeed->count(), 1);
  EXPECT_EQ(form->cboWriteSpeed->itemText(0), "MAX");
  // MAX carries the speed 0 instead of a rate.
  EXPECT_EQ(form->cboWriteSpeed->itemData(0).toLongLong(), 0);
}

TEST_F(DataDiscStartupTest, ChoosingAnotherRecorderAfterLoadShowsItsFreeSpace) {
  FormDataDvdBurner* form = openReady([](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::recorder("D", "Empty", FakeMedium::none()));
    f.addDrive(FakeDrive::recorder("E", "Loaded", FakeMedium::blank(dvdenginex::MediaType::DvdPlusR, 2295104)));
  });
  // The recorder selected at load has no disc, so the status asks for one until the second
  // recorder is chosen.
  EXPECT_TRUE(shell.statusText().endsWith(" - Load an Empty Disc")) << shell.statusText().toStdString();
  EXPECT_FALSE(form->isDiscReady());

  form->cboDevices->setCurrentIndex(1);
  emit form->cboDevices->activated(1);
  EXPECT_TRUE(shell.statusText().startsWith("Used Space: ")) << shell.statusText().toStdString();
  // The disc has 2295104 blocks of 2048 bytes, 4700372992 bytes in all, less what the compilation
  // needs. The factor is written as a double because the product does not fit a 32-bit int.
  EXPECT_TRUE(shell.statusText().endsWith("   Free Space: " + shell::FormatBytesAsMB(2295104.0 * 2048 -
                                                                                         form->dataImage()->RequiredBytes())));
  EXPECT_TRUE(form->isDiscReady());
}

TEST_F(DataDiscStartupTest, SelectionDuringLoadingDoesNotRefreshTheViews) {
  FormDataDvdBurner* form = open();
  // Only differences of the read counter are used, so reads made by open() do not count.
  const int readsBefore = fake()->mediumReads();
  form->TimerInit_Timer();
  // Loading reads the disc once each for the speeds, the cleared
  // compilation's space line and the drive log; a refresh by the selection
  // made while loading would have read it once more.
  const int loadingReads = fake()->mediumReads() - readsBefore;
  form->cboDevices->setCurrentIndex(0);
  // Taken after setCurrentIndex, so that just the reads caused by the activated signal are
  // measured.
  const int before = fake()->mediumReads();
  emit form->cboDevices->activated(0);
  EXPECT_EQ(fake()->mediumReads() - before, 2) << "speeds, then the space status";
  EXPECT_EQ(loadingReads, 3);
}

TEST_F(DataDiscStartupTest, PendingActionsRunOnceInTheirFixedOrderAfterTheDrivesAreKnown) {
  ModalCloser closer;
  FormDataDvdBurner* form = open();
  // The flags are set in the exact reverse of the order in which the actions must run, so running
  // them in the order of the calls would fail.
  form->setShowOpenImg(true);
  form->setShowOpenIso(true);
  form->setShowBurnImg(true);
  form->setShowBurnIso(true);
  form->setShowBootable(true);
  EXPECT_TRUE(prompts.records().empty()) << "nothing runs before the drives are known";

  form->TimerInit_Timer();
  QStringList titles;
  // Every prompt adds an entry, so a message box among the file dialogs would show up here as
  // well.
  for (const auto& record : prompts.records()) titles.append(record.file.title);
  EXPECT_EQ(titles, (QStringList{"Burn ISO File", "Burn IMG File", "Open ISO File", "Open IMG File"}));
  EXPECT_EQ(closer.shown, QStringList{"FormBootable"});

  QStringList lines = logLines();
  const qsizetype first = lines.indexOf("showBootOptions");
  ASSERT_GE(first, 0);
  // burnDiscFromISO appears twice because the ISO and the IMG burn both log under that name. The
  // drive log starts after the last action.
  EXPECT_EQ(lines.mid(first, 6), (QStringList{"showBootOptions", "burnDiscFromISO", "burnDiscFromISO", "openIsoFile",
                                              "openImgFile", "Disc Media Type - 8"}));
  EXPECT_TRUE(form->dataImage() != nullptr);
}

TEST_F(DataDiscStartupTest, WithoutARecorderTheFormKeepsWorkingAfterTheNotice) {
  ModalCloser closer;
  FormDataDvdBurner* form = openReady([](FakeEngineBackend& f) { f.addDrive(FakeDrive::reader("D", "Reader")); });
  EXPECT_EQ(closer.shown, QStringList{"FormNoDriveDetected"});
  EXPECT_EQ(logLines().last(), "D: Reader") << "no drive log without a recorder";
  EXPECT_TRUE(shell.toolbarEnabled);
  EXPECT_FALSE(form->isBusy());
  EXPECT_EQ(form->cboDevices->count(), 0);
  EXPECT_EQ(form->device(), nullptr);
  EXPECT_TRUE(shell.statusText().endsWith(" - Load an Empty Disc"));

  // The compilation can be edited although device() is null.
  form->addDroppedFiles({makeFile("a.txt")});
  EXPECT_EQ(entries(form), QStringList{"/a.txt 4"});

  const QString notReady = "Please wait... the disc is not loaded yet or there is no disc in the drive.";
  form->burnDisc();
  form->burnDiscFromISO(true);
  // No file was queued for the dialog, so burnDiscFromISO ends without a message and the one
  // recorded comes from burnDisc.
  EXPECT_EQ(prompts.messages(), QStringList{notReady}) << "the ISO dialog was cancelled";
  prompts.chooseNextFile(makeFile("disc.iso"));
  form->burnDiscFromISO(true);
  // Messages add up over the test: the one from burnDisc and now one for the chosen ISO file.
  EXPECT_EQ(prompts.messages(), QStringList(2, notReady));
  // Import and eject are called with no device and must return without reaching the engine's
  // eject.
  form->importPreviousSession();
  form->eject();
  EXPECT_TRUE(fake()->ejects().isEmpty());

  // Saving writes to a file and needs no recorder, so the same engine still runs this job to its
  // end.
  prompts.chooseNextFile(QDir(work).filePath("saved.iso"));
  form->saveImageAsISO();
  ASSERT_TRUE(waitForJobEnd(form));
  ASSERT_EQ(fake()->dataWrites().size(), 1);
  EXPECT_EQ(fake()->dataWrites()[0].target, dvdenginex::DataWriteRequest::Target::IsoFile);
  EXPECT_EQ(shell.statusText(), "Saving ISO image Complete!");
  EXPECT_TRUE(forms::forms().find("FormDataDvdBurner") != nullptr);
}

TEST_F(DataDiscStartupTest, ClosingIsRefusedOnlyWhileTheImageIsBeingMade) {
  FormDataDvdBurner* form = openReady();
  // The flag is set by hand in place of a running job. A refused unload leaves the form alive, so
  // the same pointer can be used for the second attempt.
  form->mblnUnloadOk = false;
  EXPECT_FALSE(forms::forms().unload(form));
  form->mblnUnloadOk = true;
  EXPECT_TRUE(forms::forms().unload(form));
}

}  // namespace
}  // namespace vantiro::databurn::testing
