// The data-burner family's compilation: the folder tree and the file list
// rebuilt from the engine's events, drops with unique names, the editing
// commands, the volume label, the space status and the capacity meter.
#include "vantiro/shell/data_burner_form.h"

#include "vantiro/core/temp_root.h"
#include "vantiro/core/twips.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/forms/file_icons.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/compilation_views.h"
#include "vantiro/shell/dvd_engine_x_globals.h"
#include "vantiro/shell/shell_api.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>

#include <cmath>
#include <filesystem>
#include <limits>

namespace vantiro::shell {

namespace {

using dvdenginex::ImageItem;

// The key of the tree's root node, written like the image paths that serve as keys for the other
// nodes. A drop or a new folder goes here when nothing is selected.
constexpr const char* kRootKey = "/";
constexpr int kMaxNamedRefusals = 20;

// One clock for the whole process, created on first use. While it is empty, now() falls back on
// the system time.
DataBurnerForm::Clock& clockSlot() {
  static DataBurnerForm::Clock clock;
  return clock;
}

// What a dropped path is, without following a link loop or opening anything.
enum class DropKind { File, Folder, Refused };

DropKind dropKindOf(const QString& path) {
  std::error_code error;
  const std::filesystem::path native(path.toStdString());
  const auto status = std::filesystem::status(native, error);  // follows links
  if (error) return DropKind::Refused;                        // loops, dangling links
  if (std::filesystem::is_directory(status)) {
    // The canonical path has its links and dots resolved, so a link that points to the root
    // directory is refused just like the root itself.
    const auto canonical = std::filesystem::canonical(native, error);
    if (error || canonical == canonical.root_path()) return DropKind::Refused;  // the whole file system
    return DropKind::Folder;
  }
  return std::filesystem::is_regular_file(status) ? DropKind::File : DropKind::Refused;
}

// Entries below a dropped folder that the compilation leaves out: devices,
// sockets, FIFOs and links that lead nowhere. Links to folders are not followed.
void collectRefusedBelow(const QString& folder, QStringList& refused) {
  // Hidden and System are needed here: without them the iterator passes over dot files, and over
  // the sockets, FIFOs and broken links this search is meant to find.
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    // Skipped before the check below, which follows links and would judge the entry by its target:
    // a link to the root directory would otherwise be reported as refused.
    if (info.isSymLink() && info.isDir()) continue;
    if (dropKindOf(path) == DropKind::Refused) refused.append(path);
  }
}

QString lastPathItem(QString path) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path.mid(path.lastIndexOf('/') + 1);
}

QIcon treeIcon(QStyle::StandardPixmap pixmap) { return QApplication::style()->standardIcon(pixmap); }

// A folder node shows an open folder while it is selected.
QIcon folderIcon() {
  // Built on the first call, when the application style exists, and shared by the folder nodes
  // after that.
  static const QIcon icon = [] {
    QIcon both;
    for (const QSize size : {QSize(16, 16), QSize(32, 32)}) {
      both.addPixmap(treeIcon(QStyle::SP_DirClosedIcon).pixmap(size), QIcon::Normal);
      both.addPixmap(treeIcon(QStyle::SP_DirOpenIcon).pixmap(size), QIcon::Selected);
    }
    return both;
  }();
  return icon;
}

QTreeWidgetItem* selectedNode(const CompilationView* tree) { return tree ? tree->currentItem() : nullptr; }

}  // namespace

void DataBurnerForm::setClock(Clock clock) { clockSlot() = std::move(clock); }

QDateTime DataBurnerForm::now() { return clockSlot() ? clockSlot()() : QDateTime::currentDateTime(); }

// How much of the free space the compilation takes, as a whole percentage: 350 of 700 gives 50,
// and 1050 of 700 gives 150, so values above 100 mean that it does not fit. There is no result
// when nothing is free or when the value does not fit a short.
std::optional<short> DataBurnerForm::capacityPercentOf(double used, double free) {
  if (free == 0) return std::nullopt;
  const double percent = core::roundHalfEven(used / free * 100.0);
  // Checked before the cast, because converting a double outside the range of short is undefined.
  // A compilation 400 times the free space would give 40000, above the limit of 32767.
  if (!std::isfinite(percent) || percent < std::numeric_limits<short>::min() ||
      percent > std::numeric_limits<short>::max()) {
    return std::nullopt;
  }
  return static_cast<short>(percent);
}

// ---- the views ---------------------------------------------------------------

