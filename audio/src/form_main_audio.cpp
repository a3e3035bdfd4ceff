// The audio CD burner's window: the recorder and speed lists, the track
// list with its drops, reordering and playing times, and the capacity rule.
#include "vantiro/audio/form_main_audio.h"

#include "audio_cd_write.h"
#include "wma_download.h"
#include "vantiro/core/twips.h"
#include "vantiro/dvdenginex/audio_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/disc_time_converter.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/forms/dropped_files.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/form_widget.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/forms/text_fit.h"
#include "vantiro/forms/work_list.h"
#include "vantiro/nctaudiofile/audio_file.h"
#include "vantiro/nctaudiofile/audio_tag_info.h"
#include "vantiro/shell/shell_api.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace vantiro::audio {

namespace {

using core::twipsToPixels;
using forms::MsgAnswer;
using forms::MsgButtons;
using forms::MsgIcon;

// A row dragged inside the list carries its position in this format.
constexpr const char* kRowMime = "application/x-vantiro-audio-track-row";
// The file's full path sits under this role on column 0 of its row. The rows are the record of the
// track list, and trackPaths reads it back from them.
constexpr int kPathRole = Qt::UserRole;
constexpr long kDiscMinutes = 80;

const char* const kDownloadQuestion =
    "This may be an Encrypted File or Windows Media Components are not installed. Would you like to download them now?";

}  // namespace

FormMainAudio::FormMainAudio(shell::ShellApi& shell, QWidget* parent) : ProjectForm(shell, parent) {
  setObjectName(kFormName);
  DVDEngineX1 = new dvdenginex::DVDEngineX(this);
  TimerInit = new QTimer(this);
  TimerInit->setObjectName("TimerInit");
  TimerInit->setInterval(kInitIntervalMs);
  connect(TimerInit, &QTimer::timeout, this, &FormMainAudio::TimerInit_Timer);
  using E = dvdenginex::DVDEngineX;
  connect(DVDEngineX1, &E::Progress, this, &FormMainAudio::onProgress);
  connect(DVDEngineX1, &E::FileWarning, this,
          [this](const dvdenginex::FileProblemInfo& problem, bool& go) { onFileWarning(this->shell(), problem, go); });
  connect(DVDEngineX1, &E::ErrorOccurred, this, [](const dvdenginex::EngineError& error) { onEngineError(error); });
}

FormMainAudio::~FormMainAudio() = default;

void FormMainAudio::buildControls() {
  Label2 = new QLabel("Drive", this);
  Label2->setObjectName("Label2");
  LabelSpeed = new QLabel("Speed", this);
  LabelSpeed->setObjectName("LabelSpeed");
  cboDevices = new QComboBox(this);
  cboDevices->setObjectName("cboDevices");
  cboWriteSpeed = new QComboBox(this);
  cboWriteSpeed->setObjectName("cboWriteSpeed");
  connect(cboDevices, &QComboBox::currentIndexChanged, this, [this] { onRecorderChanged(); });

  lvwAudioTracks = new QTreeWidget(this);
  lvwAudioTracks->setObjectName("lvwAudioTracks");
  lvwAudioTracks->setColumnCount(3);
  lvwAudioTracks->setHeaderLabels({"Track", "File Name", "Time"});
  lvwAudioTracks->setRootIsDecorated(false);
  lvwAudioTracks->setSelectionBehavior(QAbstractItemView::SelectRows);  // full-row selection
  lvwAudioTracks->setSelectionMode(QAbstractItemView::SingleSelection);
  // A narrow, a wide and a medium column: the name takes what the others leave.
  lvwAudioTracks->header()->setStretchLastSection(false);
  lvwAudioTracks->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  lvwAudioTracks->setColumnWidth(0, 55);
  lvwAudioTracks->setColumnWidth(2, 80);
  lvwAudioTracks->setAcceptDrops(true);
  lvwAudioTracks->viewport()->setAcceptDrops(true);
  // Mouse and drop events of an item view go to its viewport, so the filter that handles dragging
  // sits there and not on the list itself.
  lvwAudioTracks->viewport()->installEventFilter(this);
  forms::keepWorkListRows(lvwAudioTracks);
  lvwAudioTracks->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lvwAudioTracks, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    shell().setMenuItemEnabled("mnuEdit", true);
    shell().setMenuItemEnabled("mnuRename", false);
    shell().popupEditMenu(lvwAudioTracks->viewport()->mapToGlobal(at));
  });
}

