#pragma once

#include <QDialog>

namespace morvecast {

// The control's about dialog: its icon, name and version, and OK.
class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace morvecast
