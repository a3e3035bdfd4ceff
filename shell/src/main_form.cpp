#include "vantiro/shell/main_form.h"

#include "vantiro/core/part_file.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/core/twips.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/mdi_tiler.h"
#include "vantiro/forms/printable_text.h"
#include "command_router.h"
#include "project_switcher.h"
#include "vantiro/shell/capacity_bar.h"
#include "vantiro/shell/form_file_browser.h"
#include "vantiro/shell/form_new_project.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/project_kinds.h"
#include "vantiro/shell/system_info.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace vantiro::shell {

namespace {

using core::pixelsToTwips;
using core::twipsToPixels;

// Window rectangle keys and their defaults, in twips, in the order restored.
struct Side {
  const char* key;
  float defaultTwips;
};
constexpr Side kSides[] = {{"MainLeft", 400}, {"MainTop", 400}, {"MainWidth", 11550}, {"MainHeight", 7200}};
enum SideIndex { Left, Top, Width, Height };

constexpr std::uint32_t kCapacityBack = 0xC0C0C0;
constexpr std::uint32_t kCapacityGreen = 0xC000;

// Twips as a pixel coordinate; nothing when the value cannot be one.
std::optional<int> pixelsOf(float twips) {
  const double pixels = static_cast<double>(twips) / core::kTwipsPerPixel;
  if (!std::isfinite(pixels) || std::fabs(pixels) > QWIDGETSIZE_MAX) return std::nullopt;
  return twipsToPixels(twips);
}

}  // namespace

MainForm::MainForm()
    : switcher_(std::make_unique<ProjectSwitcher>(*this)), router_(std::make_unique<CommandRouter>(*this)) {
  // The main window's own child windows.
  forms::forms().registerForm("FormFileBrowser", [this] { return new FormFileBrowser(*this); });
  forms::forms().registerForm("FormNewProject", [this] { return new FormNewProject(*this); });
}

MainForm::~MainForm() = default;

void MainForm::onInitialize() {
  createTempFolder();
  deleteOldLog();
  WriteLog(QString(48, '-'));
  WriteLog(QString(17, ' ') + "Vantiro Log");
  WriteLog(QString(48, '-'));
  WriteLog(QString());
  WriteLog("Initialize");
  isShutDown = false;
  setWindowTitle(kCaption);
  ensureLoaded();  // the caption is the window's first use: it loads here
  WriteLog(kCaption);
  mdiUnloading = false;
  fileSystemVal = 3;
  isDao = false;
  getLastPosition();
  WriteLog("getLastPosition");
  getSettings();
  WriteLog("getSettings");
}

void MainForm::onLoad() {
  buildControls();
  router_->connectCommands();
  // Design-time rectangle, until the stored one is restored.
  move(twipsToPixels(kSides[Left].defaultTwips), twipsToPixels(kSides[Top].defaultTwips));
  resize(twipsToPixels(kSides[Width].defaultTwips), twipsToPixels(kSides[Height].defaultTwips));

  osType = std::make_unique<DetectOsType>();
  WriteLog("OS Type " + osType->WindowsName());
  if (GetShellLibMajorVersion() < 6) show();
  setToolbarFlatStyle(Toolbar1, false, true);
  setToolbarButtonCaption(Toolbar1, 1, "Start");
  setToolbarButtonCaption(Toolbar1, 2, "Browser");
  setToolbarButtonCaption(Toolbar1, 4, "Remove");
  setToolbarButtonCaption(Toolbar1, 5, "Remove All");
  setToolbarButtonCaption(Toolbar1, 6, "Burn Disc");
  setToolbarButtonCaption(Toolbar1, 7, "Support");
  WriteLog("ToolBar Set");
}

void MainForm::createTempFolder() {
  core::ensureTempRoot();
  // What a run killed outright left half-written in the user's folders.
  core::removeLeftoverPartFiles();
}

void MainForm::deleteOldLog() { deleteLogFile(); }

void MainForm::setToolbarFlatStyle(QToolBar* toolbar, bool listStyle, bool keepWrapable) {
  // Flat buttons with the caption under the icon, or beside it in list style.
  // A Qt toolbar never wraps its buttons onto a second row, so there is no
  // wrapping style to keep or drop.
  (void)keepWrapable;
  toolbar->setToolButtonStyle(listStyle ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
  for (QAction* action : toolbar->actions()) {
    if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action))) button->setAutoRaise(true);
  }
}

void MainForm::setToolbarButtonCaption(QToolBar* toolbar, int buttonIndex, const QString& caption) {
  const QList<QAction*> buttons = toolbar->actions();
  if (buttonIndex < 1 || buttonIndex > buttons.size()) return;
  buttons[buttonIndex - 1]->setText(caption);
}

