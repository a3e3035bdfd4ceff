/*
 * Erases rewritable discs. Loading starts the engine and lists the drives that can write; burnDisc
 * checks the disc, hides the main window, shows a status dialog and starts the erase. The engine
 * then reports through onEraseProgress and onDeviceErrorRaised, and either can end the job by way
 * of finishErase. Two flags hold the state: mErasing marks a running job and keeps an error
 * reported on both paths from being cleaned up twice, while mblnUnloadOk decides whether the form
 * may close.
 */
#include "vantiro/databurn/form_erase.h"

#include "vantiro/core/notification_sound.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/core/twips.h"
#include "vantiro/shell/burner_banner.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/shell_api.h"
#include "vantiro/shell/shut_down.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vantiro::databurn {

namespace {

namespace DiscType = dvdenginex::DiscType;
namespace MediaType = dvdenginex::MediaType;
namespace EraseStatus = dvdenginex::EraseStatus;
using forms::MsgButtons;
using forms::MsgIcon;

constexpr const char* kStatusDialog = "BurnStatusDialog";

void inform(const QString& text) { forms::prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Information); }
void critical(const QString& text) { forms::prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Critical); }

// Looked up by name on every use, because finishErase unloads the dialog; null when it is not
// loaded.
shell::BurnStatusDialog* statusDialog() { return forms::forms().findAs<shell::BurnStatusDialog>(kStatusDialog); }

}  // namespace

// Each row joins what a drive must support with the media type it must hold. burnDisc needs both
// from the same row, so a DVD-RW in a drive that supports only CD-RW is refused.
const FormErase::ErasablePair FormErase::kErasablePairs[5] = {
    {DiscType::CdRw, MediaType::CdRw},       {DiscType::DvdRw, MediaType::DvdRw},
    {DiscType::DvdRam, MediaType::DvdRam},   {DiscType::DvdPlusRw, MediaType::DvdPlusRw},
    {DiscType::BdRe, MediaType::BdRe},
};

FormErase::FormErase(shell::ShellApi& shell, QWidget* parent) : ProjectForm(shell, parent) {
  setWindowTitle("Erase");
  // The form owns the engine as a child. The signals are connected before onLoad calls Initialize.
  DVDEngineX1 = new dvdenginex::DVDEngineX(this);
  connect(DVDEngineX1, &dvdenginex::DVDEngineX::EraseProgress, this, &FormErase::onEraseProgress);
  connect(DVDEngineX1, &dvdenginex::DVDEngineX::DeviceErrorRaised, this, &FormErase::onDeviceErrorRaised);
  buildControls();
}

void FormErase::buildControls() {
  const shell::BurnerBanner banner = shell::makeBurnerBanner(this, "Erase a Disc");
  VantiroBanner = banner.VantiroBanner;
  picDataBurner = banner.picDataBurner;
  Label1 = banner.title;
  lblRecorder = new QLabel("Please Select a Drive to Erase:", this);
  lblRecorder->setObjectName("lblRecorder");
  cboDevices = new QComboBox(this);
  cboDevices->setObjectName("cboDevices");
  cboDevices->setMinimumWidth(core::twipsToPixels(4000));
  // A user's choice; a choice made by code calls the handler itself.
  connect(cboDevices, &QComboBox::activated, this, [this] { cboDevices_Click(); });
  chkQuikErase = new QCheckBox("Perform Quick Erase - Erase the table of contents - Recommended", this);
  chkQuikErase->setObjectName("chkQuikErase");
  chkQuikErase->setChecked(true);

  auto* body = new QVBoxLayout;
  const int margin = core::twipsToPixels(240);
  body->setContentsMargins(margin, margin / 2, margin, 0);
  body->setSpacing(core::twipsToPixels(120));
  body->addWidget(lblRecorder);
  body->addWidget(cboDevices, 0, Qt::AlignLeft);
  body->addWidget(chkQuikErase);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(VantiroBanner);
  column->addLayout(body);
  column->addStretch(1);
}

void FormErase::onLoad() {
  TagName = "erase_disc";
  DVDEngineX1->Initialize(false);
  if (loadDevices()) {
    // Without a recorder the program runs on with these menus hidden and
    // the toolbar off, so no erase can start.
    for (const char* menu : {"mnuFile", "mnuSettings", "mnuHelp"}) shell().setMenuItemVisible(menu, false);
  } else {
    shell().setToolbarEnabled(true);
  }
  mblnUnloadOk = true;
}

// True when there is no recorder.
bool FormErase::loadDevices() {
  cboDevices->clear();
  const short count = DVDEngineX1->DeviceCount();
  for (short i = 0; i < count; ++i) {
    dvdenginex::DiscDevice* device = DVDEngineX1->Device(i);
    // The engine index travels as item data because drives that cannot write are left out: with a
    // reader at 0 and a writer at 1, row 0 carries 1.
    if (device && device->IsWriter()) cboDevices->addItem(device->DisplayName(), static_cast<int>(i));
  }
  if (cboDevices->count() > 0) {
    cboDevices->setCurrentIndex(0);
    cboDevices_Click();
    return false;
  }
  // No drive is left to erase, so burnDisc returns at its first check.
  mobjDevice = nullptr;
  if (auto* notice = forms::forms().loadAs<forms::FormDialog>("FormNoDriveDetected")) notice->showModal();
  return true;
}