void FormMainAudio::createComponents() {
  FileW = nctaudiofile::AudioFile::create();
  FileR = nctaudiofile::AudioFile::create();
  FileW->setEnableWma(true);
  FileR->setEnableWma(true);
  AudioInformation = nctaudiofile::AudioTagInfo::create();
}

void FormMainAudio::onLoad() {
  buildControls();
  createComponents();
  TagName = "audio_cd_burner";
  mblnUnloadOk = true;
  setWindowTitle("Audio CD");
  shell().setStatusText("Loading drive data...");
  setCursor(Qt::WaitCursor);
  layoutControls();
  TimerInit->start();
}

// Without an audio recorder the notice is shown and the form goes on: the
// list can be built, and burning is refused until a recorder exists.
void FormMainAudio::TimerInit_Timer() {
  // Stopped first so that it runs once, even while loadDevices shows its modal notice.
  TimerInit->stop();
  DVDEngineX1->Initialize(false);
  // The image must exist before loadDevices runs: onRecorderChanged returns at once without it and
  // would leave recorder_ and the speed list unset.
  audioImage_ = DVDEngineX1->CreateAudioImage();
  loadDevices();
  shell().setToolbarEnabled(true);
  unsetCursor();
}

// Returns true when no audio recorder was found. Rows keep the engine's device index as data,
// since devices that cannot write audio are left out: if only device 2 can, row 0 carries 2.
bool FormMainAudio::loadDevices() {
  {
    const QSignalBlocker quiet(cboDevices);  // the selection below is the one change
    cboDevices->clear();
    const short count = DVDEngineX1->DeviceCount();
    for (short i = 0; i < count; ++i) {
      const dvdenginex::DiscDevice* device = DVDEngineX1->Device(i);
      if (device && device->IsAudioWriter()) cboDevices->addItem(device->DisplayName(), static_cast<int>(i));
    }
    cboDevices->setCurrentIndex(cboDevices->count() > 0 ? 0 : -1);
  }
  if (cboDevices->count() > 0) {
    onRecorderChanged();
    return false;
  }
  if (auto* notice = forms::forms().loadAs<forms::FormDialog>("FormNoDriveDetected")) notice->showModal();
  // The drive data has loaded: there is none to show.
  shell().setStatusText(QString());
  return true;
}

void FormMainAudio::onRecorderChanged() {
  if (!audioImage_ || cboDevices->currentIndex() < 0) return;
  recorder_ = DVDEngineX1->Device(static_cast<short>(cboDevices->currentData().toInt()));
  LoadWriteSpeedCombo();
  showSpaceStatus();
}

// The speed list is as wide as its widest entry, so its row is placed anew.
void FormMainAudio::LoadWriteSpeedCombo() {
  fillWriteSpeeds(*cboWriteSpeed, recorder_);
  layoutControls();
}

void FormMainAudio::eject() {
  if (recorder_) recorder_->Eject();
}

// ---- the track list ------------------------------------------------------------

void FormMainAudio::dropFiles(const QStringList& paths) {
  // Compared with the last three characters in upper case, so "song.Mp3" passes as MP3 and
  // "song.flac" fails as LAC.
  static const QStringList kAllowed = {"WAV", "AVI", "MP3", "MP2", "WMA", "OGG"};
  setCursor(Qt::WaitCursor);
  for (const QString& path : paths) {
    if (!kAllowed.contains(path.right(3).toUpper())) {
      forms::prompts().messageBox("Only .wav, .mp3, .mp2, .avi, .wma, and .ogg files are allowed for an audio disc.",
                                  MsgButtons::Ok, MsgIcon::Information);
      continue;
    }
    // A folder gets this far only if its name ends like an allowed file; it is then skipped
    // without a message.
    if (QFileInfo(path).isDir()) continue;
    addAudioFile(path);
  }
  // Done once per drop rather than per file, since it rereads the tags of the whole list.
  showSpaceStatus();
  unsetCursor();
}

