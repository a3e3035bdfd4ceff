#pragma once

#include "vantiro/shell/detect_os_type.h"
#include "vantiro/shell/project_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vantiro::foxburner {
class FoxBurner;
}

namespace vantiro::databurn {

// The Bin/Cue burner ("bin_burner"): burns a Bin/Cue image, an ISO image or
// a VIDEO_TS folder onto a CD through the FoxBurner control. The control's
// end event only records the result; Timer1 notices it and ends the job.
class FormBinBurner : public shell::ProjectForm {
  Q_OBJECT
 public:
  static constexpr int kTimerIntervalMs = 5000;

  // An entry of the project type list: its text, the control's project type
  // and what Browse asks for.
  struct ProjectEntry {
    const char* text;
    short foxType;
    bool folder;        // a VIDEO_TS folder, else a file
    const char* filter; // the file dialog's filter
  };
  static const ProjectEntry kProjectEntries[4];

  explicit FormBinBurner(shell::ShellApi& shell, QWidget* parent = nullptr);

  // The drive list's text of a drive description: its first 3 characters and
  // those from the 12th on without the last 5; a description shorter than 16
  // characters is shown whole.
  static QString formatDriveName(const QString& name);

  // ---- controls ----
  QLabel* VantiroBanner = nullptr;
  QLabel* picDataBurner = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lblProjectType = nullptr;
  QComboBox* Projecttype = nullptr;
  QLabel* lblDrives = nullptr;
  QComboBox* Drives = nullptr;
  QLabel* lblToBurn = nullptr;
  QLineEdit* toBurn = nullptr;
  QPushButton* btnBrowse1 = nullptr;
  QTimer* Timer1 = nullptr;
  foxburner::FoxBurner* FoxBurner1 = nullptr;

  // ---- public members ----
  void burnDisc() override;
  void Cancel() override;

  bool burnDone() const { return mBurnDone; }
  const QString& burnError() const { return mBurnError; }
  // From the start of a burn until the control reports its end.
  bool isBurning() const { return burning_; }

  void Timer1_Timer();

 protected:
  void onLoad() override;
  void onQueryUnload(bool& cancel, forms::UnloadMode mode) override;
  void onUnload(bool& cancel) override;

 private:
  void buildControls();
  const ProjectEntry& selectedEntry() const;
  void Projecttype_Click();
  void selectSource();
  void addBurnContent();
  void finishBinBurn();
  void onProgress(float& percent);
  void onFinished(const QString& errorText);

  bool mBurnDone = false;
  QString mBurnError;
  bool burning_ = false;
  shell::DetectOsType osType_;
};

}  // namespace vantiro::databurn
