// The audio CD copier: the drive lists, the rip through the CD ripper, the
// wait for a blank disc when one drive is both source and destination, and
// the write of the ripped files.
#include "vantiro/audio/form_audio_cd_copier.h"

#include "audio_cd_write.h"
#include "vantiro/cdripperx/cd_ripper_x.h"
#include "vantiro/core/paths.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/dvdenginex/audio_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/form_widget.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/module_browse_folders.h"
#include "vantiro/shell/shell_api.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <utility>

namespace vantiro::audio {

namespace {

using forms::MsgAnswer;
using forms::MsgButtons;
using forms::MsgIcon;
namespace Code = cdripperx::StatusCode;

void inform(const QString& text) { forms::prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Information); }
void plain(const QString& text) { forms::prompts().messageBox(text, MsgButtons::Ok, MsgIcon::None); }

// Looked up by name at each use rather than kept, because finishCopy unloads the dialog; callers
// must expect null.
shell::BurnStatusDialog* statusDialog() { return forms::forms().findAs<shell::BurnStatusDialog>(kAudioStatusDialog); }
forms::FloatProgressBar* decoderBar() {
  shell::BurnStatusDialog* dialog = statusDialog();
  return dialog ? dialog->ProgressBarVideoDecoder() : nullptr;
}
void setStatusLine(const QString& text) {
  if (shell::BurnStatusDialog* dialog = statusDialog()) dialog->LabelStatus->setText(text);
}

// The status line of a ripper status that only names its event.
const char* ripperStatusText(qint32 code) {
  switch (code) {
    case Code::SpeedAdjusted: return "Speed Adjusted to Correct Error.";
    case Code::ReadFailed: return "Read Failed.";
    case Code::RetryingRead: return "Retrying Read.";
    case Code::RetryFailed: return "Retry Failed.";
    case Code::FileAborted: return "File Aborted.";
    case Code::BufferNotInitialized: return "Buffer Could Not Be Initialized.";
    case Code::ErrorCreatingFile: return "Error Creating File.";
    case Code::ErrorWritingFile: return "Error Writing File.";
    case Code::ErrorClosingFile: return "Error Closing File.";
    case Code::DriveNotInitialized: return "Drive Could Not Be Initialized.";
    // onStatus relies on null here: jitter, position and abort codes have their own branches
    // there, and a text for the abort code would keep the copy from ending.
    default: return nullptr;
  }
}

}  // namespace

FormAudioCDCopier::FormAudioCDCopier(shell::ShellApi& shell, QWidget* parent) : ProjectForm(shell, parent) {
  setObjectName(kFormName);
  DVDEngineX1 = new dvdenginex::DVDEngineX(this);
  CDRipperX1 = cdripperx::CDRipperX::create(this);
  TimerInit = new QTimer(this);
  TimerInit->setObjectName("TimerInit");
  TimerInit->setInterval(kInitIntervalMs);
  connect(TimerInit, &QTimer::timeout, this, &FormAudioCDCopier::TimerInit_Timer);
  TimerStartBurn = new QTimer(this);
  TimerStartBurn->setObjectName("TimerStartBurn");
  TimerStartBurn->setInterval(kStartBurnIntervalMs);
  connect(TimerStartBurn, &QTimer::timeout, this, &FormAudioCDCopier::TimerStartBurn_Timer);

  using R = cdripperx::CDRipperX;
  connect(CDRipperX1, &R::ExtractionStarted, this, &FormAudioCDCopier::onExtractionStarted);
  connect(CDRipperX1, &R::ExtractionFinished, this, &FormAudioCDCopier::onExtractionFinished);
  connect(CDRipperX1, &R::Status, this, &FormAudioCDCopier::onStatus);
  connect(CDRipperX1, &R::TrackStarted, this,
          [this](const QString& file, qint32 start, qint32 end, qint32) { onTrackStarted(file, start, end); });
  connect(CDRipperX1, &R::TrackFinished, this, &FormAudioCDCopier::onTrackFinished);

  using E = dvdenginex::DVDEngineX;
  connect(DVDEngineX1, &E::Progress, this, &FormAudioCDCopier::onProgress);
  // The handler answers through the reference go, so it has to run inside the signal's emission; a
  // queued connection could not carry the answer back.
  connect(DVDEngineX1, &E::FileWarning, this,
          [this](const dvdenginex::FileProblemInfo& problem, bool& go) { onFileWarning(this->shell(), problem, go); });
  connect(DVDEngineX1, &E::ErrorOccurred, this, [](const dvdenginex::EngineError& error) { onEngineError(error); });
}

