/*
 * Shows a folder tree and a file list side by side under a small toolbar, with a draggable
 * splitter between them. The tree's current item decides the folder: going up, double-clicking a
 * folder and restoring the last path all go through setCurrentFolder, and the handler on the
 * tree's selection then points the list at the same place. onLoad builds the controls, connects
 * that handler and only then restores the stored folder and view style, which onUnload writes
 * back. Positions are worked out in twips, and SizeControls lays the pane out after a resize or at
 * the end of a splitter drag.
 */
#include "vantiro/shell/form_file_browser.h"

#include "vantiro/core/settings_store.h"
#include "vantiro/core/stored_text.h"
#include "vantiro/core/twips.h"
#include "vantiro/forms/file_icons.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/system_info.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>

#include <cmath>

namespace vantiro::shell {

namespace {

using core::pixelsToTwips;
using core::twipsToPixels;

constexpr double kToolbarHeight = 450;  // twips; the tree and list start below it
// SizeControls repeats this width as the literal 40 in the list's left edge, so the two have to
// change together.
constexpr double kSplitterWidth = 40;

// The list's view style for each stored code; the list never uses style 1.
constexpr int kStyleOfCode[] = {0, 4, 2, 3};

// Views that only ever offer a copy when their items are dragged out: a move
// would let the drop target's answer remove the user's files.
class CopyDragTreeView : public QTreeView {
 public:
  using QTreeView::QTreeView;

 protected:
  void startDrag(Qt::DropActions) override { QTreeView::startDrag(Qt::CopyAction); }
};

class CopyDragListView : public QListView {
 public:
  using QListView::QListView;

 protected:
  void startDrag(Qt::DropActions) override { QListView::startDrag(Qt::CopyAction); }
};

QRect twipsRect(double left, double top, double width, double height) {
  return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

}  // namespace

FormFileBrowser::FormFileBrowser(MainForm& main) : main_(main) {}

FormFileBrowser::~FormFileBrowser() = default;

void FormFileBrowser::onLoad() {
  setWindowTitle("Explorer");
  Toolbar2 = new QToolBar(this);
  Toolbar2->setObjectName("Toolbar2");
  Toolbar2->setIconSize(QSize(16, 16));
  QAction* up = Toolbar2->addAction(style()->standardIcon(QStyle::SP_FileDialogToParent), QString());
  up->setData("btnUpOneLevel");
  QAction* views = Toolbar2->addAction(style()->standardIcon(QStyle::SP_FileDialogListView), QString());
  views->setData("btnViews");
  // One handler serves both buttons and tells them apart by the action's data, so the captions set
  // further down can change without affecting it.
  connect(Toolbar2, &QToolBar::actionTriggered, this,
          [this](QAction* button) { toolbarButtonClicked(button->data().toString()); });

  // Icons and types by name, set before a folder is read: the pane never opens the files it lists.
  treeModel_ = new QFileSystemModel(this);
  treeModel_->setIconProvider(&forms::fileIcons());
  treeModel_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot | QDir::Hidden);
  treeModel_->setReadOnly(true);
  treeModel_->setRootPath("/");
  listModel_ = new QFileSystemModel(this);
  listModel_->setIconProvider(&forms::fileIcons());
  listModel_->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  listModel_->setReadOnly(true);

  PTxShTree = new CopyDragTreeView(this);
  PTxShTree->setObjectName("PTxShTree");
  PTxShTree->setModel(treeModel_);
  // Column 0 holds the name; the remaining columns (size, type, date) are hidden so the tree shows
  // names alone.
  for (int column = 1; column < treeModel_->columnCount(); ++column) PTxShTree->hideColumn(column);
  PTxShTree->setHeaderHidden(true);
  PTxShTree->setIndentation(19);
  PTxShList = new CopyDragListView(this);
  PTxShList->setObjectName("PTxShList");
  PTxShList->setModel(listModel_);
  PTxShList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{PTxShTree, PTxShList}) {
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setDefaultDropAction(Qt::CopyAction);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
  // A double-clicked folder is opened through the tree, which keeps both views on the same folder.
  // Files are ignored here.
  connect(PTxShList, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    if (listModel_->isDir(index)) setCurrentFolder(listModel_->filePath(index));
  });

  imgSplitter = new QWidget(this);
  imgSplitter->setObjectName("imgSplitter");
  imgSplitter->setCursor(Qt::SplitHCursor);
  // A plain QWidget has no signals for the mouse, so the drag is handled in eventFilter.
  imgSplitter->installEventFilter(this);
  // The grey bar that follows the mouse during a drag. It stays hidden otherwise, and the views
  // keep their sizes until the button is released.
  picSplitter = new QWidget(this);
  picSplitter->setObjectName("picSplitter");
  picSplitter->setAutoFillBackground(true);
  QPalette grey = picSplitter->palette();
  grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  picSplitter->setPalette(grey);
  picSplitter->hide();

