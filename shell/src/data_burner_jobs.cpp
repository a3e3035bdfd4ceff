// The data-burner family's jobs: the checks before a write, the status
// dialog, the write settings, the engine's progress, warning, error and
// verify events, cancelling and the end of a job.
#include "vantiro/shell/data_burner_form.h"

#include "data_burner_settings.h"
#include "vantiro/core/notification_sound.h"
#include "vantiro/core/twips.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/dvd_engine_x_globals.h"
#include "vantiro/shell/form_auto_verify_report.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/shell_api.h"
#include "vantiro/shell/shut_down.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace vantiro::shell {

namespace {

namespace Status = dvdenginex::ProgressStatus;
using forms::MsgButtons;
using forms::MsgIcon;

// The dialog's key in the form runtime. Loading, finding and unloading go through this one name,
// so they reach the same dialog.
constexpr const char* kStatusDialog = "BurnStatusDialog";

void inform(const QString& text) { forms::prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Information); }
void critical(const QString& text) { forms::prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Critical); }

// The label text of a status that only names its step.
const char* stepText(int status) {
  switch (status) {
    case Status::PreparingImage: return "Preparing Image...";
    case Status::CachingImage: return "Caching Image...";
    case Status::CachingTrack: return "Caching Track...";
    case Status::ClosingTrack: return "Closing Track...";
    case Status::WritingLeadIn: return "Burning Lead-in...";
    case Status::WritingLeadOut: return "Burning Lead-out...";
    case Status::UpdatingVolume: return "Updating Volume...";
    // Null tells onProgress to leave the label as it is. Statuses with text of their own, such as
    // Writing, also end up here.
    default: return nullptr;
  }
}

// The report heading of a failed verify result; nothing when the file matched.
const char* verifyHeading(int result) {
  namespace Result = dvdenginex::VerifyResult;
  switch (result) {
    case Result::SourceUnreadable: return "Verify Error - Could not read Source file from disc: ";
    case Result::DestinationUnreadable: return "Verify Error - Could not read Destination file from disc: ";
    case Result::ContentsDiffer: return "Verify Error - Source and Destination file did not match: ";
    case Result::SizesDiffer: return "Verify Error - Size of Source and Destination file did not match: ";
    default: return nullptr;
  }
}

}  // namespace

// Runs once, from the constructor, after DVDEngineX1 is created. A second call would connect the
// handlers again, and one event would then be handled twice: two message boxes for an error, two
// finishBurn calls at the end of a job.
void DataBurnerForm::connectEngine() {
  using E = dvdenginex::DVDEngineX;
  connect(DVDEngineX1, &E::FolderAdded, this, &DataBurnerForm::onFolderAdded);
  connect(DVDEngineX1, &E::ItemRemoved, this, &DataBurnerForm::onItemRemoved);
  connect(DVDEngineX1, &E::ItemRenamed, this, &DataBurnerForm::onItemRenamed);
  connect(DVDEngineX1, &E::FileListed, this, &DataBurnerForm::onFileListed);
  connect(DVDEngineX1, &E::ConfirmRequest, this, &DataBurnerForm::onConfirmRequest);
  connect(DVDEngineX1, &E::ImageCleared, this, [this] {
    // Members without views do not follow the cleared event.
    if (tvwFolders) resetCompilation();
  });
  connect(DVDEngineX1, &E::Progress, this, &DataBurnerForm::onProgress);
  connect(DVDEngineX1, &E::TrackReading, this, &DataBurnerForm::onTrackReading);
  connect(DVDEngineX1, &E::FileWarning, this, &DataBurnerForm::onFileWarning);
  connect(DVDEngineX1, &E::ErrorOccurred, this, &DataBurnerForm::onErrorOccurred);
  connect(DVDEngineX1, &E::VerifyStarted, this, &DataBurnerForm::onVerifyStarted);
  connect(DVDEngineX1, &E::VerifyItem, this, &DataBurnerForm::onVerifyItem);
  connect(DVDEngineX1, &E::VerifyFinished, this, &DataBurnerForm::onVerifyFinished);
}

