// The audio CD burner's job: the checks, decoding every track into a
// CD-format WAV file in a folder of this job's own, the audio image, the
// write and its events, Cancel and the end of the job.
#include "vantiro/audio/form_main_audio.h"

#include "audio_cd_write.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/core/twips.h"
#include "vantiro/dvdenginex/audio_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/nctaudiofile/audio_file.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/shell_api.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace vantiro::audio {

namespace {

using forms::MsgButtons;
using forms::MsgIcon;

// Takes the track list through decoding to a written audio CD. burnDisc runs the checks, shows the
// status dialog, has each track decoded to WAV in the folder named by jobFolder_, loads those
// files into audioImage_ and starts the write; onProgress then ends the job through finishBurn.
// flgConvert is the shared cancel flag: decodeTracks raises it, Cancel clears it, and the decoding
// loops read it after letting events run. Failures after the checks also go to finishBurn, while a
// cancelled decode is cleaned up in burnDisc itself.
void inform(const QString& text) { forms::prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Information); }

shell::BurnStatusDialog* statusDialog() { return forms::forms().findAs<shell::BurnStatusDialog>(kAudioStatusDialog); }

// Does nothing without a dialog or bar, so decoding goes on when the status window could not be
// loaded. The maximum is set before the value, so the value is measured on the new scale: five
// tracks give a range to 5 and steps of 1.
void setDecoderBar(double value, std::optional<double> maximum = std::nullopt) {
  shell::BurnStatusDialog* dialog = statusDialog();
  forms::FloatProgressBar* bar = dialog ? dialog->ProgressBarVideoDecoder() : nullptr;
  if (!bar) return;
  if (maximum) bar->setMaximum(*maximum);
  bar->setValue(value);
}

}  // namespace

bool FormMainAudio::CheckWriteDisc() {
  if (overCapacity_) {
    inform("Exceeded the Maximum Disk Capacity! - Please remove an Audio File... Thank you");
    return false;
  }
  if (lvwAudioTracks->topLevelItemCount() == 0) {
    inform("Please Add audio files before continuing!");
    return false;
  }
  // The audioImage_ test must stay ahead of the next line, which dereferences the pointer.
  if (!checkBlankDisc(recorder_) || !audioImage_) return false;
  return checkFreeSpace(recorder_, *audioImage_);
}

void FormMainAudio::burnDisc() {
  if (!CheckWriteDisc()) return;
  showBurnStatus();
  const bool ready = decodeTracks();
  // decodeTracks returns false both for Cancel and for failure, so the flag is looked at first.
  // After a failure finishBurn has already run and only the return below is left to do.
  if (!flgConvert) {  // cancelled while decoding
    forms::forms().unload(kAudioStatusDialog);
    shell().setMainWindowVisible(true);
    deleteTempWavs();
    return;
  }
  if (!ready) return;
  // The decoded tracks are what the disc must hold.
  if (!checkFreeSpace(recorder_, *audioImage_)) {
    finishBurn();
    return;
  }
  AudioWriteOptions options;
  // A list entry without data gives speed 0, since an empty QVariant converts to 0.
  options.speed = cboWriteSpeed->currentData().toLongLong();
  options.useCache = optionSetting("Cache");
  options.testWrite = optionSetting("Test Burn");
  options.writeMode = shell().getIsDao() ? dvdenginex::WriteMode::DiscAtOnceAudio : dvdenginex::WriteMode::TrackAtOnce;
  putWriteOptions(*audioImage_, *recorder_, options);
  // On success nothing is cleaned up here: the WAV files stay until onProgress calls finishBurn.
  if (!audioImage_->WriteDisc(recorder_)) {
    forms::prompts().messageBox("Disc Write could not be started.", MsgButtons::Ok, MsgIcon::Critical);
    finishBurn();
  }
}

