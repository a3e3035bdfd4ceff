#pragma once

#include "vantiro/dvdenginex/image_item.h"
#include "vantiro/shell/data_disc_form.h"
#include "vantiro/shell/detect_os_type.h"
#include "vantiro/shell/project_form.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTimer;
class QTreeWidgetItem;

namespace vantiro::dvdenginex {
class DVDEngineX;
class DataDiscImage;
class DiscDevice;
class ImageFolder;
struct EngineError;
struct FileProblemInfo;
}  // namespace vantiro::dvdenginex

namespace vantiro::shell {

class BurnStatusDialog;
class CompilationView;

// What sets one member of the data-burner family apart. The data disc form
// uses the defaults; the image burners, the ISO viewer and the copy forms
// change the fields that differ for them.
struct DataBurnerProfile {
  QString tagName = "data_disc";
  // The five header lines and "Loading drive data..." in the log at load.
  bool logsLoad = true;
  // "initialize drives" and the device names while the drives load.
  bool logsDriveLoading = true;
  // The disc's media, free space and capabilities after the drives loaded.
  bool logsDriveInfo = true;
  // Which pending actions exist: every one, or the boot options only.
  bool openAndBurnActions = true;
  // What a reset of the compilation calls the disc (root node and label).
  QString resetLabel = "New Disc";
  // The Edit menu pops up over the tree and the list.
  bool contextMenu = true;
  // A recorder change refreshes the compilation views and the space status.
  bool refreshOnRecorderChange = true;
  // The device list holds every drive the engine reports, not only recorders.
  bool listsEveryDevice = false;
};

// The master of the data-burner family: the recorder and speed lists, the
// engine and its data image, the compilation views with their engine events,
// the space status, the jobs (disc write, image-file burn, ISO save) with
// their status dialog and end, image opening and session import. A member
// builds its window from the controls made here and overrides the hooks
// where it differs.
//
// Without a recorder the form keeps working after the no-drive notice: it
// builds compilations, opens images and saves ISO files; burning is refused
// by CheckWriteDisc, and import and eject do nothing.
class DataBurnerForm : public ProjectForm, public DataDiscForm {
  Q_OBJECT
 public:
  static constexpr int kInitIntervalMs = 500;
  static constexpr std::uint32_t kGreen = 0xC000;
  static constexpr std::uint32_t kRed = 0xFF;
  // Files above this many KB need UDF ("data_disc" warns about them).
  static constexpr double kLargeFileKB = 4404019;

  explicit DataBurnerForm(ShellApi& shell, DataBurnerProfile profile = {}, QWidget* parent = nullptr);
  ~DataBurnerForm() override;

  const DataBurnerProfile& profile() const { return profile_; }

  // ---- public state (read by the shell and the boot options dialog) ----
  QString mDriveLetter;

  // ---- controls ----
  QComboBox* cboDevices = nullptr;
  QComboBox* cboWriteSpeed = nullptr;
  QLineEdit* txtVolIdentifier = nullptr;   // with the compilation views only
  CompilationView* tvwFolders = nullptr;   // with the compilation views only
  CompilationView* lvwImageFiles = nullptr;
  QTimer* TimerInit = nullptr;
  dvdenginex::DVDEngineX* DVDEngineX1 = nullptr;

  // ---- pending actions, run once the drives are known ----
  void setShowOpenImg(bool value) override { mShowOpenImg = value; }
  void setShowBurnImg(bool value) { mShowBurnImg = value; }
  void setShowOpenIso(bool value) override { mShowOpenIso = value; }
  void setShowBurnIso(bool value) { mShowBurnIso = value; }
  void setShowBootable(bool value) override { mShowBootable = value; }
  void setImportPreviousSession(bool value) override { mImportPreviousSession = value; }

  // ---- drives ----
  void LoadWriteSpeedCombo();
  void eject();

  // ---- the compilation ----
  void RemoveAll() override;
  void Remove() override;
  void removeFile();
  void rename() override;
  void newFolder() override;
  void UpdateImage();

  // ---- jobs ----
  void burnDisc() override;
  // Without an argument (the shell's menu command) it burns an IMG file.
  void burnDiscFromISO() override { burnDiscFromISO(false); }
  void burnDiscFromISO(bool isIso);
  void Cancel() override;
  bool isJobRunning() const override;

  // ---- image files and sessions ----
  void openImgFile();
  void openIsoFile() override;
  void openIsoFilePath(const QString& path);
  void saveImageAsISO() override;
  void importSession();
  void importPreviousSession() override;
  void showBootOptions() override;

  // ---- for the members and the tests ----
  dvdenginex::DiscDevice* device() const { return mobjDevice; }
  dvdenginex::DataDiscImage* dataImage() const { return mobjDataImage; }
  bool isBusy() const { return mIsBusy; }
  bool isDiscReady() const { return mIsDiscReady; }
  bool isSavingIso() const { return mIsSavingIso; }
  short capacityPercent() const { return mCapacityPercent; }
  bool importsPreviousSession() const { return mImportPreviousSession; }
  bool treeHasFocus() const { return mTreeHasFocus; }
  const QString& installDir() const { return mInstallDir; }
  // The auto-verify report of the last write.
  const QString& verifyReport() const { return verifyReport_; }

