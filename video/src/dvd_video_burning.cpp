/*
 * Burns a finished DVD-Video folder on behalf of a form that lends its controls. The engine's
 * drive list feeds the writer box, mDriveIndexes leads from a row back to a drive, and that
 * drive's speeds fill the second box. burnDisc runs the sequence: the checks, the burner's
 * settings, the status dialog, runBurn, and at last endBurn with the finish steps. createEngine
 * must come before loadDrivesOnce, or the list stays empty, and InitializeDVDVideoBurner before
 * burnDisc, or nothing is burned. Message boxes and the burn itself may outlast the form, so a
 * QPointer to this object is tested before members are used again.
 */
#include "vantiro/video/dvd_video_burning.h"

#include "vantiro/core/notification_sound.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/detect_os_type.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/shell_api.h"
#include "vantiro/shell/shut_down.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace vantiro::video {

namespace {

using forms::MsgAnswer;
using forms::MsgButtons;
using forms::MsgIcon;
using starburnx::StarBurnError;

// The caption is both the search key in kOptionItems and the key in the settings, so a caption
// changed there but not in the callers here makes this return false without an error.
bool optionSetting(const char* caption) {
  for (const shell::OptionItem& option : shell::kOptionItems) {
    if (QLatin1String(option.caption) == QLatin1String(caption))
      return core::SettingsStore().getBool(shell::kSettingsSection, option.caption, option.defaultValue);
  }
  return false;
}

// Letter E, Vendor V and Product P give "[E:] V P".
QString writerRow(const starburnx::StarBurnDriveInfo& info) {
  return QStringLiteral("[") + info.Letter + QStringLiteral(":] ") + info.Vendor + QLatin1Char(' ') + info.Product;
}

// A Factor of 8 at 11080 KB/s gives "8x(11080 KB/sec)". The factor is written in the user's
// locale, the KB figure is not.
QString speedRow(const starburnx::StarBurnSpeed& speed) {
  return QLocale().toString(speed.Factor) + QStringLiteral("x(") + QString::number(speed.KBPerSecond) +
         QStringLiteral(" KB/sec)");
}

}  // namespace

// Neither the engine nor the burner is made here; createEngine and InitializeDVDVideoBurner do
// that later, so the form can be built without them.
DvdVideoBurning::DvdVideoBurning(shell::ShellApi& shell, DvdBurningConfig config, DvdBurningControls controls,
                                 QObject* parent)
    : QObject(parent), shell_(shell), config_(std::move(config)), c_(controls),
      osType_(std::make_unique<shell::DetectOsType>()) {
  // A user's pick in the writer list; the code's own selections call
  // driveChanged themselves.
  connect(c_.cmbDrives, &QComboBox::activated, this, [this] { driveChanged(); });
  connect(c_.btnRefreshDrive, &QPushButton::clicked, this, [this] { refreshDrives(); });
}

DvdVideoBurning::~DvdVideoBurning() = default;

// An engine that exists is kept, so a repeated call changes nothing. After releaseBurningObjects
// has set the pointer to null, the next call makes a new one.
void DvdVideoBurning::createEngine() {
  if (!objStarBurnX) objStarBurnX = starburnx::StarBurnXEngine::create(this);
}

// The guard also keeps the signals from being connected twice, which would run each handler twice
// per signal.
void DvdVideoBurning::InitializeDVDVideoBurner() {
  if (objDVDVideoBurner) return;
  // Owned by a shared pointer rather than by the form: a burn that is running
  // keeps it alive even if the form goes meanwhile.
  objDVDVideoBurner.reset(starburnx::StarBurnDvdVideoBurner::create(nullptr));
  starburnx::StarBurnDvdVideoBurner* burner = objDVDVideoBurner.get();
  connect(burner, &starburnx::StarBurnDvdVideoBurner::OnBuffer, this, &DvdVideoBurning::onBuffer);
  connect(burner, &starburnx::StarBurnDvdVideoBurner::OnPadding, this, &DvdVideoBurning::onPadding);
  connect(burner, &starburnx::StarBurnDvdVideoBurner::OnProgress, this, &DvdVideoBurning::onProgress);
  // The slot answers through a bool reference, so it has to run before the emit returns. A queued
  // call would set the answer after the burner had already read it.
  connect(burner, &starburnx::StarBurnDvdVideoBurner::OnTestWriteDisabled, this,
          &DvdVideoBurning::onTestWriteDisabled, Qt::DirectConnection);
}