void FormMainAudio::showBurnStatus() {
  shell().setMainWindowVisible(false);
  auto* dialog = forms::forms().loadAs<shell::BurnStatusDialog>(kAudioStatusDialog);
  if (!dialog) return;
  dialog->show();
  if (QLabel* label = dialog->label("LabelTrackWritten")) label->setText("Decoding Audio");
  if (QLabel* label = dialog->label("LabelTotalWritten")) label->setText("Burning Disc");
}

bool FormMainAudio::makeJobFolder() {
  // The previous job's folder has to go first, because jobFolder_ is about to be overwritten and
  // is the sole record of its path.
  deleteTempWavs();
  if (!core::ensureTempRoot()) return false;
  const QString base = QDir(core::tempRootPath()).filePath(kTempFolderName);
  if (!QDir().mkpath(base)) return false;
  QTemporaryDir folder(base + "/burn-XXXXXX");
  if (!folder.isValid()) return false;
  // The QTemporaryDir is a local object; with auto-remove left on, its destructor would delete the
  // folder as this method returns.
  folder.setAutoRemove(false);
  jobFolder_ = folder.path();
  return true;
}

// Row 3 of "/music/Song.mp3" gives "03 Song.wav": rows of sources with the
// same name stay apart.
QString FormMainAudio::tempWavOf(int row) const {
  // Rows count from 1 and the list from 0. value() gives an empty string for a row outside the
  // list instead of failing.
  const QString source = trackPaths().value(row - 1);
  const QString name = GetLastPathItem(source.left(source.size() - 3) + "wav");
  // The number is filled in before the name, so a "%1" inside a file name is not taken for a
  // placeholder. Row 12 gives "12" and row 100 gives "100": two digits are the minimum, not a
  // limit.
  return QDir(jobFolder_).filePath(QStringLiteral("%1 %2").arg(row, 2, 10, QChar('0')).arg(name));
}

bool FormMainAudio::decodeTracks() {
  const QStringList sources = trackPaths();
  if (sources.isEmpty()) return false;
  // Must be set before the folder is made: burnDisc reads a false flag as Cancel and would run its
  // own clean-up on top of finishBurn.
  flgConvert = true;
  if (!makeJobFolder()) {
    inform("These files could not be added to the disc:\n" + sources.join('\n'));
    finishBurn();
    return false;
  }
  setDecoderBar(0, sources.size());
  QList<bool> decoded;
  for (int i = 1; i <= sources.size(); ++i) {
    if (!flgConvert) return false;
    decoded.append(Convert(sources[i - 1], tempWavOf(i)));
    setDecoderBar(i);
  }
  // The test inside the loop runs before each track, so a Cancel during the last one is noticed
  // here.
  if (!flgConvert) return false;
  setDecoderBar(sources.size());
  audioImage_->Clear();
  // Only whole decoded files are offered; anything missing ends the job
  // before writing, so a disc never lacks a track silently.
  QStringList notAdded;
  for (int i = 1; i <= sources.size(); ++i) {
    // A track that failed to decode is never passed to AddTrack. Both results end up in one list,
    // so the user gets one message naming all the sources concerned.
    if (!decoded[i - 1] || !audioImage_->AddTrack(tempWavOf(i), 0)) notAdded << sources[i - 1];
  }
  if (notAdded.isEmpty()) return true;
  inform("These files could not be added to the disc:\n" + notAdded.join('\n'));
  finishBurn();
  return false;
}

