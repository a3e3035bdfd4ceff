#include "vantiro/video/form_video_dvd_converter.h"

#include "dvd_disc_estimate.h"
#include "dvd_work_folder.h"
#include "vantiro/automation/create_object.h"
#include "vantiro/automation/server_exports.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/core/twips.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/forms/text_fit.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/drive_info_functions.h"
#include "vantiro/shell/form_loading_drive_data.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/module_browse_folders.h"
#include "vantiro/shell/shell_api.h"
#include "vantiro/shell/web_pages.h"
#include "vantiro/video/dialog_mpeg_warning.h"
#include "vantiro/starburnx/starburnx.h"
#include "vantiro/videoedit/conversion_plan.h"
#include "vantiro/videoedit/video_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

#include <cmath>

namespace vantiro::video {

namespace {

using forms::MsgButtons;
using forms::MsgIcon;

constexpr const char* kRowMime = "application/x-vantiro-video-row";
constexpr const char* kOutputName = "output.mpg";
constexpr const char* kDvdFolder = "DVD";
constexpr const char* kVideoTsFolder = "DVD/Video_Ts";
constexpr const char* kKeptText = "The DVD was not burned - its folder is kept: ";

int tw(int twips) { return core::twipsToPixels(twips); }

// The rates of the DVD-NTSC settings this form writes; DVD-PAL brings its own.
constexpr int kNtscVideoBitRate = 4300000;
constexpr int kNtscAudioBitRate = 128000;

QStringList instructionRows() {
  return {"Instructions",
          "",
          "Info:",
          "",
          "Step 1",
          "Step 2",
          "Step 3",
          "Step 4",
          "Step 5",
          "Step 6",
          "",
          "",
          "Note 1:",
          "",
          "Note 2:",
          "",
          "Troubleshooting:",
          "",
          "",
          "",
          "",
          "",
          "",
          "",
          ""};
}

// Column "Path" of the instruction rows, in the same order.
QStringList instructionTexts() {
  return {"",
          "",
          QStringLiteral("Menus, more chapters and more DVD options: ") + QLatin1String(shell::kDvdMakerPage),
          "",
          "Check the System Requirements - Link above",
          "Load a DVD-R into the Disc Drive",
          "Select the DVD output type - PAL 25 frame/sec or NTSC 29.97 frame/sec",
          QStringLiteral("Drag your Video files into this form - Max time %1 mins").arg(FormVideoDVDConverter::kMaxMinutes),
          "Click the Convert button on the toolbar",
          "Get a cup of coffee or just come back later... this may take awhile",
          "",
          "",
          "To arrange your videos just drag them to the position you want.",
          "",
          "For YouTube or Cell Phone videos select Settings -> Resize to fit the screen",
          "",
          "If the conversion stops - increase your virtual memory (Paging File)",
          "Control Panel -> System -> Advanced -> Performance -> Advanced -> Virtual Memory",
          "",
          "If a section of your video plays scratchy or jerky as DVD-NTSC",
          "use the DVD-PAL option - Both will play in your home DVD player.",
          "Or convert that section of video to AVI then reinsert it into the video list.",
          "",
          "If you still have trouble, try a slower burn speed and or a different brand of DVD.",
          "And pause or temporarily turn off your virus scanning software."};
}

QString maxTimeMessage() {
  return QString::number(FormVideoDVDConverter::kMaxMinutes) +
         QStringLiteral(" Minutes is the maximum time allowed - Please remove some items - Thank you");
}

}  // namespace

bool registerShippedAuthoringControl() {
  // The control ships beside the program; registering it is what its
  // installation would have done.
  QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libmorvecast.so")));
  auto registerServer = reinterpret_cast<DllRegisterServerFn>(library.resolve("DllRegisterServer"));
  return registerServer && automation::succeeded(registerServer());
}

AuthoringControlFactory realAuthoringControlFactory() {
  return [](QWidget* parent) -> QObject* {
    const QString progId = QString::fromLatin1(FormVideoDVDConverter::kProgId);
    QObject* control = nullptr;
    automation::HRESULT result = automation::createObject(progId, parent, &control);
    if (result == automation::REGDB_E_CLASSNOTREG && registerShippedAuthoringControl())
      result = automation::createObject(progId, parent, &control);
    return result == automation::S_OK ? control : nullptr;
  };
}

std::function<std::optional<qint64>(const QString&)>& FormVideoDVDConverter::freeSpaceOf() {
  static std::function<std::optional<qint64>(const QString&)> query = shell::GetPathFreeSpace;
  return query;
}

FormVideoDVDConverter::FormVideoDVDConverter(shell::ShellApi& shell, VideoEditFactory makeVideoEdit,
                                             AuthoringControlFactory makeAuthoring, QWidget* parent)
    : VideoListForm(shell, std::move(makeVideoEdit),
                    Texts{"video_dvd_converter", "Zurodi VOD Izeri",
                          "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP and MOV files to DVD",
                          "Please load video files only - FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP and MOV",
                          {},
                          "BurnStatusDialogVideoDVD"},
                    parent) {
  // The base's row below the list is not used: this form's controls sit above it.
  if (QWidget* row = findChild<QWidget*>(QStringLiteral("controls"), Qt::FindDirectChildrenOnly)) row->hide();

  auto named = [](QWidget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  };
  CheckSettings = static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("Settings"), this), "CheckSettings"));
  Label1 = static_cast<QLabel*>(named(new QLabel(QStringLiteral("DVD Format"), this), "Label1"));
  ComboOutputType = static_cast<QComboBox*>(named(new QComboBox(this), "ComboOutputType"));
  LabelMoreInfo = static_cast<QLabel*>(named(new QLabel(QStringLiteral("System Requirements"), this), "LabelMoreInfo"));
  LabelMoreInfo->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  LabelMoreInfo->setCursor(Qt::PointingHandCursor);
  LabelMoreInfo->setToolTip(QStringLiteral("Please check"));
  LabelMoreInfo->installEventFilter(this);
  txtVideoDir = static_cast<QLabel*>(named(new QLabel(QDir(core::tempRootPath()).filePath("VantiroDVDBurner"), this),
                                           "txtVideoDir"));
  txtVideoDir->setFrameShape(QFrame::Box);
  txtVideoDir->setToolTip(QStringLiteral("Temporary Directory for DVD files"));
  btnSelectFile = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Browse"), this), "btnSelectFile"));
  cmbDrives = static_cast<QComboBox*>(named(new QComboBox(this), "cmbDrives"));
  cmbWriteSpeeds = static_cast<QComboBox*>(named(new QComboBox(this), "cmbWriteSpeeds"));
  btnRefreshDrive = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Refresh"), this), "btnRefreshDrive"));
  chkdoubleLayer = static_cast<QCheckBox*>(named(
      new QCheckBox(QStringLiteral("DVD+R double layer compatible mode - Only needed for Dual Layer DVD+R Disc's"), this),
      "chkdoubleLayer"));
  chkdoubleLayer->hide();
  Label3 = static_cast<QLabel*>(named(new QLabel(QStringLiteral("Disc Name"), this), "Label3"));
  Label3->hide();
  TextDiscName = static_cast<QLineEdit*>(named(new QLineEdit(QStringLiteral("Video DVD"), this), "TextDiscName"));
  TextDiscName->hide();
  OptionResizeToFit = static_cast<QRadioButton*>(
      named(new QRadioButton(QStringLiteral("Re-size to fit the Screen (YouTube, Cell Phone)"), this), "OptionResizeToFit"));
  OptionNoResize = static_cast<QRadioButton*>(
      named(new QRadioButton(QStringLiteral("Don't re-size the Video"), this), "OptionNoResize"));
  OptionResizeToFit->setChecked(true);
  OptionResizeToFit->hide();
  OptionNoResize->hide();

  connect(CheckSettings, &QCheckBox::clicked, this, [this] { CheckSettings_Click(); });
  connect(btnSelectFile, &QPushButton::clicked, this, [this] { btnSelectFile_Click(); });
  ListView1->viewport()->installEventFilter(this);

  burning_ = new DvdVideoBurning(shell,
                                 DvdBurningConfig{.checks = DvdBurningConfig::Checks::WorkFolder,
                                                  .statusDialog = "BurnStatusDialogVideoDVD",
                                                  .progressBar = "ProgressBarBurningDVD",
                                                  .folderSuffix = QStringLiteral("/") + kVideoTsFolder,
                                                  .writesLog = true,
                                                  .setsStage = true,
                                                  .hidesMainWindow = false},
                                 DvdBurningControls{this, cmbDrives, cmbWriteSpeeds, btnRefreshDrive, txtVideoDir,
                                                    chkdoubleLayer, TextDiscName},
                                 this);

  morvecast1 = makeAuthoring ? makeAuthoring(this) : nullptr;
  if (morvecast1) {
    morvecast1->setObjectName(QStringLiteral("morvecast1"));
    if (auto* widget = qobject_cast<QWidget*>(morvecast1)) widget->hide();
    // Direct: both events are raised inside BuildDVDImage and handled there.
    connect(morvecast1, SIGNAL(TotalProcessing(double, double)), this,
            SLOT(morvecast1_TotalProcessing(double, double)), Qt::DirectConnection);
    connect(morvecast1, SIGNAL(OnCompleted()), this, SLOT(morvecast1_OnCompleted()), Qt::DirectConnection);
  }
}

