/*
 * Lets the user pick a project type, a drive and a source, checks the disc, and hands the burn to
 * the FoxBurner control. A burn starts in burnDisc, which hides the main window, shows the status
 * dialog and blocks unloading. The control's progress signal feeds that dialog, and its end signal
 * only sets flags. The timer finds the flags on its next tick and runs the cleanup, which undoes
 * what burnDisc set up. So burning_ covers the control's work, while mblnUnloadOk stays false a
 * little longer, until the cleanup has run.
 */
#include "vantiro/databurn/form_bin_burner.h"

#include "vantiro/core/notification_sound.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/core/twips.h"
#include "vantiro/shell/burner_banner.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/foxburner/fox_burner.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/form_fox_drive_data.h"
#include "vantiro/shell/module_browse_folders.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/shell_api.h"
#include "vantiro/shell/shut_down.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vantiro::databurn {

namespace {

namespace Type = foxburner::ProjectType;
constexpr const char* kStatusDialog = "BurnStatusDialog";
constexpr const char* kVideoTsTitle = "Select a VIDEO_TS folder";

void inform(const QString& text) { forms::prompts().messageBox(text, forms::MsgButtons::Ok, forms::MsgIcon::Information); }

shell::BurnStatusDialog* statusDialog() { return forms::forms().findAs<shell::BurnStatusDialog>(kStatusDialog); }

}  // namespace

// The order here is the order of the list on the form, since selectedEntry uses the list index
// directly. Folder entries need no filter because selectSource returns before reading it.
const FormBinBurner::ProjectEntry FormBinBurner::kProjectEntries[4] = {
    {"Bin/Cue Image", Type::BinCue, false, "Bin/Cue Files(*.cue)|*.cue"},
    {"Iso Image", Type::IsoImage, false, "Iso Files (*.iso)|*.iso"},
    {"UDF VideoDVD", Type::UdfVideoDvd, true, nullptr},
    {"UDF/ISO VideoDVD", Type::UdfIsoVideoDvd, true, nullptr},
};

FormBinBurner::FormBinBurner(shell::ShellApi& shell, QWidget* parent) : ProjectForm(shell, parent) {
  setWindowTitle("Bin/Cue Burner");
  FoxBurner1 = foxburner::FoxBurner::create(this);
  connect(FoxBurner1, &foxburner::FoxBurner::Progress, this, &FormBinBurner::onProgress);
  connect(FoxBurner1, &foxburner::FoxBurner::Finished, this, &FormBinBurner::onFinished);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kTimerIntervalMs);
  connect(Timer1, &QTimer::timeout, this, &FormBinBurner::Timer1_Timer);
  buildControls();
}

