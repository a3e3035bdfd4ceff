// The audio converter's window: its controls, the file list and how files
// get into it, the option lists with their stored choices, and the layout.
#include "vantiro/audio/main_converter.h"

#include "vantiro/core/settings_store.h"
#include "vantiro/core/stored_text.h"
#include "vantiro/core/twips.h"
#include "vantiro/forms/colors.h"
#include "vantiro/forms/dropped_files.h"
#include "vantiro/forms/work_list.h"
#include "vantiro/nctaudiofile/audio_file.h"
#include "vantiro/nctaudiofile/audio_tag_info.h"
#include "vantiro/shell/detect_os_type.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/shell_api.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QResizeEvent>
#include <QStyle>
#include <QTreeWidget>

#include <cmath>

namespace vantiro::audio {

namespace {

using core::twipsToPixels;
using shell::WriteLog;

// Builds the converter window, collects dropped files as rows of name and path, and keeps the
// option choices and window geometry in the settings. onLoad sets the order: controls first, then
// the audio objects, the stored geometry, the option lists, the stored choices and the layout.
// Drops reach dropFiles through eventFilter, a change of format reaches applyFormatRule through a
// signal, and a resize reaches layoutControls. onUnload writes back what onLoad reads. List
// positions are stored as numbers, so the order of the entries is part of the stored format.
constexpr std::uint32_t kBlue = 0x00FF0000;  // 0x00BBGGRR
// In twips, 1440 to the inch. At 96 dots an inch a pixel is 15 twips, so the default size is 770
// by 480 pixels.
constexpr int kDefaultLeft = 400, kDefaultTop = 400, kDefaultWidth = 11550, kDefaultHeight = 7200;

// Ties a list to its settings key and to the index used when the stored one is unusable. onLoad
// applies defaultIndex without a range check, so it must be a valid position in the filled list.
struct StoredList {
  const char* key;
  int defaultIndex;
};
// With the lists as filled below, the defaults are MP3, 44 100 Hz, Stereo and 128 kbit. Reordering
// a list changes what these numbers and the stored ones select.
constexpr StoredList kFormatKey{"ComboAudioFormat", 2};
constexpr StoredList kFrequencyKey{"ComboFrequency", 7};
constexpr StoredList kChannelsKey{"cboChannels", 1};
constexpr StoredList kBitRateKey{"cboBitRate", 9};

// dropFiles recognises the instructions by the text of the first entry, so the two must be changed
// together.
const QStringList kInstructions = {"Instructions", "", "To add files, drag them into this window",
                                   "from the file browser on the right     <----", ""};

// The stored index of a list, read as a 16-bit integer; nothing when the
// text is no number the list could hold.
std::optional<int> storedIndex(const core::SettingsStore& settings, const StoredList& list, int count) {
  const QString text =
      settings.getSetting(MainConverter::kSettingsSection, list.key, QString::number(list.defaultIndex));
  const std::optional<double> number = core::parseStoredNumber(text);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  // Halves go to the even neighbour: "2.5" selects index 2 and "3.5" selects index 4.
  const double rounded = core::roundHalfEven(*number);
  // The range is tested while the value is still a double, because converting one that does not
  // fit an int is undefined. In a list of 9, "8.6" rounds to 9 and is refused.
  if (rounded < 0 || rounded >= count) return std::nullopt;
  return static_cast<int>(rounded);
}

void setGeometryTwips(QWidget* w, double left, double top, double width, double height) {
  w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

}  // namespace

// The controls are made later, in onLoad. Events can arrive before that, which is why the event
// and layout methods test ListView1 first.
MainConverter::MainConverter(shell::ShellApi& shell, QWidget* parent) : ProjectForm(shell, parent) {
  setObjectName(kFormName);
}

MainConverter::~MainConverter() = default;

void MainConverter::buildControls() {
  const auto makeLabel = [this](const char* name, const char* text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    return label;
  };
  lblFormat = makeLabel("lblFormat", "Format");
  LabelChannels = makeLabel("LabelChannels", "Channels");
  lblFrequency = makeLabel("lblFrequency", "Frequency");
  lblBitRate = makeLabel("lblBitRate", "Bitrate");
  const auto makeList = [this](const char* name) {
    auto* list = new QComboBox(this);
    list->setObjectName(name);
    list->setEditable(false);
    return list;
  };
  ComboAudioFormat = makeList("ComboAudioFormat");
  cboChannels = makeList("cboChannels");
  ComboFrequency = makeList("ComboFrequency");
  cboBitRate = makeList("cboBitRate");
  cboChannels->addItems({"Mono", "Stereo"});
  ComboFrequency->addItems({" 8 000 Hz", "11 025 Hz", "12 000 Hz", "16 000 Hz", "22 050 Hz", "24 000 Hz", "32 000 Hz",
                            "44 100 Hz", "48 000 Hz"});
  // Labels and combo boxes draw their text from different palette roles, so all three text roles
  // get the colour.
  QPalette blue = palette();
  blue.setColor(QPalette::WindowText, forms::colorFromBgr(kBlue));
  blue.setColor(QPalette::Text, forms::colorFromBgr(kBlue));
  blue.setColor(QPalette::ButtonText, forms::colorFromBgr(kBlue));
  for (QWidget* w : std::initializer_list<QWidget*>{lblFormat, LabelChannels, lblFrequency, lblBitRate,
                                                    ComboAudioFormat, cboChannels, ComboFrequency, cboBitRate}) {
    w->setPalette(blue);
  }

  // Created after the labels and option lists: layoutControls takes a non-null ListView1 as proof
  // that those exist too.
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName("ListView1");
  ListView1->setColumnCount(2);
  ListView1->setHeaderLabels({"File", "Path"});
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setColumnWidth(0, 220);
  ListView1->setAcceptDrops(true);
  // The rows lie on the viewport, a widget of its own that receives the drag events over them, so
  // it has to accept drops as well as the tree.
  ListView1->viewport()->setAcceptDrops(true);
  // Files dropped on the rows or on the header alike.
  ListView1->viewport()->installEventFilter(this);
  ListView1->installEventFilter(this);
  forms::keepWorkListRows(ListView1);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position comes in viewport coordinates. Mapping it through the tree itself would shift the
  // menu by the height of the header.
  connect(ListView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { shell().popupEditMenu(ListView1->viewport()->mapToGlobal(at)); });

  // Connected before the lists are filled, so the rule already runs while fillOptionLists adds
  // formats. cboBitRate exists by then, which is all the rule needs.
  connect(ComboAudioFormat, &QComboBox::currentIndexChanged, this, [this] { applyFormatRule(); });
}

// Each log line is written before its step, so the last one in the log shows how far loading got.
void MainConverter::createComponents() {
  WriteLog("Load FileW");
  FileW = nctaudiofile::AudioFile::create();
  WriteLog("Load FileR");
  FileR = nctaudiofile::AudioFile::create();
  WriteLog("Load WMA");
  FileW->setEnableWma(true);
  FileR->setEnableWma(true);
  WriteLog("Load AudioInformation");
  AudioInformation = nctaudiofile::AudioTagInfo::create();
  WriteLog("Load AudioInfo");
  audioInfo = AudioInfo{};
}

void MainConverter::onLoad() {
  TagName = "audio_converter";
  // Stays false until the lists are filled and the stored choices applied.
  mblnUnloadOk = false;
  // Must come before the geometry is set, since a resize leads to layoutControls, which moves
  // these controls.
  buildControls();
  createComponents();

  core::SettingsStore settings;
  const auto single = [&](const char* key, float fallback) {
    // A setting that yields no number falls back to the same default as a missing one.
    return settings.getSingle(kSettingsSection, key, fallback).value_or(fallback);
  };
  setGeometryTwips(this, single("MeLeft", kDefaultLeft), single("MeTop", kDefaultTop), single("MeWidth", kDefaultWidth),
                   single("MeHeight", kDefaultHeight));

  WriteLog("GetSetting 1");
  // The lists must be full before the stored choices are read: their counts are the upper bound in
  // storedIndex.
  fillOptionLists();
  WriteLog("ComboBox");
  // A stored index the list cannot hold (only a store edited by hand has
  // one) takes the list's default; loading goes on.
  const std::pair<QComboBox*, StoredList> lists[] = {
      {ComboAudioFormat, kFormatKey}, {ComboFrequency, kFrequencyKey}, {cboChannels, kChannelsKey}, {cboBitRate, kBitRateKey}};
  for (const auto& [list, key] : lists) {
    const std::optional<int> index = storedIndex(settings, key, list->count());
    if (!index) WriteLog(QStringLiteral("Stored %1 unreadable, default taken").arg(key.key));
    list->setCurrentIndex(index.value_or(key.defaultIndex));
  }
  // setCurrentIndex sends no signal when the index stays the same, so the rule is also applied
  // directly.
  applyFormatRule();

  WriteLog("GetSetting 2");
  shell().setStatusText("Please drag in the files you would like to Convert");
  shell().setToolbarEnabled(true);
  mblnUnloadOk = true;
  WriteLog("DetectOsType");
  addInstructions();
  // Places the controls even if setting the geometry has not yet brought a resize event.
  layoutControls();
}

void MainConverter::fillOptionLists() {
  // Inserting at the front reverses the order: the list reads WAV, MP2, MP3, OGG, WMA at indexes 0
  // to 4. applyFormatRule and the stored index rely on these positions.
  for (const char* format : {"WMA", "OGG", "MP3", "MP2", "WAV"}) ComboAudioFormat->insertItem(0, format);
  // Each insertion at the front pushes the current entry down with its index, so the first entry
  // is selected explicitly.
  ComboAudioFormat->setCurrentIndex(0);
  for (const char* rate : {"320 kbit", "256 kbit", "224 kbit", "192 kbit", "160 kbit", "128 kbit", "112 kbit", "96 kbit",
                           "64 kbit", "56 kbit", "48 kbit", "32 kbit", "24 kbit", "16 kbit", "8 kbit"}) {
    cboBitRate->insertItem(0, rate);
  }
  // This list is reversed as well: 8 kbit is at index 0, 320 kbit at 14 and 128 kbit at 9.
  cboBitRate->setCurrentIndex(9);
  cboChannels->setCurrentIndex(1);
  applyFormatRule();
}

// The bit rate matters for MP2, MP3 and OGG only; its choice is kept while hidden.
void MainConverter::applyFormatRule() {
  if (!cboBitRate) return;
  const int index = ComboAudioFormat->currentIndex();
  // Indexes 1 to 3 are MP2, MP3 and OGG. WAV at 0, WMA at 4 and the -1 of an empty list all hide
  // the bit rate.
  const bool shown = index >= 1 && index <= 3;
  cboBitRate->setVisible(shown);
  lblBitRate->setVisible(shown);
}

// The instructions are ordinary rows with an empty path, so they count as rows until the first
// drop clears them.
void MainConverter::addInstructions() {
  for (const QString& text : kInstructions) addInstructionRow(text);
  ListView1->resizeColumnToContents(0);
}

void MainConverter::addInstructionRow(const QString& text) { new QTreeWidgetItem(ListView1, QStringList{text, QString()}); }

void MainConverter::addFileRow(const QString& name, const QString& path) {
  // Giving the tree as parent appends the row and makes the tree its owner, so nothing else has to
  // delete it.
  auto* row = new QTreeWidgetItem(ListView1, QStringList{name, path});
  row->setIcon(0, style()->standardIcon(QStyle::SP_MediaVolume));
}

void MainConverter::dropFiles(const QStringList& paths) {
  // The first drop replaces all five instruction rows, even if none of the dropped paths is
  // accepted. Later drops add to the list.
  if (ListView1->topLevelItemCount() > 0 && ListView1->topLevelItem(0)->text(0) == "Instructions") ListView1->clear();
  for (const QString& path : paths) {
    const QString name = GetLastPathItem(path);
    // Folders are skipped, not searched. The test is needed because a folder called "live.mp3"
    // would pass the check on its ending. A path dropped twice gets two rows.
    if (!IsPathDirectory(path) && isMusicFile(path)) addFileRow(name, path);
  }
  ListView1->resizeColumnToContents(0);
  shell().setStatusText(QStringLiteral("%1 items added").arg(ListView1->topLevelItemCount()));
}

// Drag and drop events on the list are used up here by returning true, so the tree's own drag
// handling never sees them. Other events go on to the base class.
bool MainConverter::eventFilter(QObject* watched, QEvent* event) {
  if (ListView1 && (watched == ListView1->viewport() || watched == ListView1)) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Qt's drag-enter and drag-move events both derive from QDropEvent, so one cast serves
        // both cases.
        auto* drag = static_cast<QDropEvent*>(event);
        // Only a file list is taken; anything else is not even accepted.
        if (drag->mimeData()->hasUrls()) {
          drag->acceptProposedAction();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        dropFiles(forms::droppedFilePaths(*drop->mimeData()));
        drop->acceptProposedAction();
        return true;
      }
      default:
        break;
    }
  }
  return ProjectForm::eventFilter(watched, event);
}