// objDrivesBuff marks that the list was loaded, even when it came out empty; after that only
// refreshDrives looks again. Once releaseBurningObjects has cleared it, this loads anew.
void DvdVideoBurning::loadDrivesOnce() {
  if (objDrivesBuff) return;
  lockForm();
  loadDrives(kRecordableDvdMask);
  if (!mDriveIndexes.isEmpty()) {
    QSignalBlocker block(c_.cmbDrives);
    c_.cmbDrives->setCurrentIndex(0);
  }
  driveChanged();
  unlockForm();
}

// Lets go of the drive data before the engine that supplied it: speeds, current drive, drive list,
// burner, and the engine last.
void DvdVideoBurning::releaseBurningObjects() {
  if (burning_) {
    // The form goes while its burn runs: the burn's dialog goes with it, and
    // no finish steps run for a form that is leaving.
    inEndBurn_ = true;
    if (shell::BurnStatusDialog* dialog = statusDialog()) forms::forms().unload(dialog);
    // showBurnStatus may have hidden the main window. endBurn would bring it back, but it returns
    // at once now that inEndBurn_ is set, so it is shown here.
    shell_.setMainWindowVisible(true);
  }
  objDriveWriteSpeedsBuff.reset();
  objCurrentDriveBuff.reset();
  objDrivesBuff.reset();
  // A burn still running holds its own reference and ends first.
  objDVDVideoBurner.reset();
  // The pointer is set to null after the delete, so a second release skips this block and
  // createEngine can start again.
  if (objStarBurnX) {
    objStarBurnX->Shutdown();
    delete objStarBurnX;
    objStarBurnX = nullptr;
  }
}

// The form is disabled while the lists are rebuilt or a burn runs. Windows
// are repainted at once instead of handling pending events here: this may
// run nested in the job's chain, where no user input may be taken and no
// deferred deletion may run.
void DvdVideoBurning::lockForm() {
  if (c_.form) {
    c_.form->setEnabled(false);
    c_.form->setCursor(Qt::WaitCursor);
    if (c_.form->isVisible()) c_.form->repaint();
  }
}

// Locks are not counted: one call undoes them all. When a burn ends through endBurn, its
// refreshDrives has already enabled the form before burnDisc gets to its own unlockForm.
void DvdVideoBurning::unlockForm() {
  if (c_.form) {
    c_.form->setEnabled(true);
    c_.form->unsetCursor();
    if (c_.form->isVisible()) c_.form->repaint();
  }
}

void DvdVideoBurning::loadDrives(quint32 mask) {
  QSignalBlocker block(c_.cmbDrives);
  objDrivesBuff = objStarBurnX ? objStarBurnX->Drives() : starburnx::StarBurnDriveList();
  c_.cmbDrives->clear();
  mDriveIndexes.clear();
  // Counts the drives that are left out too, so mDriveIndexes holds places in objDrivesBuff, not
  // rows. If drives 0 and 2 pass, row 1 maps to 2. The row and its index must be added together to
  // stay in step.
  qint16 index = 0;
  for (const starburnx::StarBurnDriveRef& drive : *objDrivesBuff) {
    try {
      const starburnx::StarBurnDriveInfo info = drive->Info();
      // One bit has to be set in all three masks. With mask 0110, the pair 0011 and 0010 shares a
      // bit and passes, while 0100 and 0010 give 0 and the drive is left out, although each
      // overlaps the mask alone.
      if ((mask & info.SecondSupportMask & info.WriteSupportMask) != 0) {
        c_.cmbDrives->addItem(writerRow(info));
        mDriveIndexes.append(index);
      }
    } catch (const StarBurnError&) {
      // A drive that went away while listing is left out.
    }
    // Stands outside the try, so a drive whose Info throws still uses up its number and the later
    // ones keep their right places.
    ++index;
  }
  // No writer is selected on return: the caller picks a row and then calls driveChanged to fill
  // the speeds.
  c_.cmbDrives->setCurrentIndex(-1);
}

