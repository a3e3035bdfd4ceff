#pragma once

#include <QWidget>

// The control's one property page: caption "General", no controls; it
// edits nothing.
class CmorvecastPropPage : public QWidget {
  Q_OBJECT
  Q_CLASSINFO("ClassID", "{8e3a1d52-41c7-4b6e-9f0a-2c7d5e913b44}")
  Q_CLASSINFO("ProgID", "MORVECAST.morvecastPropPage.1")
  Q_CLASSINFO("TypeName", "morvecast Property Page")

 public:
  explicit CmorvecastPropPage(QWidget* parent = nullptr);

  // Dialog 200 is 250 x 62 dialog units.
  static constexpr int kDialogId = 200;
  static constexpr QSize kDialogUnits{250, 62};
};