FormVideoDVDConverter::~FormVideoDVDConverter() {
  // Gone while the authoring call is still on the stack: the call's own
  // frame deletes the control once it has returned.
  if (buildRunning_ && morvecast1) {
    if (auto* widget = qobject_cast<QWidget*>(morvecast1)) {
      widget->setParent(nullptr);
    } else {
      morvecast1->setParent(nullptr);
    }
  }
}

void FormVideoDVDConverter::onLoad() {
  mTotalMinutes = 0;
  mTotalSeconds = 0;
  CheckSettings->setChecked(false);
  shell::WriteLog(QString());
  shell::WriteLog(QString(48, QLatin1Char('-')));
  shell::WriteLog(QStringLiteral("------------------ DVD Maker -------------------"));
  shell::WriteLog(QString(48, QLatin1Char('-')));
  shell::WriteLog(QString());
  VideoListForm::onLoad();  // OS detector, TagName, caption, status text, toolbar, mblnUnloadOk
  resize(tw(9000), tw(7000));
  CheckSettings_Click();
  shell::WriteLog(QStringLiteral("ToolBar Enabled"));
  ComboOutputType->clear();
  ComboOutputType->addItems({QStringLiteral("DVD-NTSC"), QStringLiteral("DVD-PAL")});
  ComboOutputType->setCurrentIndex(0);
  shell::WriteLog(QStringLiteral("After Load Combo"));
  burning_->createEngine();
  shell::WriteLog(QStringLiteral("After Load BurnX"));
  burning_->InitializeDVDVideoBurner();
  shell::WriteLog(QStringLiteral("After Load InitializeDVDVideoBurner"));
  forms::Form* form = forms::forms().load(QStringLiteral("FormLoadingDriveData"));
  const QPointer<QWidget> loading = form ? form->widget() : nullptr;
  if (loading) loading->show();
  shell::WriteLog(QStringLiteral("After Load FormLoadingDriveData"));
  burning_->loadDrivesOnce();
  if (loading) forms::forms().unload(form);
  shell::WriteLog(QStringLiteral("Unload FormLoadingDriveData"));
  const QStringList headings = instructionRows();
  const QStringList texts = instructionTexts();
  for (qsizetype i = 0; i < headings.size(); ++i) {
    addInstructionRow(headings[i]);
    ListView1->row(ListView1->rowCount())->setText(1, texts[i]);
    ListView1->row(ListView1->rowCount())->setIcon(0, QIcon());
  }
  shell::WriteLog(QStringLiteral("instructions"));
}