void DataBurnerForm::buildCompilationViews() {
  txtVolIdentifier = new QLineEdit("New Disc", this);
  txtVolIdentifier->setObjectName("txtVolIdentifier");
  txtVolIdentifier->setMaxLength(32);

  tvwFolders = new CompilationView(this);
  tvwFolders->setObjectName("tvwFolders");
  tvwFolders->setHeaderHidden(true);
  tvwFolders->setColumnCount(1);

  lvwImageFiles = new CompilationView(this);
  lvwImageFiles->setObjectName("lvwImageFiles");
  lvwImageFiles->setColumnCount(3);
  lvwImageFiles->setHeaderLabels({"Name", "Size", "Date Modified"});
  lvwImageFiles->setRootIsDecorated(false);
  lvwImageFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The name takes what the size and the date leave.
  lvwImageFiles->header()->setStretchLastSection(false);
  lvwImageFiles->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvwImageFiles->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  lvwImageFiles->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  // In a narrow list the name keeps its heading whole and the list scrolls.
  lvwImageFiles->header()->setMinimumSectionSize(lvwImageFiles->header()->sectionSizeHint(0));
  // Comes last because the connections use the volume box and both views, which must exist by
  // then.
  connectViews();
}

void DataBurnerForm::connectViews() {
  connect(txtVolIdentifier, &QLineEdit::textChanged, this, &DataBurnerForm::txtVolIdentifier_Change);
  for (CompilationView* view : {tvwFolders, lvwImageFiles}) {
    connect(view, &CompilationView::filesDropped, this, &DataBurnerForm::addDroppedFiles);
    connect(view, &CompilationView::rightButtonPressed, this, [this](const QPoint& at) {
      if (!profile_.contextMenu) return;
      shell().setMenuItemEnabled("mnuEdit", true);
      shell().popupEditMenu(at);
    });
  }
  // The flag keeps the view that had the focus last, so rename and Remove still know which one is
  // meant after a menu or a button has taken the focus away.
  connect(tvwFolders, &CompilationView::gotFocus, this, [this] { mTreeHasFocus = true; });
  connect(lvwImageFiles, &CompilationView::gotFocus, this, [this] { mTreeHasFocus = false; });
  connect(tvwFolders, &CompilationView::labelEdited, this, &DataBurnerForm::afterTreeLabelEdit);
  connect(lvwImageFiles, &CompilationView::labelEdited, this, &DataBurnerForm::afterListLabelEdit);
  connect(tvwFolders, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeClick(item); });
}

void DataBurnerForm::setCompilationEnabled(bool enabled) {
  // The flag also turns away drops on the file list, which itself stays enabled: addDroppedFiles
  // returns at once while it is set.
  mIsBusy = !enabled;
  if (tvwFolders) tvwFolders->setEnabled(enabled);
}

void DataBurnerForm::txtVolIdentifier_Change(const QString& text) {
  if (!tvwFolders) return;
  // Runs for changes made by code as well as by typing, so a reset or an imported session that
  // sets the box also renames the root node.
  if (QTreeWidgetItem* root = tvwFolders->itemByKey(kRootKey)) root->setText(0, text);
}

void DataBurnerForm::resetCompilation() {
  if (tvwFolders) {
    lvwImageFiles->clear();
    tvwFolders->clear();
    auto* root = new QTreeWidgetItem(tvwFolders, {profile_.resetLabel});
    // The key has to be set before the box below changes its text, since that change looks the
    // root up by key. If the box already holds the label no signal comes, and the root has the
    // right caption from its construction.
    CompilationView::setKey(root, kRootKey);
    root->setIcon(0, treeIcon(QStyle::SP_DriveCDIcon));
    root->setFlags(root->flags() & ~Qt::ItemIsEditable);
    txtVolIdentifier->setText(profile_.resetLabel);
  }
  if (mobjDataImage) mobjDataImage->VolumeInfo().VolumeLabel = profile_.resetLabel;
  showSpaceStatus();
}

// Where new items go: the key of the selected folder, or the root when no node is selected or
// there is no tree.
QString DataBurnerForm::targetFolder() const {
  const QString key = CompilationView::keyOf(selectedNode(tvwFolders));
  return key.isEmpty() ? QString(kRootKey) : key;
}

// ---- drops and names ---------------------------------------------------------