void FormErase::cboDevices_Click() {
  const int index = cboDevices->currentIndex();
  if (index >= 0) mobjDevice = DVDEngineX1->Device(static_cast<short>(cboDevices->itemData(index).toInt()));
}

void FormErase::burnDisc() {
  if (!mobjDevice || mErasing) return;
  // RefreshDisc comes before MediaInfo because the disc may have been changed since the drive was
  // chosen.
  mobjDevice->RefreshDisc(false);
  const dvdenginex::DiscMediaInfo media = mobjDevice->MediaInfo();
  if (media.MediaType == MediaType::None) return inform("No Media Loaded.");
  if (!media.IsRewritable) return inform("The current media is not re-writable.");
  bool supported = false;
  for (const ErasablePair& pair : kErasablePairs) {
    if (mobjDevice->SupportsDiscType(pair.capability) && media.MediaType == pair.mediaType) {
      supported = true;
      break;
    }
  }
  if (!supported) return inform("Selected drive does not support re-writable discs of this format.");

  // The dialog is up before the erase starts, so the first progress reports find it.
  showBurnStatus();
  const bool quick = chkQuikErase->isChecked();
  const long argument = mobjDevice->EraseArgument();
  mErasing = mobjDevice->Erase(quick, argument);
  if (!mErasing) {
    // A refused start is cleaned up here. This comes before the message, so that the status dialog
    // is gone and the main window is back when the box opens.
    finishErase();
    critical("Could not start Erase operation!!!");
  }
}

void FormErase::showBurnStatus() {
  shell().setMainWindowVisible(false);
  if (auto* dialog = forms::forms().loadAs<shell::BurnStatusDialog>(kStatusDialog)) dialog->show();
}

void FormErase::onEraseProgress(int status, int percent) {
  shell::BurnStatusDialog* dialog = statusDialog();
  // Both helpers do nothing when the dialog is gone, so a late report changes nothing on the
  // screen.
  auto setLabel = [dialog](const QString& text) {
    if (dialog) dialog->LabelStatus->setText(text);
  };
  auto setBar = [dialog](int value) {
    if (dialog && dialog->prgTotalProgress()) dialog->prgTotalProgress()->setValue(static_cast<float>(value));
  };
  switch (status) {
    case EraseStatus::Started:
      mblnUnloadOk = false;
      setLabel("Erasing Disc...Please Wait!");
      setBar(percent);
      return;
    case EraseStatus::Progress:
      setBar(percent);
      return;
    case EraseStatus::Complete:
      setLabel("Erase Complete!");
      shell().setStatusText("Erase Complete!");
      mblnUnloadOk = true;
      finishErase();
      return;
    case EraseStatus::Error:
      // The failed erase ends here, whether or not a device error follows.
      setLabel("Error Erasing Disc!!!");
      mblnUnloadOk = true;
      // If a device error came first, it has already run finishErase and cleared mErasing; the
      // test keeps the eject and the sound from happening twice.
      if (mErasing) {
        finishErase();
        shell().setStatusText("Error Erasing Disc!");
      }
      return;
    default:
      return;
  }
}

void FormErase::onDeviceErrorRaised(const dvdenginex::DeviceErrorInfo& info) {
  // Remembered because finishErase clears mErasing. An error outside an erase only shows its
  // message and leaves the flags and the status text alone.
  const bool ending = mErasing;
  if (ending) finishErase();
  critical("Device Error: (" + QString::number(info.Code) + ")   " + info.ErrorText + "\r\n(" + info.ExtraText + ") " +
           info.DetailText);
  if (!ending) return;
  shell().setStatusText("Error Erasing Disc!");
  mblnUnloadOk = true;
}

// The shared end of a job, for success, failure and a refused start. mErasing falls first, so an
// error arriving during the rest no longer counts as part of the job.
void FormErase::finishErase() {
  mErasing = false;
  forms::forms().unload(kStatusDialog);
  shell().setMainWindowVisible(true);
  // Ejecting is the default when the setting was never saved.
  if (core::SettingsStore().getBool(shell::kSettingsSection, "Eject After Burn", true)) eject();
  const QString windows = osType_.WindowsName();
  if (windows == QLatin1String("XP") || windows == QLatin1String("Vista")) core::notificationSound().play();
  // Comes last, so that the eject request and the sound go out before the shutdown.
  if (shell().shutDownRequested()) shell::ShutDownWindows();
}

void FormErase::eject() {
  if (mobjDevice) mobjDevice->Eject();
}

// An erase sets mblnUnloadOk to false at its Started report. onUnload repeats the same test, so
// neither step lets the form go while that flag is down.
void FormErase::onQueryUnload(bool& cancel, forms::UnloadMode) {
  if (!mblnUnloadOk) cancel = true;
}

void FormErase::onUnload(bool& cancel) {
  if (!mblnUnloadOk) {
    cancel = true;
    return;
  }
  mobjDevice = nullptr;
}

}  // namespace vantiro::databurn