FormAudioCDCopier::~FormAudioCDCopier() = default;

void FormAudioCDCopier::buildControls() {
  const auto label = [this](QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
  };
  const auto list = [](QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
  };
  Label3 = label(this, "Label3", "Copy an Audio CD");
  QFont heading("Arial");
  heading.setPointSize(14);
  heading.setBold(true);
  Label3->setFont(heading);
  Label3->setGeometry(20, 12, 420, 30);

  Frame1 = new QGroupBox("Select the Source and Destination Drives", this);
  Frame1->setObjectName("Frame1");
  Frame1->setGeometry(20, 50, 560, 170);
  Label2 = label(Frame1, "Label2", "Source Drive");
  Label2->setGeometry(15, 30, 130, 22);
  cboDevicesSource = list(Frame1, "cboDevicesSource");
  cboDevicesSource->setGeometry(150, 27, 390, 26);
  LabelDrive = label(Frame1, "LabelDrive", "Destination Drive");
  LabelDrive->setGeometry(15, 70, 130, 22);
  cboDevices = list(Frame1, "cboDevices");
  cboDevices->setGeometry(150, 67, 300, 26);
  cboWriteSpeed = list(Frame1, "cboWriteSpeed");
  cboWriteSpeed->setGeometry(460, 67, 80, 26);
  Text1 = new forms::PathLabel(core::tempRootPath(), Frame1);
  Text1->setObjectName("Text1");
  Text1->setGeometry(15, 118, 430, 22);
  Text1->setFrameShape(QFrame::StyledPanel);
  btnBrowse = new QPushButton("Browse", Frame1);
  btnBrowse->setObjectName("btnBrowse");
  btnBrowse->setGeometry(460, 115, 80, 28);
  Label1 = label(this, "Label1", "Note: After inserting a CD to be copied... Please wait for it to load up before beginning.");
  Label1->setWordWrap(true);
  Label1->setGeometry(20, 230, 560, 40);

  connect(cboDevices, &QComboBox::currentIndexChanged, this, [this] { onDestinationChanged(); });
  connect(btnBrowse, &QPushButton::clicked, this, &FormAudioCDCopier::browse);
}

void FormAudioCDCopier::onLoad() {
  core::ensureTempRoot();
  buildControls();
  TagName = "audio_cd_copier";
  // Unloading is refused until TimerInit_Timer has finished, because the engine and the drive
  // lists are still being set up.
  mblnUnloadOk = false;
  loading_ = true;
  setWindowTitle("Audio CD Copier");
  shell().setStatusText("Loading drive data...");
  setCursor(Qt::WaitCursor);
  TimerInit->start();
}

void FormAudioCDCopier::TimerInit_Timer() {
  // Stopped first so that it runs once: the message box and the drive notice below run their own
  // event loops, in which the timer could fire again.
  TimerInit->stop();
  if (!DVDEngineX1->Initialize(false)) plain("Devices Cannot be initialized... Admin Privileges Required... Contact support!");
  audioImage_ = DVDEngineX1->CreateAudioImage();
  loadDevices();
  shell().setToolbarEnabled(true);
  loading_ = false;
  unsetCursor();
  mblnUnloadOk = true;
}

