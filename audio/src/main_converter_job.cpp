// The audio converter's job: the output folder, the status dialog, and the
// block copy from the reader to the writer for each row, with the tags of
// MP3 and WMA outputs copied from their sources.
#include "vantiro/audio/main_converter.h"

#include "wma_download.h"

#include "vantiro/core/notification_sound.h"
#include "vantiro/core/paths.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/core/twips.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/nctaudiofile/audio_file.h"
#include "vantiro/nctaudiofile/audio_tag_info.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/detect_os_type.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/module_browse_folders.h"
#include "vantiro/shell/module_folders.h"
#include "vantiro/shell/shell_api.h"
#include "vantiro/shell/shut_down.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>

#include <array>
#include <filesystem>
#include <limits>
#include <optional>

namespace vantiro::audio {

namespace {

using forms::MsgAnswer;
using forms::MsgButtons;
using forms::MsgIcon;
using nctaudiofile::AudioFileError;
using shell::WriteLog;

// Indexed by the position chosen in ComboFrequency, as is the WMA profile table below, so both
// tables must follow that list entry for entry: position 7 gives 44100 here and 46 there.
constexpr std::array<int, 9> kSampleRates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr std::array<int, 9> kWmaProfiles = {6, 8, 9, 34, 19, 19, 40, 46, 48};
constexpr std::array<int, 15> kBitRates = {8, 16, 24, 32, 48, 56, 64, 96, 112, 128, 160, 192, 224, 256, 320};
// Used when a list has no selection. 44100 and 46 both stand at position 7 of their tables, so the
// fallback rate and the fallback profile belong to the same choice.
constexpr int kNoChoiceRate = 44100;
constexpr int kNoChoiceProfile = 46;
constexpr int kNoChoiceBitRate = 128;

const char* const kDownloadQuestion =
    "This may be an Encrypted File or Windows Media Components are not installed. Would you like to download them now?";

// The index is checked as a signed number before the cast, because a combo box without a selection
// reports -1. For the bit rates, position 9 gives 128, while -1 and 15 both give the fallback.
template <std::size_t N>
int pick(const std::array<int, N>& values, int index, int none) {
  return index >= 0 && index < static_cast<int>(N) ? values[static_cast<std::size_t>(index)] : none;
}

// The range is tested on the int before it is narrowed: "40000" is refused, where a plain cast
// would turn it into -25536. Spaces around the number are accepted; empty or other text gives no
// value.
std::optional<std::int16_t> toInt16(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(value);
}

}  // namespace

int MainConverter::selectedSampleRate() const { return pick(kSampleRates, ComboFrequency->currentIndex(), kNoChoiceRate); }
int MainConverter::selectedWmaProfile() const { return pick(kWmaProfiles, ComboFrequency->currentIndex(), kNoChoiceProfile); }
int MainConverter::selectedBitRate() const { return pick(kBitRates, cboBitRate->currentIndex(), kNoChoiceBitRate); }
// Position 0 is mono. An empty selection (-1) falls to stereo together with the remaining entries.
int MainConverter::selectedChannels() const { return cboChannels->currentIndex() == 0 ? 1 : 2; }

// The dialog is looked up at every use: after Cancel has unloaded it, the
// job's further updates are dropped and it never comes back.
void MainConverter::setBar(const char* name, double value) {
  // The signal goes out before the dialog is looked up, so its listeners still see the value when
  // the dialog has gone.
  emit barValueSet(name, value);
  auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>(kStatusDialog);
  if (!dialog) return;
  if (forms::FloatProgressBar* bar = dialog->bar(name)) bar->setValue(value);
}

// The bar itself holds the count: the next value is its current one plus 1. It goes through setBar
// so that barValueSet reports the step too; without a dialog nothing is counted.
void MainConverter::addTotal() {
  auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>(kStatusDialog);
  const double next = dialog && dialog->TotalProgress() ? dialog->TotalProgress()->value() + 1 : 0;
  if (dialog) setBar("TotalProgress", next);
}

void MainConverter::ConvertIt() { selectConversionFormat(); }

// Runs the whole job inside this one call: folder choice, locking the window, the rows, unlocking,
// and the list of refusals. The event handling in here and in Convert's block loop is what keeps
// the status dialog alive meanwhile.
void MainConverter::selectConversionFormat() {
  notConverted_.clear();
  jobSources_.clear();
  fileRows_ = converted_ = 0;
  // Cleared before the folder picker, because giving up there goes through Cancel to
  // enableUserInterface(true), which reads jobShown_ and would otherwise see the value of an
  // earlier job.
  jobShown_ = allRowsDone_ = false;
  const QString start = shell::GetSpecialFolderPath(shell::Csidl::Personal);
  mDestPath = shell::BrowseForFolder(this, "Please Select an Output Destination for the Converted Files", start);
  if (mDestPath.isEmpty()) {
    Cancel();
    return;
  }
  enableUserInterface(false);
  QCoreApplication::processEvents();
  // The job's stop signal: Cancel clears it, and both the row loop and the block loop test it.
  flgConvert = true;
  static const char* const kExtensions[] = {"wav", "mp2", "mp3", "ogg", "wma"};
  const int format = ComboAudioFormat->currentIndex();
  // A position outside the five formats converts nothing, but the window is still unlocked below.
  if (format >= 0 && format < 5) convertAllFiles(kExtensions[format]);
  enableUserInterface(true);
  // allRowsDone_ stays false when the row loop stops early, so a job cancelled with rows still to
  // come shows no list; its refusals are in the log all the same.
  if (allRowsDone_ && !notConverted_.empty()) {
    QStringList lines = {"These files were not converted:"};
    for (const auto& [path, reason] : notConverted_) lines << path + " - " + reason;
    forms::prompts().messageBox(lines.join('\n'), MsgButtons::Ok, MsgIcon::Information);
  }
  jobShown_ = false;
}

void MainConverter::enableUserInterface(bool enable) {
  shell().setMainWindowVisible(enable);
  if (enable) {
    // In a cancelled job this branch runs twice, once from Cancel and once at the end of
    // selectConversionFormat. The dialog is therefore looked up by name, and not finding it is
    // normal.
    if (forms::Form* dialog = forms::forms().find(kStatusDialog)) forms::forms().unload(dialog);
  } else if (auto* dialog = forms::forms().loadAs<shell::BurnStatusDialog>(kStatusDialog)) {
    dialog->show();
    if (QLabel* l = dialog->label("LabelTotalWritten")) l->hide();
    if (QLabel* l = dialog->label("LabelTrackWritten")) l->hide();
    // Set only once the dialog has really been loaded; the shutdown at the end depends on it.
    jobShown_ = true;
  }
  if (enable) {
    unsetCursor();
  } else {
    setCursor(Qt::WaitCursor);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{ComboAudioFormat, ComboFrequency, cboBitRate, cboChannels, ListView1}) {
    w->setEnabled(enable);
  }
  if (!enable) return;
  const QString windows = shell::DetectOsType().WindowsName();
  if (windows == "XP" || windows == "Vista") core::notificationSound().play();
  // The request belongs to a job that ran: a job that never showed its
  // dialog (the folder picker was cancelled) does not turn the computer off.
  if (shell().shutDownRequested() && jobShown_) shell::ShutDownWindows();
}

void MainConverter::convertAllFiles(const QString& extension) {
  const int rows = ListView1->topLevelItemCount();
  // An empty list leaves allRowsDone_ false and the status text as it was.
  if (rows == 0) return;
  // The source paths are gathered before the first row is converted, so that isSourceOfThisJob
  // also knows the rows still to come: an output of row 1 must not replace the file that row 3 has
  // yet to read.
  for (int i = 0; i < rows; ++i) {
    if (QTreeWidgetItem* row = ListView1->topLevelItem(i); row && !row->text(1).isEmpty()) jobSources_ << row->text(1);
  }
  setBar("TotalProgress", 0);
  if (auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>(kStatusDialog)) {
    // One unit of this bar is one row, rows without a path included, which is why those call
    // addTotal as well.
    dialog->TotalProgress()->setMaximum(rows);
  }
  // Counts from 1 because the number is shown to the user as the track number; the list itself
  // counts from 0.
  for (int i = 1; i <= rows; ++i) {
    if (!flgConvert) return;
    const QTreeWidgetItem* row = ListView1->topLevelItem(i - 1);
    const QString path = row ? row->text(1) : QString();
    // Instruction rows have no path: nothing to convert.
    if (path.isEmpty()) {
      addTotal();
      continue;
    }
    ++fileRows_;
    showConvertingStatus(path, i);
    convertFileTo(extension, path, outputNameOf(row->text(0), extension));
  }
  setBar("TotalProgress", rows);
  auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>(kStatusDialog);
  // Without a dialog 100 stands in for the maximum, so barValueSet still reports a full bar.
  setBar("ProgressBarVideoDecoder", dialog ? dialog->ProgressBarVideoDecoder()->maximum() : 100);
  allRowsDone_ = true;
  // Rows without a path count on neither side. With three files of which one was refused, the text
  // is "2 of 3 files converted".
  shell().setStatusText(converted_ == fileRows_ ? QStringLiteral("The Audio Conversion is Complete")
                                                : QStringLiteral("%1 of %2 files converted").arg(converted_).arg(fileRows_));
}

void MainConverter::showConvertingStatus(const QString& text, int number) {
  shell().setStatusText(QStringLiteral("Converting Track %1     %2").arg(number).arg(text));
}

// The extension must be one of those in kExtensions, in lower case; another one would convert
// nothing and report nothing. The same text also forms the output's name.
void MainConverter::convertFileTo(const QString& extension, const QString& source, const QString& outputName) {
  if (extension == "wav") convertToWav(source, outputName);
  if (extension == "mp2") convertToMP2(source, outputName);
  if (extension == "mp3") convertToMP3(source, outputName);
  if (extension == "ogg") convertToOgg(source, outputName);
  if (extension == "wma") convertToWma(source, outputName);
}

void MainConverter::convertToWav(const QString& s, const QString& n) { convertTo(Format::Wav, s, n); }
void MainConverter::convertToMP2(const QString& s, const QString& n) { convertTo(Format::Mp2, s, n); }
void MainConverter::convertToMP3(const QString& s, const QString& n) { convertTo(Format::Mp3, s, n); }
void MainConverter::convertToOgg(const QString& s, const QString& n) { convertTo(Format::Ogg, s, n); }
void MainConverter::convertToWma(const QString& s, const QString& n) { convertTo(Format::Wma, s, n); }

// Written to the log at once as well as kept for the closing message, since that message is not
// shown for a job that stops early.
void MainConverter::refuse(const QString& source, const QString& reason) {
  notConverted_.emplace_back(source, reason);
  WriteLog(QStringLiteral("Not converted: %1 - %2").arg(source, reason));
}

// Compares the cleaned paths first, so "/out/./a.mp3" matches "/out/a.mp3". If the destination
// exists, the file system is asked too, which finds one file reached by two names, such as through
// a link. The error_code overloads make a failed lookup count as "not the same file" instead of
// throwing.
bool MainConverter::isSourceOfThisJob(const QString& destination) const {
  const QString clean = QDir::cleanPath(destination);
  std::error_code error;
  const std::filesystem::path dest(QFile::encodeName(clean).toStdString());
  const bool exists = std::filesystem::exists(dest, error);
  for (const QString& source : jobSources_) {
    if (QDir::cleanPath(source) == clean) return true;
    if (exists && std::filesystem::equivalent(dest, std::filesystem::path(QFile::encodeName(source).toStdString()), error)) {
      return true;
    }
  }
  return false;
}

// Takes one row from settings to tags. Each path through it ends in a single addTotal, whether the
// file was converted, refused or cancelled, so the total bar keeps step with the rows.
void MainConverter::convertTo(Format format, const QString& source, const QString& outputName) {
  const int rate = selectedSampleRate();
  const int channels = selectedChannels();
  const int kbit = selectedBitRate();
  const bool copiesTags = format == Format::Mp3 || format == Format::Wma;
  try {
    switch (format) {
      case Format::Wav: FileW->SetOutputWav(rate, channels, 16); break;
      case Format::Mp2: FileW->SetOutputMp2(rate, kbit, channels); break;
      case Format::Mp3: FileW->SetOutputMp3(rate, kbit, channels); break;
      case Format::Ogg: FileW->SetOutputOgg(rate, channels, kbit, 0, 0, 500); break;
      // WMA takes its settings from the profile alone, so the channel and bit rate lists have no
      // effect on it.
      case Format::Wma: FileW->SetOutputWma(selectedWmaProfile()); break;
    }
  } catch (const AudioFileError& error) {
    // Settings the component rejects cost this file only; the job goes on with the next row.
    refuse(source, QString::fromStdString(error.what()));
    addTotal();
    return;
  }
  const QString destination = core::joinPath(mDestPath, outputName);
  // On failure isEncryptedFile replaces FileW, and the output settings made above go with the old
  // object. That does no harm because this row is then refused and the next row makes its settings
  // afresh; keep them per row.
  if (isEncryptedFile(source)) {
    askToDownload();
    refuse(source, "it cannot be read (encrypted, or of a kind this program does not decode)");
  } else if (isSourceOfThisJob(destination)) {
    refuse(source, QStringLiteral("its output %1 would overwrite a file this job converts").arg(destination));
  } else if (QFileInfo::exists(destination) &&
             forms::prompts().messageBox(outputName + " already exists in the output folder - Do you want to replace it?",
                                         MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes) {
    refuse(source, "its output exists and was not to be replaced");
    Cancel();
  } else {
    // The tags wait in audioInfo during the conversion and are written after Convert has closed
    // the output; they can be added only to a finished file.
    if (copiesTags) getInfo(source);
    const bool produced = Convert(source, destination);
    if (produced) {
      ++converted_;
      if (copiesTags) setInfo(destination);
    }
  }
  addTotal();
}

void MainConverter::askToDownload() {
  if (forms::prompts().messageBox(kDownloadQuestion, MsgButtons::OkCancel, MsgIcon::Information) == MsgAnswer::Ok) {
    downloadWMV();
  }
}

// Opens the reader, then the writer, copies block by block and closes both. True means the writer
// was closed on a complete file; each way to false has recorded a refusal first, so the caller
// need not.
bool MainConverter::Convert(const QString& source, const QString& destination) {
  setCursor(Qt::WaitCursor);
  setBar("ProgressBarVideoDecoder", 0.001);
  const auto end = [&] {
    unsetCursor();
    setBar("ProgressBarVideoDecoder", 0.001);
  };
  try {
    FileR->OpenRead(source, 0, 1);
    // A negative status ends just this file, whereas an exception lands in the handler below and
    // cancels the job.
    if (FileR->LastStatus() < 0) {
      refuse(source, "it cannot be read");
      FileR->Close();
      end();
      return false;
    }
    FileW->Create(destination, 0);
    // Buffer size and sample format come from the open reader, so OpenRead must precede this, and
    // this must precede the first WriteData.
    FileW->SetInputFormat(FileR->ReadBufferSize(), FileR->ReaderFormat());
    if (FileW->LastStatus() < 0) {
      refuse(source, QStringLiteral("%1 cannot be written").arg(destination));
      FileW->Discard();
      FileR->Close();
      end();
      return false;
    }
    const QString note = FileW->settingsNote();
    if (!note.isEmpty()) WriteLog(QStringLiteral("%1: %2").arg(destination, note));
    const int blockSize = FileR->ReadBufferSize();
    const int bytesPerFrame = FileR->BytesPerFrame();
    const int totalFrames = FileR->TotalFrames();
    // Both values are divisors in the loop below. The exception takes a source without a length
    // down the same path as a failed decode.
    if (bytesPerFrame <= 0 || totalFrames <= 0) {
      throw AudioFileError(nctaudiofile::AudioStatus::DecodeFailed, "the source reports no length");
    }
    double position = 0;
    for (;;) {
      const QByteArray block = FileR->ReadData(blockSize);
      // With 4 bytes per frame, 4608 bytes are 1152 frames. An empty block gives 0 and ends the
      // loop, as does a 2-byte tail: 0.5 rounds half to even, to 0, and is not written.
      const double frames = core::roundHalfEven(static_cast<double>(block.size()) / bytesPerFrame);
      const bool last = frames < 1;
      if (!last) {
        FileW->WriteData(block);
        position += frames;
        // A source that yields more frames than it reported must not push the bar past 100.
        if (position > totalFrames) position = totalFrames;
        setBar("ProgressBarVideoDecoder", position * 100 / totalFrames);
      }
      // A press of Cancel is handled in here and clears flgConvert, so the flag is tested right
      // after, and again after the loop in case the press came with the last block.
      QCoreApplication::processEvents();
      if (last || !flgConvert) break;
    }
    setBar("ProgressBarVideoDecoder", 100);
    if (!flgConvert) {
      // A cancelled file leaves no half output; a file of its name stays as it was.
      FileW->Discard();
      FileR->Close();
      refuse(source, "the job was cancelled");
      end();
      return false;
    }
    FileW->Close();
    FileR->Close();
    end();
    return true;
  } catch (const AudioFileError& error) {
    // The half output is dropped and the source closed before a message waits for the user. Cancel
    // at the end clears flgConvert, so the remaining rows are not converted.
    FileW->Discard();
    FileR->Close();
    refuse(source, QString::fromStdString(error.what()));
    unsetCursor();
    if (isWmaFile(destination)) {
      askToDownload();
    } else {
      forms::prompts().messageBox("An Error occurred while converting the Audio File", MsgButtons::Ok,
                                  MsgIcon::Information, "Unable to read file information");
    }
    Cancel();
    return false;
  }
}

// A trial opening: whatever makes it throw counts as encrypted, which is why the refusal's wording
// names other causes too. The file is closed again so that Convert can open it anew.
bool MainConverter::isEncryptedFile(const QString& path) {
  try {
    FileR->OpenRead(path, 0, 1);
    FileR->Close();
    return false;
  } catch (const AudioFileError&) {
    // Both objects are replaced after the failure, and WMA support has to be switched on again for
    // the new ones.
    FileW = nctaudiofile::AudioFile::create();
    FileR = nctaudiofile::AudioFile::create();
    FileW->setEnableWma(true);
    FileR->setEnableWma(true);
    return true;
  }
}

// Each file starts from an empty record, so no tag of one file reaches the next.
void MainConverter::getInfo(const QString& path) {
  audioInfo = AudioInfo{};
  try {
    AudioInformation->ReadTags(path);
  } catch (const AudioFileError&) {
    return;
  }
  const nctaudiofile::AudioTagInfo& t = *AudioInformation;
  audioInfo.infoTitle = t.Title();
  audioInfo.infoArtist = t.Artist();
  audioInfo.infoAlbum = t.Album();
  // Numbers are kept as text in the record; setInfo parses genre, year and track back.
  audioInfo.infoGenre = QString::number(t.Genre());
  audioInfo.infoGenreS = t.GenreName();
  audioInfo.infoCopyright = t.Copyright();
  audioInfo.infoComments = t.Comments();
  audioInfo.infoYear = QString::number(t.Year());
  audioInfo.infoTrack = QString::number(t.Track());
  audioInfo.infoComposer = t.Composer();
  audioInfo.infoURL = t.URL();
  audioInfo.infoEncodedBy = t.EncodedBy();
  audioInfo.infoOriginalArtist = t.OriginalArtist();
  audioInfo.FormatString = t.FormatString();
  audioInfo.Frequency = QString::number(t.Frequency());
  audioInfo.Bitrate = QString::number(t.Bitrate());
  audioInfo.Duration = QString::number(t.Duration());
  audioInfo.Channels = QString::number(t.Channels());
  audioInfo.Samples = QString::number(t.Samples());
  audioInfo.Size = QString::number(t.Size());
  audioInfo.BitsPerSample = QString::number(t.BitsPerSample());
  audioInfo.FormatTag = QString::number(t.FormatTag());
}

// A number field that is no number, or a failing write, leaves the file's
// tags unwritten; the job goes on.
void MainConverter::setInfo(const QString& path) {
  // This is the object getInfo read the source into. The stream's own figures, such as Bitrate and
  // Duration, are not set back, since they describe the source and not the new file.
  nctaudiofile::AudioTagInfo& t = *AudioInformation;
  t.setTitle(audioInfo.infoTitle);
  t.setArtist(audioInfo.infoArtist);
  t.setAlbum(audioInfo.infoAlbum);
  const std::optional<std::int16_t> genre = toInt16(audioInfo.infoGenre);
  if (!genre) return;
  t.setGenre(*genre);
  t.setCopyright(audioInfo.infoCopyright);
  t.setComments(audioInfo.infoComments);
  bool yearOk = false;
  const int year = audioInfo.infoYear.trimmed().toInt(&yearOk);
  if (!yearOk) return;
  t.setYear(year);
  const std::optional<std::int16_t> track = toInt16(audioInfo.infoTrack);
  if (!track) return;
  t.setTrack(*track);
  t.setURL(audioInfo.infoURL);
  t.setComposer(audioInfo.infoComposer);
  t.setEncodedBy(audioInfo.infoEncodedBy);
  t.setGenreName(audioInfo.infoGenreS);
  t.setOriginalArtist(audioInfo.infoOriginalArtist);
  // A failure here is logged but not refused: the audio is complete, and convertTo has already
  // counted the file as converted.
  try {
    t.WriteTags(path);
  } catch (const AudioFileError& error) {
    WriteLog(QStringLiteral("Tags not written: %1 - %2").arg(path, QString::fromStdString(error.what())));
  }
}

void MainConverter::downloadWMV() { openWmaDownloadPage(); }

// Does not stop a running conversion by itself: it restores the window and clears the flag, and
// Convert discards the half output when it next tests the flag. It also serves when no job has
// begun, as after an empty folder choice.
void MainConverter::Cancel() {
  enableUserInterface(true);
  flgConvert = false;
  if (forms::Form* dialog = forms::forms().find(kStatusDialog)) forms::forms().unload(dialog);
  shell().setMainWindowVisible(true);
}

}  // namespace vantiro::audio
