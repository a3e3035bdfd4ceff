#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// The catalogue of project kinds: one row per kind of project the main window
// can open, saying everything the shell knows of it. Project switching, command
// routing, the unload order of a switch, the project chooser's captions and the
// stand-in forms are all read from these rows; adding a real project form is
// registering it under its row's form name.
namespace vantiro::shell {

// Routed commands a kind lets through to its form. Burn Disc, Burn Disc From
// ISO, IMG and Cancel have no guard: they reach every kind's form.
namespace Commands {
enum : unsigned {
  ViewIsoImage = 1u << 0,
  SaveAsIso = 1u << 1,
  ImportLastSession = 1u << 2,
  Remove = 1u << 3,
  RemoveAll = 1u << 4,
  Rename = 1u << 5,
  NewFolder = 1u << 6,
  SaveDisc = 1u << 7,
  Convert = 1u << 8,    // "Convert" to the form's Convert
  ConvertIt = 1u << 9,  // "Convert" to the form's ConvertIt
  Erase = 1u << 10,
};
}

// Disc At Once as a switch leaves it.
enum class Dao { Unchanged, Off, On };
// The switch's own call on the new form.
enum class OwnCall { None, ImportOn, ImportOffByName };
// When the form is shown, against the tiling and the menus.
enum class ShowOrder {
  Standard,      // tile, show the form and the pane, menus, button 6
  ShowThenTile,  // show the form, tile, menus, button 6
  ShowLast,      // tile, menus, button 6, show the form
};
// When a stand-in switches the toolbar on again.
enum class Ready {
  AtLoad,     // when it loads
  AfterInit,  // once its drive initialisation, half a second after load, has run
  Never,      // it leaves the toolbar alone
};
// What a data-disc variant asks of the data disc form.
enum class VariantCall { None, ImportOff, OpenImg, OpenIso, Bootable };

// The menu items a switch sets, in the order of a row's `menus` letters.
inline constexpr const char* kSwitchedMenuItems[] = {
    "mnuBurnDisc",   "mnuBurnDiscFromISO", "mnuSaveAsISO", "mnuEdit",
    "mnuRename",     "mnuNewFolder",       "mnuRefresh",   "mnuSettings",
    "mnuAutoVerify", "mnuFinalize",        "mnuCache",     "mnuTestBurn",
    "mnuDao",        "mnuBootableCD",      "mnuUseFileDates", "mnuFileSystem",
};

// How a self-contained switch opens the kind's form.
struct ShowProfile {
  const char* caption = nullptr;  // put on the form's title; nullptr keeps the form's own
  bool browser = false;           // the browser pane opens beside it (when wanted)
  bool disablesToolbar = true;    // until the form is ready
  bool removeShown = true;        // toolbar button 4, "Remove"
  const char* fileNames = nullptr;  // the FileNames item forced, or nullptr
  Dao dao = Dao::Unchanged;
  bool finalizeOff = false;
  OwnCall ownCall = OwnCall::None;
  bool tileByViewHorizontal = false;  // else always vertically
  ShowOrder order = ShowOrder::Standard;
  // One letter per item of kSwitchedMenuItems (blanks are for reading):
  // S shown, H hidden, d disabled, E disabled then shown, - left as it was.
  const char* menus = "";
  const char* button6 = "Burn Disc";  // the caption of the command button
};

// A kind that opens the data disc project and then adapts it.
struct DataDiscVariant {
  const char* caption = nullptr;  // put on the form's title; nullptr leaves it
  VariantCall call = VariantCall::None;
  const char* fileNames = nullptr;
  const char* noticeText = nullptr;  // an information box shown afterwards
  const char* noticeTitle = nullptr;
};

// The kind as the project chooser knows it.
struct ChooserItem {
  const char* text = nullptr;     // the item's text
  const char* summary = nullptr;  // shown below the list
  const char* caption = nullptr;  // handed back to the main window
  bool video = false;             // refused on Windows 98, 98 SE and Me
  const char* page = nullptr;     // "More Info": a path on the encyclopedia server, or an address
  int listPosition = 0;           // 1-based place in the chooser's list; 0: not listed
  int icon = 0;                   // its icon when listed
};

// What a stand-in form does until the real form is registered in its place.
struct StandIn {
  const char* title = "";      // the form's own window title
  bool keyAsTag = true;        // TagName is the run-mode key; else empty
  Ready ready = Ready::AfterInit;
  bool unloadOkAtLoad = true;  // the unload flag until the initialisation has run
};

struct ProjectKind {
  const char* key = nullptr;          // run-mode key; nullptr: only the chooser reaches it
  const char* storedAlias = nullptr;  // another stored run mode that opens it
  const char* form = nullptr;         // its project form; nullptr for a data-disc variant
  ChooserItem chooser;
  std::optional<ShowProfile> show;          // a self-contained switch, or
  std::optional<DataDiscVariant> variant;   // the data disc switch and then this
  StandIn standIn;
  unsigned commands = 0;   // the Commands it lets through
  int unloadPosition = 0;  // its form's place in the order a switch unloads forms
};

std::span<const ProjectKind> projectKinds();

// The kind of a run-mode key, of a stored run mode (keys and aliases), of a
// caption the chooser hands back, of a chooser item's text; nullptr when none.
const ProjectKind* kindOfKey(const QString& key);
const ProjectKind* kindOfStoredRunMode(const QString& stored);
const ProjectKind* kindOfCaption(const QString& caption);
const ProjectKind* kindOfChooserText(const QString& text);
// The kind that owns a form (not a variant); nullptr when none.
const ProjectKind* kindOfForm(const QString& form);
// The data disc kind, whose form the variants adapt.
const ProjectKind& dataDiscKind();
// The chooser's list, in its order.
QList<const ProjectKind*> listedInChooser();
// The forms a switch unloads, in order: the project forms and the few other
// windows that belong to a project.
QStringList unloadedBySwitch();

}  // namespace vantiro::shell