void MainConverter::Remove() {
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  if (selected.isEmpty()) return;
  // Deleting the item also takes it out of the tree. With several rows selected, one is removed
  // per call.
  delete selected.front();
}

void MainConverter::RemoveAll() { ListView1->clear(); }

bool MainConverter::isMusicFile(const QString& path) {
  // The endings are compared with the last three characters in lower case, so "Song.MP3" matches
  // "mp3". The two-letter ending carries its dot to fill the three places.
  static const QStringList kEndings = {"mp3", "ogg", "wma", "wav", "mp2", "vox", "raw", "ifc", "avi", ".aa"};
  return kEndings.contains(path.right(3).toLower());
}

bool MainConverter::IsPathDirectory(const QString& path) { return QFileInfo(path).isDir(); }

// "/music/Song.mp3" has its last slash at 6, so the text from 7 on, "Song.mp3", is returned.
// Without a slash lastIndexOf gives -1 and the whole text comes back; a path ending in a slash
// gives an empty name.
QString MainConverter::GetLastPathItem(const QString& path) { return path.mid(path.lastIndexOf('/') + 1); }

bool MainConverter::isWmaFile(const QString& path) { return path.right(3).toLower() == "wma"; }

QString MainConverter::outputNameOf(const QString& rowName, const QString& extension) {
  const int dot = rowName.lastIndexOf('.');
  // Only the last ending is replaced: "a.b.wav" with "mp3" gives "a.b.mp3". A dot in first place
  // does not count as an ending, so ".take" becomes ".take.mp3".
  return (dot > 0 ? rowName.left(dot) : rowName) + '.' + extension;
}

