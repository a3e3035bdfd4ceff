// The disc copy job and the raw image save: the grab of the source disc into
// an image file, the burn of that file two seconds later, and the job end.
#include "vantiro/discimage/form_copy_data_disc.h"

#include "vantiro/core/part_file.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/dvd_engine_x_globals.h"
#include "vantiro/shell/shell_api.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>

namespace vantiro::discimage {

namespace {

namespace Status = dvdenginex::ProgressStatus;
using forms::MsgAnswer;
using forms::MsgButtons;
using forms::MsgIcon;

constexpr const char* kStatusDialog = "BurnStatusDialog";
constexpr const char* kNotReadyText = "Please wait... the disc is not loaded yet or there is no disc in the drive.";

void inform(const QString& text) { forms::prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Information); }
void critical(const QString& text) { forms::prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Critical); }

void grabFailed(const QString& description) {
  critical("Cgrabbing operation failed! Returned error is '" + description + "'");
}

}  // namespace

// ---- starting ---------------------------------------------------------------

void FormCopyDataDisc::burnDisc() {
  // Only the copy variant goes on. The job runs in two halves: the grab here, then the burn from
  // the timer's timeout, with tempImage_ carrying the image's path between them.
  if (!variant_.burnsAfterGrab) return;
  // Readiness is asked afresh, since the disc may have been changed after the source drive was
  // picked.
  setIsReadDriveReady();
  if (!mIsReadDriveReady) {
    inform(kNotReadyText);
    return;
  }
  core::ensureTempRoot();
  if (const auto volume = volumeOf(mSourceDriveLetter)) txtVolIdentifier->setText(volume->label);
  // A refused check or a failed grab ends the job here: nothing stale is burned.
  if (!runGrabStep()) {
    finishBurn();
    return;
  }
  // The timer is single-shot, so one successful grab leads to one burn. burnDisc returns to the
  // event loop in the meantime.
  TimerStartBurn->start();
}

// The raw image counterpart of burnDisc: it asks for a file, grabs into it and ends the job at
// once. The grab's result is not needed here, because a failure has already been reported and
// finishBurn runs either way.
void FormCopyDataDisc::saveDisc() {
  if (variant_.burnsAfterGrab) return;
  setIsReadDriveReady();
  if (!mIsReadDriveReady) {
    inform(kNotReadyText);
    return;
  }
  // Without a file chosen in this save there is nothing to save into.
  if (!askFileName()) return;
  runGrabStep();
  finishBurn();
}

void FormCopyDataDisc::getFileName() { askFileName(); }

// True only when a path was chosen; on cancel Text1 keeps its old text. The raw image form thereby
// turns Text1 into a full file path, while the copy form keeps a folder there.
bool FormCopyDataDisc::askFileName() {
  forms::FileDialogRequest request;
  request.title = "Save as ISO File";
  request.fileName = kImageName;
  request.filter = "ISO file (*.iso)|*.iso";
  request.confirmOverwrite = true;
  const std::optional<QString> path = forms::prompts().saveFile(request);
  if (!path || path->isEmpty()) return false;
  Text1->setText(*path);
  return true;
}

void FormCopyDataDisc::saveImageAsISO() { runGrabStep(); }

// There is one way out between beginBusy and endBusy, a failed check included, so the override
// cursor and the disabled form are undone together.
bool FormCopyDataDisc::runGrabStep() {
  showCopyStatus();
  beginBusy();
  bool grabbed = false;
  if (validateGrabSource()) {
    objDataGrabber->setDrive(getSelectedReadDrive());
    objDataGrabber->setIgnoreBadBlocks(chkIgnoreBadBlock->isChecked());
    grabbed = variant_.burnsAfterGrab ? grabIntoTempImage() : grabIntoUserFile();
  }
  endBusy();
  return grabbed;
}

void FormCopyDataDisc::showCopyStatus() {
  shell().setMainWindowVisible(false);
  // Without a dialog the job still runs; objDataGrabber_OnProgress likewise tests for one before
  // it touches the meter.
  if (auto* dialog = forms::forms().loadAs<shell::BurnStatusDialog>(kStatusDialog)) {
    dialog->show();
    dialog->CheckShutDown->hide();
    dialog->btnCancel->hide();
  }
}

