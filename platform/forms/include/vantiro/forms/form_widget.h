#pragma once

#include "vantiro/forms/form.h"

#include <QDialog>
#include <QWidget>

namespace vantiro::forms {

// A window of the program that is a plain widget (MDI children among them).
// Closing it by its close box unloads it through the runtime.
class FormWidget : public QWidget, public Form {
  Q_OBJECT
 public:
  explicit FormWidget(QWidget* parent = nullptr) : QWidget(parent) {}
  QWidget* widget() override { return this; }

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// A dialog window of the program. `showModal` is the modal show; closing it
// (close box or Escape) unloads it through the runtime.
class FormDialog : public QDialog, public Form {
  Q_OBJECT
 public:
  explicit FormDialog(QWidget* parent = nullptr) : QDialog(parent) {}
  QWidget* widget() override { return this; }

  int showModal();
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace vantiro::forms
