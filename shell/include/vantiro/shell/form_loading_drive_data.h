#pragma once

#include "vantiro/forms/form_widget.h"

class QLabel;

namespace vantiro::shell {

// The borderless wait box the video DVD forms show while they fill their
// drive list.
class FormLoadingDriveData : public forms::FormDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Please wait... loading drive data";
  static constexpr int kWidthTwips = 5835;
  static constexpr int kHeightTwips = 1455;

  explicit FormLoadingDriveData(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;

 protected:
  void onLoad() override;
};

}  // namespace vantiro::shell