void MainConverter::resizeEvent(QResizeEvent* event) {
  ProjectForm::resizeEvent(event);
  layoutControls();
}

// Four columns of about a quarter of the window, 100 twips apart. A width
// that comes out negative cannot be applied: that control keeps its width.
void MainConverter::layoutControls() {
  if (!ListView1) return;
  const double W = core::pixelsToTwips(width());
  const double H = core::pixelsToTwips(height());
  const double Q = W / 4;
  // Returns the width the control really has, in twips, so the next column starts behind it even
  // when a negative width was refused.
  const auto place = [](QWidget* w, double left, double top, double widthTwips, double heightTwips) {
    const int pixels = widthTwips < 0 ? w->width() : twipsToPixels(widthTwips);
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), pixels, twipsToPixels(heightTwips));
    return widthTwips < 0 ? core::pixelsToTwips(w->width()) : widthTwips;
  };
  // With W at 11550, Q is 2887.5 and each label is 2777.5 wide, so the next ones start at 2877.5,
  // 5755 and 8632.5. Below 440 twips of window width, Q - 110 turns negative and the old widths
  // stay.
  const double L1 = place(lblFormat, 45, 90, Q - 110, 195);
  const double L2 = place(LabelChannels, L1 + 100, 90, Q - 110, 195);
  const double L3 = place(lblFrequency, L1 + 100 + L2 + 100, 90, Q - 110, 195);
  place(lblBitRate, L1 + 100 + L2 + 100 + L3 + 100, 90, Q - 110, 195);
  const double C1 = place(ComboAudioFormat, 15, 435, Q - 110, 315);
  const double C2 = place(cboChannels, C1 + 100, 450, Q - 110, 315);
  const double C3 = place(ComboFrequency, C1 + 100 + C2 + 100, 450, Q - 110, 315);
  // Takes 110 twips less than the other lists, so the row ends further from the right edge: at
  // 11300 in a window 11550 wide.
  place(cboBitRate, C1 + 100 + C2 + 100 + C3 + 100, 450, Q - 220, 315);
  // The list starts at 900 and leaves 500 twips free below: a window 7200 high gives it 5800. In a
  // window too small for that it keeps its last geometry.
  if (H - 1400 >= 0 && W - 150 >= 0) setGeometryTwips(ListView1, 15, 900, W - 150, H - 1400);
}