// Row n of the box is item n of objDriveWriteSpeedsBuff, and burnDisc relies on that to turn the
// row back into a speed, so rows may not be sorted or skipped. A null info just empties the box.
void DvdVideoBurning::loadWriteSpeeds(const starburnx::StarBurnDriveInfo* info) {
  QSignalBlocker block(c_.cmbWriteSpeeds);
  c_.cmbWriteSpeeds->clear();
  c_.cmbWriteSpeeds->setCurrentIndex(-1);
  if (!info) return;
  objDriveWriteSpeedsBuff = info->WriteSpeeds;
  int selected = -1;
  for (const starburnx::StarBurnSpeed& speed : info->WriteSpeeds) {
    c_.cmbWriteSpeeds->addItem(speedRow(speed));
    // With 5540 and 11080 listed and 11080 current, row 1 is selected. If nothing matches,
    // selected stays -1 and burnDisc sets no speed.
    if (speed.KBPerSecond == info->CurrentWriteSpeed) selected = c_.cmbWriteSpeeds->count() - 1;
  }
  c_.cmbWriteSpeeds->setCurrentIndex(selected);
}

// No selection, a row out of range, no drive list and an Item call that throws all give an empty
// reference, so callers need a single null test.
starburnx::StarBurnDriveRef DvdVideoBurning::getSelectedDrive() const {
  const int row = c_.cmbDrives->currentIndex();
  if (mDriveIndexes.isEmpty() || row < 0 || row >= mDriveIndexes.size() || !objDrivesBuff) return {};
  try {
    return objDrivesBuff->Item(mDriveIndexes[row]);
  } catch (const StarBurnError&) {
    return {};
  }
}

// When Info throws, the drive stays current and only the speed box is emptied, so no speed of the
// drive chosen before can be used for this one.
void DvdVideoBurning::driveChanged() {
  objCurrentDriveBuff = getSelectedDrive();
  if (!objCurrentDriveBuff) {
    loadWriteSpeeds(nullptr);
    return;
  }
  try {
    const starburnx::StarBurnDriveInfo info = objCurrentDriveBuff->Info();
    loadWriteSpeeds(&info);
  } catch (const StarBurnError&) {
    loadWriteSpeeds(nullptr);
  }
}

void DvdVideoBurning::refreshDrives() {
  lockForm();
  // Read before loadDrives, which clears the box. The selection is remembered as a row number, not
  // as a drive.
  const int saved = c_.cmbDrives->currentIndex();
  if (objStarBurnX) objStarBurnX->RefreshDrives();
  loadDrives(kRecordableDvdMask);
  {
    QSignalBlocker block(c_.cmbDrives);
    // With row 2 saved and three rows found, row 2 is selected again. With two rows left nothing
    // is selected and the user has to choose. A saved -1 becomes row 0.
    if (c_.cmbDrives->count() == 0 || saved >= c_.cmbDrives->count()) {
      c_.cmbDrives->setCurrentIndex(-1);
    } else {
      c_.cmbDrives->setCurrentIndex(saved >= 0 ? saved : 0);
    }
  }
  driveChanged();
  unlockForm();
}

// The settings are read at each call, so a changed option counts from the next check or burn.
bool DvdVideoBurning::isTestBurn() const { return optionSetting("Test Burn"); }

bool DvdVideoBurning::isDoubleLayer() const { return c_.chkdoubleLayer && c_.chkdoubleLayer->isChecked(); }

// A missing text field gives an empty path, which ValidateBurningData refuses before it asks the
// drive.
QString DvdVideoBurning::folder() const { return c_.txtVideoDir ? c_.txtVideoDir->text() : QString(); }

// Looked up at each use instead of being kept, since the dialog can be unloaded while a burn runs.
// Callers must test for null.
shell::BurnStatusDialog* DvdVideoBurning::statusDialog() const {
  return forms::forms().findAs<shell::BurnStatusDialog>(config_.statusDialog);
}

// The WorkFolder form gets an information box and, when asked for, a fresh drive list; the other
// form gets a critical box and no refresh. maker is a local copy, so nothing of this object is
// read after the box unless it still exists.
void DvdVideoBurning::refuse(const QString& text, bool refresh) {
  const bool maker = config_.checks == DvdBurningConfig::Checks::WorkFolder;
  const QPointer<DvdVideoBurning> self(this);
  forms::prompts().messageBox(text, MsgButtons::Ok, maker ? MsgIcon::Information : MsgIcon::Critical,
                              maker ? QStringLiteral("Information") : QString());
  if (self && refresh && maker) refreshDrives();
}

