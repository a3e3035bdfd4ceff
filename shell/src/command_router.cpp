/*
 * Turns toolbar clicks and menu items into actions of the main window or calls on the current
 * project form. Both kinds of input end either in a direct action (chooser, browser pane, web
 * page, log, boot options) or in routeCommand, which looks the command up in kRoutes. There the
 * row of the current run mode decides which guarded commands pass. The toolbar is matched by
 * caption, the menus by item name.
 */
#include "command_router.h"

#include "vantiro/core/url_opener.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/data_disc_form.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/project_kinds.h"
#include "vantiro/shell/web_pages.h"

#include <QAction>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QUrl>

namespace vantiro::shell {

namespace {

// A routed command, the member it calls on the current project form and the
// flag a kind's row must have to let it through (0: always).
struct Route {
  const char* command;
  void (ProjectForm::*member)();
  unsigned allowedBy;
};

// A command may have several rows, and each one is tried. "Convert" has two, told apart by their
// flags, because forms implement either Convert or ConvertIt. "Erase" and "Burn Disc" call the
// same member, but only "Erase" needs a flag.
const Route kRoutes[] = {
    {"View ISO Image", &ProjectForm::openIsoFile, Commands::ViewIsoImage},
    {"Save as ISO", &ProjectForm::saveImageAsISO, Commands::SaveAsIso},
    {"Import Last Session", &ProjectForm::importPreviousSession, Commands::ImportLastSession},
    {"Remove", &ProjectForm::Remove, Commands::Remove},
    {"Remove All", &ProjectForm::RemoveAll, Commands::RemoveAll},
    {"Rename", &ProjectForm::rename, Commands::Rename},
    {"New Folder", &ProjectForm::newFolder, Commands::NewFolder},
    {"Save Disc", &ProjectForm::saveDisc, Commands::SaveDisc},
    {"Convert", &ProjectForm::Convert, Commands::Convert},
    {"Convert", &ProjectForm::ConvertIt, Commands::ConvertIt},
    {"Erase", &ProjectForm::burnDisc, Commands::Erase},
    {"Burn Disc", &ProjectForm::burnDisc, 0},
    {"Burn Disc From ISO, IMG", &ProjectForm::burnDiscFromISO, 0},
    {"Cancel", &ProjectForm::Cancel, 0},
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

// Blanks before and after a caption do not count; other white space does.
QString trimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return text.mid(first, last - first);
}

void openPage(const QUrl& url) { core::urlOpener().openUrl(url); }

}  // namespace

// To be called once, after the toolbar and menu items exist: a second call would make each click
// act twice. A new menu item needs its name in the list here and a branch or a kMenuRoutes row in
// menuItemTriggered.
void CommandRouter::connectCommands() {
  // The caption is read at click time, so a button whose text a project switch changes sends the
  // command it currently shows.
  QObject::connect(main_.Toolbar1, &QToolBar::actionTriggered, &main_,
                   [this](QAction* button) { toolbarButtonClicked(button->text()); });
  for (const char* name : {"mnuNewProject", "mnuBurnDisc", "mnuBurnDiscFromISO", "mnuOpenISOImage", "mnuSaveAsISO",
                           "mnuClose", "mnuRemove", "mnuRemoveAll", "mnuRename", "mnuNewFolder", "mnuRefresh",
                           "mnuBootableCD", "mnuSupport", "mnuLog", "mnuFAQ"}) {
    const QString item(name);
    QObject::connect(main_.menuItem(item), &QAction::triggered, &main_, [this, item] { menuItemTriggered(item); });
  }
}

void CommandRouter::routeCommand(const QString& command) {
  // Logged before the checks below, so the entry appears even when no form takes the command.
  if (command == QLatin1String("Burn Disc")) WriteLog("Main.burnDisc");
  const ProjectKind* current = kindOfKey(main_.runMode);
  // A run mode without a row allows no guarded command; those with flag 0 still pass.
  const unsigned allowed = current ? current->commands : 0;
  for (const Route& route : kRoutes) {
    if (command != QLatin1String(route.command)) continue;
    // With only ConvertIt set (512), the Convert row gives 512 & 256 = 0 and is skipped, and the
    // ConvertIt row gives 512 and runs.
    if (route.allowedBy != 0 && (allowed & route.allowedBy) == 0) continue;
    // Read again for each row, as a member called by an earlier row may have unloaded or replaced
    // the form.
    ProjectForm* form = main_.formShowing.data();
    if (!form || form->isUnloaded()) continue;
    // Counts the form calls in progress, nested ones included, and restores the old count when the
    // member returns or throws.
    const QScopedValueRollback<int> running(running_, running_ + 1);
    (form->*route.member)();
  }
}

void CommandRouter::toolbarButtonClicked(const QString& caption) {
  const QString action = trimBlanks(caption);
  if (action == QLatin1String("Start")) return main_.openProjectChooser();
  if (action == QLatin1String("Browser")) return toggleBrowser();
  if (action == QLatin1String("Support")) return openPage(QUrl(kSupportPage));
  // A caption that matches nothing here is ignored.
  for (const char* routed : kRoutedCaptions) {
    if (action == QLatin1String(routed)) return routeCommand(action);
  }
}

void CommandRouter::menuItemTriggered(const QString& name) {
  if (name == QLatin1String("mnuNewProject")) return main_.openProjectChooser();
  if (name == QLatin1String("mnuClose")) {
    main_.close();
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

void CommandRouter::toggleBrowser() {
  main_.isBrowserShowing = !main_.isBrowserShowing;
  // Stored before getSettings runs, so that a read of the store there finds the new state.
  main_.settings_.saveBool(kSettingsSection, "Browser", main_.isBrowserShowing);
  main_.getSettings();
}

// The current project form takes it when it is a data disc form (the data
// disc form itself or another member of its family); otherwise it goes to the
// data disc form directly, when that is loaded.
void CommandRouter::showBootOptions() {
  ProjectForm* current = main_.formShowing.data();
  auto* dataDisc = current && !current->isUnloaded() ? dynamic_cast<DataDiscForm*>(current) : nullptr;
  // A cast of a null pointer yields null, so a data disc form that is not loaded simply leaves
  // nothing to do.
  if (!dataDisc) dataDisc = dynamic_cast<DataDiscForm*>(forms::forms().find(dataDiscKind().form));
  if (dataDisc) dataDisc->showBootOptions();
}

}  // namespace vantiro::shell