// Returns true only when the whole source was written and closed. Each way out ends the reader and
// takes back the wait cursor; a partly written output is discarded.
bool FormMainAudio::Convert(const QString& source, const QString& destination) {
  setCursor(Qt::WaitCursor);
  try {
    // CD audio: 44100 frames a second, 2 channels and 16 bits, which makes 176400 bytes a second.
    FileW->SetOutputWav(44100, 2, 16);
    FileR->OpenRead(source, 0, 1);
    if (FileR->LastStatus() < 0) {
      FileR->Close();
      unsetCursor();
      return false;
    }
    FileW->Create(destination, 0);
    FileW->SetInputFormat(FileR->ReadBufferSize(), FileR->ReaderFormat());
    if (FileW->LastStatus() < 0) {
      FileW->Discard();
      FileR->Close();
      unsetCursor();
      return false;
    }
    const int blockSize = FileR->ReadBufferSize();
    const int bytesPerFrame = FileR->BytesPerFrame();
    // Guards the division in the loop. Throwing leads to the handler below, which does the
    // clean-up and shows the message.
    if (bytesPerFrame <= 0) throw nctaudiofile::AudioFileError(nctaudiofile::AudioStatus::DecodeFailed, "no frames");
    for (;;) {
      const QByteArray block = FileR->ReadData(blockSize);
      // The end is a block that rounds to no frame. With 4 bytes a frame, 2 bytes give 0.5, which
      // rounds to 0 and ends the loop; 3 bytes give 0.75, round to 1 and are still written.
      const bool last = core::roundHalfEven(static_cast<double>(block.size()) / bytesPerFrame) < 1;
      if (!last) FileW->WriteData(block);
      // Lets Cancel run while this loop holds the thread, so the flag is read again right after
      // it.
      QCoreApplication::processEvents();
      if (last || !flgConvert) break;
    }
    // A file cut short by Cancel is not kept.
    if (!flgConvert) {
      FileW->Discard();
      FileR->Close();
      unsetCursor();
      return false;
    }
    FileW->Close();
    FileR->Close();
    unsetCursor();
    return true;
  } catch (const nctaudiofile::AudioFileError& error) {
    FileW->Discard();
    // A second error from Close would leave the handler, skipping the cursor reset, the log line
    // and the message.
    try {
      FileR->Close();
    } catch (const nctaudiofile::AudioFileError&) {
    }
    unsetCursor();
    shell::WriteLog(QStringLiteral("Not decoded: %1 - %2").arg(source, QString::fromStdString(error.what())));
    forms::prompts().messageBox("An Error occurred while converting the Audio File", MsgButtons::Ok,
                                MsgIcon::Information, "Unable to read file information");
    return false;
  }
}

void FormMainAudio::onProgress(int totalPercent, int track, int, int status) {
  if (!showWriteProgress(totalPercent, track, status)) return;
  // Reached once showWriteProgress returns true. The status dialog is gone and the main window is
  // back before the result is reported.
  finishBurn();
  reportFinalStatus(shell(), status);
}

void FormMainAudio::Cancel() {
  if (audioImage_) audioImage_->Abort();
  if (shell::BurnStatusDialog* dialog = statusDialog()) dialog->LabelStatus->setText("Aborting Write...Please Wait!");
  // Stops Convert after its current block and decodeTracks before its next track. The status
  // dialog is left open here; burnDisc or finishBurn unloads it.
  flgConvert = false;
  shell().setMainWindowVisible(true);
  shell().setStatusText("Burning Cancelled!");
  deleteTempWavs();
}

bool FormMainAudio::isJobRunning() const { return DVDEngineX1->isJobRunning(); }

void FormMainAudio::finishBurn() {
  forms::forms().unload(kAudioStatusDialog);
  shell().setMainWindowVisible(true);
  // The image is emptied before the WAV files its tracks were added from are deleted.
  if (audioImage_) audioImage_->Clear();
  deleteTempWavs();
  if (optionSetting("Eject After Burn")) eject();
  endOfJobSteps(shell(), true);
}

// The job's folder holds only the files this job decoded.
void FormMainAudio::deleteTempWavs() {
  // QDir takes an empty path as the current directory, so without this test the removal would hit
  // the working folder. Clearing the path afterwards makes repeated calls harmless.
  if (jobFolder_.isEmpty()) return;
  QDir(jobFolder_).removeRecursively();
  jobFolder_.clear();
}

}  // namespace vantiro::audio