QString DataBurnerForm::uniqueName(const QString& folder, const QString& name) const {
  if (!mobjDataImage) return name;
  QStringList siblings;
  const QString parent = dvdenginex::normalizeImagePath(folder);
  // Files and folders of the target folder count alike, and case is ignored in the comparison:
  // "README.TXT" is taken when "Readme.txt" is there.
  for (const ImageItem& item : mobjDataImage->items()) {
    if (dvdenginex::imageParentPath(item.ImagePath) == parent) siblings.append(item.Name);
  }
  return dvdenginex::uniqueImageName(name, now(),
                                     [&](const QString& n) { return siblings.contains(n, Qt::CaseInsensitive); });
}

void DataBurnerForm::addDroppedFiles(const QStringList& paths) {
  if (mIsBusy || !mobjRootFolder) return;
  setCursor(Qt::WaitCursor);
  // Goes before the names are worked out, so that items from the disc's last session count as
  // taken. It acts only while the compilation is still empty.
  importSession();
  // Read once for the whole drop: the adds below pump messages, and a click on another folder
  // meanwhile must not split the drop between two targets.
  const QString target = targetFolder();
  QStringList refused;
  for (const QString& path : paths) {
    const DropKind kind = dropKindOf(path);
    if (kind == DropKind::Refused) {
      refused.append(path);
      continue;
    }
    // The compilation may have changed while the last add pumped messages.
    if (!mobjRootFolder) break;
    // Worked out inside the loop, against the image's items at that moment, so two dropped files
    // of the same name from different folders do not get the same path.
    const QString name = uniqueName(target, lastPathItem(path));
    const QString imagePath = dvdenginex::joinImagePath(target, name);
    if (kind == DropKind::Folder) {
      // Only gathers names for the message at the end. The folder itself is handed to AddFolder as
      // a whole.
      collectRefusedBelow(path, refused);
      mobjRootFolder->AddFolder(path + "/*.*", imagePath);
    } else {
      mobjRootFolder->AddFile(path, imagePath);
    }
  }
  UpdateImage();
  unsetCursor();
  // One message for the whole drop, shown after the views are up to date and the wait cursor is
  // gone.
  refuseUnsafeDrop(refused);
}

void DataBurnerForm::refuseUnsafeDrop(const QStringList& refused) {
  if (refused.isEmpty()) return;
  // Keeps the message box to a readable height: of 23 refused paths the first 20 are named,
  // followed by "... and 3 more".
  QStringList named = refused.mid(0, kMaxNamedRefusals);
  if (refused.size() > kMaxNamedRefusals) {
    named.append(QString("... and %1 more").arg(refused.size() - kMaxNamedRefusals));
  }
  forms::prompts().messageBox(
      "These items were not added: only files and folders can go on a disc.\n\n" + named.join("\n"),
      forms::MsgButtons::Ok, forms::MsgIcon::Information);
}

// ---- editing -----------------------------------------------------------------

void DataBurnerForm::newFolder() {
  if (!mobjRootFolder) return;
  const QString target = targetFolder();
  core::ensureTempRoot();
  // AddFolder takes its content from a folder on disk, so an empty one is created under the temp
  // root and added from there.
  const QString empty = core::tempFilePath("vantiro") + "/New Folder";
  QDir().mkpath(empty);
  const QString key = dvdenginex::joinImagePath(target, "New Folder");
  mobjRootFolder->AddFolder(empty + "/*.*", key);
  UpdateImage();
  if (!tvwFolders) return;
  // The node is not made here but by onFolderAdded, so it is looked up by its key afterwards in
  // order to select it.
  for (QTreeWidgetItem* node : tvwFolders->allItems()) {
    if (CompilationView::keyOf(node) == key) tvwFolders->setCurrentItem(node);
  }
}

void DataBurnerForm::rename() {
  if (!tvwFolders) return;
  // The list's current row is left alone when the tree had the focus last, even if the tree has no
  // node that can be edited.
  if (mTreeHasFocus) {
    QTreeWidgetItem* node = selectedNode(tvwFolders);
    // The root follows the volume label box instead.
    if (node && CompilationView::keyOf(node) != kRootKey) tvwFolders->startLabelEdit(node);
    return;
  }
  if (QTreeWidgetItem* row = lvwImageFiles->currentItem()) lvwImageFiles->startLabelEdit(row);
}

void DataBurnerForm::afterTreeLabelEdit(QTreeWidgetItem* node, const QString& text) {
  // The root's name belongs to the volume label box, so an edit of it is dropped here as well as
  // in rename.
  if (!mobjRootFolder || CompilationView::keyOf(node) == kRootKey) return;
  // The node shows the new name only when the compilation took it.
  if (mobjRootFolder->RenameFolder(CompilationView::keyOf(node), text)) node->setText(0, text);
  UpdateImage();
}

