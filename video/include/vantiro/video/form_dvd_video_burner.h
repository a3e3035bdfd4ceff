#pragma once

#include "vantiro/shell/project_form.h"
#include "vantiro/video/dvd_video_burning.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantiro::video {

// The "Video DVD" project: burns a VIDEO_TS folder the user picks to a
// recordable DVD, on the burning core shared with the DVD maker. Its burn
// shows in the master status dialog, without Cancel or the power-off box.
class FormDvdVideoBurner : public shell::ProjectForm {
  Q_OBJECT
 public:
  static constexpr const char* kFormName = "FormDvdVideoBurner";
  static constexpr const char* kFolderPrompt = "Please select the VIDEO_TS folder of your DVD Video... Thank you";

  explicit FormDvdVideoBurner(shell::ShellApi& shell, QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lbDrive = nullptr;
  QComboBox* cmbDrives = nullptr;
  QLabel* lbDriveSpeed = nullptr;
  QComboBox* cmbWriteSpeeds = nullptr;
  QPushButton* btnRefreshDrive = nullptr;
  QLabel* txtVideoDir = nullptr;
  QPushButton* btnSelectFile = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* TextDiscName = nullptr;
  QCheckBox* chkdoubleLayer = nullptr;
  QLabel* picDataBurner = nullptr;
  QLabel* VantiroBanner = nullptr;

  DvdVideoBurning* burning() const { return burning_; }

  void burnDisc() override;
  // Runs the finish steps (also when no burn runs).
  void Cancel() override;
  void refreshDrives();
  void selectFolder();

  static bool IsPathDirectory(const QString& path);
  static QString GetLastPathItem(const QString& path);

 protected:
  void onLoad() override;
  void onQueryUnload(bool& cancel, forms::UnloadMode mode) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The lowest bottom of the shown controls above the banner.
  int bottomAboveBanner() const;
  void placeBanner();

  DvdVideoBurning* burning_ = nullptr;
};

}  // namespace vantiro::video
