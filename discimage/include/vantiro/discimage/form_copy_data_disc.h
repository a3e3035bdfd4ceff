#pragma once

#include "vantiro/shell/data_burner_form.h"
#include "vantiro/starburnx/starburnx.h"

#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace vantiro::discimage {

// What sets the raw disc image project apart from the disc copy project.
struct DiscCopyVariant {
  QString tagName;
  QString caption;
  // Grab into a temporary image and burn it; otherwise grab into the file
  // the user names, and nothing else.
  bool burnsAfterGrab = true;
  // Source items read "[E:] Vendor Product"; otherwise "E: Vendor Product".
  bool bracketedLetters = true;
  // The destination recorder, its speeds, the image folder and the note are shown.
  bool showsDestination = true;

  static DiscCopyVariant copy();
  static DiscCopyVariant rawImage();
};

// The disc copy form: a source drive read by the StarBurnX kit, a
// destination recorder of the burning engine with its speeds, and the folder
// of the temporary image. "Burn Disc" grabs the source disc into a fresh
// image file in that folder, burns the file two seconds later and deletes it.
// The raw disc image form is the same form with the differences of its
// variant: it grabs the disc into a file the user names and burns nothing.
//
// The destination side (recorder list, speeds, the engine's data image and
// its hidden compilation, the engine's events, the job end) is the
// data-burner family's; the StarBurnX side is this form's own.
class FormCopyDataDisc : public shell::DataBurnerForm {
  Q_OBJECT
 public:
  static constexpr int kStartBurnIntervalMs = 2000;
  // The name of the image the shell's "Burn Disc From ISO, IMG" burns.
  static constexpr const char* kImageName = "MyIso.iso";

  explicit FormCopyDataDisc(shell::ShellApi& shell, QWidget* parent = nullptr)
      : FormCopyDataDisc(shell, DiscCopyVariant::copy(), parent) {}
  FormCopyDataDisc(shell::ShellApi& shell, DiscCopyVariant variant, QWidget* parent = nullptr);
  ~FormCopyDataDisc() override;

  const DiscCopyVariant& variant() const { return variant_; }

  // ---- the StarBurnX objects ----
  starburnx::StarBurnXEngine* objStarBurnX = nullptr;
  std::optional<starburnx::StarBurnDriveList> objDrivesBuff;
  starburnx::StarBurnDataGrabber* objDataGrabber = nullptr;

  // ---- controls ----
  QLabel* VantiroBanner = nullptr;
  QLabel* picDataBurner = nullptr;
  QLabel* Label1 = nullptr;
  QGroupBox* Frame1 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cmbDrives = nullptr;
  QLabel* LabelDrive = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Text1 = nullptr;
  QPushButton* btnBrowse = nullptr;
  QCheckBox* chkIgnoreBadBlock = nullptr;
  QTimer* TimerStartBurn = nullptr;

  // ---- commands ----
  void burnDisc() override;
  void saveDisc() override;
  void burnDiscFromISO() override;
  void Cancel() override;
  void saveImageAsISO() override;

  // ---- drives ----
  void setIsReadDriveReady();
  void refreshDrives();
  void getFileName();
  void chooseImageFolder();
  void objDataGrabber_OnProgress(int percent, int TimeRemaining);

  bool isReadDriveReady() const { return mIsReadDriveReady; }
  const QString& sourceDriveLetter() const { return mSourceDriveLetter; }
  // The destination's letter (the family keeps it for the chosen recorder).
  const QString& destDriveLetter() const { return mDriveLetter; }
  // The image file the running copy grabbed into; empty between jobs.
  const QString& tempImagePath() const { return tempImage_; }

  // The first activation (also called by tests): fills the source list.
  void Form_Activate();
  // The delayed burn step of a copy.
  void TimerStartBurn_Timer();

  // Where the readiness test and the volume label are read (tests replace it).
  struct VolumeInfo {
    qint64 totalBytes = 0;
    QString label;
  };
  using VolumeQuery = std::function<std::optional<VolumeInfo>(const QString& letter)>;
  static void setVolumeQuery(VolumeQuery query);

 protected:
  void onLoaded() override;
  void onQueryUnload(bool& cancel, forms::UnloadMode mode) override;
  bool event(QEvent* event) override;
  void addFileRow(const dvdenginex::ImageItem& item) override;
  void showSpaceStatus() override;
  void onProgress(int totalPercent, int track, int trackPercent, int status) override;
  void onErrorOccurred(const dvdenginex::EngineError& error) override;
  void finishBurn() override;

 private:
  void buildControls();
  void loadReadDrives();
  void cmbDrives_Click();
  starburnx::StarBurnDriveRef getSelectedReadDrive() const;
  void beginBusy();
  void endBusy();
  void showCopyStatus();
  bool runGrabStep();
  bool askFileName();
  QString imagePath() const;
  bool validateGrabSource();
  bool grabDiscImage(const QString& target);
  bool grabIntoTempImage();
  bool grabIntoUserFile();
  bool checkWritableMediaSpace();
  QString imageFolder() const;
  void deleteTempImage();
  void releaseStarBurnObjects();
  static std::optional<VolumeInfo> volumeOf(const QString& letter);

  DiscCopyVariant variant_;
  bool mIsReadDriveReady = false;
  QString mSourceDriveLetter;
  // The write of this job has started and its end has not come yet.
  bool burning_ = false;
  QString tempImage_;
};

// The raw disc image form: the disc copy form in its raw image variant.
class FormRawDiscImage : public FormCopyDataDisc {
  Q_OBJECT
 public:
  explicit FormRawDiscImage(shell::ShellApi& shell, QWidget* parent = nullptr)
      : FormCopyDataDisc(shell, DiscCopyVariant::rawImage(), parent) {}
};

}  // namespace vantiro::discimage
