// The data-burner family's life: load, the drive initialisation half a
// second later, the recorder and speed lists, the drive log, eject and unload.
#include "vantiro/shell/data_burner_form.h"

#include "data_burner_settings.h"
#include "vantiro/core/registry_file.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/form_widget.h"
#include "vantiro/shell/compilation_views.h"
#include "vantiro/shell/dvd_engine_x_globals.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/shell_api.h"

#include <QComboBox>
#include <QLocale>
#include <QTimer>

namespace vantiro::shell {

namespace {

constexpr const char* kLoadingText = "Loading drive data...";

// The disc types the drive log names, in the order they are asked.
constexpr std::pair<long, const char*> kLoggedDiscTypes[] = {
    {dvdenginex::DiscType::CdR, "CDR"},           {dvdenginex::DiscType::CdRw, "CDRW"},
    {dvdenginex::DiscType::DvdR, "DVDR"},         {dvdenginex::DiscType::DvdRw, "DVDRW"},
    {dvdenginex::DiscType::DvdPlusRw, "DVDPRW"},  {dvdenginex::DiscType::DvdRDualLayer, "DVDRDual"},
    {dvdenginex::DiscType::DvdRam, "DVDRam"},     {dvdenginex::DiscType::BdR, "BDR"},
    {dvdenginex::DiscType::BdRe, "BDRE"},         {dvdenginex::DiscType::HdDvdR, "HDDVDR"},
};

// A speed factor as "#.0" shows it: 16.0, 2.4, .5.
QString speedFactorText(double factor) {
  QString text = QLocale().toString(factor, 'f', 1);
  // Drops a lone leading zero, so 0.5 becomes ".5x" while 16 stays "16.0x". Testing for a
  // non-digit, not for a point, also covers locales that write a decimal comma.
  if (text.startsWith('0') && text.size() > 1 && !text[1].isDigit()) text.remove(0, 1);
  return text + "x";
}

}  // namespace

// The engine must exist before connectEngine, which connects to its signals. The timer is only
// prepared here; onLoad starts it. Both are children of the form and are deleted with it.
DataBurnerForm::DataBurnerForm(ShellApi& shell, DataBurnerProfile profile, QWidget* parent)
    : ProjectForm(shell, parent), profile_(std::move(profile)) {
  DVDEngineX1 = new dvdenginex::DVDEngineX(this);
  TimerInit = new QTimer(this);
  TimerInit->setObjectName("TimerInit");
  TimerInit->setInterval(kInitIntervalMs);
  connect(TimerInit, &QTimer::timeout, this, &DataBurnerForm::TimerInit_Timer);
  connectEngine();
}

DataBurnerForm::~DataBurnerForm() = default;

void DataBurnerForm::buildDriveControls() {
  cboDevices = new QComboBox(this);
  cboDevices->setObjectName("cboDevices");
  cboWriteSpeed = new QComboBox(this);
  cboWriteSpeed->setObjectName("cboWriteSpeed");
  // A user's choice; a choice made by code calls the handler itself.
  connect(cboDevices, &QComboBox::activated, this, [this] { cboDevices_Click(); });
}

void DataBurnerForm::onLoad() {
  if (profile_.logsLoad) {
    for (const char* line : {"", "------------------------------------------------",
                             "------------------ Data Disc -------------------",
                             "------------------------------------------------", ""}) {
      WriteLog(line);
    }
  }
  mInstallDir = core::RegistryFile::load().installDir();
  mIsDiscReady = false;
  mImportPreviousSession = true;
  // Cleared before onLoaded and the timer start, so a request set from then on is kept until
  // runPendingActions reads it after the drives are initialised.
  mShowBootable = mShowBurnIso = mShowBurnImg = mShowOpenIso = mShowOpenImg = false;
  TagName = profile_.tagName;
  mblnUnloadOk = true;
  mTreeHasFocus = false;
  if (profile_.logsLoad) WriteLog(kLoadingText);
  shell().setStatusText(kLoadingText);
  setCursor(Qt::WaitCursor);
  setCompilationEnabled(false);
  onLoaded();
  // The slow drive work waits for the tick, so the event loop can first paint the form with its
  // loading text and wait cursor. Until then the compilation stays disabled.
  TimerInit->start();
}

void DataBurnerForm::TimerInit_Timer() {
  // The timer repeats by default, so it is stopped first. Otherwise it could fire again while
  // loadDevices shows its modal notice, and the initialisation would run twice.
  TimerInit->stop();
  if (profile_.logsDriveLoading) WriteLog("initialize drives");
  DVDEngineX1->Initialize(false);
  // Without a recorder the form still serves everything that needs no disc.
  loadDevices();
  setFormReady();
  setCompilationEnabled(true);
  unsetCursor();
  // Runs after loadDevices and setFormReady, so a pending action finds the recorder chosen, the
  // data image created and the controls enabled.
  runPendingActions();
  if (profile_.logsDriveInfo) logDriveInfo();
}

void DataBurnerForm::runPendingActions() {
  if (mShowBootable) {
    WriteLog("showBootOptions");
    showBootOptions();
  }
  // Boot options are served under every profile, the disc image requests only where the profile
  // allows them. If several flags are set, their actions run one after another in the order
  // written here.
  if (!profile_.openAndBurnActions) return;
  if (mShowBurnIso) {
    WriteLog("burnDiscFromISO");
    burnDiscFromISO(true);
  }
  if (mShowBurnImg) {
    WriteLog("burnDiscFromISO");
    burnDiscFromISO(false);
  }
  if (mShowOpenIso) {
    WriteLog("openIsoFile");
    openIsoFile();
  }
  if (mShowOpenImg) {
    WriteLog("openImgFile");
    openImgFile();
  }
}

void DataBurnerForm::setFormReady() {
  // While this is false, onQueryUnload and onUnload refuse to close the form, so the image cannot
  // be released halfway through its creation.
  mblnUnloadOk = false;
  createDataImage();
  mblnUnloadOk = true;
  shell().setToolbarEnabled(true);
}

void DataBurnerForm::createDataImage() {
  mobjDataImage = DVDEngineX1->CreateDataImage();
  // The root folder is taken from the image just created, so the two members have to be replaced
  // together. File system 3 is only a starting value: burnDisc sets the shell's choice before it
  // writes.
  mobjRootFolder = mobjDataImage->RootFolder();
  mobjRootFolder->Clear();
  mobjDataImage->setFileSystem(3);
  mobjDataImage->setIsoLevel(1);
  mobjDataImage->setUseFileDates(optionSetting("mnuUseFileDates"));
}

// Returns true when no recorder was listed and false when one was selected. TimerInit_Timer
// ignores the result and carries on either way.
bool DataBurnerForm::loadDevices() {
  cboDevices->clear();
  const short count = DVDEngineX1->DeviceCount();
  for (short i = 0; i < count; ++i) {
    dvdenginex::DiscDevice* device = DVDEngineX1->Device(i);
    if (!device) continue;
    // The engine's index is stored with the entry because skipped devices shift the rows. If
    // device 0 is only a reader and device 1 a writer, row 0 holds the value 1, and
    // cboDevices_Click uses that value to find the device.
    if (profile_.listsEveryDevice || device->IsWriter()) cboDevices->addItem(device->DisplayName(), static_cast<int>(i));
    if (profile_.logsDriveLoading) WriteLog(device->DisplayName());
  }
  if (cboDevices->count() > 0) {
    cboDevices->setCurrentIndex(0);
    cboDevices_Click();
    return false;
  }
  // Forgets the recorder of an earlier call, so the null tests elsewhere see that there is none.
  mobjDevice = nullptr;
  mDriveLetter.clear();
  if (auto* notice = forms::forms().loadAs<forms::FormDialog>("FormNoDriveDetected")) notice->showModal();
  return true;
}

void DataBurnerForm::cboDevices_Click() {
  const int index = cboDevices->currentIndex();
  if (index < 0) return;
  mobjDevice = DVDEngineX1->Device(static_cast<short>(cboDevices->itemData(index).toInt()));
  // Called before the null test on purpose: without a device it still empties the speed list, so
  // no speeds of the previous recorder remain.
  LoadWriteSpeedCombo();
  if (!mobjDevice) return;
  mDriveLetter = mobjDevice->DriveLetter();
  if (!mIsBusy && profile_.refreshOnRecorderChange) UpdateImage();
}

void DataBurnerForm::LoadWriteSpeedCombo() {
  cboWriteSpeed->clear();
  if (!mobjDevice) return;
  mobjDevice->RefreshDisc(false);
  const short count = mobjDevice->WriteSpeedCount();
  for (short i = 0; i < count; ++i) {
    const long speed = mobjDevice->WriteSpeed(i);
    cboWriteSpeed->addItem(speedFactorText(mobjDevice->SpeedFactor(speed)), static_cast<qlonglong>(speed));
  }
  // A drive that reports no speeds still gets one entry, so the list has a current item. Its value
  // 0 is what burnDisc passes on as the write speed.
  if (count == 0) cboWriteSpeed->addItem("MAX", 0LL);
  if (cboWriteSpeed->count() > 0) cboWriteSpeed->setCurrentIndex(0);
}

void DataBurnerForm::logDriveInfo() {
  // Without a recorder or an image nothing is logged; the code below dereferences both.
  if (!mobjDevice || !mobjDataImage) return;
  mobjDevice->RefreshDisc(true);
  const dvdenginex::DiscMediaInfo media = mobjDevice->MediaInfo();
  WriteLog("Disc Media Type - " + QString::number(media.MediaType));
  WriteLog(QString("Disc Open - ") + (media.IsWritable ? "True" : "False"));
  const double free = static_cast<double>(mobjDevice->FreeBlocks(true)) * mobjDataImage->BlockSize();
  WriteLog("Free Space     " + FormatBytesAsMB(free));
  WriteLog("Space Required " + FormatBytesAsMB(mobjDataImage->RequiredBytes()));
  WriteLog("Your Drive can burn these Disc Types...");
  for (const auto& [code, name] : kLoggedDiscTypes) {
    if (mobjDevice->SupportsDiscType(code)) WriteLog(name);
  }
}

void DataBurnerForm::eject() {
  if (mobjDevice) mobjDevice->Eject();
}

void DataBurnerForm::onQueryUnload(bool& cancel, forms::UnloadMode) {
  if (!mblnUnloadOk) cancel = true;
}

void DataBurnerForm::onUnload(bool& cancel) {
  if (!mblnUnloadOk) {
    cancel = true;
    return;
  }
  // Reached only when unloading is allowed. With the pointers cleared, CheckWriteDisc refuses a
  // write, Cancel returns at once and eject does nothing.
  mobjDataImage = nullptr;
  mobjRootFolder = nullptr;
  mobjDevice = nullptr;
}

}  // namespace vantiro::shell