// ---- starting ---------------------------------------------------------------

bool DataBurnerForm::CheckWriteDisc(std::optional<double> required) {
  // The null tests guard the dereferences below, and burnDisc relies on them too: once this method
  // returns true it uses mobjDevice and mobjDataImage without testing them again.
  if (!mIsDiscReady || !mobjDevice || !mobjDataImage) {
    inform("Please wait... the disc is not loaded yet or there is no disc in the drive.");
    return false;
  }
  // The refresh comes before the media and free-space queries, so that they are asked after a disc
  // change and not before it.
  mobjDevice->RefreshDisc(true);
  const dvdenginex::DiscMediaInfo media = mobjDevice->MediaInfo();
  if (media.MediaType == dvdenginex::MediaType::None || !media.IsWritable) {
    inform("Please Insert Writable Media before continuing!");
    return false;
  }
  // The block count becomes a double before it is multiplied, so the product cannot overflow an
  // integer: 2295104 blocks of 2048 bytes are 4700372992 bytes, more than 32 bits hold.
  const double free = static_cast<double>(mobjDevice->FreeBlocks(true)) * mobjDataImage->BlockSize();
  // A caller that passes no size, as burnDisc does, is measured by requiredBytes(). A disc with
  // exactly the needed space passes, because only a smaller value is refused.
  const double needed = required.value_or(requiredBytes());
  if (free < needed) {
    inform("Free Space on the loaded disc is " + FormatBytesAsMB(free) + "\nThis data image requires " +
           FormatBytesAsMB(needed) + " of Free Space!");
    return false;
  }
  return true;
}

// Swaps the main window for the status dialog; finishBurn swaps them back, so each path that calls
// this must end there. The flag is cleared as well, which makes onProgress and finishBurn treat
// the job as a disc write. A job that saves an ISO has to set it after this call.
void DataBurnerForm::showBurnStatus() {
  shell().setMainWindowVisible(false);
  if (auto* dialog = forms::forms().loadAs<BurnStatusDialog>(kStatusDialog)) dialog->show();
  mIsSavingIso = false;
}

// Looked up at each use and not kept in a member, because finishBurn unloads the dialog and a
// stored pointer would go stale. The result is null when no dialog is loaded, and callers have to
// test for that.
BurnStatusDialog* DataBurnerForm::statusDialog() const { return forms::forms().findAs<BurnStatusDialog>(kStatusDialog); }

void DataBurnerForm::burnDisc() {
  if (!CheckWriteDisc()) return;
  WriteLog("After DataDvdBurner.CheckWriteDisc");
  showBurnStatus();
  WriteLog("DataDvdBurner.startBurn");

  dvdenginex::DataDiscImage& image = *mobjDataImage;
  const std::int16_t fileSystem = shell().getFileSystemVal();
  image.VolumeInfo().VolumeLabel = txtVolIdentifier ? txtVolIdentifier->text() : QString();
  image.setUseFileDates(optionSetting("mnuUseFileDates"));
  image.setImageSettingB(1);
  // The speed is the item data stored by LoadWriteSpeedCombo, not the text shown. The "MAX" entry
  // carries 0, and a list without a current item converts to 0 too.
  image.setWriteSpeed(cboWriteSpeed->currentData().toLongLong());
  image.setFileSystem(fileSystem);
  image.setAutoVerify(optionSetting("mnuAutoVerify"));
  image.setImageSettingA(0);
  image.setUseCache(optionSetting("mnuCache"));
  image.setTestWrite(optionSetting("mnuTestBurn"));
  image.setFinalize(optionSetting("mnuFinalize"));
  if (mobjDevice->SupportsDiscType(dvdenginex::DiscType::OptionalWriteFeature)) image.setOptionalWriteFeature(true);
  image.setWriteMode(shell().getIsDao() ? dvdenginex::WriteMode::DiscAtOnceData : dvdenginex::WriteMode::TrackAtOnce);
  // These two calls must stay after the general ones: for file system 5 they replace the user's
  // finalize option and the shell's write mode. Moved further up, they would be overwritten by
  // those settings.
  if (fileSystem == 5) {
    image.setFinalize(true);
    image.setWriteMode(dvdenginex::WriteMode::DiscAtOnceData);
  }

  WriteLog("mobjDataImage.WriteDisc");
  // Success only means that the job has started; its end arrives later as a Complete, Cancelled or
  // Failed status in onProgress. When the start is refused, the main window is still hidden, so
  // finishBurn is called here to bring it back.
  if (!image.WriteDisc(mobjDevice)) {
    critical("Disc Write could not be started.");
    finishBurn();
  }
}

