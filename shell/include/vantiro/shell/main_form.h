#pragma once

#include "vantiro/core/settings_store.h"
#include "vantiro/forms/form.h"
#include "vantiro/shell/detect_os_type.h"
#include "vantiro/shell/project_form.h"
#include "vantiro/shell/shell_api.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace vantiro::shell {

class CapacityBar;
class CommandRouter;
class ProjectSwitcher;

// The main window: toolbar, menu bar, the MDI area with the file browser pane
// and the current project form, the capacity strip and the status bar.
class MainForm : public QMainWindow, public forms::Form, public ShellApi {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Vantiro Video Converter - v1.2";

  MainForm();
  ~MainForm() override;

  QWidget* widget() override { return this; }

  // Turn the computer off when the running job ends.
  bool isShutDown = false;
  // The current project form; every routed command goes to it.
  QPointer<ProjectForm> formShowing;
  // A close of the main window is under way.
  bool mdiUnloading = false;
  // The run-mode key of the current project.
  QString runMode;

  // Lays out the capacity strip and tiles the child windows.
  void resizeTheForms();

  QMdiArea* mdiArea() const { return mdiArea_; }
  QToolBar* toolbar() const { return Toolbar1; }
  CapacityBar* capacityBar() const { return ProgressBarCapacity; }
  // A menu or menu item by name ("mnuFile", "mnuDao", ...); the menus' own
  // entries in the menu bar are named after the menus.
  QAction* menuItem(const QString& name) const;

  // The project chooser hands its choice back here (Start).
  void setNewProjectSelected(const QString& caption) { newProjectSelected = caption; }
  void openProjectChooser();
  void switchProjectByCaption();

  // The show methods: each closes every project and dialog form and opens its
  // project with its menus, toolbar and forced options.
  void showIsoViewer();
  void showDataDisc();
  void showVideoDisc();
  void showUdfDataDisc();
  void showIso9660Disc();
  void showAudioConverter();
  void showAudioCdBurner();
  void showMp3Disc();
  void showWmaDisc();
  void showDataDiscOpenImg();
  void showDataDiscOpenIso();
  void showIsoDisc();
  void showImgDisc();
  void showDataDiscBootable();
  void showAudioCdCopier();
  void showRawDiscImage();
  void showCopyDataDisc();
  void showVideo2AudioConverter();
  void showVideoConverter();
  void showVideoDvdConverter();
  void showBinBurner();
  void showEraseDisc();
  void unLoadAllForms();

  // A routed command ("Remove", "Burn Disc", ...) passed on to the current
  // project form when the run mode lets it through.
  void routeCommand(const QString& command);
  // What a toolbar button with this caption does.
  void toolbarButtonClicked(const QString& caption);

  // Ends the program as Close does while a job runs (a termination signal):
  // the current form's job stops through its own Cancel; once the form lets
  // the window close, every window unloads, the window rectangle is saved and
  // `closed` is emitted, even when no project is current. Asking again while
  // the program is ending changes nothing.
  void endProgram();
  bool isEnding() const { return ending_; }

  // ShellApi
  void Cancel() override;
  bool shutDownRequested() const override { return isShutDown; }
  void setShutDownRequested(bool requested) override { isShutDown = requested; }
  bool isMainWindowVisible() const override;
  void setMainWindowVisible(bool visible) override;
  QWidget* mainWindow() override { return this; }
  QString statusText(int panel = 1) const override;
  void setStatusText(const QString& text, int panel = 1) override;
  bool isToolbarEnabled() const override;
  void setToolbarEnabled(bool enabled) override;
  void popupEditMenu(const QPoint& globalPosition) override;
  void setMenuItemEnabled(const QString& name, bool enabled) override;
  void setMenuItemVisible(const QString& name, bool visible) override;
  bool getIsDao() const override { return isDao; }
  std::int16_t getFileSystemVal() const override { return fileSystemVal; }
  void ProgressBarCapacityVal(int value, std::uint32_t colour) override;
  QString currentRunMode() const override { return runMode; }

 signals:
  // The main window has closed: the program ends.
  void closed();

 protected:
  // Start-up: temp folder, log header, caption (which loads the window),
  // window rectangle, settings and the project of the run mode.
  void onInitialize() override;
  // Controls, OS detector and toolbar styling.
  void onLoad() override;

  // Shows the project of a run-mode key by its show method; a key that has
  // none shows nothing.
  virtual void showProject(const QString& runModeKey);

  // Clears the general status text and empties the capacity bar.
  void resetStatus();

  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  void setTopMenuEnabled(QMenu* menu, bool enabled);

  void createTempFolder();
  void deleteOldLog();
  void getLastPosition();
  void saveWindowRectangle();
  void getSettings();
  void showProjectOfRunMode(const QString& key);
  void updateFileSystemVal();
  void saveFileSystemSettings();
  void optionItemClicked(QAction* item);
  void fileSystemItemClicked(QAction* item);
  void setToolbarFlatStyle(QToolBar* toolbar, bool listStyle, bool keepWrapable);
  void setToolbarButtonCaption(QToolBar* toolbar, int buttonIndex, const QString& caption);
  void activateProjectWindow();
  bool closeMainWindow();
  void unloadOtherWindowsAndSave();
  void finishEnding();

  // Switching and routing work on the window's controls and settings.
  friend class ProjectSwitcher;
  friend class CommandRouter;
  void showKind(const char* key);
  void showChooserKind(const char* caption);

  std::unique_ptr<ProjectSwitcher> switcher_;
  std::unique_ptr<CommandRouter> router_;
  core::SettingsStore settings_;
  bool cancelling_ = false;  // a Cancel is being passed to the current form
  bool ending_ = false;      // endProgram has been asked
  std::int16_t fileSystemVal = 3;
  bool isDao = false;
  bool isBrowserShowing = true;
  std::unique_ptr<DetectOsType> osType;
  QString newProjectSelected;
  // The stored twips of each side restored at start, so an unmoved window
  // stores them back unchanged and never drifts through pixel rounding.
  std::array<std::optional<float>, 4> restoredTwips_;

  QToolBar* Toolbar1 = nullptr;
  QLabel* statusPanel1_ = nullptr;
  QWidget* Picture1 = nullptr;
  CapacityBar* ProgressBarCapacity = nullptr;
  QMdiArea* mdiArea_ = nullptr;
  QMenu* mnuFile = nullptr;
  QMenu* mnuEdit = nullptr;
  QMenu* mnuSettings = nullptr;
  QMenu* mnuFileSystem = nullptr;
  QMenu* mnuHelp = nullptr;
  QHash<QString, QAction*> menuItems_;
  QList<QAction*> optionItems_;
  QList<QAction*> fileSystemItems_;
};

}  // namespace vantiro::shell
