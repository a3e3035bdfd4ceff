// Command routing: toolbar buttons by caption and menu items by name, passed
// on to the current project form's members, each guarded by its run-mode keys;
// and the commands the main window handles itself.
#include "vantiro/shell/main_form.h"

#include "vantiro/core/url_opener.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/form_widget.h"
#include "vantiro/shell/data_disc_form.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/web_pages.h"

#include <QAction>
#include <QToolBar>
#include <QUrl>

namespace vantiro::shell {

namespace {

// A routed command, the member it calls on the current project form and the
// run-mode keys that let it through (blank-separated; nullptr: always).
struct Route {
  const char* command;
  void (ProjectForm::*member)();
  const char* keys;
};

// ISO9660_disc is absent here but present in kFolderKeys, so in that mode "View ISO Image" and
// "Save as ISO" match no row and do nothing.
constexpr const char* kIsoKeys = "data_disc udf_data_disc video_disc mp3_disc wma_disc";
constexpr const char* kFolderKeys = "video_disc data_disc udf_data_disc ISO9660_disc mp3_disc wma_disc";

// A command may have several rows, since routeCommand walks the whole table. The two "Convert"
// rows share no key: audio_converter mode skips the first and runs ConvertIt, while
// video_converter mode runs Convert alone. A key placed in both lists would run both members on
// one click.
const Route kRoutes[] = {
    {"View ISO Image", &ProjectForm::openIsoFile, kIsoKeys},
    {"Save as ISO", &ProjectForm::saveImageAsISO, kIsoKeys},
    {"Import Last Session", &ProjectForm::importPreviousSession, "data_disc udf_data_disc mp3_disc wma_disc"},
    {"Remove", &ProjectForm::Remove,
     "data_disc udf_data_disc ISO9660_disc video_disc audio_cd_burner audio_converter mp3_disc wma_disc "
     "video_dvd_converter video_2_audio_converter video_converter"},
    {"Remove All", &ProjectForm::RemoveAll,
     "video_disc data_disc iso_viewer udf_data_disc ISO9660_disc audio_cd_burner audio_converter mp3_disc "
     "wma_disc video_dvd_converter video_2_audio_converter video_converter"},
    {"Rename", &ProjectForm::rename, kFolderKeys},
    {"New Folder", &ProjectForm::newFolder, kFolderKeys},
    {"Save Disc", &ProjectForm::saveDisc, "raw_disc_image"},
    {"Convert", &ProjectForm::Convert, "video_2_audio_converter video_converter video_dvd_converter"},
    {"Convert", &ProjectForm::ConvertIt, "audio_converter"},
    {"Erase", &ProjectForm::burnDisc, "erase_disc"},
    {"Burn Disc", &ProjectForm::burnDisc, nullptr},
    {"Burn Disc From ISO, IMG", &ProjectForm::burnDiscFromISO, nullptr},
    {"Cancel", &ProjectForm::Cancel, nullptr},
};

// Toolbar captions that pass a routed command on (the others are handled below).
constexpr const char* kRoutedCaptions[] = {"Remove", "Remove All", "Burn Disc", "Convert", "Save Disc", "Erase"};

// Menu items that pass a routed command on.
const std::pair<const char*, const char*> kMenuRoutes[] = {
    {"mnuBurnDisc", "Burn Disc"},
    {"mnuBurnDiscFromISO", "Burn Disc From ISO, IMG"},
    {"mnuOpenISOImage", "View ISO Image"},
    {"mnuSaveAsISO", "Save as ISO"},
    {"mnuRemove", "Remove"},
    {"mnuRemoveAll", "Remove All"},
    {"mnuRename", "Rename"},
    {"mnuNewFolder", "New Folder"},
    {"mnuRefresh", "Import Last Session"},
};

// Compares whole words, so "data_disc" is not found inside "udf_data_disc". An empty key is never
// in a list, because empty parts are dropped.
bool keyListHas(const char* keys, const QString& key) {
  return QString::fromLatin1(keys).split(' ', Qt::SkipEmptyParts).contains(key);
}

// Blanks before and after a caption do not count; other white space does.
QString trimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  // For " Burn Disc " first ends at 1 and last at 10, which gives the nine characters between. A
  // text of blanks alone ends with first equal to last and gives an empty string.
  return text.mid(first, last - first);
}

void openPage(const QUrl& url) { core::urlOpener().openUrl(url); }

}  // namespace

