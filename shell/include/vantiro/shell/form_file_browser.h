#pragma once

#include "vantiro/forms/form_widget.h"

class QFileSystemModel;
class QListView;
class QToolBar;
class QTreeView;

namespace vantiro::shell {

class MainForm;

// The file browser pane ("Explorer") beside the project form: the folders as
// a tree, the selected folder's content as a list, read only. Files and
// folders are dragged out of it into the project form as a URI list.
class FormFileBrowser : public forms::FormWidget {
  Q_OBJECT
 public:
  explicit FormFileBrowser(MainForm& main);
  ~FormFileBrowser() override;

  // Lays out tree, splitter and list for a splitter position `x` (twips),
  // which is clamped and written back.
  void SizeControls(float& x);

  // The list's view style, in the list's own numbering (0, 2, 3 or 4).
  int listViewStyle() const { return listStyle_; }
  // The stored form of the list's view style (0 to 3).
  int viewStyleCode() const { return viewStyleCode_; }
  QString currentFolder() const;
  void setCurrentFolder(const QString& path);
  void goUp();
  void changeView();

  QTreeView* tree() const { return PTxShTree; }
  QListView* list() const { return PTxShList; }
  QWidget* splitter() const { return imgSplitter; }
  QWidget* splitterBar() const { return picSplitter; }
  QToolBar* toolbar() const { return Toolbar2; }

 protected:
  void onLoad() override;
  void onUnload(bool& cancel) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setListViewStyle(int style);
  void toolbarButtonClicked(const QString& key);
  double paneWidthTwips() const;

  MainForm& main_;
  QFileSystemModel* treeModel_ = nullptr;
  QFileSystemModel* listModel_ = nullptr;
  QTreeView* PTxShTree = nullptr;
  QListView* PTxShList = nullptr;
  QToolBar* Toolbar2 = nullptr;
  QWidget* imgSplitter = nullptr;
  QWidget* picSplitter = nullptr;
  bool splitterMoving = false;
  int viewStyleCode_ = 0;
  int listStyle_ = 3;
};

}  // namespace vantiro::shell