// Stops at the first check that fails and tells the user about that one alone. Apart from an empty
// path, the drive and the disc are tested before the folder, so with both wrong the drive is
// reported.
bool DvdVideoBurning::ValidateBurningData() {
  const bool maker = config_.checks == DvdBurningConfig::Checks::WorkFolder;
  const QString path = folder();
  if (path.isEmpty()) {
    refuse(QStringLiteral("No video directory is specified"), true);
    return false;
  }
  const starburnx::StarBurnDriveRef drive = getSelectedDrive();
  if (!drive) {
    const QPointer<DvdVideoBurning> self(this);
    forms::prompts().messageBox(QStringLiteral("Drive is not specified"), MsgButtons::Ok, MsgIcon::Critical);
    if (self && maker) refreshDrives();
    return false;
  }
  const QString notReady = maker ? QStringLiteral("The drive is not ready - please insert a blank disc.")
                                 : QStringLiteral("Drive is not ready to burn");
  try {
    if (drive->Status() != 0) {
      refuse(notReady, true);
      return false;
    }
    if ((drive->Info().WriteSupportMask & kRecordableDvdMask) == 0) {
      refuse(QStringLiteral("Drive is not a recordable DVD drive"), true);
      return false;
    }
    const starburnx::StarBurnDiscInfo disc = drive->Disc();
    // One shared bit is enough. The drive's own mask does not settle this, as a DVD writer can
    // hold another kind of disc.
    if ((disc.DiscTypeMask & kRecordableDvdMask) == 0) {
      refuse(QStringLiteral("Disc is not a recordable DVD disc"), true);
      return false;
    }
    if (disc.HasData) {
      refuse(maker ? QStringLiteral("Burning can not be performed on the current disc - because it is not empty")
                   : QStringLiteral("Burning can not be performed on the current disc because it is not empty"),
             true);
      return false;
    }
    const starburnx::StarBurnDriveRef current = objCurrentDriveBuff ? objCurrentDriveBuff : drive;
    // OK only lets the checks go on: the option stays set, and runBurn still passes the test write
    // request to Burn.
    if (isTestBurn() && !current->Info().TestWriteSupported) {
      const MsgAnswer answer = forms::prompts().messageBox(
          QStringLiteral("The current drive can not perform the test burning! Do You want to continue burning or "
                         "cancel operation?"),
          MsgButtons::OkCancel, MsgIcon::Question);
      if (answer != MsgAnswer::Ok) return false;
    }
  } catch (const StarBurnError&) {
    // The drive went away between the listing and the checks.
    refuse(notReady, true);
    return false;
  }
  if (!QFileInfo(path).isDir()) {
    refuse(QStringLiteral("Please select a VIDEO_TS directory... Thank you"), false);
    return false;
  }
  if (!maker) {
    // Only the folder's own name counts, in upper or lower case: /films/Video_TS passes,
    // /films/holiday does not. Without a slash lastIndexOf gives -1, so mid(0) takes the whole
    // text.
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.toLower() != QLatin1String("video_ts")) {
      refuse(QStringLiteral("A VIDEO_TS directory is required to burn a Video DVD"), false);
      return false;
    }
  }
  return true;
}

// Returns true only when Burn ran and threw nothing; refused checks, a missing burner and an abort
// all give false.
bool DvdVideoBurning::burnDisc() {
  const QPointer<DvdVideoBurning> self(this);
  if (config_.writesLog) shell::WriteLog(QStringLiteral("burnDisc"));
  lockForm();
  // Cleared before the checks, not after them: abortBurn may be called while a check's question is
  // open, and that request must still count.
  abortAsked_ = false;
  bool burned = false;
  const bool valid = ValidateBurningData();
  if (!self) return false;
  // Aborted while a check asked its question: the disc is not touched.
  if (valid && objDVDVideoBurner && !abortAsked_) {
    starburnx::StarBurnDvdVideoBurner& burner = *objDVDVideoBurner;
    burner.setDrive(getSelectedDrive());
    // The suffix is added here only; the checks looked at the folder without it.
    burner.setVideoTsFolder(folder() + config_.folderSuffix);
    burner.setVideoSettingA(true);
    burner.setDoubleLayerCompatible(isDoubleLayer());
    // The row is compared with the saved speeds. With no row selected it is -1, and no speed is
    // set for this burn.
    const int speedRow = c_.cmbWriteSpeeds->currentIndex();
    if (objDriveWriteSpeedsBuff && speedRow >= 0 && speedRow < objDriveWriteSpeedsBuff->Count())
      burner.setWriteSpeed(objDriveWriteSpeedsBuff->Item(speedRow).KBPerSecond);
    // runBurn lowers the flag again after the finish steps.
    burner.setBurnSessionFlag(true);
    // Refused checks do not get this far. A burn that fails later has still started, so endBurn
    // may turn the computer off after it if the user asked for that.
    jobStarted_ = true;
    if (config_.writesLog) shell::WriteLog(QStringLiteral("startBurn"));
    showBurnStatus();
    burned = runBurn();
    if (!self) return burned;
  }
  unlockForm();
  return burned;
}

