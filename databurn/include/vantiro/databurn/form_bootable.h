#pragma once

#include "vantiro/forms/form_widget.h"
#include "vantiro/shell/boot_options_dialog.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantiro::databurn {

// "Boot Settings": the ISO level, two name options and the El Torito boot
// entry of a data image, with two presets, and the extraction of a boot
// image from the disc in the caller's recorder by the Boot program.
class FormBootable : public forms::FormDialog, public shell::BootOptionsDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Boot Settings";
  static constexpr const char* kExtractorName = "Boot";
  static constexpr const char* kReportName = "Boot.txt";
  static constexpr const char* kBootImageName = "BootSector.bin";

  FormBootable();

  void showBootOptions(dvdenginex::DataDiscImage* image, QWidget* owner, const QString& driveLetter) override;

  QComboBox* cboISOLevel = nullptr;
  QCheckBox* chkDisableISODelimiters = nullptr;
  QCheckBox* chkAllowLongJolietNames = nullptr;
  QLineEdit* txtBootImageFile = nullptr;
  QLineEdit* txtLoadSegment = nullptr;
  QLineEdit* txtSectors = nullptr;
  QLineEdit* txtPlatform = nullptr;
  QComboBox* cboEmulationType = nullptr;
  QComboBox* ComboPresets = nullptr;
  QGroupBox* fraOptions = nullptr;
  QPushButton* btnBrowse = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QLabel* LabelExtract = nullptr;
  QLabel* LabelBootImage = nullptr;
  QLabel* LabelHelp = nullptr;

  // The user's actions (also called by tests).
  void cmdOK_Click();
  void cmdCancel_Click();
  void applyPreset(const QString& preset);
  void btnBrowse_Click();
  void extractBootImage();
  void openBootImagePage();
  void openHelpPage();

  // The values the last extraction read; they outlive the dialog.
  static QString extractedEmulation();
  static QString extractedLoadSegment();
  static QString extractedSectorCount();
  static void forgetExtractedValues();

 private:
  void buildControls();
  void fillBootLists();
  void loadBootOptions();
  void applyBootOptions();
  void readBootReport();
  void writeBootReport();

  dvdenginex::DataDiscImage* image_ = nullptr;
  QString driveLetter_;
  QString installDir_;
};

}  // namespace vantiro::databurn