void FormAudioCDCopier::loadDevices() {
  {
    const QSignalBlocker quiet(cboDevices);  // the selection below is the one change
    cboDevices->clear();
    cboDevicesSource->clear();
    const short count = DVDEngineX1->DeviceCount();
    for (short i = 0; i < count; ++i) {
      const dvdenginex::DiscDevice* device = DVDEngineX1->Device(i);
      if (!device) continue;
      // The destination rows keep the engine's device index as item data, because row and index
      // part ways once a device is skipped: with a reader as device 0 and an audio writer as
      // device 1, the list has a single row, row 0, with data 1.
      if (device->IsAudioWriter()) cboDevices->addItem(device->DisplayName(), static_cast<int>(i));
      cboDevicesSource->addItem(device->DisplayName(), static_cast<int>(i));
    }
    cboDevices->setCurrentIndex(cboDevices->count() > 0 ? 0 : -1);
  }
  if (cboDevices->count() > 0) {
    onDestinationChanged();
  } else if (auto* notice = forms::forms().loadAs<forms::FormDialog>("FormNoDriveDetected")) {
    notice->showModal();
  }
  if (cboDevicesSource->count() > 0) cboDevicesSource->setCurrentIndex(0);
}

void FormAudioCDCopier::onDestinationChanged() {
  if (cboDevices->currentIndex() < 0) return;
  recorder_ = DVDEngineX1->Device(static_cast<short>(cboDevices->currentData().toInt()));
  fillWriteSpeeds(*cboWriteSpeed, recorder_);
  if (recorder_) recorder_->RefreshDisc(false);
  shell().setStatusText("Ready");
}

void FormAudioCDCopier::browse() {
  const QString chosen = shell::BrowseForFolder(this, "Please Select a Folder", Text1->text());
  if (!chosen.isEmpty()) Text1->setText(chosen);
}

// Names a track's ripped file: track 7 becomes 7.wav in the folder shown in Text1. The path is
// worked out anew at each call, so the folder must not change between startRip and
// addRippedTracks, or the ripped files would not be found again.
QString FormAudioCDCopier::rippedFileOf(int track) const {
  return core::joinPath(Text1->text(), QString::number(track) + ".wav");
}

void FormAudioCDCopier::eject() {
  if (recorder_) recorder_->Eject();
}

void FormAudioCDCopier::RemoveAll() {
  if (audioImage_) audioImage_->Clear();
}

// ---- the rip ---------------------------------------------------------------------

void FormAudioCDCopier::burnDisc() {
  // True from startRip means that no rip runs and the user has been told. copying_ is set only
  // after this, so a refused start does not count as a copy.
  if (startRip()) return;
  copying_ = true;
  auto* dialog = forms::forms().loadAs<shell::BurnStatusDialog>(kAudioStatusDialog);
  if (dialog) {
    dialog->show();
    if (QLabel* label = dialog->label("LabelTrackWritten")) label->setText("Decoding Audio");
    if (QLabel* label = dialog->label("LabelTotalWritten")) label->setText("Burning Disc");
    dialog->LabelStatus->setText("");
  }
  // finishCopy shows the main window again, so each way out of a running copy has to pass through
  // it.
  shell().setMainWindowVisible(false);
  if (dialog && dialog->TotalProgress()) dialog->TotalProgress()->setValue(0);
}