// The checks run from the cheapest to those that need a loaded disc, and the first that fails
// shows its own message. The null test must stay first, because the later ones dereference the
// drive; an error thrown by the drive counts as not ready.
bool FormCopyDataDisc::validateGrabSource() {
  const starburnx::StarBurnDriveRef drive = getSelectedReadDrive();
  try {
    if (!drive) {
      critical("Drive is not specified");
      return false;
    }
    if (drive->Status() != 0) {
      critical("Drive is not ready");
      return false;
    }
    if (Text1->text().isEmpty()) {
      critical("Name and location are not specified for image file");
      return false;
    }
    if (!drive->Disc().HasData) {
      critical("Grabbing can not be performed because disc is empty");
      return false;
    }
  } catch (const starburnx::StarBurnError&) {
    critical("Drive is not ready");
    return false;
  }
  // The grabber exists only between onLoaded and releaseStarBurnObjects. runGrabStep dereferences
  // it right after this check.
  return objDataGrabber != nullptr;
}

// Turns an exception from the grabber into a message and false, so the callers can clean up and
// runGrabStep still reaches endBusy.
bool FormCopyDataDisc::grabDiscImage(const QString& target) {
  try {
    objDataGrabber->Grab(1, target);
    return true;
  } catch (const starburnx::StarBurnError& error) {
    grabFailed(error.description());
  } catch (const std::exception& error) {
    grabFailed(QString::fromLocal8Bit(error.what()));
  }
  return false;
}

// The copy's image gets a fresh name of its own, so no file that was in the
// folder before is written or deleted by the job.
bool FormCopyDataDisc::grabIntoTempImage() {
  QTemporaryFile file(QDir(imageFolder()).filePath("MyIso-XXXXXX.iso"));
  // With automatic removal the image would vanish when this local object goes out of scope, before
  // the timer starts the burn. deleteTempImage takes over the removal.
  file.setAutoRemove(false);
  if (!file.open()) {
    grabFailed(file.errorString());
    return false;
  }
  // The name is recorded before the grab, so that a failed grab can remove its partial file too.
  tempImage_ = file.fileName();
  // Closing keeps the file on disk, which reserves the unique name while the grabber writes to it
  // by path.
  file.close();
  if (grabDiscImage(tempImage_)) return true;
  deleteTempImage();
  return false;
}

// The user's file is replaced only by a whole image: the grab goes into a
// file beside it, which takes the target's name once the grab succeeded.
bool FormCopyDataDisc::grabIntoUserFile() {
  core::PartFile part(Text1->text());
  QString error;
  if (!part.create(&error)) {
    grabFailed(error);
    return false;
  }
  part.closeFd();
  // Returning before commit leaves the file named in Text1 as it was.
  if (!grabDiscImage(part.path())) return false;
  if (!part.commit(&error)) {
    grabFailed(error);
    return false;
  }
  return true;
}

void FormCopyDataDisc::objDataGrabber_OnProgress(int percent, int) {
  shell::BurnStatusDialog* dialog = statusDialog();
  if (dialog && dialog->prgTotalProgress()) dialog->prgTotalProgress()->setValue(static_cast<float>(percent));
}

// ---- the burn step --------------------------------------------------------------

void FormCopyDataDisc::TimerStartBurn_Timer() {
  TimerStartBurn->stop();
  burnDiscFromISO();
}

QString FormCopyDataDisc::imageFolder() const { return Text1->text(); }

// The copy's own temp image wins while there is one. Otherwise the path is built from Text1, which
// is a folder for the copy and the whole file path for the raw image.
QString FormCopyDataDisc::imagePath() const {
  if (!tempImage_.isEmpty()) return tempImage_;
  return variant_.burnsAfterGrab ? QDir(imageFolder()).filePath(kImageName) : Text1->text();
}