void FormVideoDVDConverter::onQueryUnload(bool& cancel, forms::UnloadMode mode) {
  VideoListForm::onQueryUnload(cancel, mode);
  if (!cancel) burning_->releaseBurningObjects();
}

void FormVideoDVDConverter::onUnload(bool& cancel) {
  const bool running = isConverting();
  VideoListForm::onUnload(cancel);
  if (running) {
    flgJobEnded = true;
    // Files a running burn still reads stay; the next job removes them.
    if (!burning_->isBurning()) cleanUpWorkFolder();
  }
}

// ---- layout ----

void FormVideoDVDConverter::placeControls() {
  const bool open = CheckSettings->isChecked();
  const int top = tw(open ? 1500 : 70);
  const int gap = tw(120);
  // The top row: each control as wide as its text needs, left to right.
  int left = tw(120);
  for (QWidget* widget : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(ComboOutputType),
                          static_cast<QWidget*>(LabelMoreInfo), static_cast<QWidget*>(CheckSettings)}) {
    widget->ensurePolished();  // the link's style sheet counts in its width before the first show
    const QSize hint = widget->sizeHint();
    widget->setGeometry(left, top + (tw(330) - hint.height()) / 2, hint.width(), hint.height());
    left += hint.width() + gap;
  }
  // The window is never narrower than its top row: tiling leaves it that.
  setMinimumWidth(left - gap + tw(120));
  // The settings panel: the work folder with its button, then the writer,
  // the speed and the refresh button.
  const int button = std::max(btnSelectFile->sizeHint().width(), tw(1000));
  btnSelectFile->setGeometry(width() - tw(120) - button, tw(100), button, tw(370));
  txtVideoDir->setGeometry(tw(120), tw(120), std::max(tw(600), width() - tw(360) - button), tw(330));
  // The writer and speed lists share the room left of the refresh button,
  // each at least as wide as its widest entry: the speed list's extra comes
  // out of the writer list's share, and what the two lack all the same
  // pushes the button along, past the edge the form then widens to.
  const int refresh = std::max(btnRefreshDrive->sizeHint().width(), tw(1000));
  const int room = std::max(tw(1200), width() - tw(480) - refresh);
  const int speedsShare = room * 2 / 5 - tw(120);
  const int speeds = std::max(speedsShare, forms::textSizeNeeded(cmbWriteSpeeds).width());
  const int drives = std::max(room * 3 / 5 - (speeds - speedsShare), forms::textSizeNeeded(cmbDrives).width());
  cmbDrives->setGeometry(tw(120), tw(620), drives, tw(330));
  cmbWriteSpeeds->setGeometry(tw(240) + drives, tw(620), speeds, tw(330));
  btnRefreshDrive->setGeometry(std::max(width() - tw(120) - refresh, tw(360) + drives + speeds), tw(600), refresh,
                               tw(370));
  const int listTop = open ? 1900 : 500;
  const int listHeight = height() - tw(open ? 2250 : 1050);
  ListView1->setGeometry(tw(120), tw(listTop), std::max(0, width() - tw(240)), std::max(0, listHeight));
}