void DataBurnerForm::afterListLabelEdit(QTreeWidgetItem* row, const QString& text) {
  if (!mobjRootFolder) return;
  if (!mobjRootFolder->RenameFile(CompilationView::keyOf(row), text)) {
    forms::prompts().messageBox("File could not be renamed.", forms::MsgButtons::Ok, forms::MsgIcon::Information);
  }
  // Done after a refusal too: the list is filled again from the compilation, so the row shows the
  // name that really holds.
  UpdateImage();
}

void DataBurnerForm::Remove() {
  if (mTreeHasFocus) {
    removeFolder();
  } else {
    removeFile();
  }
}

void DataBurnerForm::removeFolder() {
  if (!mobjRootFolder) return;
  if (QTreeWidgetItem* node = selectedNode(tvwFolders)) mobjRootFolder->RemoveItem(CompilationView::keyOf(node));
  UpdateImage();
}

void DataBurnerForm::removeFile() {
  if (!mobjRootFolder || !lvwImageFiles) return;
  // The keys are copied before anything is removed. The message box below runs an event loop in
  // which the list may be rebuilt, and row pointers would not survive that.
  QStringList keys;
  for (int i = lvwImageFiles->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* row = lvwImageFiles->topLevelItem(i);
    if (row->isSelected()) keys.append(CompilationView::keyOf(row));
  }
  for (const QString& key : keys) {
    if (!mobjRootFolder->RemoveItem(key)) {
      forms::prompts().messageBox("Item could not be removed.", forms::MsgButtons::Ok, forms::MsgIcon::Information);
    }
  }
  UpdateImage();
}

void DataBurnerForm::RemoveAll() {
  if (mobjRootFolder) mobjRootFolder->Clear();
  shell().ProgressBarCapacityVal(0, kGreen);
}

void DataBurnerForm::nodeClick(QTreeWidgetItem* node) { listFolderFiles(CompilationView::keyOf(node)); }

void DataBurnerForm::listFolderFiles(const QString& path) {
  if (!lvwImageFiles || !mobjRootFolder) return;
  setCursor(Qt::WaitCursor);
  // The rows come back one at a time through onFileListed, which appends them, so the old ones
  // must go first or files would show twice.
  lvwImageFiles->clear();
  mobjRootFolder->ListFolder(path);
  unsetCursor();
}

// The common end of the editing commands: lists the selected folder again, opens its node and
// recomputes the space. The folder nodes themselves are kept up to date by the engine events, not
// here.
void DataBurnerForm::UpdateImage() {
  if (tvwFolders) {
    QTreeWidgetItem* node = selectedNode(tvwFolders);
    // With nothing selected, the root folder is listed.
    if (!node) node = tvwFolders->itemByKey(kRootKey);
    if (node) {
      listFolderFiles(CompilationView::keyOf(node));
      node->setExpanded(true);
    }
  }
  showSpaceStatus();
}

// ---- engine events -------------------------------------------------------------

void DataBurnerForm::onFolderAdded(const ImageItem& item) {
  if (item.IsFolder && tvwFolders) {
    // An event about a node that is not there is ignored.
    if (QTreeWidgetItem* parent = tvwFolders->itemByKey(item.ParentFolder().ImagePath)) {
      auto* node = new QTreeWidgetItem(parent, {item.Name});
      CompilationView::setKey(node, item.ImagePath);
      node->setIcon(0, folderIcon());
      node->setFlags(node->flags() | Qt::ItemIsEditable);
      shell().setStatusText("Adding...." + item.ImagePath);
    }
  }
  // Keeps the window alive during a long add. Other handlers can run at this point, so code that
  // adds items must check its pointers again afterwards, as addDroppedFiles does for each path.
  QCoreApplication::processEvents();
}

void DataBurnerForm::onItemRemoved(const ImageItem& item) {
  if (!item.IsFolder || !tvwFolders) return;
  // Deleting a node takes it out of the tree along with its subfolders. Later events about those
  // find no node and do nothing.
  if (QTreeWidgetItem* node = tvwFolders->itemByKey(item.ImagePath)) delete node;
}

void DataBurnerForm::onItemRenamed(const ImageItem& item) {
  if (!item.IsFolder || !tvwFolders) return;
  // The node is still filed under its old path, so that is what the lookup uses. Only this node
  // gets a new key: a subfolder's key changes only with an event of its own.
  if (QTreeWidgetItem* node = tvwFolders->itemByKey(item.PreviousPath)) CompilationView::setKey(node, item.ImagePath);
}

