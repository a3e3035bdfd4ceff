// The main window's controls as designed: toolbar, menu bar, MDI area,
// capacity strip and status bar.
#include "vantiro/shell/main_form.h"

#include "vantiro/shell/capacity_bar.h"
#include "vantiro/shell/option_keys.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace vantiro::shell {

namespace {

// A status text on one line where the window is wide enough for it, and on
// more lines, rather than cut, where it is not: the status bar is held as
// tall as the text then is, anew when the panel's width or text changes (a
// new text asks the bar for a new layout).
class StatusPanel : public QLabel {
 public:
  explicit StatusPanel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }

  // The one line the text takes unwrapped: the status bar's height where it fits.
  QSize sizeHint() const override {
    return fontMetrics().size(Qt::TextSingleLine, text()).grownBy(contentsMargins());
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::LayoutRequest) holdBar();
    return QLabel::eventFilter(watched, event);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    if (parentWidget() != bar_) {
      bar_ = parentWidget();
      if (bar_) bar_->installEventFilter(this);
    }
    holdBar();
  }

 private:
  void holdBar() {
    if (!bar_ || width() <= 0) return;
    const int need = heightForWidth(width());
    const int least = need > sizeHint().height() ? bar_->height() - height() + need : 0;
    if (bar_->minimumHeight() != least) bar_->setMinimumHeight(least);
  }

  QWidget* bar_ = nullptr;
};

struct MenuEntry {
  const char* name;
  const char* caption;
  const char* shortcut;
  bool enabled;
};

}  // namespace

void MainForm::buildControls() {
  Toolbar1 = addToolBar(QString());
  Toolbar1->setObjectName("Toolbar1");
  Toolbar1->setMovable(false);
  Toolbar1->setIconSize(QSize(32, 32));
  // Seven buttons; button 3 is a separator. Load gives them their captions.
  QStyle* look = style();
  const std::optional<QStyle::StandardPixmap> buttons[] = {
      QStyle::SP_FileIcon,   QStyle::SP_DirIcon,  std::nullopt,
      QStyle::SP_TrashIcon,  QStyle::SP_DialogDiscardButton, QStyle::SP_DriveCDIcon,
      QStyle::SP_DialogHelpButton,
  };
  for (const auto& icon : buttons) {
    if (icon) {
      Toolbar1->addAction(look->standardIcon(*icon), QString());
    } else {
      Toolbar1->addSeparator();
    }
  }

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  mdiArea_ = new QMdiArea(central);
  mdiArea_->setObjectName("mdiArea");
  // A project window kept taller or wider than the area by its minimum size
  // is scrolled into sight.
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  column->addWidget(mdiArea_, 1);
  Picture1 = new QWidget(central);
  Picture1->setObjectName("Picture1");
  column->addWidget(Picture1);
  ProgressBarCapacity = new CapacityBar(Picture1);
  ProgressBarCapacity->setObjectName("ProgressBarCapacity");
  setCentralWidget(central);

  statusPanel1_ = new StatusPanel(this);
  statusPanel1_->setObjectName("sbrStatusPanel1");
  QStatusBar* sbrStatus = statusBar();
  sbrStatus->setObjectName("sbrStatus");
  sbrStatus->addWidget(statusPanel1_, 1);

  buildMenus();
}

void MainForm::buildMenus() {
  QMenuBar* bar = menuBar();
  auto addMenu = [&](const char* name, const char* caption, std::initializer_list<MenuEntry> entries) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menuItems_.insert(name, menu->menuAction());
    for (const MenuEntry& e : entries) {
      QAction* item = menu->addAction(e.caption);
      item->setObjectName(e.name);
      if (e.shortcut) item->setShortcut(QKeySequence(e.shortcut));
      item->setEnabled(e.enabled);
      menuItems_.insert(e.name, item);
    }
    return menu;
  };

  mnuFile = addMenu("mnuFile", "&File",
                    {{"mnuNewProject", "Start", "Ctrl+N", true},
                     {"mnuBurnDisc", "Burn Disc", "Ctrl+B", true},
                     {"mnuBurnDiscFromISO", "Burn Disc From ISO, IMG", "Ctrl+I", false},
                     {"mnuOpenISOImage", "View ISO Image", "Ctrl+O", false},
                     {"mnuSaveAsISO", "Save as ISO", "Ctrl+S", true},
                     {"mnuClose", "Close", "Ctrl+C", true}});
  mnuEdit = addMenu("mnuEdit", "&Edit",
                    {{"mnuRemove", "Remove", "Del", true},
                     {"mnuRemoveAll", "Remove All", "Ctrl+R", true},
                     {"mnuRename", "Rename", "F2", true},
                     {"mnuNewFolder", "New Folder", "Ctrl+F", true},
                     {"mnuRefresh", "Import Last Session", "F5", true}});

  mnuSettings = addMenu("mnuSettings", "&Settings", {});
  for (const OptionItem& option : kOptionItems) {
    if (QString(option.name) == "mnuViewHorizontal") {
      QAction* bootable = mnuSettings->addAction("Bootable CD/DVD");
      bootable->setObjectName("mnuBootableCD");
      bootable->setEnabled(false);
      menuItems_.insert("mnuBootableCD", bootable);
    }
    QAction* item = mnuSettings->addAction(option.caption);
    item->setObjectName(option.name);
    item->setCheckable(true);
    menuItems_.insert(option.name, item);
    optionItems_.append(item);
    connect(item, &QAction::triggered, this, [this, item] { optionItemClicked(item); });
  }

  mnuFileSystem = addMenu("mnuFileSystem", "&FileNames", {});
  for (const FileSystemItem& choice : kFileSystemItems) {
    QAction* item = mnuFileSystem->addAction(choice.caption);
    item->setObjectName(choice.name);
    item->setCheckable(true);
    menuItems_.insert(choice.name, item);
    fileSystemItems_.append(item);
    connect(item, &QAction::triggered, this, [this, item] { fileSystemItemClicked(item); });
  }
  fileSystemItems_.last()->setEnabled(false);

  mnuHelp = addMenu("mnuHelp", "&Help",
                    {{"mnuSupport", "Support", "F1", true},
                     {"mnuLog", "Show Log", nullptr, true},
                     {"mnuFAQ", "FAQ", nullptr, true}});

  for (QMenu* menu : {mnuFile, mnuEdit, mnuSettings, mnuFileSystem, mnuHelp}) setTopMenuEnabled(menu, false);
}

void MainForm::setTopMenuEnabled(QMenu* menu, bool enabled) {
  // Qt ignores the shortcut keys of items in a disabled menu, as the menu bar always did.
  menu->menuAction()->setEnabled(enabled);
}

QAction* MainForm::menuItem(const QString& name) const { return menuItems_.value(name); }

}  // namespace vantiro::shell