bool MainConverter::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && ListView1) {
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);  // full-row selection
    WriteLog("Activate");
  }
  return ProjectForm::event(event);
}

// Leaves cancel untouched, so this form does not stop the unload.
void MainConverter::onUnload(bool& cancel) {
  (void)cancel;
  core::SettingsStore settings;
  // Indexes are saved as plain integers, which storedIndex reads back. A list with no selection
  // saves -1, which is refused on loading and replaced by the default.
  settings.saveSetting(kSettingsSection, kFormatKey.key, QString::number(ComboAudioFormat->currentIndex()));
  settings.saveSetting(kSettingsSection, kFrequencyKey.key, QString::number(ComboFrequency->currentIndex()));
  settings.saveSetting(kSettingsSection, kChannelsKey.key, QString::number(cboChannels->currentIndex()));
  settings.saveSetting(kSettingsSection, kBitRateKey.key, QString::number(cboBitRate->currentIndex()));
  const QWidget* frame = parentWidget() ? parentWidget() : this;
  // A minimized window has no useful geometry, so the values stored earlier stay. The list choices
  // above are saved in either case.
  if (frame->isMinimized() || isMinimized()) return;
  const QRect r = frame->geometry();
  settings.saveSingle(kSettingsSection, "MeLeft", static_cast<float>(core::pixelsToTwips(r.left())));
  settings.saveSingle(kSettingsSection, "MeTop", static_cast<float>(core::pixelsToTwips(r.top())));
  settings.saveSingle(kSettingsSection, "MeWidth", static_cast<float>(core::pixelsToTwips(r.width())));
  settings.saveSingle(kSettingsSection, "MeHeight", static_cast<float>(core::pixelsToTwips(r.height())));
}

}  // namespace vantiro::audio