void FormCopyDataDisc::burnDiscFromISO() {
  if (!mobjDevice || !mobjDataImage) {
    finishBurn();
    return;
  }
  try {
    // With one drive as both source and destination, the source disc is ejected to make room for
    // the blank one. Blanks and case are ignored, so "d " matches "D".
    if (mSourceDriveLetter.trimmed().compare(mDriveLetter.trimmed(), Qt::CaseInsensitive) == 0) mobjDevice->Eject();
    // Each OK checks the disc again, for as long as the user keeps answering OK. Cancel ends the
    // job through finishBurn, which also removes the copy's temp image.
    while (!checkWritableMediaSpace()) {
      if (forms::prompts().messageBox("Please load a Blank Disc to complete the Copy... Thank You.",
                                      MsgButtons::OkCancel, MsgIcon::Information) != MsgAnswer::Ok) {
        finishBurn();
        return;
      }
    }
    const QString path = imagePath();
    mobjDevice->RefreshDisc(true);
    dvdenginex::DataDiscImage& image = *mobjDataImage;
    image.setImageSettingB(1);
    image.setWriteSpeed(cboWriteSpeed->currentData().toLongLong());
    image.setAutoVerify(false);
    image.setUseCache(false);
    image.setTestWrite(false);
    image.setFinalize(true);
    if (mobjDevice->SupportsDiscType(dvdenginex::DiscType::OptionalWriteFeature)) image.setOptionalWriteFeature(true);
    image.setWriteMode(dvdenginex::WriteMode::TrackAtOnce);
    // Set before the write starts, so that an end or error event raised during the call is already
    // taken as belonging to this job.
    burning_ = true;
    if (!image.WriteImageFile(path, mobjDevice)) {
      burning_ = false;
      critical("Disc Write could not be started.");
      finishBurn();
    }
  } catch (const std::exception&) {
    burning_ = false;
    finishBurn();
  }
}

// Tells whether the loaded disc can take the image now. It is asked anew on each round of the burn
// loop, so the device is refreshed before its media and free blocks are read.
bool FormCopyDataDisc::checkWritableMediaSpace() {
  if (variant_.burnsAfterGrab) {
    UpdateImage();
  } else {
    // The raw image form shows no space figures: the destination is ready
    // when it reports free blocks.
    mobjDevice->RefreshDisc(true);
    mIsDiscReady = mobjDevice->FreeBlocks(true) > 0;
  }
  // No message of its own here: the burn loop's prompt already asks for a disc.
  if (!mIsDiscReady) return false;
  mobjDevice->RefreshDisc(true);
  const dvdenginex::DiscMediaInfo media = mobjDevice->MediaInfo();
  if (media.MediaType == dvdenginex::MediaType::None || !media.IsWritable) {
    inform("Please Insert Writable Media before continuing!");
    return false;
  }
  // Free blocks times block size gives bytes: 358,400 blocks of 2,048 bytes are 734,003,200.
  // Doubles hold such figures exactly, and an image of just that size still fits.
  const double free = static_cast<double>(mobjDevice->FreeBlocks(true)) * mobjDataImage->BlockSize();
  // The disc must take the image file that is burned.
  const double required = static_cast<double>(QFileInfo(imagePath()).size());
  if (free >= required) return true;
  inform("Free Space on the loaded disc is " + shell::FormatBytesAsMB(free) + "\nThis data image requires " +
         shell::FormatBytesAsMB(required) + " of Free Space!");
  return false;
}

// ---- engine events and the end ------------------------------------------------

// A write ends once: by its error event or by its final progress, whichever
// comes first.
void FormCopyDataDisc::onProgress(int totalPercent, int track, int trackPercent, int status) {
  if (dvdenginex::isFinalStatus(status)) {
    // A final status after the job has ended is dropped here, so the base class does not handle
    // the end twice. Other statuses pass through whether or not a burn runs.
    if (!burning_) return;
    burning_ = false;
  }
  DataBurnerForm::onProgress(totalPercent, track, trackPercent, status);
}

void FormCopyDataDisc::onErrorOccurred(const dvdenginex::EngineError& error) {
  // The flag is saved and cleared before the base handler runs, so a final progress arriving
  // meanwhile is ignored. An error outside a burn is passed on but ends no job.
  const bool endsJob = burning_;
  burning_ = false;
  DataBurnerForm::onErrorOccurred(error);
  if (!endsJob) return;
  finishBurn();
  // Set after finishBurn, so that this text is the one that remains.
  shell().setStatusText("Burning Error!");
}

void FormCopyDataDisc::Cancel() {
  if (mobjDataImage && DVDEngineX1->isJobRunning()) mobjDataImage->Abort();
  shell().setStatusText("Aborting Write...Please Wait!");
  TimerStartBurn->stop();
}

// The copy's temp image goes with the job, however it ended. The raw image is the user's own file
// and is kept.
void FormCopyDataDisc::finishBurn() {
  burning_ = false;
  if (variant_.burnsAfterGrab) deleteTempImage();
  DataBurnerForm::finishBurn();
}

void FormCopyDataDisc::deleteTempImage() {
  // An empty name means there is nothing to remove, so finishBurn may run again after a failed
  // grab has already cleaned up.
  if (tempImage_.isEmpty()) return;
  QFile::remove(tempImage_);
  tempImage_.clear();
}

}  // namespace vantiro::discimage