  if (GetShellLibMajorVersion() < 6) show();
  // Flat, captions beside the icons, one row.
  Toolbar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  up->setText("Up One Level");
  views->setText("Change View");

  const double mainWidth = pixelsToTwips(main_.width());
  const double mainHeight = pixelsToTwips(main_.height());
  // Takes roughly the right half of the main window. With a main window of 11550 by 7200 twips,
  // the left edge is 5775 - 90 = 5685, the width 5775 - 100 = 5675 and the height 7200 - 2325 =
  // 4875.
  setGeometry(twipsRect(mainWidth / 2 - 90, 0, mainWidth / 2 - 100, mainHeight - 2325));

  // The list follows the tree's selection.
  connect(PTxShTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // When the tree loses its current item, the list stays on the folder it last showed.
            if (!current.isValid()) return;
            const QString path = treeModel_->filePath(current);
            listModel_->setRootPath(path);
            PTxShList->setRootIndex(listModel_->index(path));
          });

  core::SettingsStore settings;
  const QString lastPath = settings.getSetting(kSettingsSection, "BrowserLastPath", QDir::homePath());
  // Must come after the connection above: the change of the tree's current item is what gives the
  // list its folder. A stored path that is no longer a folder falls back to the home folder.
  setCurrentFolder(QFileInfo(lastPath).isDir() ? lastPath : QDir::homePath());

  // A stored style that is no number leaves the code at 0.
  const auto stored = core::parseStoredNumber(settings.getSetting(kSettingsSection, "BrowserListViewStyle", "3"));
  // The finite and range checks come before the cast, because converting a NaN or an oversized
  // double to int is undefined. Halves round to the even number, so a stored 2.5 gives code 2.
  viewStyleCode_ = stored && std::isfinite(*stored) && std::fabs(*stored) < 32768
                       ? static_cast<int>(core::roundHalfEven(*stored))
                       : 0;
  // A code outside the table, such as 7, leaves the list style as it is. viewStyleCode_ still
  // keeps the 7, and onUnload stores it again unless changeView has replaced it.
  setListViewStyle(viewStyleCode_ >= 0 && viewStyleCode_ <= 3 ? kStyleOfCode[viewStyleCode_] : listStyle_);
  QCoreApplication::processEvents();
}

void FormFileBrowser::onUnload(bool& cancel) {
  // With no project showing, cancel is left untouched and no settings are stored.
  if (main_.formShowing.isNull()) return;
  cancel = !main_.formShowing->mblnUnloadOk;
  // MainForm::resizeTheForms does not tile while this flag is set and a project is showing, so
  // clearing it lets tiling resume.
  main_.mdiUnloading = false;
  const auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  // Inside the MDI area the minimized state belongs to the surrounding frame, otherwise to the
  // form itself. Nothing is stored while minimized.
  if (frame ? frame->isMinimized() : isMinimized()) return;
  core::SettingsStore settings;
  settings.saveSetting(kSettingsSection, "BrowserListViewStyle", QString::number(viewStyleCode_));
  settings.saveSetting(kSettingsSection, "BrowserLastPath", currentFolder());
}

// Reads the folder from the list's root, which trails the tree's current item through the handler
// in onLoad.
QString FormFileBrowser::currentFolder() const { return listModel_->filePath(PTxShList->rootIndex()); }

void FormFileBrowser::setCurrentFolder(const QString& path) {
  const QModelIndex index = treeModel_->index(QDir::cleanPath(path));
  // A path the model cannot find changes nothing, so both views stay where they are.
  if (!index.isValid()) return;
  PTxShTree->setCurrentIndex(index);
  PTxShTree->scrollTo(index);
}

void FormFileBrowser::goUp() {
  QDir folder(currentFolder());
  // cdUp fails at the root, and the current folder is then kept.
  if (folder.cdUp()) setCurrentFolder(folder.absolutePath());
}

void FormFileBrowser::changeView() {
  // Switches on the style but stores a code, which kStyleOfCode turns back into a style. Repeated
  // clicks go through styles 0, 2, 3, 4 and back to 0; from style 3, for example, code 1 is
  // chosen, which gives style 4.
  switch (listStyle_) {
    case 0: viewStyleCode_ = 2; break;
    case 2: viewStyleCode_ = 3; break;
    case 3: viewStyleCode_ = 1; break;
    default: viewStyleCode_ = 0; break;
  }
  setListViewStyle(kStyleOfCode[viewStyleCode_]);
}

