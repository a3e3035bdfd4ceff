#pragma once

#include "vantiro/shell/data_burner_form.h"

#include <QIcon>
#include <QHash>

class QLabel;
class QSplitter;

namespace vantiro::discimage {

// The ISO viewer project ("iso_viewer"): an image file dropped on the folder
// tree or the file list is listed by the isolister program into the engine's
// data image, which serves only as the display model; "Burn Disc" writes the
// dropped file itself. Everything else is the data-burner family's master
// behaviour, with these differences: the reset calls the disc "ISO", the
// file rows come from the packed image paths, the status line says "Ready"
// with the meter at 0 %, there is no context menu and no label editing.
class FormIsoViewer : public shell::DataBurnerForm {
  Q_OBJECT
 public:
  static constexpr const char* kListerName = "isolister";
  // Each listing gets a file of its own in the temp root, so viewers of several
  // instances sharing the root never read or remove each other's listing.
  static constexpr const char* kListFileTemplate = "list-XXXXXX.txt";
  static constexpr const char* kListingError = "Error reading list.txt - Windows Vista - select - Run as Administrator";

  explicit FormIsoViewer(shell::ShellApi& shell, QWidget* parent = nullptr);

  QLabel* LabelDiscID = nullptr;
  QLabel* LabelDrive = nullptr;
  QLabel* LabelSpeed = nullptr;
  QSplitter* imgSplitter = nullptr;

  // The file "Burn Disc" writes: the last file dropped on the form.
  const QString& isoFilePath() const { return mIsoFilePath; }

  // Clears the display, lists the image and shows its root; ignored while a
  // listing runs.
  void openIsoFilePath(const QString& path);
  // The drop of the tree and the list: the first dropped path, whatever it is.
  void addDroppedFiles(const QStringList& paths) override;
  // Writes the dropped file, unchanged, to the disc.
  void burnDisc() override;
  // Empties the display and keeps the dropped file; ignored while a listing runs.
  void RemoveAll() override;

  static bool isIsoFile(const QString& path);
  bool isListing() const { return mIsListing; }

  // Where the current or last listing went: a file of its own in the private
  // temp root; empty before the first listing.
  const QString& listFilePath() const { return mListFile; }

 protected:
  void addFileRow(const dvdenginex::ImageItem& item) override;
  void showSpaceStatus() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildControls();
  bool listIsoContents(const QString& path);
  void readIsoListing();
  void deleteListingFiles() const;
  static void makeTempFolders();
  // The small icon of a file type, looked up once per type from the name alone.
  QIcon iconForName(const QString& name);

  QString mIsoFilePath;
  bool mIsListing = false;
  QString mListFile;
  bool splitterPlaced_ = false;
  QHash<QString, QIcon> iconByName_;
};

}  // namespace vantiro::discimage