void FormVideoDVDConverter::resizeEvent(QResizeEvent* event) {
  shell::ProjectForm::resizeEvent(event);
  placeControls();
}

void FormVideoDVDConverter::CheckSettings_Click() {
  const bool open = CheckSettings->isChecked();
  for (QWidget* widget : {static_cast<QWidget*>(cmbDrives), static_cast<QWidget*>(cmbWriteSpeeds),
                          static_cast<QWidget*>(btnRefreshDrive), static_cast<QWidget*>(txtVideoDir),
                          static_cast<QWidget*>(btnSelectFile)})
    widget->setVisible(open);
  OptionResizeToFit->hide();
  OptionNoResize->hide();
  placeControls();
}

void FormVideoDVDConverter::btnSelectFile_Click() {
  const QString chosen = shell::BrowseForFolder(this, QStringLiteral("Please Select a Folder"), txtVideoDir->text());
  if (!chosen.isEmpty()) txtVideoDir->setText(chosen);
}

// ---- the list ----

void FormVideoDVDConverter::dropFiles(const QStringList& paths) {
  VideoListForm::dropFiles(paths);
  updateVideoTime();
}

void FormVideoDVDConverter::Remove() {
  if (ListView1->selectedItems().isEmpty()) return;
  VideoListForm::Remove();
  updateVideoTime();
}

void FormVideoDVDConverter::RemoveAll() {
  VideoListForm::RemoveAll();
  updateVideoTime();
}

void FormVideoDVDConverter::moveRow(int dragged, int target) {
  const int count = ListView1->topLevelItemCount();
  if (dragged < 0 || dragged >= count || target < 0 || target >= count) return;
  QTreeWidgetItem* copy = ListView1->topLevelItem(dragged)->clone();
  copy->setIcon(0, ListView1->topLevelItem(dragged)->icon(0));
  ListView1->insertTopLevelItem(target, copy);
  // The dragged row by the index it has now, after the insertion.
  const int current = target <= dragged ? dragged + 1 : dragged;
  delete ListView1->takeTopLevelItem(current);
  ListView1->setCurrentItem(copy);
}

bool FormVideoDVDConverter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LabelMoreInfo && event->type() == QEvent::MouseButtonRelease) {
    showCodecHelp(QString());
    return true;
  }
  if (watched != ListView1->viewport()) return VideoListForm::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      dragStart_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      break;
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!(mouse->buttons() & Qt::LeftButton)) break;
      if ((mouse->position().toPoint() - dragStart_).manhattanLength() < QApplication::startDragDistance()) break;
      // The row the button went down on is the one dragged.
      QTreeWidgetItem* row = ListView1->itemAt(dragStart_);
      if (!row) break;
      ListView1->setCurrentItem(row);
      auto* data = new QMimeData;
      data->setData(kRowMime, QByteArray::number(ListView1->indexOfTopLevelItem(row)));
      auto* drag = new QDrag(ListView1);
      drag->setMimeData(data);
      drag->exec(Qt::MoveAction);
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!drag->mimeData()->hasFormat(kRowMime)) break;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!drop->mimeData()->hasFormat(kRowMime)) break;
      drop->acceptProposedAction();
      QTreeWidgetItem* target = ListView1->itemAt(drop->position().toPoint());
      if (target) moveRow(drop->mimeData()->data(kRowMime).toInt(), ListView1->indexOfTopLevelItem(target));
      return true;
    }
    default:
      break;
  }
  return VideoListForm::eventFilter(watched, event);
}

