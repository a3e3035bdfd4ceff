// The ISO viewer's listing: the isolister program lists the dropped image
// into a list file of the job's own in the private temp root, and every entry of the listing
// becomes an entry of the display image. File entries point at the viewer's
// icon file and carry their date, time and size packed into the image path;
// folder entries point at an empty work folder, so they add nothing else.
#include "vantiro/discimage/form_iso_viewer.h"

#include "vantiro/core/paths.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/discimage/iso_listing.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/module_wait_for_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>
#include <QTextStream>

namespace vantiro::discimage {

namespace {

QString workFolder() { return core::tempFilePath("vantiro") + "/New Folder"; }

// Marks a listing as running for as long as it is in scope.
class ListingScope {
 public:
  explicit ListingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~ListingScope() { flag_ = false; }
  ListingScope(const ListingScope&) = delete;
  ListingScope& operator=(const ListingScope&) = delete;

 private:
  bool& flag_;
};

// Reserves a new, empty list file: created exclusively under a unique name, so
// no other listing can be using it. Empty when the temp root is not writable,
// which the reading then reports as any listing it cannot read.
QString reserveListFile() {
  QTemporaryFile file(core::tempFilePath(FormIsoViewer::kListFileTemplate));
  file.setAutoRemove(false);
  return file.open() ? file.fileName() : QString();
}

}  // namespace

void FormIsoViewer::openIsoFilePath(const QString& path) {
  if (mIsListing) return;
  setCursor(Qt::WaitCursor);
  DataBurnerForm::RemoveAll();
  {
    ListingScope listing(mIsListing);
    makeTempFolders();
    deleteListingFiles();  // the last listing's file, should it still be there
    mListFile = reserveListFile();
    listIsoContents(path);  // whether it worked shows in what the reading finds
    readIsoListing();
  }
  UpdateImage();
  deleteListingFiles();
  unsetCursor();
}

bool FormIsoViewer::listIsoContents(const QString& path) {
  if (mListFile.isEmpty()) return false;
  setCursor(Qt::WaitCursor);
  const int status = shell::ExecAndWait(core::joinPath(mInstallDir, kListerName),
                                        {"l", QFileInfo(path).absoluteFilePath()}, mListFile);
  QCoreApplication::processEvents();
  unsetCursor();
  return status == 0;
}

void FormIsoViewer::readIsoListing() {
  const auto fail = [] {
    forms::prompts().messageBox(kListingError, forms::MsgButtons::Ok, forms::MsgIcon::Information);
  };
  QFile file(mListFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    fail();
    return;
  }
  QTextStream in(&file);
  const QLocale locale;
  const QString fileSource = core::joinPath(mInstallDir, "images/VantiroFile.ico");
  const QString folderSource = workFolder() + "/*.*";
  qint64 lines = 0;
  QString line;
  while (in.readLineInto(&line)) {
    if (++lines <= kListingHeaderLines) continue;
    IsoListEntry entry;
    if (!parseIsoListLine(line, locale, entry)) {
      fail();
      return;
    }
    // The form may have been closed while the last folder pumped messages.
    if (!mobjRootFolder) return;
    bool added = true;
    if (entry.kind == IsoListEntry::Kind::File) {
      added = mobjRootFolder->AddFile(fileSource, entry.imagePath);
    } else if (entry.kind == IsoListEntry::Kind::Folder) {
      added = mobjRootFolder->AddFolder(folderSource, entry.imagePath);
    }
    if (!added) {
      fail();
      return;
    }
  }
  // The runner leaves the file empty when the lister could not start: a
  // listing shorter than its header is no listing.
  if (lines < kListingHeaderLines) fail();
}

void FormIsoViewer::deleteListingFiles() const {
  if (!mListFile.isEmpty()) QFile::remove(mListFile);
}

void FormIsoViewer::makeTempFolders() {
  core::ensureTempRoot();
  QDir().mkpath(workFolder());
}

}  // namespace vantiro::discimage
