/*
 * Holds the table of project kinds, which says how a project is offered, shown and unloaded, and
 * the lookups that read it. A kind either opens a form of its own through its show profile or
 * carries a data disc variant, which reuses the data disc form with changes. Lookups scan from the
 * top and give a pointer into the table, or null when no row fits; two further functions order
 * rows by their position numbers. The table is constant and static, so its pointers can be kept
 * and compared, whereas a copied row would fail a comparison by address.
 */
#include "vantiro/shell/project_kinds.h"

#include "vantiro/shell/web_pages.h"

#include <algorithm>
#include <utility>

namespace vantiro::shell {

namespace {

using namespace Commands;

// The command sets are bit masks, so a row can join a set with single commands: kListCommands |
// Convert allows Remove, RemoveAll and Convert. The data disc and its UDF, MP3 and WMA variants
// share this set; the ISO9660 variant lists its own, without ViewIsoImage, SaveAsIso and
// ImportLastSession.
constexpr unsigned kDataDiscCommands = ViewIsoImage | SaveAsIso | ImportLastSession | Remove | RemoveAll | Rename | NewFolder;
constexpr unsigned kListCommands = Remove | RemoveAll;

// Menu letters, one column per item of kSwitchedMenuItems:
//   BurnDisc BurnDiscFromISO SaveAsISO Edit | Rename NewFolder Refresh Settings |
//   AutoVerify Finalize Cache TestBurn | Dao BootableCD UseFileDates FileSystem
constexpr const char* kDataDiscMenus = "SSSS SSSS SSSS SSSE";
// S shows an item, H hides it, d disables it without touching its visibility, E disables and shows
// it, and a dash leaves it alone. Here BurnDisc is shown, the next three items and Settings are
// hidden, FileSystem is disabled, and the other ten keep their state. The spaces only group the
// letters and are removed before use, so a string needs sixteen letters in the order of
// kSwitchedMenuItems.
constexpr const char* kImageBurnerMenus = "SHHH ---H ---- ---d";
// A dash keeps whatever the previous project left behind: Rename and Refresh look here as they did
// before the switch. Use a letter where a project depends on a certain state.
constexpr const char* kCopierMenus = "SHHH -H-S HHHH HHHH";
// Of the sixteen items only Edit, the fourth letter, stays visible.
constexpr const char* kVideoConverterMenus = "HHHS HHHH HHHH HHHH";
constexpr const char* kLonerMenus = "-HHH -H-- HHHH HHHH";

// clang-format off
const ProjectKind kKinds[] = {
    {.key = "iso_viewer", .form = "FormIsoViewer",
     .chooser = {.text = "ISO Viewer", .summary = "View a CD/DVD ISO Image File", .caption = "ISO Viewer",
                 .page = "/wiki/ISO_image"},
     .show = ShowProfile{.caption = "ISO Viewer", .browser = true, .removeShown = false, .fileNames = "Windows",
                         .dao = Dao::Off, .tileByViewHorizontal = true, .menus = "SSHH ---H SHHS -SHd"},
     .standIn = {.title = "ISO Viewer"},
     .commands = RemoveAll, .unloadPosition = 16},

    {.key = "data_disc", .storedAlias = "welcome", .form = "FormDataDvdBurner",
     .chooser = {.text = "Data Disc", .summary = "Data Disc - 64 Char - Max File Size 4.2GB - Blu-Ray, Dual Layer, DVD, CD",
                 .caption = "Data Disc", .page = "/wiki/ISO_9660"},
     .show = ShowProfile{.caption = "Data Disc", .browser = true, .fileNames = "Windows", .dao = Dao::Off,
                         .ownCall = OwnCall::ImportOn, .tileByViewHorizontal = true, .menus = kDataDiscMenus},
     .standIn = {.title = "Data Disc"},
     .commands = kDataDiscCommands, .unloadPosition = 1},

    {.key = "video_disc", .form = "FormDvdVideoBurner",
     .chooser = {.text = "Video DVD", .summary = "Video Disc: Blu-Ray Disc, Dual Layer DVD, DVD, and CD",
                 .caption = "Video Disc", .video = true, .page = "/wiki/DVD-Video"},
     .show = ShowProfile{.disablesToolbar = false, .order = ShowOrder::ShowLast, .menus = kLonerMenus},
     .standIn = {.title = "Video DVD", .keyAsTag = false, .ready = Ready::Never},
     .commands = ViewIsoImage | SaveAsIso | Remove | RemoveAll | Rename | NewFolder, .unloadPosition = 11},

    {.key = "udf_data_disc",
     .chooser = {.text = "UDF Data Disc", .summary = "UDF Data Disc - 128 Char - Max File Size 8.5GB - Blu-Ray, Dual Layer, DVD, CD",
                 .caption = "UDF Data Disc", .page = "/wiki/Universal_Disk_Format"},
     .variant = DataDiscVariant{.caption = "UDF Data Disc", .fileNames = "UDF"},
     .commands = kDataDiscCommands},

    {.key = "ISO9660_disc",
     .chooser = {.text = "ISO9660 Disc", .summary = "Max of 11 = 8 + 3 Chars - Max File Size 8.5GB - Blu-Ray, Dual Layer, DVD, CD",
                 .caption = "ISO9660 Disc", .page = "/wiki/ISO_9660"},
     .variant = DataDiscVariant{.caption = "ISO9660 Disc", .fileNames = "DOS"},
     .commands = Remove | RemoveAll | Rename | NewFolder},

    {.key = "audio_converter", .form = "MainConverter",
     .chooser = {.text = "Convert Audio", .summary = "Convert audio files to MP3, MP2, WMA, OGG, and WAV format",
                 .caption = "Convert Audio", .page = "/wiki/MP3", .listPosition = 3, .icon = 12},
     .show = ShowProfile{.browser = true, .tileByViewHorizontal = true, .menus = "HHHS HHHH ---- ---H", .button6 = "Convert"},
     .standIn = {.title = "", .ready = Ready::AtLoad},
     .commands = kListCommands | ConvertIt, .unloadPosition = 10},

    {.key = "audio_cd_burner", .form = "FormMainAudio",
     .chooser = {.text = "Audio to CD", .summary = "Audio to CD: CD-R, CD-RW", .caption = "Audio CD",
                 .page = "/wiki/Compact_disc", .listPosition = 4, .icon = 5},
     .show = ShowProfile{.browser = true, .dao = Dao::On, .tileByViewHorizontal = true, .menus = "SHHS HHHS HHSS -HHH"},
     .standIn = {.title = "Audio CD"},
     .commands = kListCommands, .unloadPosition = 2},

    {.key = "mp3_disc",
     .chooser = {.text = "MP3 Disc", .summary = "MP3 Disc: Blu-Ray Disc, Dual Layer DVD, DVD, and CD", .caption = "MP3 Disc",
                 .page = "/wiki/MP3_CD"},
     .variant = DataDiscVariant{.caption = "MP3 Disc", .call = VariantCall::ImportOff},
     .commands = kDataDiscCommands},

    {.key = "wma_disc",
     .chooser = {.text = "WMA Disc", .summary = "WMA Disc: Blu-Ray Disc, Dual Layer DVD, DVD, and CD", .caption = "WMA Disc",
                 .page = "/wiki/Windows_Media_Audio"},
     .variant = DataDiscVariant{.caption = "WMA Disc", .call = VariantCall::ImportOff},
     .commands = kDataDiscCommands},

    {.chooser = {.text = "Open IMG", .summary = "Open a CD/DVD IMG Image File", .caption = "Open IMG", .page = "/wiki/.img#.IMG"},
     .variant = DataDiscVariant{.call = VariantCall::OpenImg}},

    {.chooser = {.text = "Create ISO", .summary = "Create a CD/DVD ISO Image File", .caption = "Create ISO", .page = "/wiki/ISO_image"},
     .variant = DataDiscVariant{
         .noticeText = "Add items to the Data Disc, then select the \"File\" Menu and the \"Save as ISO\" Sub Menu Option.",
         .noticeTitle = "How to Create an ISO File"}},

    {.chooser = {.text = "Open ISO", .summary = "Open a CD/DVD ISO Image File", .caption = "Open ISO", .page = "/wiki/ISO_image"},
     .variant = DataDiscVariant{.call = VariantCall::OpenIso}},

    {.key = "iso_disc", .form = "FormIsoBurner",
     .chooser = {.text = "Burn ISO", .summary = "Burn a CD/DVD ISO Image File", .caption = "Burn ISO", .page = "/wiki/ISO_image"},
     .show = ShowProfile{.caption = "ISO Disc", .fileNames = "Windows", .tileByViewHorizontal = true, .menus = kImageBurnerMenus},
     .standIn = {.title = "ISO Disc"},
     .unloadPosition = 12},

    {.key = "img_disc", .form = "FormImgBurner",
     .chooser = {.text = "Burn IMG", .summary = "Burn a CD/DVD IMG Image File", .caption = "Burn IMG", .page = "/wiki/.img#.IMG"},
     .show = ShowProfile{.caption = "IMG Disc", .fileNames = "Windows", .tileByViewHorizontal = true, .menus = kImageBurnerMenus},
     .standIn = {.title = "IMG Disc"},
     .unloadPosition = 13},

    {.chooser = {.text = "Boot CD/DVD", .summary = "Burn a Bootable CD/DVD", .caption = "Boot CD/DVD",
                 .page = "/wiki/El_Torito_(CD-ROM_standard)"},
     .variant = DataDiscVariant{.call = VariantCall::Bootable}},

    {.key = "audio_cd_copier", .form = "FormAudioCDCopier",
     .chooser = {.text = "Copy Audio CD", .summary = "Copy Audio CD: CD-R and CD-RW", .caption = "Copy Audio CD",
                 .page = "/wiki/Compact_disc"},
     .show = ShowProfile{.caption = "Copy Audio CD", .fileNames = "Windows", .dao = Dao::Off, .finalizeOff = true,
                         .menus = kCopierMenus},
     .standIn = {.title = "Copy Audio CD", .unloadOkAtLoad = false},
     .unloadPosition = 9},

    {.key = "raw_disc_image", .form = "FormRawDiscImage",
     .chooser = {.text = "Disc Image", .summary = "Create a Raw ISO Disc Image from a CD/DVD Disc", .caption = "Disc Image",
                 .page = "/wiki/ISO_image"},
     .show = ShowProfile{.caption = "Raw Disc Image", .fileNames = "Windows", .dao = Dao::Off, .finalizeOff = true,
                         .menus = "HHHH -H-S HHHH HHHH", .button6 = "Save Disc"},
     .standIn = {.title = "Raw Disc Image"},
     .commands = SaveDisc, .unloadPosition = 17},

    {.key = "copy_data_disc", .form = "FormCopyDataDisc",
     .chooser = {.text = "Copy a Disc", .summary = "Performs a Raw Disc Copy of a CD/DVD including boot sectors",
                 .caption = "Copy a Disc", .page = "/wiki/ISO_9660"},
     .show = ShowProfile{.caption = "Copy Data Disc", .fileNames = "Windows", .dao = Dao::Off, .finalizeOff = true,
                         .ownCall = OwnCall::ImportOffByName, .menus = kCopierMenus},
     .standIn = {.title = "Copy Data Disc"},
     .unloadPosition = 5},

    {.key = "video_2_audio_converter", .form = "FormVideo2AudioConverter",
     .chooser = {.text = "Video to Audio", .summary = "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP, MOV to Audio",
                 .caption = "Video2Audio", .video = true, .page = "/wiki/Video", .listPosition = 2, .icon = 11},
     .show = ShowProfile{.browser = true, .tileByViewHorizontal = true, .menus = kVideoConverterMenus, .button6 = "Convert"},
     .standIn = {.title = "Video to Audio Converter", .ready = Ready::AtLoad},
     .commands = kListCommands | Convert, .unloadPosition = 15},

    {.key = "video_converter", .form = "FormVideoConverter",
     .chooser = {.text = "Convert Video", .summary = "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP, MOV to other formats",
                 .caption = "Convert Video", .video = true, .page = "/wiki/Video", .listPosition = 1, .icon = 11},
     .show = ShowProfile{.browser = true, .tileByViewHorizontal = true, .menus = kVideoConverterMenus, .button6 = "Convert"},
     .standIn = {.title = "Video Converter", .ready = Ready::AtLoad},
     .commands = kListCommands | Convert, .unloadPosition = 14},

    {.key = "video_dvd_converter", .form = "FormVideoDVDConverter",
     .chooser = {.text = "DVD Maker",
                 .summary = "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP, MOV to DVD format - For burning as a Video DVD",
                 .caption = "Zurodi VOD Izeri", .video = true, .page = kDvdMakerPage},
     .show = ShowProfile{.browser = true, .tileByViewHorizontal = true, .menus = kVideoConverterMenus, .button6 = "Convert"},
     .standIn = {.title = "Zurodi VOD Izeri", .ready = Ready::AtLoad},
     .commands = kListCommands | Convert, .unloadPosition = 8},

    {.key = "bin_burner", .form = "FormBinBurner",
     .chooser = {.text = "Burn Bin/Cue", .summary = "Burn a Bin/Cue Image File: CD-RW, or CD-R", .caption = "Burn Bin/Cue",
                 .page = "/wiki/Disk_image#.BIN.2F.CUE"},
     .show = ShowProfile{.order = ShowOrder::ShowThenTile, .menus = kLonerMenus},
     .standIn = {.title = "Bin/Cue Burner", .ready = Ready::AtLoad},
     .unloadPosition = 7},

    {.key = "erase_disc", .form = "FormErase",
     .chooser = {.text = "Erase Disc", .summary = "Erase: Blu-Ray BD-RE, DVD-RAM, DVD-RW, DVD+RW, CD-RW", .caption = "Erase Disc",
                 .page = "/wiki/CD-RW"},
     .show = ShowProfile{.order = ShowOrder::ShowThenTile, .menus = kLonerMenus, .button6 = "Erase"},
     .standIn = {.title = "Erase", .ready = Ready::AtLoad},
     .commands = Erase, .unloadPosition = 3},
};
// clang-format on

// Windows a switch unloads that are no project's own form.
constexpr std::pair<const char*, int> kOtherUnloadedWindows[] = {
    {"FormFileBrowser", 4},
    {"FormNoDriveDetected", 6},
    {"CustomVideoSizeDialog", 18},
    {"EditVideoLengthDialog", 19},
};

// Returns the first row the test accepts, so if two rows ever shared a key or caption, the upper
// one would win. The result is the address of the table row itself, which lets callers recognise a
// kind by comparing pointers.
template <class Matches>
const ProjectKind* find(Matches matches) {
  for (const ProjectKind& kind : kKinds) {
    if (matches(kind)) return &kind;
  }
  // A value that fits no row is an ordinary outcome, for instance a run mode the table does not
  // know, so callers have to test for null before using the result.
  return nullptr;
}

// A null text matches nothing, not even an empty value, so rows without a key, alias or form are
// passed over. The comparison is case sensitive: "iso9660_disc" does not find the key
// "ISO9660_disc".
bool equals(const char* text, const QString& value) { return text && value == QLatin1String(text); }

}  // namespace

// A view of the table in its written order, without a copy; the addresses of its elements are the
// same ones the lookups return.
std::span<const ProjectKind> projectKinds() { return kKinds; }

// Knows current keys only: "welcome" gives null here, though it is accepted as a stored run mode.
// The rows for Open IMG, Create ISO, Open ISO and Boot CD/DVD have no key and cannot be reached
// this way; their chooser text or caption finds them.
const ProjectKind* kindOfKey(const QString& key) {
  return find([&](const ProjectKind& k) { return equals(k.key, key); });
}

// Use this for values read back from the settings. The alias lets a stored "welcome" lead to the
// data disc kind, whose key is "data_disc", without rewriting the setting first.
const ProjectKind* kindOfStoredRunMode(const QString& stored) {
  return find([&](const ProjectKind& k) { return equals(k.key, stored) || equals(k.storedAlias, stored); });
}

// Looks at the chooser's caption, which may differ from the title of the window that opens: "Burn
// ISO" finds the iso_disc kind, while its window title "ISO Disc" finds nothing.
const ProjectKind* kindOfCaption(const QString& caption) {
  return find([&](const ProjectKind& k) { return equals(k.chooser.caption, caption); });
}

// Text and caption of one row may differ, so the two lookups cannot be swapped: "Audio to CD" is a
// text whose caption is "Audio CD", and "Video DVD" is a text whose caption is "Video Disc".
const ProjectKind* kindOfChooserText(const QString& text) {
  return find([&](const ProjectKind& k) { return equals(k.chooser.text, text); });
}

// Variants have no form of their own, so "FormDataDvdBurner" gives the data disc kind even while
// the window is showing, say, the MP3 variant. The run mode tells those two apart.
const ProjectKind* kindOfForm(const QString& form) {
  return find([&](const ProjectKind& k) { return equals(k.form, form); });
}

// The result is dereferenced without a test, so the table must keep a row with the key
// "data_disc"; renaming that key means changing it here as well. The project switcher also
// compares against the address of this row to recognise the data disc.
const ProjectKind& dataDiscKind() { return *kindOfKey(QStringLiteral("data_disc")); }

QList<const ProjectKind*> listedInChooser() {
  QList<const ProjectKind*> listed;
  for (const ProjectKind& kind : kKinds) {
    // A position of zero keeps a row out of the list. The positions set in the table are 1 for
    // Convert Video, 2 for Video to Audio, 3 for Convert Audio and 4 for Audio to CD.
    if (kind.chooser.listPosition > 0) listed.append(&kind);
  }
  // Positions should be distinct, since std::sort promises no order between equal ones. The
  // table's own order plays no part: Convert Audio stands first of the four there but comes third
  // in the list.
  std::sort(listed.begin(), listed.end(),
            [](const ProjectKind* a, const ProjectKind* b) { return a->chooser.listPosition < b->chooser.listPosition; });
  return listed;
}

// Merges the project forms with the other windows into one list of names, ordered by position. The
// two tables share one numbering, 1 to 19 without gaps or repeats: FormErase has 3,
// FormFileBrowser 4 and FormCopyDataDisc 5, so a new window needs a number that is free in both.
QStringList unloadedBySwitch() {
  QList<std::pair<int, QString>> placed;
  for (const ProjectKind& kind : kKinds) {
    // Variants are skipped because they run in the data disc form, which its own row already lists
    // at position 1.
    if (kind.form) placed.append({kind.unloadPosition, QString::fromLatin1(kind.form)});
  }
  for (const auto& [form, position] : kOtherUnloadedWindows) placed.append({position, QString::fromLatin1(form)});
  // Pairs compare by number first and by name second, so even two windows with the same position
  // would come out in a fixed order.
  std::sort(placed.begin(), placed.end());
  QStringList order;
  for (const auto& entry : placed) order.append(entry.second);
  return order;
}

}  // namespace vantiro::shell
