#pragma once

#include "vantiro/forms/path_label.h"
#include "vantiro/shell/detect_os_type.h"
#include "vantiro/shell/project_form.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace vantiro::cdripperx {
class CDRipperX;
}

namespace vantiro::dvdenginex {
class AudioDiscImage;
class DVDEngineX;
class DiscDevice;
}  // namespace vantiro::dvdenginex

namespace vantiro::audio {

// The audio CD copier: rips every usable track of the source disc into
// numbered WAV files (1.wav, 2.wav, ...) in a folder of the user's choice,
// then burns them as an audio CD. With one drive as source and destination
// the source comes out between the two phases and the user loads a blank.
//
// The copy never replaces a file of the folder (a track's file that exists
// refuses the start) and deletes only the files its rip created.
class FormAudioCDCopier : public shell::ProjectForm {
  Q_OBJECT
 public:
  static constexpr const char* kFormName = "FormAudioCDCopier";
  static constexpr int kInitIntervalMs = 500;
  static constexpr int kStartBurnIntervalMs = 500;

  explicit FormAudioCDCopier(shell::ShellApi& shell, QWidget* parent = nullptr);
  ~FormAudioCDCopier() override;

  // ---- controls ----
  QLabel* Label3 = nullptr;
  QGroupBox* Frame1 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cboDevicesSource = nullptr;
  QLabel* LabelDrive = nullptr;
  QComboBox* cboDevices = nullptr;
  QComboBox* cboWriteSpeed = nullptr;
  forms::PathLabel* Text1 = nullptr;  // the folder of the ripped files
  QPushButton* btnBrowse = nullptr;
  QLabel* Label1 = nullptr;
  QTimer* TimerInit = nullptr;
  QTimer* TimerStartBurn = nullptr;
  cdripperx::CDRipperX* CDRipperX1 = nullptr;
  dvdenginex::DVDEngineX* DVDEngineX1 = nullptr;

  // ---- commands and members ----
  void burnDisc() override;
  void Cancel() override;
  // From the start of the rip until the copy's end.
  bool isJobRunning() const override;
  void CancelBurn();
  void burnAudioCD();
  void eject();
  void RemoveAll() override;

  // ---- for the timers and the tests ----
  void TimerInit_Timer();
  void TimerStartBurn_Timer();
  // The ripped file of track `track` (1-based) in the chosen folder.
  QString rippedFileOf(int track) const;
  bool isRipping() const { return ripping_; }
  short trackCount() const { return trackCount_; }
  dvdenginex::DiscDevice* device() const { return recorder_; }
  dvdenginex::AudioDiscImage* audioImage() const { return audioImage_; }

 protected:
  void onLoad() override;
  void onUnload(bool& cancel) override;

 private:
  void buildControls();
  void loadDevices();
  void onDestinationChanged();
  void browse();
  // True when the rip did not start.
  bool startRip();
  void waitForBlankDisc();
  // False when a ripped track could not be offered (the job has then ended).
  bool addRippedTracks();
  void finishCopy();
  // The form goes while the copy runs: the copy ends as a Cancel ends it.
  void endCopyBeforeUnload();

  void onExtractionStarted();
  void onExtractionFinished();
  void onStatus(qint32 code, qint32 value);
  void onTrackStarted(const QString& file, qint32 start, qint32 end);
  void onTrackFinished();
  void onProgress(int totalPercent, int track, int trackPercent, int status);

  dvdenginex::AudioDiscImage* audioImage_ = nullptr;
  dvdenginex::DiscDevice* recorder_ = nullptr;
  shell::DetectOsType osType_;
  bool loading_ = true;
  bool ripping_ = false;
  bool ripCancelled_ = false;
  bool copying_ = false;  // from the start of the rip to finishCopy; the copy's end may power off
  short trackCount_ = 0;
  short currentTrack_ = 0;
  qint32 trackStart_ = 0;
  qint32 trackEnd_ = 0;
  QList<short> queued_;       // tracks handed to the ripper
  QStringList createdFiles_;  // what this job's rip created
};

}  // namespace vantiro::audio