void DvdVideoBurning::showBurnStatus() {
  if (config_.hidesMainWindow) shell_.setMainWindowVisible(false);
  shell::BurnStatusDialog* dialog = forms::forms().loadAs<shell::BurnStatusDialog>(config_.statusDialog);
  // The burn goes on without a dialog; the progress handlers then find none and do nothing.
  if (!dialog) return;
  dialog->CheckShutDown->hide();
  dialog->TimerUpDateStatus->stop();
  dialog->btnCancel->hide();
  dialog->show();
  dialog->LabelStatus->setText(QStringLiteral("Please wait loading video files..."));
  if (config_.setsStage) dialog->stageOfCompletion = 3;
  // Burn follows without a return to the event loop, so the text has to be drawn now.
  dialog->repaint();
}

// No value means unknown: no drive is selected, the drive throws or it reports a negative count.
// Zero is a real answer, a disc with no room, and callers must tell the two apart.
std::optional<qint64> DvdVideoBurning::discFreeBlocks() const {
  const starburnx::StarBurnDriveRef drive = getSelectedDrive();
  if (!drive) return std::nullopt;
  try {
    const qint64 blocks = drive->Disc().FreeBlocks;
    return blocks >= 0 ? std::optional<qint64>(blocks) : std::nullopt;
  } catch (const StarBurnError&) {
    return std::nullopt;
  }
}

// Needs a burner in place, as the pointer is used without a test; burnDisc makes sure of it.
bool DvdVideoBurning::runBurn() {
  const QPointer<DvdVideoBurning> self(this);
  // The running burn's own reference: the form may go while Burn runs.
  const std::shared_ptr<starburnx::StarBurnDvdVideoBurner> burner = objDVDVideoBurner;
  const bool testWrite = isTestBurn();
  const QString label = c_.TextDiscName ? c_.TextDiscName->text() : QString();
  // Stays empty on success, since Burn reports trouble by throwing. StarBurnError is caught first
  // so that its number and text are kept for the messages below.
  std::optional<int> failure;
  QString description;
  burning_ = true;
  try {
    burner->Burn(testWrite, label, QString::fromLatin1(kBurnerName), QString::fromLatin1(kBurnerName));
  } catch (const StarBurnError& error) {
    failure = error.number();
    description = error.description();
  } catch (const std::exception& error) {
    // There is no error number here, so -1 only marks the failure; what() supplies the text.
    failure = -1;
    description = QString::fromLocal8Bit(error.what());
  }
  // The object is gone, so only locals may be used: true when nothing was thrown.
  if (!self) return !failure;
  burning_ = false;
  // Both conditions are needed: a Cancelled error that abortBurn did not ask for is shown to the
  // user like other failures. The result is false either way.
  if (failure && abortAsked_ && *failure == starburnx::ErrorNumber::Cancelled) {
    // Stopped by abortBurn: the form that asked reports it.
  } else if (failure) {
    if (*failure == starburnx::ErrorNumber::InvalidVideoTs) {
      forms::prompts().messageBox(
          QStringLiteral("Wrong content of the VIDEO_TS directory! DVD video disc can not be burned!"), MsgButtons::Ok,
          MsgIcon::Information);
    } else if (burner->LastError() == starburnx::ErrorNumber::DiscFinalized) {
      forms::prompts().messageBox(
          QStringLiteral("Burning operation can not be performed because disc is finalized!"), MsgButtons::Ok,
          MsgIcon::Information);
    } else {
      forms::prompts().messageBox(
          QStringLiteral("Burning operation failed! Returned error is '") + description + QLatin1Char('\''),
          MsgButtons::Ok, MsgIcon::Critical);
    }
    if (!self) return false;
  } else {
    shell_.setStatusText(QStringLiteral("Burning is Complete!"));
  }
  // Reached after success, failure and abort alike, so the dialog goes and the main window comes
  // back in each case.
  afterBurn();
  // Uses the local reference, because the member may have been released during the burn or a
  // message box.
  if (self) burner->setBurnSessionFlag(false);
  return !failure;
}