  // The first tick of the drive initialisation (also called by tests).
  void TimerInit_Timer();
  // The drop of the tree and the list (the ISO viewer lists a dropped image instead).
  virtual void addDroppedFiles(const QStringList& paths);

  // Where the date-and-time suffix of clashing names reads the time.
  using Clock = std::function<QDateTime()>;
  static void setClock(Clock clock);
  static QDateTime now();

  // The capacity percent of used bytes on free bytes, rounded halves to
  // even; nothing when free is 0 or the result does not fit 16 bits.
  static std::optional<short> capacityPercentOf(double used, double free);

 protected:
  void onLoad() override;
  void onQueryUnload(bool& cancel, forms::UnloadMode mode) override;
  void onUnload(bool& cancel) override;

  // Builders of the family's controls; a member calls them from its own
  // control building, before the load runs.
  void buildDriveControls();
  void buildCompilationViews();
  // The compilation window of the forms that show one: the Disc ID, Drive and
  // Speed row over the folder tree and the file list side by side.
  struct CompilationWindow {
    QLabel* LabelDiscID = nullptr;
    QLabel* LabelDrive = nullptr;
    QLabel* LabelSpeed = nullptr;
    QSplitter* imgSplitter = nullptr;
  };
  CompilationWindow layOutCompilationWindow();
  // Puts the bar in the middle the first time the window has a width; after
  // that the user places it.
  static void placeSplitterOnce(QSplitter* splitter, bool& placed, int width);

  // ---- hooks ----
  // Runs when the load steps are done, before the timer starts.
  virtual void onLoaded() {}
  // A file row of the list from a FileListed event.
  virtual void addFileRow(const dvdenginex::ImageItem& item);
  // The status line, mIsDiscReady and the capacity meter.
  virtual void showSpaceStatus();
  // Bytes a disc write of the compilation needs.
  virtual double requiredBytes() const;
  // The engine's progress and error events of a write.
  virtual void onProgress(int totalPercent, int track, int trackPercent, int status);
  virtual void onErrorOccurred(const dvdenginex::EngineError& error);

  // ---- routines the members share ----
  bool loadDevices();
  void setFormReady();
  virtual void createDataImage();
  void logDriveInfo();
  void setCompilationEnabled(bool enabled);
  void resetCompilation();
  void updateCapacityMeter();
  void listFolderFiles(const QString& path);
  // Checks that the disc takes `required` bytes (the compilation's when not given).
  bool CheckWriteDisc(std::optional<double> required = std::nullopt);
  void showBurnStatus();
  // The end of every job; members that clean up after their jobs add to it.
  virtual void finishBurn();
  // Puts the settings of an image-file burn and starts it.
  void startImageFileBurn(const QString& path);
  BurnStatusDialog* statusDialog() const;

  // A unique name for an entry added to `targetFolder`.
  QString uniqueName(const QString& targetFolder, const QString& name) const;
  // The image path of the selected folder; "/" for the root or none.
  QString targetFolder() const;

  dvdenginex::DiscDevice* mobjDevice = nullptr;
  dvdenginex::DataDiscImage* mobjDataImage = nullptr;
  dvdenginex::ImageFolder* mobjRootFolder = nullptr;
  short mCapacityPercent = 0;
  bool mIsDiscReady = false;
  bool mIsBusy = false;
  bool mIsSavingIso = false;
  bool mImportPreviousSession = true;
  bool mShowBootable = false;
  bool mShowBurnIso = false;
  bool mShowBurnImg = false;
  bool mShowOpenIso = false;
  bool mShowOpenImg = false;
  bool mTreeHasFocus = false;
  QString mInstallDir;
  DetectOsType osType_;

 private:
  void connectEngine();
  void connectViews();
  void cboDevices_Click();
  void txtVolIdentifier_Change(const QString& text);
  void afterTreeLabelEdit(QTreeWidgetItem* item, const QString& text);
  void afterListLabelEdit(QTreeWidgetItem* item, const QString& text);
  void nodeClick(QTreeWidgetItem* item);
  void removeFolder();
  void runPendingActions();
  void refuseUnsafeDrop(const QStringList& refused);
  std::optional<QString> chooseFile(bool save, const QString& title, const QString& fileName, bool iso);

  // Engine events.
  void onFolderAdded(const dvdenginex::ImageItem& item);
  void onItemRemoved(const dvdenginex::ImageItem& item);
  void onItemRenamed(const dvdenginex::ImageItem& item);
  void onFileListed(const dvdenginex::ImageItem& item);
  void onConfirmRequest(const QString& text, bool& answer);
  void onTrackReading(int track, long number, const QString& text);
  void onFileWarning(const dvdenginex::FileProblemInfo& problem, bool& continueWriting);
  void onVerifyStarted(int fileCount);
  void onVerifyItem(const dvdenginex::ImageItem& item, int result, int current, int total);
  void onVerifyFinished(int verified, int matched);

  DataBurnerProfile profile_;
  QString verifyReport_;
};

}  // namespace vantiro::shell