// Makes no checks of its own: the image and the device are dereferenced at once, so the caller
// must have made sure that both exist. Verify, cache and finalize are set to fixed values here
// because the image object is the one burnDisc uses, and its earlier choices could otherwise carry
// over.
void DataBurnerForm::startImageFileBurn(const QString& path) {
  showBurnStatus();
  dvdenginex::DataDiscImage& image = *mobjDataImage;
  image.setImageSettingB(1);
  image.setWriteSpeed(cboWriteSpeed->currentData().toLongLong());
  image.setAutoVerify(false);
  image.setUseCache(false);
  image.setTestWrite(optionSetting("mnuTestBurn"));
  image.setFinalize(true);
  if (mobjDevice->SupportsDiscType(dvdenginex::DiscType::OptionalWriteFeature)) image.setOptionalWriteFeature(true);
  image.setWriteMode(shell().getIsDao() ? dvdenginex::WriteMode::DiscAtOnceData : dvdenginex::WriteMode::TrackAtOnce);
  if (!image.WriteImageFile(path, mobjDevice)) {
    critical("Disc Write could not be started.");
    finishBurn();
  }
}

// ---- ending -----------------------------------------------------------------

void DataBurnerForm::finishBurn() {
  // The common end of a job, whether it completed, was cancelled, failed or never started. The
  // dialog goes and the main window returns before anything else happens.
  forms::forms().unload(kStatusDialog);
  shell().setMainWindowVisible(true);
  // Reads mIsSavingIso, so the flag may only be cleared afterwards. A saved ISO leaves the tray
  // closed, whatever the eject option says.
  if (!mIsSavingIso && optionSetting("mnuEjectAfterBurn")) eject();
  mIsSavingIso = false;
  const QString windows = osType_.WindowsName();
  // windowsNameOf answers "Vista" for all 6.x versions, so the sound plays on 6.1 as well. An
  // empty name plays nothing.
  if (windows == QLatin1String("XP") || windows == QLatin1String("Vista")) core::notificationSound().play();
  // Stays last, so that the window, tray and flag are dealt with before the system is asked to
  // shut down.
  if (shell().shutDownRequested()) ShutDownWindows();
}

// Only a running job can be cancelled: a status dialog closed after the
// engine's last event must not turn a finished job into an aborted one.
void DataBurnerForm::Cancel() {
  if (!mobjDataImage || !DVDEngineX1->isJobRunning()) return;
  // Does not end the job here. The dialog stays open until an ending status reaches onProgress,
  // which then calls finishBurn.
  mobjDataImage->Abort();
  shell().setStatusText("Aborting Write...Please Wait!");
}

bool DataBurnerForm::isJobRunning() const { return DVDEngineX1->isJobRunning(); }

// ---- engine events ------------------------------------------------------------