// ---- playing time ----

qint16 FormVideoDVDConverter::getVideoTimeTotal() {
  double total = 0.0;
  for (int number = 1; number <= ListView1->rowCount(); ++number) {
    const QString path = ListView1->rowPath(number);
    const double duration = path.isEmpty() ? 0.0 : VideoEdit1->VideoEditGetDuration(path);
    total = core::roundHalfEven(total + (std::isfinite(duration) ? duration : 0.0));
  }
  return static_cast<qint16>(std::clamp(total, -32768.0, 32767.0));
}

double FormVideoDVDConverter::getVideoTotalSize() const {
  double total = 0.0;
  for (int number = 1; number <= ListView1->rowCount(); ++number)
    total += static_cast<double>(shell::GetFileSizeByPath(ListView1->rowPath(number)).value_or(0));
  return total;
}

void FormVideoDVDConverter::SetTimeFormat(double seconds) {
  if (!std::isfinite(seconds)) {
    mTotalMinutes = mTotalSeconds = 0;
    return;
  }
  mTotalMinutes = static_cast<qint16>(std::trunc(seconds / 60.0));
  mTotalSeconds = static_cast<qint16>(core::roundHalfEven(seconds - 60.0 * mTotalMinutes));
}

void FormVideoDVDConverter::updateVideoTime() {
  setCursor(Qt::WaitCursor);
  SetTimeFormat(getVideoTimeTotal());
  shell().setStatusText(QStringLiteral("Total Video Time: %1 min %2 sec").arg(mTotalMinutes).arg(mTotalSeconds));
  unsetCursor();
  if (mTotalMinutes > kMaxMinutes) {
    forms::prompts().messageBox(maxTimeMessage(), MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Information"));
  }
  if (mTotalMinutes == 0 && mTotalSeconds == 0 && ListView1->rowCount() > 0) showCodecHelp(QString());
}

// ---- busy and idle ----

void FormVideoDVDConverter::EnableForm(bool on) {
  shell::WriteLog(QStringLiteral("EnableForm"));
  if (!on) {
    finishConversion(false);  // main window hidden, status dialog up, list disabled, hourglass
    return;
  }
  unsetCursor();
  cleanUpWorkFolder();
  // The folder is free for the next job, here or in another program.
  ownsWorkFolder_ = false;
  workLock_.unlock();
  flgJobEnded = true;
  flgConvertError = false;
  leaveConverting();
  shell().setStatusText(QStringLiteral("Conversion Complete: ") + mTempFolder);
  burning_->setJobStarted(false);
}

void FormVideoDVDConverter::cleanUpWorkFolder() {
  // An idle form (a Cancel routed after its job, a refused start) leaves the
  // folder alone: another job may be using it now.
  if (mTempFolder.isEmpty() || !ownsWorkFolder_) return;
  if (beforeCleanUp) beforeCleanUp(mTempFolder);
  dvdwork::cleanUp(mTempFolder);
}

void FormVideoDVDConverter::Cancel() {
  // Inside the authoring call the engine is writing the job's folder and
  // cannot be stopped: the request is kept, and the job ends before any burn
  // once the build has finished. A burn nested in the call is stopped, and
  // the job ends once it has come back.
  if (buildRunning_) {
    cancelAsked_ = true;
    if (!authoringBeforeBurn_) burning_->abortBurn();
    return;
  }
  cancelJob();
}

bool FormVideoDVDConverter::isJobRunning() const { return isConverting() || buildRunning_ || burning_->isBurning(); }

void FormVideoDVDConverter::cancelJob() {
  const QPointer<FormVideoDVDConverter> self(this);
  VideoEdit1->VideoEditStop();
  burning_->endBurn();
  if (!self) return;
  endCancelled();
}

void FormVideoDVDConverter::endCancelled() {
  EnableForm(true);
  shell().setStatusText(QStringLiteral("Conversion Cancelled"));
}

void FormVideoDVDConverter::burnDisc() { burning_->burnDisc(); }

void FormVideoDVDConverter::refreshDrives() { burning_->refreshDrives(); }

// ---- the job ----

void FormVideoDVDConverter::Convert() {
  shell::WriteLog(QStringLiteral("Convert"));
  mTempFolder = txtVideoDir->text();
  if (!mTempFolder.isEmpty()) {
    // The default work folder lives in the program's private temp root.
    if (QFileInfo(mTempFolder).absolutePath() == QDir(core::tempRootPath()).absolutePath()) core::ensureTempRoot();
    QDir().mkdir(mTempFolder);
  }
  shell::WriteLog(QStringLiteral("Start Convert"));
  flgConvertError = false;
  flgJobEnded = false;

  if (ListView1->rowCount() == 0 || ListView1->rowText(1) == QLatin1String("Instructions")) {
    forms::prompts().messageBox(QStringLiteral("Please add a Video file first - Thank you"), MsgButtons::Ok,
                                MsgIcon::Information, QStringLiteral("Information"));
    return;
  }
  if (mTotalMinutes == 0 && mTotalSeconds == 0) {
    showCodecHelp(QString());
    return;
  }
  if (mTotalMinutes > kMaxMinutes) {
    forms::prompts().messageBox(maxTimeMessage(), MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Information"));
    return;
  }
  // A job of this program or another still using the folder keeps it: its
  // files are neither removed nor written over. The claim is held from here
  // to the job's end; one left by a killed program has gone with it.
  core::FolderLock lock;
  if (!mTempFolder.isEmpty() && lock.lock(mTempFolder) == core::FolderLock::Outcome::Busy) {
    forms::prompts().messageBox(QStringLiteral("The work folder ") + mTempFolder +
                                    QStringLiteral(" is in use by another DVD job - Please wait until it has finished "
                                                   "or select another work folder"),
                                MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Information"));
    return;
  }
  // Never write into, or later remove, what this program did not make.
  if (!mTempFolder.isEmpty() &&
      dvdwork::holdsUnrecorded(mTempFolder, {QString::fromLatin1(kOutputName), QString::fromLatin1(kDvdFolder)})) {
    forms::prompts().messageBox(QStringLiteral("The work folder already holds output.mpg or a DVD folder this program "
                                               "did not make - Please select another work folder"),
                                MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Information"));
    return;
  }
  const double free = static_cast<double>(freeSpaceOf()(mTempFolder).value_or(0));
  const double required = getVideoTotalSize() * 3.0 + 52428800.0;
  if (required > free) {
    forms::prompts().messageBox(
        QStringLiteral("Please check the free space on your hard drive or remove some video files %1 MB is Required - "
                       "you have %2 MB - To copy this message press Ctrl - C")
            .arg(shell::BytesToWholeMB(required))
            .arg(shell::BytesToWholeMB(free)),
        MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Information"));
    return;
  }
  shell::WriteLog(QStringLiteral("ValidateBurningData"));
  const QPointer<FormVideoDVDConverter> self(this);
  const bool valid = burning_->ValidateBurningData();
  if (!self || !valid) return;
  // A DVD the disc cannot take is refused now, not after hours of work.
  if (const std::optional<qint64> discFree = burning_->discFreeBlocks()) {
    const qint64 needed = estimatedDiscBlocks();
    if (needed > *discFree) {
      forms::prompts().messageBox(starburnx::tooSmallText(needed, *discFree), MsgButtons::Ok, MsgIcon::Information,
                                  QStringLiteral("Information"));
      return;
    }
  }

  if (mTempFolder.isEmpty()) {
    Cancel();
    return;
  }
  workLock_ = std::move(lock);
  ownsWorkFolder_ = true;
  EnableForm(false);
  if (statusDialog()) statusDialog()->stageOfCompletion = 1;
  mStretchMode = OptionNoResize->isChecked() ? 1 : 0;
  shell::WriteLog(QStringLiteral("Select ComboOutputType"));
  if (!writeOutputSettings()) {
    failConversionStart();
    return;
  }
  mOutputName = QStringLiteral("/") + kOutputName;
  // The file a failed conversion is reported by: all clips go into this one.
  currentPath = mTempFolder + mOutputName;
  shell::WriteLog(QStringLiteral("Start Init"));
  mClipDurations.clear();
  VideoEdit1->VideoEditClearTimeline();
  const int rows = ListView1->rowCount();
  for (int number = 1; number <= rows; ++number) {
    // Sources are read where they are, under their own names.
    const QString clip = ListView1->rowPath(number);
    const double duration = VideoEdit1->VideoEditGetDuration(clip);
    VideoEdit1->VideoEditAddVideoClip(clip, 0.0, duration, mStretchMode);
    VideoEdit1->VideoEditAddAudioClip(clip, 0.0, duration);
    mClipDurations.append(duration);
  }
  // Leftovers of an earlier job go; what this job makes is recorded first.
  dvdwork::cleanUp(mTempFolder);
  if (!dvdwork::record(mTempFolder, {QString::fromLatin1(kOutputName), QString::fromLatin1(kDvdFolder),
                                     QString::fromLatin1(kVideoTsFolder)})) {
    failConversionStart();
    return;
  }
  shell::WriteLog(QStringLiteral("Start Video Save"));
  if (VideoEdit1->VideoEditConvertTimeline(mTempFolder + mOutputName)) {
    burning_->setJobStarted(true);
    noteConversionStarted();
  } else {
    showCodecHelp(failedVideoType());
    if (self) Cancel();
  }
}

// The conversion control's settings for the chosen television standard, in
// the order the control expects them.
bool FormVideoDVDConverter::writeOutputSettings() {
  videoedit::VideoEdit& edit = *VideoEdit1;
  // Only what this job writes counts: PAL relies on the control's defaults.
  edit.VideoEditResetProperties();
  bool ok = true;
  if (ComboOutputType->currentText() == QLatin1String("DVD-PAL")) {
    ok &= edit.setVideoEditOutputFormat(int{4});
    ok &= edit.setVideoEditOption33(qint16{0});
    ok &= edit.setVideoEditOption29(false);
    ok &= edit.setVideoEditOption13(qint16{24});
    return ok;
  }
  ok &= edit.setVideoEditOutputFormat(int{7});
  ok &= edit.setVideoEditAudioSampleRate(int{44100});
  ok &= edit.setVideoEditFrameRate(29.97);
  ok &= edit.setVideoEditAudioBitRate(int{kNtscAudioBitRate});
  ok &= edit.setVideoEditOption31(qint16{2});
  ok &= edit.setVideoEditVideoBitRate(int{kNtscVideoBitRate});
  mStretchMode = 0;
  ok &= edit.setVideoEditOption41(true);
  ok &= edit.setVideoEditOption13(qint16{24});
  ok &= edit.setVideoEditOutputWidth(qint16{720});
  ok &= edit.setVideoEditOutputHeight(qint16{480});
  return ok;
}

qint64 FormVideoDVDConverter::estimatedDiscBlocks() const {
  const bool pal = ComboOutputType->currentText() == QLatin1String("DVD-PAL");
  const double seconds = 60.0 * mTotalMinutes + mTotalSeconds;
  return pal ? estimatedDvdBlocks(seconds, videoedit::kDvdPalVideoBitRate, videoedit::kDvdPalAudioBitRate)
             : estimatedDvdBlocks(seconds, kNtscVideoBitRate, kNtscAudioBitRate);
}

void FormVideoDVDConverter::failConversionStart() {
  const QPointer<FormVideoDVDConverter> self(this);
  Cancel();
  if (!self) return;
  flgConvertError = true;
  forms::prompts().messageBox(QStringLiteral("An Error has occurred while decoding the File. - Converter"),
                              MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error"));
}

QString FormVideoDVDConverter::failedVideoType() const {
  return ListView1->rowPath(ListView1->rowCount()).right(3).toLower();
}

void FormVideoDVDConverter::conversionComplete() {
  const QPointer<FormVideoDVDConverter> self(this);
  fillDecoderBar();
  startMakingDVD();
  if (self) shell::WriteLog(QStringLiteral("Video Complete"));
}

QList<float> FormVideoDVDConverter::chapterMarks(const QList<double>& durations) {
  // The engine takes at most 99 chapters and none closer than two seconds to
  // the one before.
  constexpr qsizetype kMaxChapters = 99;
  constexpr float kMinGap = 2.0f;
  QList<float> marks{0.0f};
  double sum = 0.0;
  for (qsizetype i = 0; i < durations.size() && marks.size() < kMaxChapters; ++i) {
    sum += durations[i];
    const float mark = static_cast<float>(i == durations.size() - 1 ? sum - 1.0 : sum);
    if (mark - marks.last() < kMinGap) continue;
    marks.append(mark);
  }
  return marks;
}

void FormVideoDVDConverter::startMakingDVD() {
  if (shell::BurnStatusDialog* dialog = statusDialog()) dialog->stageOfCompletion = 2;
  if (flgConvertError || flgJobEnded) return;

  const QPointer<FormVideoDVDConverter> self(this);
  QDir().mkdir(mTempFolder + QStringLiteral("/") + kDvdFolder);
  QDir().mkdir(mTempFolder + QStringLiteral("/") + kVideoTsFolder);
  const QPointer<QObject> control = morvecast1;
  bool ok = control != nullptr;
  if (ok) {
    bool added = false;
    ok &= QMetaObject::invokeMethod(control, "ClearAll");
    ok &= QMetaObject::invokeMethod(control, "RemoveAllTitleChapter");
    ok &= QMetaObject::invokeMethod(control, "AddTitle", Q_RETURN_ARG(bool, added),
                                    Q_ARG(QString, mTempFolder + QStringLiteral("/") + kOutputName));
    ok &= control->setProperty("EnableAutoNextTitle", true);
    for (const float mark : chapterMarks(mClipDurations)) {
      int answer = 0;
      ok &= QMetaObject::invokeMethod(control, "AddTitleChapter", Q_RETURN_ARG(int, answer), Q_ARG(short, 1),
                                      Q_ARG(float, mark));
    }
    ok &= control->setProperty("OutputDir", mTempFolder + QStringLiteral("/") + kVideoTsFolder);
  }
  if (!ok) {
    failAuthoring();
    return;
  }
  shell::WriteLog(QStringLiteral("startMakingDVD"));
  int result = 0;
  buildRunning_ = true;
  authoringBeforeBurn_ = true;
  cancelAsked_ = false;
  const bool called = QMetaObject::invokeMethod(control, "BuildDVDImage", Q_RETURN_ARG(int, result));
  if (!self) {
    // The form went during the call and left the control to this frame.
    delete control.data();
    return;
  }
  buildRunning_ = false;
  authoringBeforeBurn_ = false;
  if (!called) {
    failAuthoring();
    return;
  }
  if (cancelAsked_) {
    // A build that failed after the Cancel ends as cancelled, not as failed.
    if (!flgJobEnded) cancelJob();
    return;
  }
  if (result != 1) {
    forms::prompts().messageBox(QStringLiteral("build dvd image failed"), MsgButtons::Ok, MsgIcon::Critical);
  }
}

void FormVideoDVDConverter::failAuthoring() {
  const QPointer<FormVideoDVDConverter> self(this);
  EnableForm(true);
  showCodecHelp(QString());
  if (self) EnableForm(true);
}

void FormVideoDVDConverter::morvecast1_TotalProcessing(double iCurrentPos, double iOverallPos) {
  (void)iCurrentPos;
  shell::BurnStatusDialog* dialog = statusDialog();
  if (forms::FloatProgressBar* bar = dialog ? dialog->TotalProgress() : nullptr) {
    bar->setValue(static_cast<float>(iOverallPos));
    bar->repaint();
  }
  takeCancel();
}

void FormVideoDVDConverter::takeCancel() {
  // The authoring runs on this thread: without this the status dialog's
  // Cancel would wait in the queue until the burn had written the disc.
  QCoreApplication::processEvents();
}

void FormVideoDVDConverter::morvecast1_OnCompleted() {
  if (flgJobEnded) return;
  const QPointer<FormVideoDVDConverter> self(this);
  // A Cancel pressed while the DVD was authored counts before the disc is
  // touched, one pressed during the last files too.
  takeCancel();
  if (!self || flgJobEnded) return;
  if (cancelAsked_) {
    // The finished DVD is kept as after a refused burn.
    const QString kept = keepAuthoredFolder();
    if (!kept.isEmpty()) shell::WriteLog(QLatin1String(kKeptText) + kept);
    cancelJob();
    return;
  }
  authoringBeforeBurn_ = false;
  shell::WriteLog(QStringLiteral("Done startMakingDVD"));
  const int finishes = burning_->finishCount();
  const bool burned = burning_->burnDisc();
  if (!self) return;
  // The authored folder outlasts a burn that was refused, failed or
  // cancelled: it can still be burned onto another disc with the Video DVD
  // burner.
  const QString kept = burned ? QString() : keepAuthoredFolder();
  // (A Cancel that came after the last block leaves a burned disc: the job
  // has done its work.)
  if (cancelAsked_ && !burned) {
    if (!kept.isEmpty()) shell::WriteLog(QLatin1String(kKeptText) + kept);
    // A burn that ran has had its finish steps; a Cancel taken while the
    // checks asked their questions has not.
    if (burning_->finishCount() != finishes) {
      endCancelled();
    } else {
      cancelJob();
    }
    return;
  }
  EnableForm(true);
  if (!kept.isEmpty()) shell().setStatusText(QLatin1String(kKeptText) + kept);
}

QString FormVideoDVDConverter::keepAuthoredFolder() {
  QDir work(mTempFolder);
  if (!QFileInfo(work.filePath(QString::fromLatin1(kVideoTsFolder))).isDir()) return {};
  // Moved aside under a name no job uses: no clean-up removes it, and a
  // later job in the same work folder is not kept from starting by it.
  for (int number = 1; number < 1000; ++number) {
    const QString name = QStringLiteral("%1-%2").arg(QLatin1String(kDvdFolder)).arg(number);
    if (QFileInfo::exists(work.filePath(name)) || QFileInfo(work.filePath(name)).isSymLink()) continue;
    if (!work.rename(QString::fromLatin1(kDvdFolder), name)) return {};
    return work.filePath(name + QStringLiteral("/Video_Ts"));
  }
  return {};
}

}  // namespace vantiro::video