void FormMainAudio::addAudioFile(const QString& path) {
  // Whatever the answer to the download question, the file is not added; it has to be dropped
  // again afterwards.
  if (isEncryptedFile(path, path)) {
    if (forms::prompts().messageBox(kDownloadQuestion, MsgButtons::OkCancel, MsgIcon::Information) == MsgAnswer::Ok) {
      downloadWMV();
    }
    return;
  }
  const int number = lvwAudioTracks->topLevelItemCount() + 1;
  auto* row = new QTreeWidgetItem(lvwAudioTracks,
                                  QStringList{QString::number(number), GetLastPathItem(path), milli2HMS(durationOf(path))});
  row->setIcon(0, style()->standardIcon(QStyle::SP_MediaVolume));
  row->setData(0, kPathRole, path);
}

// The playing time the tag reader gives; a file it cannot read counts as none.
long FormMainAudio::durationOf(const QString& path) {
  // A file whose tags cannot be read stays in the list as 0:00 and adds nothing to the total. Only
  // AudioFileError is handled; other exceptions pass through.
  try {
    AudioInformation->ReadTags(path);
    return AudioInformation->Duration();
  } catch (const nctaudiofile::AudioFileError&) {
    return 0;
  }
}

// Judges by trying to open the file for reading, so true means that the open or the close threw an
// AudioFileError, whatever its cause, not encryption alone.
bool FormMainAudio::isEncryptedFile(const QString& path, const QString&) {
  try {
    FileR->OpenRead(path, 0, 1);
    FileR->Close();
    return false;
  } catch (const nctaudiofile::AudioFileError&) {
    // The failed reader is not used again.
    FileW = nctaudiofile::AudioFile::create();
    FileR = nctaudiofile::AudioFile::create();
    FileW->setEnableWma(true);
    FileR->setEnableWma(true);
    return true;
  }
}

void FormMainAudio::downloadWMV() { openWmaDownloadPage(); }

QStringList FormMainAudio::trackPaths() const {
  QStringList paths;
  for (int i = 0; i < lvwAudioTracks->topLevelItemCount(); ++i) {
    paths << lvwAudioTracks->topLevelItem(i)->data(0, kPathRole).toString();
  }
  return paths;
}

// Track numbers are only text in column 0, derived from the row's position, so a change of order
// or a removal has to be followed by this call.
void FormMainAudio::renumber() {
  for (int i = 0; i < lvwAudioTracks->topLevelItemCount(); ++i) {
    lvwAudioTracks->topLevelItem(i)->setText(0, QString::number(i + 1));
  }
}

void FormMainAudio::moveRow(int from, int onto) {
  const int count = lvwAudioTracks->topLevelItemCount();
  // The source position comes out of drag data, so its range is checked here; a drop on the row
  // itself changes nothing.
  if (from < 0 || onto < 0 || from >= count || onto >= count || from == onto) return;
  QTreeWidgetItem* row = lvwAudioTracks->takeTopLevelItem(from);
  // Places the row in front of the target. Taking it out shifts the later rows up by one, hence
  // the minus one when moving down: in A B C D, moving 0 onto 2 leaves B C D and inserts at 1,
  // giving B A C D. Moving 3 onto 1 also inserts at 1, giving A D B C.
  lvwAudioTracks->insertTopLevelItem(from < onto ? onto - 1 : onto, row);
  renumber();
  lvwAudioTracks->setCurrentItem(row);
}

void FormMainAudio::Remove() {
  const QList<QTreeWidgetItem*> selected = lvwAudioTracks->selectedItems();
  if (selected.isEmpty()) return;
  // Deleting a QTreeWidgetItem also takes it out of its tree, so the remaining rows close up and
  // need new numbers.
  delete selected.front();
  renumber();
  showSpaceStatus();
}

void FormMainAudio::RemoveAll() {
  if (audioImage_) audioImage_->Clear();
  lvwAudioTracks->clear();
  showSpaceStatus();
}