// Returns true when the rip did not start. It resets the state of the previous copy, checks the
// disc and the folder, queues the usable tracks and starts the extraction; the rest follows from
// the ripper's events, ending in onExtractionFinished or an abort status.
bool FormAudioCDCopier::startRip() {
  copying_ = false;
  ripCancelled_ = false;
  createdFiles_.clear();
  queued_.clear();
  trackCount_ = 0;
  const short source = static_cast<short>(cboDevicesSource->currentIndex());
  const bool ready = source >= 0 && CDRipperX1->SelectDrive(source) && CDRipperX1->DiscReady();
  if (ready) {
    CDRipperX1->ClearTracks();
    currentTrack_ = 0;
    trackCount_ = CDRipperX1->TrackCount();
    // Nothing of the folder is replaced: a track's file that exists refuses the copy.
    for (short i = 1; i <= trackCount_; ++i) {
      short track = i;
      // All names are checked before a track is queued. finishCopy deletes the files the rip has
      // begun, so a user's own file under such a name could otherwise be lost.
      if (CDRipperX1->TrackUsable(track) && QFile::exists(rippedFileOf(i))) {
        inform(rippedFileOf(i) + " already exists. Please choose another folder.");
        return true;
      }
    }
    for (short i = 1; i <= trackCount_; ++i) {
      short track = i;
      if (!CDRipperX1->TrackUsable(track)) continue;
      QString file = rippedFileOf(i);
      if (CDRipperX1->AddTrack(track, file, i)) {
        queued_.append(i);
      } else {
        // A track refused here is reported and left out of queued_, so the copy goes on without
        // it; addRippedTracks judges only queued tracks. The number is padded to two digits, so
        // track 3 reads #03.
        plain(QStringLiteral("Track #%1 could not be added for extraction!").arg(i, 2, 10, QChar('0')));
      }
    }
  }
  if (!ready || trackCount_ == 0) {
    inform("Please load a CD into the Drive - Thank you");
    finishCopy();
    return true;
  }
  // Loaded here, shown once the rip runs.
  if (auto* dialog = forms::forms().loadAs<shell::BurnStatusDialog>(kAudioStatusDialog)) {
    dialog->ProgressBarVideoDecoder()->setMaximum(trackCount_);
  }
  if (!CDRipperX1->StartExtraction()) {
    inform("Extraction could not be started.");
    finishCopy();
    return true;
  }
  // Set without waiting for ExtractionStarted, so a Cancel that comes in between already goes to
  // the ripper.
  ripping_ = true;
  return false;
}

void FormAudioCDCopier::onExtractionStarted() {
  // A late start event must not set ripping_ again after a cancel.
  if (ripCancelled_) return;
  ripping_ = true;
  setCursor(Qt::WaitCursor);
  if (forms::FloatProgressBar* bar = decoderBar()) {
    bar->setMinimum(0);
    bar->setValue(0);
  }
}

void FormAudioCDCopier::onTrackStarted(const QString& file, qint32 start, qint32 end) {
  ++currentTrack_;
  trackStart_ = start;
  trackEnd_ = end;
  // Only files the ripper has begun are listed: finishCopy deletes exactly these, and
  // addRippedTracks takes a queued track missing here as failed.
  createdFiles_.append(file);
}

void FormAudioCDCopier::onTrackFinished() {
  if (forms::FloatProgressBar* bar = decoderBar()) bar->setValue(bar->value() + 1);
}

void FormAudioCDCopier::onStatus(qint32 code, qint32 value) {
  if (code == Code::JitterNotCorrected) {
    setStatusLine("Jitter Could Not Be Corrected.  " + QString::number(value));
  } else if (code == Code::Position) {
    // Times are shown relative to the track's start: with start 15000, end 33000 and value 20000,
    // the line formats 5000 and 18000.
    setStatusLine(QStringLiteral("Track %1     %2 / %3")
                      .arg(currentTrack_, 2, 10, QChar('0'))
                      .arg(CDRipperX1->FormatTime(value - trackStart_), CDRipperX1->FormatTime(trackEnd_ - trackStart_)));
  } else if (const char* text = ripperStatusText(code)) {
    setStatusLine(text);
  } else if (code == Code::Aborted) {
    shell().setStatusText("Cancelled!");
    unsetCursor();
    ripping_ = false;
    if (forms::FloatProgressBar* bar = decoderBar()) bar->setValue(0);
    // A cancelled rip ends the job; nothing of it is burnt.
    ripCancelled_ = true;
    finishCopy();
    return;
  }
  // Lets the dialog repaint and take clicks during a long rip. Cancel can therefore run inside
  // this call.
  QCoreApplication::processEvents();
}