void DataBurnerForm::onProgress(int totalPercent, int, int, int status) {
  // The dialog may be missing. The two helpers then do nothing, while the switch still runs, so an
  // ending status reaches finishBurn with or without a dialog.
  BurnStatusDialog* dialog = statusDialog();
  auto setLabel = [dialog](const QString& text) {
    if (dialog) dialog->LabelStatus->setText(text);
  };
  auto setBar = [dialog](double value) {
    if (dialog && dialog->prgTotalProgress()) dialog->prgTotalProgress()->setValue(value);
  };
  switch (status) {
    case Status::CachingImage:
    case Status::CachingTrack:
      setBar(totalPercent);
      setLabel(stepText(status));
      return;
    case Status::Writing:
      setBar(totalPercent);
      setLabel(mIsSavingIso ? "Saving iso image..." : "Burning...");
      return;
    case Status::Complete:
      if (mIsSavingIso) {
        shell().setStatusText("Saving ISO image Complete!");
        finishBurn();
        mIsSavingIso = false;
        return;
      }
      // With auto-verify on, the status bar is left to the summary that onVerifyFinished writes.
      if (!mobjDataImage || !mobjDataImage->AutoVerify()) shell().setStatusText("Burning is Complete!");
      finishBurn();
      return;
    case Status::Cancelled:
      finishBurn();
      shell().setStatusText("Burning Cancelled...");
      return;
    case Status::Failed:
      // Comes before the message box, so the main window is visible again while the user reads the
      // error.
      finishBurn();
      shell().setStatusText("Burning Error!");
      inform("Write Error!");
      return;
    default:
      if (const char* text = stepText(status)) setLabel(text);
      return;
  }
}

void DataBurnerForm::onTrackReading(int track, long number, const QString& text) {
  // The track number is padded to two digits: track 3, number 1200 and text "a.wav" give "Track:
  // 03 - Reading...1200 - a.wav".
  shell().setStatusText(QString("Track: %1 - Reading...%2 - %3").arg(track, 2, 10, QChar('0')).arg(number).arg(text));
}

void DataBurnerForm::onFileWarning(const dvdenginex::FileProblemInfo& problem, bool& continueWriting) {
  continueWriting = true;
  forms::prompts().messageBox(
      "File Warning(" + QString::number(problem.Code) + "):" + problem.FilePath + "\n" + problem.Message,
      MsgButtons::OkCancel, MsgIcon::Exclamation);
  shell().setStatusText("File Warning!");
}

void DataBurnerForm::onErrorOccurred(const dvdenginex::EngineError& error) { critical(GetBurnErrorText(error)); }

void DataBurnerForm::onVerifyStarted(int fileCount) {
  const QString text = "Auto-Verify... " + QString::number(fileCount) + " new files.";
  if (BurnStatusDialog* dialog = statusDialog()) dialog->LabelStatus->setText(text);
  // Assigns and does not append, so the results of an earlier job are dropped. The other two
  // verify handlers add to this text.
  verifyReport_ = text + "\n\n";
}

void DataBurnerForm::onVerifyItem(const dvdenginex::ImageItem& item, int result, int current, int total) {
  // The report is filled before the dialog is looked up, so a mismatch is recorded even when there
  // is no dialog to show it.
  if (const char* heading = verifyHeading(result)) {
    verifyReport_ += QString(heading) + "\n" + item.ImagePath + " (disc) " + item.SourcePath + " (source)\n\n";
  }
  BurnStatusDialog* dialog = statusDialog();
  if (!dialog) return;
  dialog->LabelStatus->setText("Auto-Verify... " + item.ImagePath);
  // The zero test avoids a division by zero. The cast keeps the fraction: item 1 of 3 gives 33.3
  // and shows as 33, where integer division would give 0 until the last item.
  if (total != 0 && dialog->prgTotalProgress()) {
    dialog->prgTotalProgress()->setValue(core::roundHalfEven(static_cast<double>(current) / total * 100.0));
  }
}

void DataBurnerForm::onVerifyFinished(int verified, int matched) {
  const QString summary = QString("Write and Verify Complete! (%1 of %2 MATCHED)").arg(matched).arg(verified);
  shell().setStatusText(summary);
  verifyReport_ += summary + "\n";
  inform(summary);
  // The report opens only when the counts differ, for example 9 of 10. The summary has been
  // appended by then, so it closes the text shown.
  if (matched == verified) return;
  if (auto* report = forms::forms().loadAs<FormAutoVerifyReport>("FormAutoVerifyReport")) {
    report->Text1->setPlainText(verifyReport_);
    report->showModal();
  }
}

}  // namespace vantiro::shell