void MainForm::getLastPosition() {
  for (int side = Left; side <= Height; ++side) {
    const auto twips = settings_.getSingle(kSettingsSection, kSides[side].key, kSides[side].defaultTwips);
    const auto pixels = twips ? pixelsOf(*twips) : std::nullopt;
    // A value that is no number (or no size) ends the restoring at its key.
    if (!pixels || (side >= Width && *pixels < 0)) return;
    switch (side) {
      case Left: move(*pixels, y()); break;
      case Top: move(x(), *pixels); break;
      case Width: resize(*pixels, height()); break;
      case Height: resize(width(), *pixels); break;
    }
    restoredTwips_[side] = *twips;
  }
}

void MainForm::saveWindowRectangle() {
  const int pixels[] = {x(), y(), width(), height()};
  for (int side = Left; side <= Height; ++side) {
    const auto& restored = restoredTwips_[side];
    const bool unmoved = restored && pixelsOf(*restored) == pixels[side];
    const float twips = unmoved ? *restored : static_cast<float>(pixelsToTwips(pixels[side]));
    settings_.saveSingle(kSettingsSection, kSides[side].key, twips);
  }
}

void MainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (isLoaded()) resizeTheForms();
}

// The project shown at start-up was loaded while the window was hidden, where
// nothing can be tiled; the first show tiles it.
void MainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (isLoaded() && !event->spontaneous()) resizeTheForms();
}

void MainForm::resizeTheForms() {
  Picture1->setFixedHeight(twipsToPixels(300));
  const double barWidthTwips = pixelsToTwips(width()) - 130;
  // A negative width cannot be set; the layout ends here.
  if (barWidthTwips < 0) return;
  ProgressBarCapacity->setGeometry(twipsToPixels(100), twipsToPixels(85), twipsToPixels(barWidthTwips),
                                   twipsToPixels(120));

  QAction* viewHorizontal = menuItem("mnuViewHorizontal");
  viewHorizontal->setChecked(settings_.getBool(kSettingsSection, viewHorizontal->text(), false));
  const auto direction = viewHorizontal->isChecked() ? forms::TileDirection::Horizontal
                                                     : forms::TileDirection::Vertical;
  if (formShowing.isNull()) {
    forms::tileSubWindows(*mdiArea_, direction);
  } else if (!mdiUnloading) {
    activateProjectWindow();
    forms::tileSubWindows(*mdiArea_, direction);
  }
}

void MainForm::activateProjectWindow() {
  if (formShowing.isNull()) return;
  if (auto* frame = qobject_cast<QMdiSubWindow*>(formShowing->parentWidget())) {
    mdiArea_->setActiveSubWindow(frame);
  }
}

void MainForm::closeEvent(QCloseEvent* event) {
  event->setAccepted(closeMainWindow());
  if (event->isAccepted()) emit closed();
}

// An MDI area does not ask its children before it closes, so the close runs
// explicitly: the main window's query-unload, then every child is asked and
// unloaded, then the main window's own unload.
bool MainForm::closeMainWindow() {
  mdiUnloading = true;

  QList<forms::Form*> children;
  for (QMdiSubWindow* frame : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
    if (auto* child = dynamic_cast<forms::Form*>(frame->widget()); child && !child->isUnloaded()) {
      children.append(child);
    }
  }
  for (forms::Form* child : children) {
    if (!forms::forms().queryUnload(child, forms::UnloadMode::MdiForm)) return false;
  }
  for (forms::Form* child : children) {
    if (!forms::forms().unload(child, forms::UnloadMode::MdiForm, true)) return false;
  }

  if (formShowing.isNull()) {
    mdiUnloading = false;
    return false;
  }
  if (!formShowing->mblnUnloadOk) return false;

  unloadOtherWindowsAndSave();
  return true;
}

void MainForm::unloadOtherWindowsAndSave() {
  // Every other open window, the last opened first.
  const QList<forms::Form*> open = forms::forms().loadedForms();
  for (qsizetype i = open.size() - 1; i >= 0; --i) {
    if (open[i] != this) forms::forms().unload(open[i]);
  }
  if (!isMinimized()) saveWindowRectangle();
}

void MainForm::endProgram() {
  if (ending_) return;
  ending_ = true;
  Cancel();
  // The request may arrive inside a job's own message pump: the job winds
  // down on its way back out, so the windows close from the event loop.
  QTimer::singleShot(0, this, &MainForm::finishEnding);
}

void MainForm::finishEnding() {
  // A job is still on its way out: its command has not returned (the audio
  // converter's loop), the form keeps the window from closing, or its burn
  // or rip has yet to report its end (and run its cancelled ending).
  // A prompt it shows on the way is answered as its close box would answer
  // it, so no question waits for a user who is leaving; look again shortly.
  const bool jobWindingDown =
      router_->isRunningCommand() ||
      (formShowing && !formShowing->isUnloaded() && (!formShowing->mblnUnloadOk || formShowing->isJobRunning()));
  if (jobWindingDown) {
    if (auto* prompt = qobject_cast<QDialog*>(QApplication::activeModalWidget())) prompt->reject();
    QTimer::singleShot(100, this, &MainForm::finishEnding);
    return;
  }
  // Close refuses while no project is current; the program ends all the same.
  if (!closeMainWindow()) unloadOtherWindowsAndSave();
  hide();
  emit closed();
}

