#pragma once

#include "vantiro/forms/form_widget.h"
#include "vantiro/shell/detect_os_type.h"

#include <memory>

class QIcon;
class QLabel;
class QListWidget;
class QPushButton;

namespace vantiro::shell {

class MainForm;

// The project chooser ("New Project"): a modal list of project types with a
// summary and a "More Info" link. Every evaluation of the selection hands the
// project's caption back to the main window; "Cancel" (and Escape) hands back
// the empty text.
class FormNewProject : public forms::FormDialog {
  Q_OBJECT
 public:
  explicit FormNewProject(MainForm& main);
  ~FormNewProject() override;

  QListWidget* listView() const { return ListView1; }
  QLabel* summaryLabel() const { return LabelSummary; }
  QLabel* moreInfoLabel() const { return LabelMoreInfo; }
  QPushButton* okButton() const { return btnOK; }
  QPushButton* cancelButton() const { return btnCancel; }

 protected:
  void onLoad() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void loadListView();
  void selectProject();
  void moreInfoclicked();
  void okClicked();
  void cancelClicked();
  QString currentText() const;
  QIcon projectIcon(int number) const;

  MainForm& main_;
  std::unique_ptr<DetectOsType> osType;
  QLabel* Label1 = nullptr;
  QListWidget* ListView1 = nullptr;
  QLabel* LabelSummary = nullptr;
  QLabel* LabelMoreInfo = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

}  // namespace vantiro::shell