// Needs the toolbar and menus built first: the items are looked up by name in the map that
// buildMenus fills, and an unknown name yields a null action.
void MainForm::connectCommands() {
  // The caption is read at the time of the click, so renaming a button, as runShowMethod does,
  // also changes the command it sends.
  connect(Toolbar1, &QToolBar::actionTriggered, this, [this](QAction* button) { toolbarButtonClicked(button->text()); });
  for (const char* name : {"mnuNewProject", "mnuBurnDisc", "mnuBurnDiscFromISO", "mnuOpenISOImage", "mnuSaveAsISO",
                           "mnuClose", "mnuRemove", "mnuRemoveAll", "mnuRename", "mnuNewFolder", "mnuRefresh",
                           "mnuBootableCD", "mnuSupport", "mnuLog", "mnuFAQ"}) {
    // The lambda keeps its own copy of the name, which outlives the loop.
    const QString item(name);
    connect(menuItem(item), &QAction::triggered, this, [this, item] { menuItemTriggered(item); });
  }
}

// Rows whose key list lacks the current runMode are passed over silently, and so is a command with
// no row at all.
void MainForm::routeCommand(const QString& command) {
  if (command == QLatin1String("Burn Disc")) WriteLog("Main.burnDisc");
  for (const Route& route : kRoutes) {
    if (command != QLatin1String(route.command)) continue;
    if (route.keys && !keyListHas(route.keys, runMode)) continue;
    // Checked anew for each matching row, because a member called by an earlier row may have
    // unloaded the form.
    if (!formShowing.isNull() && !formShowing->isUnloaded()) (formShowing.data()->*route.member)();
  }
}

void MainForm::toolbarButtonClicked(const QString& caption) {
  const QString action = trimBlanks(caption);
  if (action == QLatin1String("Start")) return openProjectChooser();
  if (action == QLatin1String("Browser")) return toggleBrowser();
  if (action == QLatin1String("Support")) return openPage(QUrl(kSupportPage));
  // Acts as a filter before the route table: a button captioned "Rename" would do nothing here,
  // although a route for that command exists.
  for (const char* routed : kRoutedCaptions) {
    if (action == QLatin1String(routed)) return routeCommand(action);
  }
}

void MainForm::menuItemTriggered(const QString& name) {
  if (name == QLatin1String("mnuNewProject")) return openProjectChooser();
  // close() returns a bool, so it cannot be handed back from this void method as the other calls
  // are.
  if (name == QLatin1String("mnuClose")) {
    close();
    return;
  }
  if (name == QLatin1String("mnuBootableCD")) return showBootOptions();
  if (name == QLatin1String("mnuSupport")) return openPage(QUrl(kSupportPage));
  if (name == QLatin1String("mnuFAQ")) return openPage(QUrl(kFaqPage));
  if (name == QLatin1String("mnuLog")) return openPage(QUrl::fromLocalFile(logFilePath()));
  for (const auto& [item, command] : kMenuRoutes) {
    if (name == QLatin1String(item)) return routeCommand(command);
  }
}

// The flag must be saved before getSettings, which reads it back from the same setting and would
// otherwise restore the old value. getSettings also shows the stored project again, and that
// reload is what adds or drops the browser window.
void MainForm::toggleBrowser() {
  isBrowserShowing = !isBrowserShowing;
  settings_.saveBool(kSettingsSection, "Browser", isBrowserShowing);
  getSettings();
}

// Called on the data disc project form itself, whatever project is current.
void MainForm::showBootOptions() {
  // Does nothing if the form is not found or is of another type, as the cast then gives null.
  if (auto* dataDisc = dynamic_cast<DataDiscForm*>(forms::forms().find("FormDataDvdBurner"))) {
    dataDisc->showBootOptions();
  }
}

// The chooser's answer is not returned but read from newProjectSelected, so the switch has to come
// after showModal. It is attempted even if the chooser could not be loaded.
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