void FormAudioCDCopier::onExtractionFinished() {
  if (ripCancelled_) return;
  // Unusable tracks never step the bar: a disc of 12 tracks with one unusable stops at 11, so the
  // bar is filled here.
  if (forms::FloatProgressBar* bar = decoderBar()) bar->setValue(bar->maximum());
  if (shell::BurnStatusDialog* dialog = statusDialog()) dialog->setWindowTitle("100%");
  shell().setStatusText("Ready for a Blank CD...");
  unsetCursor();
  ripping_ = false;
  // The burn starts from the timer, not from here, so its message boxes and its wait for a disc do
  // not run inside the ripper's event.
  TimerStartBurn->start();
}

// ---- the burn ----------------------------------------------------------------------

void FormAudioCDCopier::TimerStartBurn_Timer() {
  TimerStartBurn->stop();
  if (!copying_) return;
  // The drives are told apart by the first character of their display names. If it differs, the
  // destination can be used at once; if it is the same, the source disc has to come out first.
  // Names starting with D and E burn directly, while D and D go on to waitForBlankDisc.
  if (cboDevices->currentText().left(1) != cboDevicesSource->currentText().left(1)) {
    if (addRippedTracks()) burnAudioCD();
    return;
  }
  waitForBlankDisc();
}

void FormAudioCDCopier::waitForBlankDisc() {
  if (!recorder_) {
    finishCopy();
    return;
  }
  recorder_->Eject();
  recorder_->RefreshDisc(true);
  dvdenginex::DiscMediaInfo media = recorder_->MediaInfo();
  // Asks again until a writable medium is in; whether it is blank is left to checkBlankDisc in
  // burnAudioCD. Declining the question ends the copy.
  while (!(media.IsWritable && media.MediaType != dvdenginex::MediaType::None)) {
    const MsgAnswer answer = forms::prompts().messageBox("Please load a Blank Disc to complete the Copy. Thank You.",
                                                         MsgButtons::OkCancel, MsgIcon::Information);
    if (!copying_) return;  // cancelled while the question was up
    if (answer != MsgAnswer::Ok) {
      finishCopy();
      return;
    }
    recorder_->RefreshDisc(true);
    media = recorder_->MediaInfo();
  }
  if (addRippedTracks()) burnAudioCD();
}

// Every queued track must reach the image: a track whose rip failed or that
// the image refuses ends the job before writing.
bool FormAudioCDCopier::addRippedTracks() {
  if (loading_ || !audioImage_) return false;
  audioImage_->Clear();
  setCursor(Qt::WaitCursor);
  QStringList notAdded;
  for (short i : queued_) {
    const QString file = rippedFileOf(i);
    // The file must have been begun by this rip, still exist and be accepted by the image. Tracks
    // go in by the order of queued_, which startRip filled in ascending track number.
    if (!createdFiles_.contains(file) || !QFile::exists(file) || !audioImage_->AddTrack(file, 0)) notAdded << file;
  }
  unsetCursor();
  if (notAdded.isEmpty()) return true;
  const bool wasCopying = copying_;
  inform("These files could not be added to the disc:\n" + notAdded.join('\n'));
  // The message box lets a Cancel through, which has then already finished the copy; finishing
  // again would eject the disc and run the closing steps twice.
  const bool cancelledMeanwhile = wasCopying && !copying_;
  if (!cancelledMeanwhile) finishCopy();
  return false;
}