void FormBinBurner::buildControls() {
  const shell::BurnerBanner banner = shell::makeBurnerBanner(this, "Burn a Bin/Cue Disc");
  VantiroBanner = banner.VantiroBanner;
  picDataBurner = banner.picDataBurner;
  Label1 = banner.title;
  lblProjectType = new QLabel("Select Project type:", this);
  lblProjectType->setObjectName("lblProjectType");
  Projecttype = new QComboBox(this);
  Projecttype->setObjectName("Projecttype");
  lblDrives = new QLabel("Select the Drive", this);
  lblDrives->setObjectName("lblDrives");
  Drives = new QComboBox(this);
  Drives->setObjectName("Drives");
  lblToBurn = new QLabel("Select a Bin/Cue file to burn", this);
  lblToBurn->setObjectName("lblToBurn");
  toBurn = new QLineEdit(this);
  toBurn->setObjectName("toBurn");
  // Read-only, so the path can only come from Browse and burnDisc needs to test for nothing but an
  // empty text.
  toBurn->setReadOnly(true);
  btnBrowse1 = new QPushButton("Browse", this);
  btnBrowse1->setObjectName("btnBrowse1");
  connect(Projecttype, &QComboBox::activated, this, [this] { Projecttype_Click(); });
  connect(btnBrowse1, &QPushButton::clicked, this, [this] { selectSource(); });

  auto* grid = new QGridLayout;
  const int margin = core::twipsToPixels(240);
  grid->setContentsMargins(margin, margin / 2, margin, 0);
  grid->setVerticalSpacing(core::twipsToPixels(60));
  grid->addWidget(lblProjectType, 0, 0, 1, 2);
  grid->addWidget(Projecttype, 1, 0);
  grid->addWidget(lblDrives, 2, 0, 1, 2);
  grid->addWidget(Drives, 3, 0);
  grid->addWidget(lblToBurn, 4, 0, 1, 2);
  grid->addWidget(toBurn, 5, 0);
  grid->addWidget(btnBrowse1, 5, 1);
  grid->setColumnStretch(0, 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(VantiroBanner);
  column->addLayout(grid);
  column->addStretch(1);
}

// For a description of 30 characters this keeps indexes 0 to 2 and the 14 from 11 to 24, giving 17
// characters. At exactly 16 the middle part is empty and 3 characters remain. The first character
// is kept in every case, which burnDisc relies on to get the drive letter.
QString FormBinBurner::formatDriveName(const QString& name) {
  if (name.size() < 16) return name;
  return name.left(3) + name.mid(11, name.size() - 16);
}

void FormBinBurner::onLoad() {
  TagName = "bin_burner";
  mblnUnloadOk = true;
  short binCue = Type::BinCue;
  FoxBurner1->SetProjectType(binCue);
  Projecttype->clear();
  for (const ProjectEntry& entry : kProjectEntries) Projecttype->addItem(entry.text);
  Projecttype->setCurrentIndex(0);
  // Called directly because the activated signal is sent for a user's choice, not for
  // setCurrentIndex.
  Projecttype_Click();
  Drives->clear();
  const short count = FoxBurner1->DriveCount(1);
  for (short i = 0; i < count; ++i) {
    short index = i;
    Drives->addItem(formatDriveName(FoxBurner1->DriveName(index)));
  }
  if (Drives->count() > 0) Drives->setCurrentIndex(0);
  Timer1->start();
  shell().setToolbarEnabled(true);
  mblnUnloadOk = true;
}

const FormBinBurner::ProjectEntry& FormBinBurner::selectedEntry() const {
  // An empty list has index -1, which the clamp turns into the first entry.
  return kProjectEntries[std::clamp(Projecttype->currentIndex(), 0, 3)];
}

// Starts the control's project afresh for the chosen entry. The type is set after the reset so
// that the reset cannot undo it. The path is dropped because a file picked for one entry does not
// suit another that wants a folder or a different file type.
void FormBinBurner::Projecttype_Click() {
  FoxBurner1->ClearContent();
  FoxBurner1->ResetProject();
  short type = selectedEntry().foxType;
  FoxBurner1->SetProjectType(type);
  toBurn->clear();
}

void FormBinBurner::selectSource() {
  const ProjectEntry& entry = selectedEntry();
  if (entry.folder) {
    const QString folder = shell::BrowseForFolder(this, kVideoTsTitle, QString());
    // A cancelled choice leaves the earlier path in place.
    if (!folder.isEmpty()) toBurn->setText(folder);
    return;
  }
  forms::FileDialogRequest request;
  request.filter = entry.filter;
  const auto file = forms::prompts().openFile(request);
  if (file && !file->isEmpty()) toBurn->setText(*file);
}

// Runs all checks before it changes the form's state, so a refused burn leaves the form ready for
// another try. The disc is examined through a separately loaded drive data form, which is unloaded
// on each way out once it has been loaded. The CD-R or CD-RW test applies to all four project
// types.
void FormBinBurner::burnDisc() {
  if (burning_) return;
  const QString letter = Drives->currentText().left(1);
  FoxBurner1->setDriveLetter(letter);
  if (toBurn->text().isEmpty()) return inform("Please select a folder to burn");

  auto* driveData = forms::forms().loadAs<shell::FormFoxDriveData>("FormFoxDriveData");
  if (!driveData) return;
  driveData->setProjectType(Type::BinCue);
  driveData->setDriveLetter(letter);
  const QString media = driveData->FoxBurner1->MediaTypeText();
  // Unloads the drive data form before the message appears, so it does not stay loaded while the
  // user reads. Nothing may use driveData after this call.
  const auto refuse = [&](const char* text) {
    forms::forms().unload(driveData);
    inform(text);
  };
  if (media == QLatin1String(foxburner::kNoDiscText)) return refuse("Please load a disc to burn");
  const short state = driveData->FoxBurner1->DiscState();
  if (media != QLatin1String("CD-R") && media != QLatin1String("CD-RW")) {
    return refuse("Only CD-R or CD-RW Bin/Cue files are allowed.");
  }
  if (state == foxburner::DiscState::Closed) return refuse("This disc is closed (Finalized) no further writing is possible.");

  forms::forms().unload(driveData);
  setCursor(Qt::WaitCursor);
  // The old result must be gone before the timer starts; a mBurnDone left true by the previous
  // burn would make the next tick end the new one.
  mBurnDone = false;
  mBurnError.clear();
  burning_ = true;
  Timer1->start();
  shell().setMainWindowVisible(false);
  if (auto* dialog = forms::forms().loadAs<shell::BurnStatusDialog>(kStatusDialog)) dialog->show();
  FoxBurner1->setEjectAfterBurn(
      core::SettingsStore().getSetting(shell::kSettingsSection, "Eject After Burn", QStringLiteral("1")));
  // Removes what an earlier attempt may have added, so that the source is not burned together with
  // older content.
  FoxBurner1->ClearContent();
  addBurnContent();
  const ProjectEntry& entry = selectedEntry();
  if (entry.foxType == Type::IsoImage) {
    FoxBurner1->BurnIsoFile(toBurn->text());
  } else {
    FoxBurner1->PrepareImage();
    FoxBurner1->Burn();
  }
  // From here both unload handlers refuse to close the form, until finishBinBurn allows it again.
  mblnUnloadOk = false;
}

void FormBinBurner::addBurnContent() {
  const QString path = toBurn->text();
  if (!selectedEntry().folder) {
    FoxBurner1->AddContentFile(path, "/", "", 1, 0);
    return;
  }
  // The chosen folder is the VIDEO_TS folder itself, or the folder above it.
  const QString last = path.split('/').last();
  // The last part of the path decides the target, whatever its case: "D:/Films/video_ts" goes to
  // the root, while "D:/Films" goes to "/VIDEO_TS/".
  if (last.compare("VIDEO_TS", Qt::CaseInsensitive) == 0) {
    FoxBurner1->AddContentFolder(path, "/", "*.*", 63, 0, 2);
  } else {
    FoxBurner1->AddContentFolder(path, "/VIDEO_TS/", "*.*", 63, 0, 0);
  }
}

void FormBinBurner::onProgress(float& percent) {
  shell::BurnStatusDialog* dialog = statusDialog();
  // The dialog is looked up for each report, and a report that finds no dialog or no bar is
  // dropped.
  if (dialog && dialog->prgTotalProgress()) dialog->prgTotalProgress()->setValue(percent);
}

// Records the result and leaves the cleanup to the timer. If the control reported its end from
// inside the burn call, a cleanup done here would be followed by burnDisc setting mblnUnloadOk to
// false, and the form could no longer be closed.
void FormBinBurner::onFinished(const QString& errorText) {
  burning_ = false;
  mBurnDone = true;
  mBurnError = errorText;
}

void FormBinBurner::Timer1_Timer() {
  // Ticks before and during a burn end here. After the control's end it can take up to one
  // interval, 5 seconds, until the job is closed.
  if (!mBurnDone) return;
  shell().setStatusText(mBurnError.isEmpty() ? QString("Burn is Complete!") : "Burn is Complete with errors - " + mBurnError);
  finishBinBurn();
}

void FormBinBurner::finishBinBurn() {
  FoxBurner1->ClearContent();
  FoxBurner1->ResetProject();
  unsetCursor();
  // mBurnDone stays true after the job, so a timer left running would repeat this cleanup on every
  // tick. The next burnDisc clears the flag and starts the timer again.
  Timer1->stop();
  mblnUnloadOk = true;
  forms::forms().unload(kStatusDialog);
  shell().setMainWindowVisible(true);
  const QString windows = osType_.WindowsName();
  if (windows == QLatin1String("XP") || windows == QLatin1String("Vista")) core::notificationSound().play();
  // Comes last, when the form already allows unloading and so does not hold up the shutdown.
  if (shell().shutDownRequested()) shell::ShutDownWindows();
}

// Only a running burn is cancelled: the status dialog closing after the
// control's end must not turn a finished burn into a cancelled one.
void FormBinBurner::Cancel() {
  if (!burning_) return;
  // Only asks the control to stop. burning_ stays true and the dialog stays open until the control
  // reports its end and the timer runs the cleanup.
  FoxBurner1->Abort();
  if (shell::BurnStatusDialog* dialog = statusDialog()) dialog->LabelStatus->setText("Please wait...");
  shell().setStatusText("Burn Cancelled!");
}

void FormBinBurner::onQueryUnload(bool& cancel, forms::UnloadMode) {
  // Only ever sets cancel to true, so a refusal already made by another handler is kept.
  if (!mblnUnloadOk) cancel = true;
}

void FormBinBurner::onUnload(bool& cancel) {
  if (!mblnUnloadOk) cancel = true;
}

}  // namespace vantiro::databurn