void DataBurnerForm::onFileListed(const ImageItem& item) {
  // Folders are left out of the list, since they have their nodes in the tree.
  if (!item.IsFolder && lvwImageFiles) addFileRow(item);
}

void DataBurnerForm::addFileRow(const ImageItem& item) {
  auto* row = new QTreeWidgetItem(lvwImageFiles, {item.Name});
  CompilationView::setKey(row, item.ImagePath);
  row->setFlags(row->flags() | Qt::ItemIsEditable);
  // An item without a source path has no file on disk to take an icon from, so it gets the one
  // from the install folder. If the chosen file does not exist, the generic file icon is used.
  const QString iconFile = item.SourcePath.isEmpty() ? mInstallDir + "/images/VantiroFile.ico" : item.SourcePath;
  const forms::NameOnlyIconProvider& icons = forms::fileIcons();
  row->setIcon(0, QFileInfo::exists(iconFile) ? icons.icon(QFileInfo(iconFile)) : icons.icon(QFileIconProvider::File));
  const double kilobytes = item.Size / 1024.0;
  QLocale grouped;
  // Clearing this option brings the thousands separators back even if the default locale leaves
  // them out.
  grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
  // Rounded to the nearest whole number: 1234567 bytes are 1205.6 KB and show as "1,206 KB" in an
  // English locale, while a file of 500 bytes shows as "0 KB".
  row->setText(1, grouped.toString(std::round(kilobytes), 'f', 0) + " KB");
  row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  // The C locale keeps the date and its AM or PM the same whatever language the system uses.
  row->setText(2, QLocale::c().toString(item.FileDate, "MM/dd/yyyy hh:mm:ss AP"));
  // Tested on the unrounded size each time a row is made, so the message comes again whenever the
  // folder is listed anew.
  if (shell().currentRunMode() == QLatin1String("data_disc") && kilobytes > kLargeFileKB) {
    forms::prompts().messageBox("Files larger than 4.2GB (4404019.2 KB) have to be burned as a UDF Data Disc",
                                forms::MsgButtons::Ok, forms::MsgIcon::Information, "Warning");
  }
}

// The engine's question is answered with yes without asking the user.
void DataBurnerForm::onConfirmRequest(const QString&, bool& answer) { answer = true; }

// ---- space status ---------------------------------------------------------------

double DataBurnerForm::requiredBytes() const { return mobjDataImage ? mobjDataImage->RequiredBytes() : 0.0; }

// Free space on the disc less what the compilation needs, for the status line and the meter. With
// 700 MB free and 300 MB used it shows 400 MB. With 800 MB used it shows 0 MB, yet the disc still
// counts as ready, and the meter gets 114 percent.
void DataBurnerForm::showSpaceStatus() {
  double free = 0;
  if (mobjDevice && mobjDataImage) {
    // The disc is read again first, so that the free blocks are those of the disc now in the
    // drive.
    mobjDevice->RefreshDisc(true);
    free = static_cast<double>(mobjDevice->FreeBlocks(true)) * mobjDataImage->BlockSize();
  }
  const double used = requiredBytes();
  double remaining = free - used;
  if (remaining < 1) remaining = 0;
  const QString usedText = "Used Space: " + FormatBytesAsMB(used) + "   Free Space: ";
  // Without a device or an image free is still 0 here, so that case is reported like a disc with
  // no room left.
  if (free == 0) {
    shell().setStatusText(usedText + FormatBytesAsMB(free) + " - Load an Empty Disc");
    mIsDiscReady = false;
  } else {
    shell().setStatusText(usedText + FormatBytesAsMB(remaining));
    mIsDiscReady = true;
  }
  // Without a result the last percentage stays, so the meter does not move when there is no free
  // space to measure against.
  if (const auto percent = capacityPercentOf(used, free)) mCapacityPercent = *percent;
  updateCapacityMeter();
}

void DataBurnerForm::updateCapacityMeter() {
  // Exactly 100 still fits and stays green. Above that the bar stops at 100, and only the red
  // colour tells that the compilation is too large.
  if (mCapacityPercent <= 100) {
    shell().ProgressBarCapacityVal(mCapacityPercent, kGreen);
  } else {
    shell().ProgressBarCapacityVal(100, kRed);
  }
}

}  // namespace vantiro::shell