void DvdVideoBurning::afterBurn() { endBurn(); }

// FormDvdVideoBurner::Cancel also comes here with no burn started, so the steps must work without
// one; jobStarted_ then keeps the computer on.
void DvdVideoBurning::endBurn() {
  if (inEndBurn_) return;
  inEndBurn_ = true;
  const QPointer<DvdVideoBurning> self(this);
  ++finishCount_;
  if (config_.writesLog) shell::WriteLog(QStringLiteral("endBurn"));
  // Unloading the burner's dialog below 100 % asks the main window to cancel,
  // which comes back here; the guard above makes that call return at once.
  if (shell::BurnStatusDialog* dialog = statusDialog()) forms::forms().unload(dialog);
  if (!self) return;
  shell_.setMainWindowVisible(true);
  if (optionSetting("Eject After Burn")) {
    if (const starburnx::StarBurnDriveRef drive = getSelectedDrive()) {
      // A tray that will not open is no reason to stop: the error is dropped and the steps below
      // still run.
      try {
        drive->Eject();
      } catch (const StarBurnError&) {
      }
    }
  }
  const QString windows = osType_->WindowsName();
  if (windows == QLatin1String("XP") || windows == QLatin1String("Vista")) core::notificationSound().play();
  // Only a job or burn that started may turn the computer off.
  if (shell_.shutDownRequested() && jobStarted_) shell::ShutDownWindows();
  // The two flags are cleared after this, so a call that comes back during the refresh still stops
  // at the guard.
  refreshDrives();
  jobStarted_ = false;
  inEndBurn_ = false;
}

// Before the burn the flag alone makes burnDisc leave the disc untouched; during it the burner is
// told as well. The flag is set first, so runBurn finds it when the Cancelled error arrives.
void DvdVideoBurning::abortBurn() {
  abortAsked_ = true;
  if (burning_ && objDVDVideoBurner) objDVDVideoBurner->Abort();
}

void DvdVideoBurning::onBuffer(int percent) {
  if (shell::BurnStatusDialog* dialog = statusDialog()) {
    dialog->LabelStatus->setText(QStringLiteral("Buffering - ") + QString::number(percent) + QLatin1Char('%'));
    // Painted at once, since a posted update would wait until events are handled again.
    dialog->LabelStatus->repaint();
  }
}

void DvdVideoBurning::onPadding(int percent, int timeRemaining) {
  (void)percent;
  if (shell::BurnStatusDialog* dialog = statusDialog()) {
    dialog->LabelStatus->setText(QStringLiteral("Padding to 1Gb... Time Remaining ") + QString::number(timeRemaining));
    dialog->LabelStatus->repaint();
  }
}

// The bar is found by the name in config_, so each form can use its own. Without a dialog or bar
// the value is dropped.
void DvdVideoBurning::onProgress(int percent, int timeRemaining) {
  (void)timeRemaining;
  shell::BurnStatusDialog* dialog = statusDialog();
  forms::FloatProgressBar* bar = dialog ? dialog->bar(config_.progressBar) : nullptr;
  if (bar) {
    bar->setValue(static_cast<float>(percent));
    bar->repaint();
  }
}

// Runs inside the burner's emit, which waits for the answer. Only No writes to the reference; Yes
// leaves it as it came.
void DvdVideoBurning::onTestWriteDisabled(bool& cancelBurning) {
  const MsgAnswer answer = forms::prompts().messageBox(
      QStringLiteral("The current disc does not support the Test write mode! Do you want to continue the *REAL* "
                     "burning?"),
      MsgButtons::YesNo, MsgIcon::Question);
  if (answer == MsgAnswer::No) cancelBurning = true;
}

}  // namespace vantiro::video