// The list is measured against an 80-minute disc in whole minutes plus
// one; the loaded disc's free time is only shown.
void FormMainAudio::showSpaceStatus() {
  dvdenginex::DiscTimeConverter free;
  if (recorder_) {
    recorder_->RefreshDisc(false);
    free.setBlocks(recorder_->FreeBlocks(false));
  }
  long total = 0;
  for (const QString& path : trackPaths()) total += durationOf(path);
  shell().setStatusText(QStringLiteral("%1 of %2:%3 Used")
                            .arg(milli2HMS(total))
                            .arg(free.Minutes())
                            .arg(free.Seconds(), 2, 10, QChar('0')));
  overCapacity_ = false;
  // Whole minutes by integer division, plus one: 79:59 gives 79 + 1 = 80, exactly 100 percent, and
  // still fits; 80:00 gives 81, which is 101.25 percent, rounded to 101, and is over capacity.
  const double percent = core::roundHalfEven(static_cast<double>(total / 60000 + 1) / kDiscMinutes * 100);
  if (percent <= 100) {
    shell().ProgressBarCapacityVal(static_cast<int>(percent), kCapacityGreen);
  } else {
    // The bar stands at 99 however far the list is over; overCapacity_ carries the result, not the
    // bar.
    shell().ProgressBarCapacityVal(99, kCapacityRed);
    overCapacity_ = true;
  }
  // Without tracks the added minute would still show 1 percent (1 of 80 minutes is 1.25, rounded),
  // so an empty list is set to 0.
  if (lvwAudioTracks->topLevelItemCount() == 0) shell().ProgressBarCapacityVal(0, kCapacityGreen);
}

QString FormMainAudio::milli2HMS(long milliseconds) {
  // Minutes are not carried into hours, and the rest below a second is cut off: 185500 gives 3:05
  // and 3725000 gives 62:05.
  return QStringLiteral("%1:%2").arg(milliseconds / 60000).arg(milliseconds % 60000 / 1000, 2, 10, QChar('0'));
}

QString FormMainAudio::milli2Mins(long milliseconds) { return QString::number(milliseconds / 60000); }

bool FormMainAudio::isWmaFile(const QString& path) { return path.right(3).toLower() == "wma"; }

bool FormMainAudio::isMusicFile(const QString& path) {
  // Wider than the list in dropFiles: vox, raw and ifc count as music here but are refused there.
  static const QStringList kEndings = {"mp3", "ogg", "wma", "wav", "mp2", "vox", "raw", "ifc", "avi"};
  return kEndings.contains(path.right(3).toLower());
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole text.
QString FormMainAudio::GetLastPathItem(const QString& path) { return path.mid(path.lastIndexOf('/') + 1); }

// ---- drag and drop ----------------------------------------------------------------

void FormMainAudio::startRowDrag(const QPoint& at) {
  QTreeWidgetItem* row = lvwAudioTracks->itemAt(at);
  if (!row) return;
  lvwAudioTracks->setCurrentItem(row);
  auto* data = new QMimeData;
  // Carries the position as text, not a pointer to the row; eventFilter parses it at the drop and
  // moveRow checks its range.
  data->setData(kRowMime, QByteArray::number(lvwAudioTracks->indexOfTopLevelItem(row)));
  auto* drag = new QDrag(lvwAudioTracks);
  drag->setMimeData(data);
  // exec returns only when the drag is over, so the Drop branch of eventFilter, and with it
  // moveRow, runs inside this call.
  drag->exec(Qt::MoveAction);
}

bool FormMainAudio::eventFilter(QObject* watched, QEvent* event) {
  if (!lvwAudioTracks || watched != lvwAudioTracks->viewport()) return ProjectForm::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // Only noted, not consumed, so the press still reaches the list and selects the row.
      dragStart_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      break;
    case QEvent::MouseMove: {
      auto* move = static_cast<QMouseEvent*>(event);
      if (move->buttons() == Qt::LeftButton &&
          (move->position().toPoint() - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
        // Uses the press position, not the current one: by now the pointer may be over a
        // neighbouring row. Returning true keeps the list from handling the move as well.
        startRowDrag(dragStart_);
        return true;
      }
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData()->hasUrls() || drag->mimeData()->hasFormat(kRowMime)) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // The row format is tested first: a row drag reorders, anything else is read as files. A row
      // dropped on empty space has no target and moves nothing.
      if (drop->mimeData()->hasFormat(kRowMime)) {
        bool ok = false;
        const int from = drop->mimeData()->data(kRowMime).toInt(&ok);
        QTreeWidgetItem* onto = lvwAudioTracks->itemAt(drop->position().toPoint());
        if (ok && onto) moveRow(from, lvwAudioTracks->indexOfTopLevelItem(onto));
      } else {
        dropFiles(forms::droppedFilePaths(*drop->mimeData()));
      }
      drop->acceptProposedAction();
      return true;
    }
    default:
      break;
  }
  return ProjectForm::eventFilter(watched, event);
}