void MainForm::resetStatus() {
  statusPanel1_->setText(QString());
  ProgressBarCapacityVal(0, kCapacityGreen);
}

void MainForm::ProgressBarCapacityVal(int value, std::uint32_t colour) {
  DrawPercentBar(*ProgressBarCapacity, value, kCapacityBack, colour);
}

void MainForm::Cancel() {
  // A form's Cancel may unload its status dialog, and that dialog's unload
  // asks to cancel again: the same request, which the form gets only once.
  // A form already unloaded (the main window closing) has nothing to cancel.
  if (formShowing.isNull() || formShowing->isUnloaded() || cancelling_) return;
  const QScopedValueRollback<bool> busy(cancelling_, true);
  routeCommand("Cancel");
}

bool MainForm::isMainWindowVisible() const { return isVisible(); }

void MainForm::setMainWindowVisible(bool visible) { setVisible(visible); }

QString MainForm::statusText(int panel) const { return panel == 1 ? statusPanel1_->text() : QString(); }

void MainForm::setStatusText(const QString& text, int panel) {
  // Status texts carry file names and what the kits read from files.
  if (panel == 1) statusPanel1_->setText(forms::printableText(text));
}

bool MainForm::isToolbarEnabled() const { return Toolbar1->isEnabled(); }

void MainForm::setToolbarEnabled(bool enabled) { Toolbar1->setEnabled(enabled); }

void MainForm::popupEditMenu(const QPoint& globalPosition) {
  setTopMenuEnabled(mnuEdit, true);
  mnuEdit->exec(globalPosition);
}

void MainForm::setMenuItemEnabled(const QString& name, bool enabled) {
  for (QMenu* menu : {mnuFile, mnuEdit, mnuSettings, mnuFileSystem, mnuHelp}) {
    if (menu->objectName() == name) return setTopMenuEnabled(menu, enabled);
  }
  if (QAction* item = menuItem(name)) item->setEnabled(enabled);
}

void MainForm::setMenuItemVisible(const QString& name, bool visible) {
  if (QAction* item = menuItem(name)) item->setVisible(visible);
}

// ---- projects: each show method opens its kind of the catalogue -------------

void MainForm::showKind(const char* key) { switcher_->show(*kindOfKey(key)); }
void MainForm::showChooserKind(const char* caption) { switcher_->show(*kindOfCaption(caption)); }

void MainForm::showIsoViewer() { showKind("iso_viewer"); }
void MainForm::showDataDisc() { showKind("data_disc"); }
void MainForm::showVideoDisc() { showKind("video_disc"); }
void MainForm::showUdfDataDisc() { showKind("udf_data_disc"); }
void MainForm::showIso9660Disc() { showKind("ISO9660_disc"); }
void MainForm::showAudioConverter() { showKind("audio_converter"); }
void MainForm::showAudioCdBurner() { showKind("audio_cd_burner"); }
void MainForm::showMp3Disc() { showKind("mp3_disc"); }
void MainForm::showWmaDisc() { showKind("wma_disc"); }
void MainForm::showDataDiscOpenImg() { showChooserKind("Open IMG"); }
void MainForm::showDataDiscOpenIso() { showChooserKind("Open ISO"); }
void MainForm::showIsoDisc() { showKind("iso_disc"); }
void MainForm::showImgDisc() { showKind("img_disc"); }
void MainForm::showDataDiscBootable() { showChooserKind("Boot CD/DVD"); }
void MainForm::showAudioCdCopier() { showKind("audio_cd_copier"); }
void MainForm::showRawDiscImage() { showKind("raw_disc_image"); }
void MainForm::showCopyDataDisc() { showKind("copy_data_disc"); }
void MainForm::showVideo2AudioConverter() { showKind("video_2_audio_converter"); }
void MainForm::showVideoConverter() { showKind("video_converter"); }
void MainForm::showVideoDvdConverter() { showKind("video_dvd_converter"); }
void MainForm::showBinBurner() { showKind("bin_burner"); }
void MainForm::showEraseDisc() { showKind("erase_disc"); }

void MainForm::showProject(const QString& runModeKey) {
  if (const ProjectKind* kind = kindOfKey(runModeKey)) switcher_->show(*kind);
}

void MainForm::switchProjectByCaption() {
  if (const ProjectKind* kind = kindOfCaption(newProjectSelected)) switcher_->show(*kind);
}

void MainForm::unLoadAllForms() { switcher_->unloadAll(); }

void MainForm::routeCommand(const QString& command) { router_->routeCommand(command); }

void MainForm::toolbarButtonClicked(const QString& caption) { router_->toolbarButtonClicked(caption); }

void MainForm::openProjectChooser() {
  WriteLog("Load FormNewProject");
  auto* chooser = forms::forms().loadAs<forms::FormDialog>("FormNewProject");
  WriteLog("Before FormNewProject.Show 1");
  if (chooser) chooser->showModal();
  WriteLog("After FormNewProject.Show 1");
  switchProjectByCaption();
  WriteLog("After FormNewProject.Show 1");
}

}  // namespace vantiro::shell
