#pragma once

#include "vantiro/forms/form_widget.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantiro::video {

// The output width and height of the converter's size "Custom Size" and how
// the picture is fitted into them. Loaded on first use and only hidden by
// "OK", so the entries stay for the next opening; saved into the converter on
// "OK" and when the dialog is unloaded.
class CustomVideoSizeDialog : public forms::FormDialog {
  Q_OBJECT
 public:
  static constexpr const char* kFormName = "CustomVideoSizeDialog";

  explicit CustomVideoSizeDialog(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLineEdit* txtVideoWidth = nullptr;
  QLineEdit* txtVideoHeight = nullptr;
  QRadioButton* optaspect1 = nullptr;
  QRadioButton* optaspect2 = nullptr;
  QRadioButton* optaspect3 = nullptr;
  QRadioButton* optaspect4 = nullptr;
  // Offered and preset to "29.97"; the converter takes the custom size's
  // frame rate from its output type, so nothing reads the choice.
  QComboBox* cboFrameRate = nullptr;
  QPushButton* OKButton = nullptr;

 protected:
  void onLoad() override;
  void onUnload(bool& cancel) override;

 private:
  void save();
};

}  // namespace vantiro::video
