// The ISO viewer's window and its differences from the data-burner family:
// the drop, the burn of the dropped file, Remove All, the file rows and the
// space status.
#include "vantiro/discimage/form_iso_viewer.h"

#include "vantiro/discimage/iso_listing.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/forms/file_icons.h"
#include "vantiro/shell/compilation_views.h"
#include "vantiro/shell/shell_api.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QResizeEvent>

namespace vantiro::discimage {

namespace {

shell::DataBurnerProfile viewerProfile() {
  shell::DataBurnerProfile profile;
  profile.tagName = "iso_viewer";
  profile.openAndBurnActions = false;  // the boot options are its only pending action
  profile.resetLabel = "ISO";
  profile.contextMenu = false;
  return profile;
}

}  // namespace

FormIsoViewer::FormIsoViewer(shell::ShellApi& shell, QWidget* parent) : DataBurnerForm(shell, viewerProfile(), parent) {
  setWindowTitle("ISO Viewer - Drag an ISO file into this window");
  buildControls();
}

void FormIsoViewer::buildControls() {
  buildDriveControls();
  buildCompilationViews();
  txtVolIdentifier->setText("ISO");
  // The display model is not the user's to rename.
  tvwFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvwImageFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);

  const CompilationWindow window = layOutCompilationWindow();
  LabelDiscID = window.LabelDiscID;
  LabelDrive = window.LabelDrive;
  LabelSpeed = window.LabelSpeed;
  imgSplitter = window.imgSplitter;
}

void FormIsoViewer::resizeEvent(QResizeEvent* event) {
  DataBurnerForm::resizeEvent(event);
  placeSplitterOnce(imgSplitter, splitterPlaced_, event->size().width());
}

bool FormIsoViewer::isIsoFile(const QString& path) { return path.right(3).toLower() == QLatin1String("iso"); }

void FormIsoViewer::addDroppedFiles(const QStringList& paths) {
  // While the drives load, and while a listing pumps its messages, drops wait for nobody.
  if (mIsBusy || mIsListing || paths.isEmpty()) return;
  setCursor(Qt::WaitCursor);
  mIsoFilePath = QFileInfo(paths.first()).absoluteFilePath();
  openIsoFilePath(mIsoFilePath);
}

void FormIsoViewer::RemoveAll() {
  if (mIsListing) return;
  DataBurnerForm::RemoveAll();
}

void FormIsoViewer::burnDisc() {
  if (mobjDevice) mobjDevice->RefreshDisc(true);
  // The disc must take the image file; the display model weighs nothing.
  if (!CheckWriteDisc(static_cast<double>(QFileInfo(mIsoFilePath).size()))) return;
  startImageFileBurn(mIsoFilePath);
}

void FormIsoViewer::showSpaceStatus() {
  double free = 0;
  if (mobjDevice && mobjDataImage) {
    mobjDevice->RefreshDisc(true);
    free = static_cast<double>(mobjDevice->FreeBlocks(true)) * mobjDataImage->BlockSize();
  }
  shell().setStatusText("Ready");
  mIsDiscReady = free != 0;
  updateCapacityMeter();  // mCapacityPercent stays 0
}

void FormIsoViewer::addFileRow(const dvdenginex::ImageItem& item) {
  if (item.IsFolder) return;
  const IsoFileRow row = isoFileRow(item.Name, item.ImagePath, QLocale());
  auto* entry = new QTreeWidgetItem(lvwImageFiles, {row.text, row.sizeText, row.dateText});
  shell::CompilationView::setKey(entry, row.key);
  entry->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  entry->setIcon(0, iconForName(row.iconName));
}

QIcon FormIsoViewer::iconForName(const QString& name) {
  // A folder of 50,000 files has a handful of names' endings: each is looked up once.
  if (const auto known = iconByName_.constFind(name); known != iconByName_.cend()) return *known;
  // Only the name's type counts, so "/bcd" and "bcd" look alike.
  const QIcon icon = forms::fileIcons().iconForName(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));
  iconByName_.insert(name, icon);
  return icon;
}

}  // namespace vantiro::discimage