// 0 large icons, 4 small icons, 2 a list in columns, 3 a list of one column.
void FormFileBrowser::setListViewStyle(int style) {
  listStyle_ = style;
  const bool icons = style == 0 || style == 4;
  PTxShList->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
  PTxShList->setIconSize(style == 0 ? QSize(48, 48) : QSize(16, 16));
  // An empty size turns the fixed grid off, so small items take only the room they need.
  PTxShList->setGridSize(style == 0 ? QSize(96, 80) : QSize());
  // Filling from top to bottom gives several columns when wrapping is on (style 2) and a single
  // one when it is off (style 3).
  PTxShList->setFlow(style == 2 || style == 3 ? QListView::TopToBottom : QListView::LeftToRight);
  PTxShList->setWrapping(style != 3);
  PTxShList->setResizeMode(QListView::Adjust);
  PTxShList->setMovement(QListView::Static);  // icons auto-arranged
  // Has to follow setMovement: making the items static also switches dragging off, and files could
  // then no longer be dragged out.
  PTxShList->setDragEnabled(true);
}

void FormFileBrowser::toolbarButtonClicked(const QString& key) {
  if (key == "btnUpOneLevel") goUp();
  if (key == "btnViews") changeView();
}

double FormFileBrowser::paneWidthTwips() const { return pixelsToTwips(width()); }

// Lays out the whole pane around a split at x twips and writes the clamped value back to the
// caller. In a pane 6000 wide with x = 3000, the list starts at 3040 and is 6000 - 3140 = 2860
// wide, which leaves 100 twips free at the right.
void FormFileBrowser::SizeControls(float& x) {
  const double paneWidth = paneWidthTwips();
  if (x < 1500) x = 1500;
  // This upper limit is applied last and so wins in a narrow pane: at 2000 twips wide, x ends up
  // as 500 and not 1500.
  if (x > paneWidth - 1500) x = static_cast<float>(paneWidth - 1500);
  const double height = pixelsToTwips(this->height()) - kToolbarHeight;
  Toolbar2->setGeometry(twipsRect(0, 0, paneWidth, kToolbarHeight));
  PTxShTree->setGeometry(twipsRect(0, kToolbarHeight, x, height));
  imgSplitter->setGeometry(twipsRect(x, kToolbarHeight, kSplitterWidth, height));
  PTxShList->setGeometry(twipsRect(x + 40, kToolbarHeight, paneWidth - (x + 140), height));
}

void FormFileBrowser::resizeEvent(QResizeEvent* event) {
  forms::FormWidget::resizeEvent(event);
  // Resize events can arrive before onLoad has created the controls that SizeControls moves.
  if (!isLoaded() || !PTxShTree) return;
  // Each resize puts the split back in the middle; a position reached by dragging is not kept.
  float x = static_cast<float>(paneWidthTwips() / 2);
  SizeControls(x);
}

bool FormFileBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (watched != imgSplitter) return forms::FormWidget::eventFilter(watched, event);
  const double splitterLeft = pixelsToTwips(imgSplitter->x());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      picSplitter->setGeometry(imgSplitter->x(), imgSplitter->y(), std::max(1, imgSplitter->width() / 2),
                               twipsToPixels(pixelsToTwips(imgSplitter->height()) - 20));
      picSplitter->show();
      picSplitter->raise();
      splitterMoving = true;
      return true;
    case QEvent::MouseMove:
      if (splitterMoving) {
        // The mouse position is relative to imgSplitter, which stays put during the drag, so
        // adding its left edge gives a position in the pane.
        const double position = splitterLeft + pixelsToTwips(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        const double paneWidth = paneWidthTwips();
        // The bar may come within 500 twips of either side, closer than SizeControls allows.
        // Released at 700, the split therefore lands at 1500.
        const double barLeft = position < 500 ? 500 : position > paneWidth - 500 ? paneWidth - 500 : position;
        picSplitter->move(twipsToPixels(barLeft), picSplitter->y());
      }
      return true;
    case QEvent::MouseButtonRelease: {
      // A release without a press that started a drag is swallowed and leaves the layout alone.
      if (!splitterMoving) return true;
      float x = static_cast<float>(pixelsToTwips(picSplitter->x()));
      SizeControls(x);
      picSplitter->hide();
      splitterMoving = false;
      return true;
    }
    default: return forms::FormWidget::eventFilter(watched, event);
  }
}

}  // namespace vantiro::shell
