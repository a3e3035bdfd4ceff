#pragma once

#include "vantiro/forms/form_widget.h"

class QPlainTextEdit;
class QPushButton;

namespace vantiro::shell {

// The auto-verify report: the burning forms write the files that failed
// verification into Text1 and show the window modal; OK unloads it.
class FormAutoVerifyReport : public forms::FormDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Auto-Verify Report";
  static constexpr int kWidthTwips = 6195;
  static constexpr int kHeightTwips = 4155;

  explicit FormAutoVerifyReport(QWidget* parent = nullptr);

  QPlainTextEdit* Text1 = nullptr;
  QPushButton* btnOk = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutControls();
};

}  // namespace vantiro::shell
