#pragma once

#include "vantiro/shell/project_form.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantiro::nctaudiofile {
class AudioFile;
class AudioTagInfo;
}  // namespace vantiro::nctaudiofile

namespace vantiro::audio {

// The tag and format values of the current source, as text.
struct AudioInfo {
  QString infoTitle, infoArtist, infoAlbum, infoGenre, infoGenreS, infoCopyright, infoComments, infoYear, infoTrack,
      infoComposer, infoURL, infoEncodedBy, infoOriginalArtist;
  QString FormatString, Frequency, Bitrate, Duration, Channels, Samples, Size, BitsPerSample, FormatTag;
};

// The audio converter's project form: a list of music files dropped from the
// browser pane, the output format, sample rate, channels and bit rate, and
// the conversion job the shell's Convert button starts.
class MainConverter : public shell::ProjectForm {
  Q_OBJECT
 public:
  static constexpr const char* kFormName = "MainConverter";
  static constexpr const char* kStatusDialog = "BurnStatusDialogVideo";
  static constexpr const char* kSettingsSection = "Settings";
  // Where downloadWMV finds the components' installer; only http(s) is opened.
  static constexpr const char* kDownloadSettingKey = "WMADownloadAddress";

  explicit MainConverter(shell::ShellApi& shell, QWidget* parent = nullptr);
  ~MainConverter() override;

  // Controls.
  QLabel* lblFormat = nullptr;
  QLabel* LabelChannels = nullptr;
  QLabel* lblFrequency = nullptr;
  QLabel* lblBitRate = nullptr;
  QComboBox* ComboAudioFormat = nullptr;
  QComboBox* cboChannels = nullptr;
  QComboBox* ComboFrequency = nullptr;
  QComboBox* cboBitRate = nullptr;
  QTreeWidget* ListView1 = nullptr;

  // Job state.
  bool flgConvert = false;
  QString mDestPath;
  std::unique_ptr<nctaudiofile::AudioFile> FileW;
  std::unique_ptr<nctaudiofile::AudioFile> FileR;
  std::unique_ptr<nctaudiofile::AudioTagInfo> AudioInformation;
  AudioInfo audioInfo;

  // Commands of the shell.
  void ConvertIt() override;
  void Cancel() override;
  void Remove() override;
  void RemoveAll() override;

  // Helpers.
  static bool isMusicFile(const QString& path);
  static bool IsPathDirectory(const QString& path);
  static QString GetLastPathItem(const QString& path);
  static bool isWmaFile(const QString& path);
  // The output name of a row: its name with the extension after the last dot replaced.
  static QString outputNameOf(const QString& rowName, const QString& extension);

  // The job's members.
  void selectConversionFormat();
  void convertToWav(const QString& source, const QString& outputName);
  void convertToMP2(const QString& source, const QString& outputName);
  void convertToMP3(const QString& source, const QString& outputName);
  void convertToOgg(const QString& source, const QString& outputName);
  void convertToWma(const QString& source, const QString& outputName);
  // True when the output was produced.
  bool Convert(const QString& source, const QString& destination);
  bool isEncryptedFile(const QString& path);
  void getInfo(const QString& path);
  void setInfo(const QString& path);
  void downloadWMV();

  // What the option lists give (the values the writer is set up with).
  int selectedSampleRate() const;
  int selectedChannels() const;
  int selectedBitRate() const;
  int selectedWmaProfile() const;

  // Drop of files on the list (the list's drop handler calls it).
  void dropFiles(const QStringList& paths);

  // The files of the last job that were not converted, each with its reason.
  const std::vector<std::pair<QString, QString>>& notConverted() const { return notConverted_; }

 signals:
  // Every value the job gives a bar of the status dialog, also when the
  // dialog is gone and the value is dropped.
  void barValueSet(const QString& bar, double value);

 protected:
  void onLoad() override;
  void onUnload(bool& cancel) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Format { Wav, Mp2, Mp3, Ogg, Wma };
  void buildControls();
  void fillOptionLists();
  void applyFormatRule();
  void addInstructions();
  void addInstructionRow(const QString& text);
  void addFileRow(const QString& name, const QString& path);
  void layoutControls();
  void enableUserInterface(bool enable);
  void convertAllFiles(const QString& extension);
  void convertFileTo(const QString& extension, const QString& source, const QString& outputName);
  void convertTo(Format format, const QString& source, const QString& outputName);
  void showConvertingStatus(const QString& text, int number);
  void askToDownload();
  bool isSourceOfThisJob(const QString& destination) const;
  void setBar(const char* name, double value);
  void addTotal();
  void refuse(const QString& source, const QString& reason);
  void createComponents();

  std::vector<std::pair<QString, QString>> notConverted_;
  QStringList jobSources_;
  int fileRows_ = 0;
  int converted_ = 0;
  bool jobShown_ = false;      // this job has shown its status dialog
  bool allRowsDone_ = false;   // the job went through every row
  int previousBitRateWidth_ = 0;
};

}  // namespace vantiro::audio
