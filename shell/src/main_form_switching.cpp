// Project switching: the show methods as rows of one profile table, the
// data-disc variants applied after the data disc project, the menu states of
// each kind of project, and the start-up dispatch of a run-mode key.
#include "vantiro/shell/main_form.h"

#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/mdi_tiler.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/data_disc_form.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/option_keys.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

namespace vantiro::shell {

namespace {

// Unchanged leaves the check mark, the stored setting and isDao alone; the other two values set
// all three together.
enum class Dao { Unchanged, Off, On };
// Selects the setImportPreviousSession call made on the newly loaded project: true for the first
// named call, false for the second.
enum class OwnCall { None, ImportOnDataDisc, ImportOffByName };
// Decides when the project window is shown relative to tiling and to the menu and toolbar updates.
enum class Order { Standard, ShowThenTile, ShowLast };
// Columns of the menu-state table.
enum Column { D, V, I, A, B, C, R, W, X };

// Shared by the data disc row, which loads the form, and runDataDiscVariant, which then finds it
// again by this name.
constexpr const char* kDataDiscForm = "FormDataDvdBurner";

// Menu items a show method sets, one character per column D V I A B C R W X:
// S shown, H hidden, d disabled, E disabled then shown, - left as it was.
struct MenuStates {
  // Must be a name that buildMenus has registered, since applyMenuColumn uses the looked-up action
  // without a null check. Top menus are registered as well, so a row can hide a whole menu.
  const char* item;
  // Needs exactly nine characters, as the Column value is the index. In "SSSHSSHH-" column A is
  // index 3, so "Burn Disc" is hidden for the audio converter, and column X is index 8, which
  // leaves it as it was.
  const char* columns;
};
constexpr MenuStates kMenuStates[] = {
    {"mnuBurnDisc", "SSSHSSHH-"},     {"mnuBurnDiscFromISO", "SSHHHHHHH"},
    {"mnuSaveAsISO", "SHHHHHHHH"},    {"mnuEdit", "SHHSSHHSH"},
    {"mnuRename", "S--HH--H-"},       {"mnuNewFolder", "S--HHHHHH"},
    {"mnuRefresh", "S--HH--H-"},      {"mnuSettings", "SHHHSSSH-"},
    {"mnuAutoVerify", "SS--HHHHH"},   {"mnuFinalize", "SH--HHHHH"},
    {"mnuCache", "SH--SHHHH"},        {"mnuTestBurn", "SS--SHHHH"},
    {"mnuDao", "S----HHHH"},          {"mnuBootableCD", "SS--HHHHH"},
    {"mnuUseFileDates", "SH--HHHHH"}, {"mnuFileSystem", "EddHHHHHH"},
};

// Forms unloaded before every switch, in this order.
constexpr const char* kUnloadedBySwitch[] = {
    "FormDataDvdBurner",     "FormMainAudio",      "FormErase",
    "FormFileBrowser",       "FormCopyDataDisc",   "FormNoDriveDetected",
    "FormBinBurner",         "FormVideoDVDConverter", "FormAudioCDCopier",
    "MainConverter",         "FormDvdVideoBurner", "FormIsoBurner",
    "FormImgBurner",         "FormVideoConverter", "FormVideo2AudioConverter",
    "FormIsoViewer",         "FormRawDiscImage",   "CustomVideoSizeDialog",
    "EditVideoLengthDialog",
};

}  // namespace

// One self-contained show method.
struct MainForm::ShowRow {
  // Becomes runMode and is stored, so it must match a key in kShowMethodOfKey for the project to
  // be opened again from the settings.
  const char* key;
  const char* form;
  const char* caption;  // nullptr: the form keeps its own title
  // Only permits the browser window; isBrowserShowing must be true as well.
  bool browser;
  bool disablesToolbar;
  bool removeShown;
  // Compared with the item's text, so it must equal the menu caption exactly.
  const char* fileNames;  // the FileNames item forced, or nullptr
  Dao dao;
  bool finalizeOff;
  OwnCall ownCall;
  bool tileByViewHorizontal;  // else always vertically
  Order order;
  Column menus;
  // Also selects the command the button sends, because toolbar clicks are routed by caption.
  const char* button6;
};

// A chooser-only or keyed variant of the data disc project.
struct MainForm::VariantRow {
  // The step taken on the data disc form after it has loaded; ImportOff reverses the import that
  // the data disc row has just turned on.
  enum class Call { None, ImportOff, OpenImg, OpenIso, Bootable };
  const char* key;      // nullptr: stays "data_disc"
  const char* caption;  // nullptr: unchanged
  Call call;
  const char* fileNames;  // nullptr: unchanged
};

namespace {

using Row = MainForm::ShowRow;
using Variant = MainForm::VariantRow;
using VCall = Variant::Call;

// clang-format off
constexpr Row kIsoViewer      {"iso_viewer", "FormIsoViewer", "ISO Viewer", true, true, false, "Windows", Dao::Off, false, OwnCall::None, true, Order::Standard, V, "Burn Disc"};
// Also the base of every variant below. runShowMethod recognises this row by its address, so a
// copy of it would lose the extra log lines.
constexpr Row kDataDisc       {"data_disc", kDataDiscForm, "Data Disc", true, true, true, "Windows", Dao::Off, false, OwnCall::ImportOnDataDisc, true, Order::Standard, D, "Burn Disc"};
// The one row that leaves the toolbar enabled, and the one that shows its window after the menus
// are set.
constexpr Row kVideoDisc      {"video_disc", "FormDvdVideoBurner", nullptr, false, false, true, nullptr, Dao::Unchanged, false, OwnCall::None, false, Order::ShowLast, X, "Burn Disc"};
constexpr Row kAudioConverter {"audio_converter", "MainConverter", nullptr, true, true, true, nullptr, Dao::Unchanged, false, OwnCall::None, true, Order::Standard, A, "Convert"};
// The only row that turns mnuDao on. The choice is stored, so it stays in force for later projects
// whose row says Unchanged.
constexpr Row kAudioCdBurner  {"audio_cd_burner", "FormMainAudio", nullptr, true, true, true, nullptr, Dao::On, false, OwnCall::None, true, Order::Standard, B, "Burn Disc"};
constexpr Row kIsoDisc        {"iso_disc", "FormIsoBurner", "ISO Disc", false, true, true, "Windows", Dao::Unchanged, false, OwnCall::None, true, Order::Standard, I, "Burn Disc"};
constexpr Row kImgDisc        {"img_disc", "FormImgBurner", "IMG Disc", false, true, true, "Windows", Dao::Unchanged, false, OwnCall::None, true, Order::Standard, I, "Burn Disc"};
// Switches both mnuDao and mnuFinalize off in the stored settings, so neither comes back by itself
// when another project is opened.
constexpr Row kAudioCdCopier  {"audio_cd_copier", "FormAudioCDCopier", "Copy Audio CD", false, true, true, "Windows", Dao::Off, true, OwnCall::None, false, Order::Standard, C, "Burn Disc"};
constexpr Row kRawDiscImage   {"raw_disc_image", "FormRawDiscImage", "Raw Disc Image", false, true, true, "Windows", Dao::Off, true, OwnCall::None, false, Order::Standard, R, "Save Disc"};
constexpr Row kCopyDataDisc   {"copy_data_disc", "FormCopyDataDisc", "Copy Data Disc", false, true, true, "Windows", Dao::Off, true, OwnCall::ImportOffByName, false, Order::Standard, C, "Burn Disc"};
constexpr Row kVideo2Audio    {"video_2_audio_converter", "FormVideo2AudioConverter", nullptr, true, true, true, nullptr, Dao::Unchanged, false, OwnCall::None, true, Order::Standard, W, "Convert"};
constexpr Row kVideoConverter {"video_converter", "FormVideoConverter", nullptr, true, true, true, nullptr, Dao::Unchanged, false, OwnCall::None, true, Order::Standard, W, "Convert"};
constexpr Row kVideoDvd       {"video_dvd_converter", "FormVideoDVDConverter", nullptr, true, true, true, nullptr, Dao::Unchanged, false, OwnCall::None, true, Order::Standard, W, "Convert"};
constexpr Row kBinBurner      {"bin_burner", "FormBinBurner", nullptr, false, true, true, nullptr, Dao::Unchanged, false, OwnCall::None, false, Order::ShowThenTile, X, "Burn Disc"};
constexpr Row kEraseDisc      {"erase_disc", "FormErase", nullptr, false, true, true, nullptr, Dao::Unchanged, false, OwnCall::None, false, Order::ShowThenTile, X, "Erase"};

// The data disc row forces "Windows" first and this variant then replaces it with "UDF", so the
// later call wins.
constexpr Variant kUdfDataDisc   {"udf_data_disc", "UDF Data Disc", VCall::None, "UDF"};
constexpr Variant kIso9660Disc   {"ISO9660_disc", "ISO9660 Disc", VCall::None, "DOS"};
constexpr Variant kMp3Disc       {"mp3_disc", "MP3 Disc", VCall::ImportOff, nullptr};
constexpr Variant kWmaDisc       {"wma_disc", "WMA Disc", VCall::ImportOff, nullptr};
// With no key, runMode stays "data_disc": a restart from the settings opens the plain data disc
// project, without the image step.
constexpr Variant kOpenImg       {nullptr, nullptr, VCall::OpenImg, nullptr};
constexpr Variant kOpenIso       {nullptr, nullptr, VCall::OpenIso, nullptr};
constexpr Variant kBootable      {nullptr, nullptr, VCall::Bootable, nullptr};
// clang-format on

// Run-mode keys and their show methods.
const std::pair<const char*, void (MainForm::*)()> kShowMethodOfKey[] = {
    {"iso_viewer", &MainForm::showIsoViewer},
    {"data_disc", &MainForm::showDataDisc},
    {"video_disc", &MainForm::showVideoDisc},
    {"udf_data_disc", &MainForm::showUdfDataDisc},
    {"ISO9660_disc", &MainForm::showIso9660Disc},
    {"audio_converter", &MainForm::showAudioConverter},
    {"audio_cd_burner", &MainForm::showAudioCdBurner},
    {"mp3_disc", &MainForm::showMp3Disc},
    {"wma_disc", &MainForm::showWmaDisc},
    {"iso_disc", &MainForm::showIsoDisc},
    {"img_disc", &MainForm::showImgDisc},
    {"audio_cd_copier", &MainForm::showAudioCdCopier},
    {"raw_disc_image", &MainForm::showRawDiscImage},
    {"copy_data_disc", &MainForm::showCopyDataDisc},
    {"video_2_audio_converter", &MainForm::showVideo2AudioConverter},
    {"video_converter", &MainForm::showVideoConverter},
    {"video_dvd_converter", &MainForm::showVideoDvdConverter},
    {"bin_burner", &MainForm::showBinBurner},
    {"erase_disc", &MainForm::showEraseDisc},
};

// The captions the project chooser hands back, in the order they are compared.
const std::pair<const char*, void (MainForm::*)()> kShowMethodOfCaption[] = {
    {"ISO Viewer", &MainForm::showIsoViewer},
    {"Data Disc", &MainForm::showDataDisc},
    {"UDF Data Disc", &MainForm::showUdfDataDisc},
    {"ISO9660 Disc", &MainForm::showIso9660Disc},
    {"Video Disc", &MainForm::showVideoDisc},
    {"Audio CD", &MainForm::showAudioCdBurner},
    {"MP3 Disc", &MainForm::showMp3Disc},
    {"WMA Disc", &MainForm::showWmaDisc},
    {"Burn ISO", &MainForm::showIsoDisc},
    {"Burn IMG", &MainForm::showImgDisc},
    {"Open IMG", &MainForm::showDataDiscOpenImg},
    {"Create ISO", &MainForm::showDataDisc},
    {"Open ISO", &MainForm::showDataDiscOpenIso},
    {"Boot CD/DVD", &MainForm::showDataDiscBootable},
    {"Copy a Disc", &MainForm::showCopyDataDisc},
    {"Copy Audio CD", &MainForm::showAudioCdCopier},
    {"Erase Disc", &MainForm::showEraseDisc},
    {"Burn Bin/Cue", &MainForm::showBinBurner},
    {"Zurodi VOD Izeri", &MainForm::showVideoDvdConverter},
    {"Convert Video", &MainForm::showVideoConverter},
    {"Video2Audio", &MainForm::showVideo2AudioConverter},
    {"Convert Audio", &MainForm::showAudioConverter},
    {"Disc Image", &MainForm::showRawDiscImage},
};

}  // namespace

// These one-line methods give each row a member function of the same signature, which lets both
// lookup tables hold plain member pointers.
void MainForm::showIsoViewer() { runShowMethod(kIsoViewer); }
void MainForm::showDataDisc() { runShowMethod(kDataDisc); }
void MainForm::showVideoDisc() { runShowMethod(kVideoDisc); }
void MainForm::showAudioConverter() { runShowMethod(kAudioConverter); }
void MainForm::showAudioCdBurner() { runShowMethod(kAudioCdBurner); }
void MainForm::showIsoDisc() { runShowMethod(kIsoDisc); }
void MainForm::showImgDisc() { runShowMethod(kImgDisc); }
void MainForm::showAudioCdCopier() { runShowMethod(kAudioCdCopier); }
void MainForm::showRawDiscImage() { runShowMethod(kRawDiscImage); }
void MainForm::showCopyDataDisc() { runShowMethod(kCopyDataDisc); }
void MainForm::showVideo2AudioConverter() { runShowMethod(kVideo2Audio); }
void MainForm::showVideoConverter() { runShowMethod(kVideoConverter); }
void MainForm::showVideoDvdConverter() { runShowMethod(kVideoDvd); }
void MainForm::showBinBurner() { runShowMethod(kBinBurner); }
void MainForm::showEraseDisc() { runShowMethod(kEraseDisc); }
// The variants go through showDataDisc first, so a change to the data disc row reaches all of
// them.
void MainForm::showUdfDataDisc() { runDataDiscVariant(kUdfDataDisc); }
void MainForm::showIso9660Disc() { runDataDiscVariant(kIso9660Disc); }
void MainForm::showMp3Disc() { runDataDiscVariant(kMp3Disc); }
void MainForm::showWmaDisc() { runDataDiscVariant(kWmaDisc); }
void MainForm::showDataDiscOpenImg() { runDataDiscVariant(kOpenImg); }
void MainForm::showDataDiscOpenIso() { runDataDiscVariant(kOpenIso); }
void MainForm::showDataDiscBootable() { runDataDiscVariant(kBootable); }

// Keys are compared exactly, with case. An unknown key leaves the current project, runMode and the
// stored settings untouched.
void MainForm::showProject(const QString& runModeKey) {
  for (const auto& [key, method] : kShowMethodOfKey) {
    if (runModeKey == QLatin1String(key)) return (this->*method)();
  }
}

// Runs the first row whose caption equals newProjectSelected; an empty or unknown caption changes
// nothing.
void MainForm::switchProjectByCaption() {
  for (const auto& [caption, method] : kShowMethodOfCaption) {
    if (newProjectSelected != QLatin1String(caption)) continue;
    (this->*method)();
    // "Create ISO" and "Data Disc" run the same method, so the caption is tested again here to
    // give the hint for the first only. The project is already open when the message appears.
    if (newProjectSelected == QLatin1String("Create ISO")) {
      forms::prompts().messageBox(
          "Add items to the Data Disc, then select the \"File\" Menu and the \"Save as ISO\" Sub Menu Option.",
          forms::MsgButtons::Ok, forms::MsgIcon::Information, "How to Create an ISO File");
    }
    // Stops after one project, so a change to newProjectSelected during the switch cannot start a
    // second one.
    return;
  }
}

void MainForm::unLoadAllForms() {
  for (const char* name : kUnloadedBySwitch) forms::forms().unload(QString(name));
}

// Carries out one row: it stores the mode, unloads the old forms, loads the new ones, applies the
// forced options, and then tiles, shows and sets the menus. The options are stored along the way,
// so getSettings, which reads them after showing the project, picks up the forced values.
void MainForm::runShowMethod(const ShowRow& row) {
  const bool isDataDisc = &row == &kDataDisc;
  if (isDataDisc) WriteLog("Begin showDataDisc");
  if (row.disablesToolbar) Toolbar1->setEnabled(false);
  // Index 3 counts from zero and includes the separator at index 2. The toolbar must already have
  // its buttons, as at() does no recovery for a missing index.
  Toolbar1->actions().at(3)->setVisible(row.removeShown);  // button 4, "Remove"
  resetStatus();
  runMode = row.key;
  // getSettings starts from this value, so its next call opens the same project. A keyed variant
  // overwrites it afterwards.
  settings_.saveSetting(kSettingsSection, "runMode", runMode);
  // Has to come before the loads below: the list includes the browser and the project forms, so
  // running it later would unload the new windows.
  unLoadAllForms();

  // Null when the row does not allow the browser or the user has turned it off; showChild accepts
  // that.
  forms::Form* browser = row.browser && isBrowserShowing ? loadChild("FormFileBrowser") : nullptr;
  forms::Form* loaded = loadChild(row.form);
  // Stays null if loading failed or the form is not a ProjectForm. The title and import steps are
  // then skipped, but options, menus and the toolbar are still set.
  formShowing = loaded ? dynamic_cast<ProjectForm*>(loaded) : nullptr;
  activateProjectWindow();
  if (row.caption && !formShowing.isNull()) formShowing->setWindowTitle(row.caption);

  if (!formShowing.isNull()) {
    if (row.ownCall == OwnCall::ImportOnDataDisc) formShowing->setImportPreviousSession(true);
    if (row.ownCall == OwnCall::ImportOffByName) formShowing->setImportPreviousSession(false);
  }
  if (isDataDisc) WriteLog("middle showDataDisc");

  if (row.fileNames) forceFileNames(row.fileNames);
  if (row.dao != Dao::Unchanged) {
    // setChecked does not emit triggered, so optionItemClicked does not run. The setting and isDao
    // must therefore be updated here by hand.
    QAction* dao = menuItem("mnuDao");
    dao->setChecked(row.dao == Dao::On);
    settings_.saveBool(kSettingsSection, dao->text(), dao->isChecked());
    isDao = dao->isChecked();
  }
  if (row.finalizeOff) {
    QAction* finalize = menuItem("mnuFinalize");
    finalize->setChecked(false);
    settings_.saveBool(kSettingsSection, finalize->text(), false);
  }

  switch (row.order) {
    case Order::Standard:
      // Tiling comes first because loadChild has already made the windows visible. The browser is
      // raised last and so ends above the project window if they overlap.
      tileChildren(row.tileByViewHorizontal);
      showChild(loaded);
      showChild(browser);
      applyMenuColumn(row.menus);
      setToolbarButtonCaption(Toolbar1, 6, row.button6);
      break;
    case Order::ShowThenTile:
      // Rows using this order or ShowLast do not allow the browser, so there is no second window
      // to show.
      showChild(loaded);
      tileChildren(row.tileByViewHorizontal);
      applyMenuColumn(row.menus);
      setToolbarButtonCaption(Toolbar1, 6, row.button6);
      break;
    case Order::ShowLast:
      tileChildren(row.tileByViewHorizontal);
      applyMenuColumn(row.menus);
      setToolbarButtonCaption(Toolbar1, 6, row.button6);
      showChild(loaded);
      break;
  }
  if (isDataDisc) WriteLog("end showDataDisc");
}

// Opens the complete data disc project, then changes only what differs. For "udf_data_disc" the
// stored mode goes from "data_disc" to the new key, the title changes, and the file names go from
// "Windows" to "UDF"; the menus keep column D.
void MainForm::runDataDiscVariant(const VariantRow& row) {
  showDataDisc();
  if (row.key) {
    // Must follow showDataDisc, which has just set and stored "data_disc". Menu commands are
    // checked against this key, so it also changes which of them get through.
    runMode = row.key;
    settings_.saveSetting(kSettingsSection, "runMode", runMode);
  }
  // If the form did not load, the variant ends here with its key already stored, and the file
  // names stay as the data disc row forced them.
  auto* form = forms::forms().findAs<ProjectForm>(kDataDiscForm);
  if (!form) return;
  if (row.caption) form->setWindowTitle(row.caption);
  // The title and import calls need only a ProjectForm; the three setShow calls need this narrower
  // type and are skipped if the cast fails.
  auto* dataDisc = dynamic_cast<DataDiscForm*>(form);
  switch (row.call) {
    case VCall::None: break;
    case VCall::ImportOff: form->setImportPreviousSession(false); break;
    case VCall::OpenImg: if (dataDisc) dataDisc->setShowOpenImg(true); break;
    case VCall::OpenIso: if (dataDisc) dataDisc->setShowOpenIso(true); break;
    case VCall::Bootable: if (dataDisc) dataDisc->setShowBootable(true); break;
  }
  // Stored over the "Windows" choice made by the data disc row, so it cannot be moved ahead of
  // showDataDisc.
  if (row.fileNames) forceFileNames(row.fileNames);
}

// A child window is shown in the MDI area as soon as it is loaded, so the
// tiling that follows places it.
forms::Form* MainForm::loadChild(const QString& name) {
  // Returns null if the form cannot be loaded, and callers pass that on to showChild.
  forms::Form* form = forms::forms().load(name);
  if (!form) return nullptr;
  QWidget* widget = form->widget();
  // addSubWindow puts the widget inside a new frame, which becomes its parent. The test keeps a
  // form that already has a frame from being wrapped twice.
  if (!qobject_cast<QMdiSubWindow*>(widget->parentWidget())) mdiArea_->addSubWindow(widget);
  widget->parentWidget()->show();
  return form;
}

void MainForm::showChild(forms::Form* form) {
  // The form may have been unloaded since loadChild returned it, so both cases are passed over.
  if (!form || form->isUnloaded()) return;
  // This is the frame made by loadChild, so a form must have gone through there before it is shown
  // here.
  QWidget* frame = form->widget()->parentWidget();
  frame->show();
  frame->raise();
}

void MainForm::tileChildren(bool byViewHorizontal) {
  // Both conditions must hold: a Copy Data Disc project is tiled vertically even with
  // mnuViewHorizontal checked. The mark is read only when tiling, which is why optionItemClicked
  // shows the data disc again after changing it.
  const bool horizontal = byViewHorizontal && menuItem("mnuViewHorizontal")->isChecked();
  forms::tileSubWindows(*mdiArea_, horizontal ? forms::TileDirection::Horizontal : forms::TileDirection::Vertical);
}

void MainForm::forceFileNames(const QString& caption) {
  // Leaves only items with this caption checked. As setChecked does not emit triggered,
  // fileSystemItemClicked is not run, and the two calls below do its saving and updating.
  for (QAction* item : fileSystemItems_) item->setChecked(item->text() == caption);
  // Saving and updating both read the check marks, so they must follow the loop.
  saveFileSystemSettings();
  updateFileSystemVal();
}

// The column must be between 0 and 8, as it indexes the nine-character strings directly.
void MainForm::applyMenuColumn(int column) {
  for (const MenuStates& states : kMenuStates) {
    QAction* item = menuItem(states.item);
    switch (states.columns[column]) {
      // Only visibility changes here. An item built disabled, such as mnuBurnDiscFromISO, is shown
      // but stays disabled.
      case 'S': item->setVisible(true); break;
      case 'H': item->setVisible(false); break;
      case 'd': item->setEnabled(false); break;
      case 'E':
        item->setEnabled(false);
        item->setVisible(true);
        break;
      // A '-' ends up here. Going from a data disc to the ISO viewer, mnuDao has 'S' and then '-',
      // so it remains visible.
      default: break;
    }
  }
}

}  // namespace vantiro::shell
