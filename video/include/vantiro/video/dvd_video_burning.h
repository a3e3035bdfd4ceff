#pragma once

#include "vantiro/starburnx/starburnx.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vantiro::shell {
class BurnStatusDialog;
class DetectOsType;
class ShellApi;
}  // namespace vantiro::shell

namespace vantiro::video {

// How one project form uses the burning core: the DVD maker burns its work
// folder's "DVD/Video_Ts" inside its job, the Video DVD burner a folder the
// user picked.
struct DvdBurningConfig {
  enum class Checks {
    WorkFolder,    // eight checks: information boxes, drive refresh after 1 to 6
    VideoTsFolder  // nine checks: critical boxes, no refresh, the folder must be a VIDEO_TS folder
  };
  Checks checks = Checks::WorkFolder;
  QString statusDialog;   // the status dialog of the family that shows the burn
  QString progressBar;    // its bar for the burn's percentage
  QString folderSuffix;   // appended to the folder caption to give VideoTsFolder
  bool writesLog = false;
  bool setsStage = false;          // the dialog's stageOfCompletion := 3
  bool hidesMainWindow = false;    // showBurnStatus hides the main window itself
};

// The form's controls the core reads and fills.
struct DvdBurningControls {
  QWidget* form = nullptr;
  QComboBox* cmbDrives = nullptr;
  QComboBox* cmbWriteSpeeds = nullptr;
  QPushButton* btnRefreshDrive = nullptr;
  QLabel* txtVideoDir = nullptr;
  QCheckBox* chkdoubleLayer = nullptr;
  QLineEdit* TextDiscName = nullptr;
};

// The burning half shared by the DVD maker and the Video DVD burner: the
// kit's objects, the writer and speed lists, the checks before a burn, the
// burn with its events, and the finish steps.
//
// Burn is synchronous and runs nested (in the DVD maker inside the authoring
// control's completion event). The form may be unloaded from inside it, so
// the burner object is shared with the running burn and every step after a
// nested call first checks that the core still exists.
class DvdVideoBurning : public QObject {
  Q_OBJECT
 public:
  static constexpr quint32 kRecordableDvdMask = starburnx::DiscType::RecordableDvd;
  static constexpr const char* kBurnerName = "Vantiro DVD Burner";

  DvdVideoBurning(shell::ShellApi& shell, DvdBurningConfig config, DvdBurningControls controls,
                  QObject* parent = nullptr);
  ~DvdVideoBurning() override;

  // The kit's objects, as the form keeps them.
  starburnx::StarBurnXEngine* objStarBurnX = nullptr;
  std::optional<starburnx::StarBurnDriveList> objDrivesBuff;
  starburnx::StarBurnDriveRef objCurrentDriveBuff;
  std::optional<starburnx::StarBurnSpeedList> objDriveWriteSpeedsBuff;
  std::shared_ptr<starburnx::StarBurnDvdVideoBurner> objDVDVideoBurner;
  // For each row of cmbDrives, the index of its drive in objDrivesBuff.
  QList<qint16> mDriveIndexes;

  // Load steps, in this order.
  void createEngine();
  void InitializeDVDVideoBurner();
  void loadDrivesOnce();
  // The form's query-unload.
  void releaseBurningObjects();

  void loadDrives(quint32 mask);
  void loadWriteSpeeds(const starburnx::StarBurnDriveInfo* info);
  starburnx::StarBurnDriveRef getSelectedDrive() const;
  void driveChanged();
  void refreshDrives();
  bool isTestBurn() const;
  bool isDoubleLayer() const;

  bool ValidateBurningData();
  // Validates, burns and finishes. True only when the disc was written
  // without error; false when a check refused or the burn failed.
  bool burnDisc();
  // The blocks the selected drive's disc can still take; nothing when there
  // is no drive or it does not tell.
  std::optional<qint64> discFreeBlocks() const;
  // The finish steps; a call nested in a running one returns at once.
  void endBurn();
  // Ends the form's burn as cancelled: a burn under way is stopped (the kit
  // leaves the disc as a cancelled burn does; no failure is shown, the
  // finish steps run as after any burn), and a burnDisc that has not begun
  // to write writes nothing. The next burnDisc starts afresh.
  void abortBurn();

  // A job (or burn) of the form started: only then may its end power off.
  void setJobStarted(bool started) { jobStarted_ = started; }
  bool jobStarted() const { return jobStarted_; }
  bool isBurning() const { return burning_; }
  // How many times each finish step ran (for the form's own checks).
  int finishCount() const { return finishCount_; }

  // Handlers of the burner's events.
  void onBuffer(int percent);
  void onPadding(int percent, int timeRemaining);
  void onProgress(int percent, int timeRemaining);
  void onTestWriteDisabled(bool& cancelBurning);

 private:
  void lockForm();
  void unlockForm();
  void showBurnStatus();
  bool runBurn();
  void afterBurn();
  void refuse(const QString& text, bool refresh);
  shell::BurnStatusDialog* statusDialog() const;
  QString folder() const;

  shell::ShellApi& shell_;
  DvdBurningConfig config_;
  DvdBurningControls c_;
  std::unique_ptr<shell::DetectOsType> osType_;
  bool jobStarted_ = false;
  bool burning_ = false;
  bool inEndBurn_ = false;
  bool abortAsked_ = false;
  int finishCount_ = 0;
};

}  // namespace vantiro::video
