#pragma once

#include "vantiro/shell/detect_os_type.h"
#include "vantiro/shell/project_form.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QTimer;
class QTreeWidget;

namespace vantiro::dvdenginex {
class AudioDiscImage;
class DVDEngineX;
class DiscDevice;
struct EngineError;
struct FileProblemInfo;
}  // namespace vantiro::dvdenginex

namespace vantiro::nctaudiofile {
class AudioFile;
class AudioTagInfo;
}  // namespace vantiro::nctaudiofile

namespace vantiro::audio {

// The audio CD burner: music files dropped from the browser pane become the
// tracks of an audio CD, in the order of the list (rows can be dragged into
// another order); the list's playing time is measured against an 80-minute
// disc. Burn decodes every track to a CD-format WAV file in a folder of its
// own, adds them to the engine's audio image and writes it.
//
// Without an audio recorder the form still lists tracks; burning is refused
// as for a missing blank disc.
class FormMainAudio : public shell::ProjectForm {
  Q_OBJECT
 public:
  static constexpr const char* kFormName = "FormMainAudio";
  static constexpr int kInitIntervalMs = 500;
  // Below the temp root: each burn decodes into a new folder inside it.
  static constexpr const char* kTempFolderName = "VantiroAudio";

  explicit FormMainAudio(shell::ShellApi& shell, QWidget* parent = nullptr);
  ~FormMainAudio() override;

  // ---- controls ----
  QTreeWidget* lvwAudioTracks = nullptr;  // "Track", "File Name", "Time"; the path is the row's data
  QComboBox* cboDevices = nullptr;
  QComboBox* cboWriteSpeed = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* LabelSpeed = nullptr;
  QTimer* TimerInit = nullptr;
  dvdenginex::DVDEngineX* DVDEngineX1 = nullptr;

  // ---- public state ----
  bool flgConvert = false;
  std::unique_ptr<nctaudiofile::AudioFile> FileW;
  std::unique_ptr<nctaudiofile::AudioFile> FileR;

  // ---- commands and members ----
  void burnDisc() override;
  void Cancel() override;
  bool isJobRunning() const override;
  void Remove() override;
  void RemoveAll() override;
  // Decodes one file into a CD-format WAV; true when the whole file was written.
  bool Convert(const QString& source, const QString& destination);
  void eject();
  void LoadWriteSpeedCombo();
  bool isEncryptedFile(const QString& path, const QString& unused = {});
  void downloadWMV();
  static QString milli2HMS(long milliseconds);
  static QString milli2Mins(long milliseconds);
  static bool isWmaFile(const QString& path);
  static bool isMusicFile(const QString& path);
  static QString GetLastPathItem(const QString& path);

  // ---- the track list ----
  // A drop of files on the list, in the order dropped.
  void dropFiles(const QStringList& paths);
  void addAudioFile(const QString& path);
  // Moves row `from` to just before row `onto` (0-based) and renumbers.
  void moveRow(int from, int onto);
  QStringList trackPaths() const;
  void showSpaceStatus();
  bool isOverCapacity() const { return overCapacity_; }

  // ---- the job's routines (public for the tests) ----
  void TimerInit_Timer();
  bool CheckWriteDisc();
  // The temporary file of a row (1-based) in the current job's folder.
  QString tempWavOf(int row) const;
  QString jobFolder() const { return jobFolder_; }
  dvdenginex::DiscDevice* device() const { return recorder_; }
  dvdenginex::AudioDiscImage* audioImage() const { return audioImage_; }

 protected:
  void onLoad() override;
  void onUnload(bool& cancel) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void createComponents();
  bool loadDevices();
  void onRecorderChanged();
  void layoutControls();
  void renumber();
  long durationOf(const QString& path);
  void startRowDrag(const QPoint& at);

  void showBurnStatus();
  // False when the job ended before writing (cancelled, or tracks that could not be added).
  bool decodeTracks();
  void finishBurn();
  void deleteTempWavs();
  bool makeJobFolder();
  void onProgress(int totalPercent, int track, int trackPercent, int status);

  dvdenginex::AudioDiscImage* audioImage_ = nullptr;
  dvdenginex::DiscDevice* recorder_ = nullptr;
  std::unique_ptr<nctaudiofile::AudioTagInfo> AudioInformation;
  shell::DetectOsType osType_;
  bool overCapacity_ = false;
  QString jobFolder_;
  QPoint dragStart_;
};

}  // namespace vantiro::audio