void FormAudioCDCopier::burnAudioCD() {
  // A check's message or the start's failure leaves the event loop running:
  // a Cancel meanwhile has ended the copy, and nothing more is done.
  const bool wasCopying = copying_;
  const auto cancelledMeanwhile = [&] { return wasCopying && !copying_; };
  // The image is tested first because checkFreeSpace gets it dereferenced, and checkBlankDisc
  // turns a null recorder away before putWriteOptions needs a real one.
  const bool ready = audioImage_ && checkBlankDisc(recorder_) && checkFreeSpace(recorder_, *audioImage_);
  if (cancelledMeanwhile()) return;
  if (!ready) {
    finishCopy();
    return;
  }
  setCursor(Qt::WaitCursor);
  setStatusLine("");
  AudioWriteOptions options;
  options.speed = cboWriteSpeed->currentData().toLongLong();
  options.writeMode = dvdenginex::WriteMode::DiscAtOnceAudio;
  putWriteOptions(*audioImage_, *recorder_, options);
  // A write that starts is ended later by onProgress; only a failed start is ended here.
  if (!audioImage_->WriteDisc(recorder_)) {
    forms::prompts().messageBox("Disc Write could not be started.", MsgButtons::Ok, MsgIcon::Critical);
    if (!cancelledMeanwhile()) finishCopy();
  }
}

// Ends the job before reporting, so the dialog is gone and the main window is back when the error
// message appears.
void FormAudioCDCopier::onProgress(int totalPercent, int track, int, int status) {
  if (!showWriteProgress(totalPercent, track, status)) return;
  finishCopy();
  reportFinalStatus(shell(), status);
}

// Acts by phase. While ripping it only asks the ripper to stop, and the abort status in onStatus
// ends the copy. Between rip and write it ends the copy itself. While writing it asks the image to
// abort, and the final status ends the copy through onProgress.
void FormAudioCDCopier::Cancel() {
  if (ripping_) {
    ripCancelled_ = true;
    CDRipperX1->Abort();
    return;
  }
  if (copying_ && !DVDEngineX1->isJobRunning()) {
    // Between the rip and the write (its start pending, or the blank-disc
    // question up): the engine has nothing to abort, so the copy ends here,
    // as a cancelled write ends it, and nothing is written.
    finishCopy();
    reportFinalStatus(shell(), dvdenginex::ProgressStatus::Cancelled);
    return;
  }
  CancelBurn();
  if (shell::BurnStatusDialog* dialog = statusDialog()) {
    dialog->ProgressBarVideoDecoder()->setValue(0);
    dialog->TotalProgress()->setValue(0);
  }
}

// copying_ spans the gap between rip and write, when neither the ripper nor the engine is busy.
bool FormAudioCDCopier::isJobRunning() const { return copying_ || ripping_ || DVDEngineX1->isJobRunning(); }

void FormAudioCDCopier::CancelBurn() {
  if (audioImage_) audioImage_->Abort();
  shell().setStatusText("Aborting Write...Please Wait!");
  unsetCursor();
}

// The shared end of a copy, whether it succeeded, failed, was cancelled or was refused at the
// start. The value copying_ had before the call decides about the power-off, so a refusal in
// startRip cannot turn the machine off.
void FormAudioCDCopier::finishCopy() {
  // Cleared first: a Cancel that arrives while the job winds down finds no copy to end.
  const bool mayPowerOff = std::exchange(copying_, false);
  unsetCursor();
  TimerStartBurn->stop();
  for (const QString& file : std::as_const(createdFiles_)) QFile::remove(file);
  createdFiles_.clear();
  eject();
  forms::forms().unload(kAudioStatusDialog);
  shell().setMainWindowVisible(true);
  endOfJobSteps(shell(), mayPowerOff);
}

void FormAudioCDCopier::onUnload(bool& cancel) {
  if (!mblnUnloadOk) {
    cancel = true;
    return;
  }
  // Comes before the pointers are cleared, since finishCopy still needs recorder_ to eject the
  // disc.
  endCopyBeforeUnload();
  recorder_ = nullptr;
  audioImage_ = nullptr;
}

// The ripper and the engine report their end from the event loop: both are
// waited for, so the copy's files go and no WAV of it stays in the folder.
void FormAudioCDCopier::endCopyBeforeUnload() {
  if (!isJobRunning()) return;
  Cancel();
  while (ripping_ || DVDEngineX1->isJobRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // Normally an event handler or Cancel has finished the copy by now; this covers an engine that
  // stopped without reporting a final status.
  if (copying_) finishCopy();
}

}  // namespace vantiro::audio