// ---- layout and unload -------------------------------------------------------------

void FormMainAudio::resizeEvent(QResizeEvent* event) {
  ProjectForm::resizeEvent(event);
  layoutControls();
}

// In twips, W the form's width; sizes that come out negative are not applied.
// The top row keeps its design places while its texts fit them. A label or
// list whose text needs more grows away from the edge it keeps to, taking
// the room from the recorder list between them: pushed the other way, the
// speed list would pass the right edge, the form would widen to hold it and
// place it at the new edge again. Only a recorder list left narrower than
// its entries pushes the speed controls past the edge, for the form to widen
// once to where they all fit.
void FormMainAudio::layoutControls() {
  // A resize can come before buildControls has run. The list is made there after the labels and
  // combo boxes, so its presence stands for theirs.
  if (!lvwAudioTracks) return;
  const double W = core::pixelsToTwips(width());
  const double H = core::pixelsToTwips(height());
  const auto place = [](QWidget* w, int left, int top, QSize size) {
    if (size.width() < 0 || size.height() < 0) return;
    w->setGeometry(left, top, size.width(), size.height());
  };
  const auto fitted = [](const QWidget* w, double widthTwips, double heightTwips) {
    return forms::fittedSize(w, QSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips)));
  };
  const QSize drive = fitted(Label2, 500, 255);
  const QSize speedLabel = fitted(LabelSpeed, 550, 255);
  const QSize speedList = fitted(cboWriteSpeed, 975, 315);
  const int devicesLeft = twipsToPixels(600) + drive.width() - twipsToPixels(500);
  // How much wider the speed list is than its design width. Its left edge moves left by that much,
  // which keeps the right edge at W - 50 (W - 1025 + 975).
  const int speedGrown = speedList.width() - twipsToPixels(975);
  // The label gives way for the speed list's growth and for its own, so its right edge keeps its
  // distance to that list.
  int speedLabelLeft = twipsToPixels(W - 1600) - speedGrown - (speedLabel.width() - twipsToPixels(550));
  // Pixels the recorder list lacks: if its text needs 200 and only 180 lie between its left edge
  // and the speed label, the label and the speed list move right by 20. With room to spare this is
  // 0.
  const int devicesShortBy = std::max(0, forms::textSizeNeeded(cboDevices).width() - (speedLabelLeft - devicesLeft));
  speedLabelLeft += devicesShortBy;
  place(Label2, twipsToPixels(60), twipsToPixels(90), drive);
  place(cboDevices, devicesLeft, twipsToPixels(45), QSize(speedLabelLeft - devicesLeft, twipsToPixels(315)));
  place(LabelSpeed, speedLabelLeft, twipsToPixels(90), speedLabel);
  place(cboWriteSpeed, twipsToPixels(W - 1025) - speedGrown + devicesShortBy, twipsToPixels(45), speedList);
  // A form lower than 450 twips passes -1 as the height, which makes place leave the track list's
  // geometry as it is.
  place(lvwAudioTracks, 0, twipsToPixels(450),
        QSize(twipsToPixels(W - 100), H - 450 < 0 ? -1 : twipsToPixels(H - 450)));
}

void FormMainAudio::onUnload(bool& cancel) {
  if (!mblnUnloadOk) {
    cancel = true;
    return;
  }
  // Cleared so that a later eject or RemoveAll finds null and leaves the engine's objects alone.
  recorder_ = nullptr;
  audioImage_ = nullptr;
}

}  // namespace vantiro::audio
