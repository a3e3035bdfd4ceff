#pragma once

#include "vantiro/forms/form_widget.h"

class QLabel;
class QPushButton;

namespace vantiro::shell {

// The notice shown when no recorder drive is found: three steps to get
// burning going, with links to the maker's pages, and screenshots of the
// compatibility settings that "Show Me" uncovers. Shown modal; OK unloads it.
class FormNoDriveDetected : public forms::FormDialog {
  Q_OBJECT
 public:
  static constexpr int kWidthTwips = 8490;
  static constexpr int kHeightTwips = 4035;
  static constexpr int kShowMeHeightTwips = 9200;

  explicit FormNoDriveDetected(QWidget* parent = nullptr);

  QLabel* Picture1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* LabelWebsiteLink = nullptr;
  QLabel* LabelSecurity = nullptr;
  QLabel* LabelShowMe = nullptr;
  QPushButton* btnOk = nullptr;
  QWidget* Picture4 = nullptr;
  QLabel* Picture2 = nullptr;
  QLabel* Picture3 = nullptr;

  // "Show Me": the window grows to uncover the screenshots.
  void showMe();

 private:
  void buildControls();
};

}  // namespace vantiro::shell
