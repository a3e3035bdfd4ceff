/*
 * Holds the steps of an audio disc write that need no form state: callers pass in the device,
 * image, combo box or shell, and nothing is kept between calls. The checks of the loaded disc show
 * their own message and answer false, so a caller only has to stop. A write is then prepared by
 * putting speed, cache, test and mode options on the image. While the engine works, its status
 * codes become text and bar values in the status dialog, until a final status returns true; the
 * caller then ends its job and has the result reported.
 */
#include "audio_cd_write.h"

#include "vantiro/core/notification_sound.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/dvdenginex/audio_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/disc_time_converter.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/detect_os_type.h"
#include "vantiro/shell/dvd_engine_x_globals.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/shell_api.h"
#include "vantiro/shell/shut_down.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>

namespace vantiro::audio {

namespace {

namespace Status = dvdenginex::ProgressStatus;
using forms::MsgButtons;
using forms::MsgIcon;

void inform(const QString& text) { forms::prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Information); }

// A speed factor as "#.0" shows it: 48.0, 2.4, .5.
QString speedFactorText(double factor) {
  QString text = QLocale().toString(factor, 'f', 1);
  // Drops a leading zero only before the decimal sign, whatever sign the locale uses: 0.5 gives
  // "0.5" and then ".5x", while 48 gives "48.0x".
  if (text.startsWith('0') && text.size() > 1 && !text[1].isDigit()) text.remove(0, 1);
  return text + "x";
}

dvdenginex::DiscTimeConverter timeOf(long blocks) {
  dvdenginex::DiscTimeConverter converter;
  converter.setBlocks(blocks);
  return converter;
}

}  // namespace

void fillWriteSpeeds(QComboBox& list, dvdenginex::DiscDevice* device) {
  list.clear();
  if (device) {
    device->RefreshDisc(false);
    const short count = device->WriteSpeedCount();
    for (short i = 0; i < count; ++i) {
      const long speed = device->WriteSpeed(i);
      // The item data keeps the device's raw speed value, which is what goes back to the engine
      // for the write; the text is only for reading.
      list.addItem(speedFactorText(device->SpeedFactor(speed)), static_cast<qlonglong>(speed));
    }
  }
  // Also reached with a null device, so the list is never left empty and its current item has a
  // value, here 0.
  if (list.count() == 0) list.addItem("MAX", 0LL);
  list.setCurrentIndex(0);
}

bool checkBlankDisc(dvdenginex::DiscDevice* device) {
  if (device) {
    device->RefreshDisc(false);
    const dvdenginex::DiscMediaInfo media = device->MediaInfo();
    // Blank alone is not enough: the drive must also report a medium, and a writable one. A null
    // device or a failed condition falls through to the same message.
    if (media.DiscStatus == dvdenginex::DiscStatus::Blank && media.MediaType != dvdenginex::MediaType::None &&
        media.IsWritable) {
      return true;
    }
  }
  inform("Please insert a blank disc before continuing!");
  return false;
}

bool checkFreeSpace(dvdenginex::DiscDevice* device, const dvdenginex::AudioDiscImage& image) {
  // A null device counts as 0 free blocks, so it fails against an image that has a length.
  const dvdenginex::DiscTimeConverter free = timeOf(device ? device->FreeBlocks(false) : 0);
  const dvdenginex::DiscTimeConverter required = timeOf(image.TotalBlocks());
  if (free.Length() >= required.Length()) return true;
  inform(QStringLiteral("Free Space on the loaded disc is %1:%2\r\nThis audio image requires %3:%4 of Free Space!")
             .arg(free.Minutes())
             .arg(free.Seconds())
             .arg(required.Minutes())
             .arg(required.Seconds()));
  return false;
}

void putWriteOptions(dvdenginex::AudioDiscImage& image, dvdenginex::DiscDevice& device, const AudioWriteOptions& options) {
  image.setAudioSettingA(1);
  image.setWriteSpeed(options.speed);
  image.setUseCache(options.useCache);
  image.setTestWrite(options.testWrite);
  // Set only where the device supports it; otherwise the image keeps the value it had.
  if (device.SupportsDiscType(dvdenginex::DiscType::OptionalWriteFeature)) image.setOptionalWriteFeature(true);
  image.setWriteMode(options.writeMode);
}

bool optionSetting(const char* caption) {
  // The caption is matched exactly against the option table, which also supplies the default; an
  // unknown caption reads as false without touching the settings.
  for (const shell::OptionItem& option : shell::kOptionItems) {
    if (QLatin1String(option.caption) == QLatin1String(caption)) {
      return core::SettingsStore().getBool(shell::kSettingsSection, option.caption, option.defaultValue);
    }
  }
  return false;
}

bool showWriteProgress(int totalPercent, int track, int status) {
  // Tested before the dialog is looked up, so a job still ends when the dialog is not loaded.
  if (dvdenginex::isFinalStatus(status)) return true;
  auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>(kAudioStatusDialog);
  if (!dialog) return false;
  const auto setText = [dialog](const QString& text) { dialog->LabelStatus->setText(text); };
  const auto setTotal = [dialog, totalPercent] {
    if (forms::FloatProgressBar* bar = dialog->TotalProgress()) bar->setValue(totalPercent);
  };
  switch (status) {
    case Status::PreparingImage: setText("Preparing Image..."); break;
    case Status::CachingImage: setText("Caching Image..."); setTotal(); break;
    case Status::CachingTrack: setTotal(); break;
    case Status::Writing: setText(QStringLiteral("Burning Image... Track %1").arg(track)); setTotal(); break;
    case Status::ClosingTrack: setText("Closing Track..."); break;
    case Status::WritingLeadIn: setText("Burning Lead-in..."); break;
    case Status::WritingLeadOut: setText("Burning Lead-out..."); break;
    case Status::UpdatingVolume: setText("Updating Volume..."); break;
    default: break;
  }
  return false;
}

void reportFinalStatus(shell::ShellApi& shell, int status) {
  switch (status) {
    case Status::Complete: shell.setStatusText("Burning Completed!"); break;
    case Status::Cancelled: shell.setStatusText("Burning Cancelled..."); break;
    case Status::Failed:
      shell.setStatusText("Burning Error!");
      inform("Burning Error!");
      break;
    default: break;
  }
}

void onFileWarning(shell::ShellApi& shell, const dvdenginex::FileProblemInfo& problem, bool& continueWriting) {
  // Written through the reference for the engine to read after the signal: a file problem is noted
  // in the status text but does not ask for the write to stop.
  continueWriting = true;
  shell.setStatusText("File Warning:" + problem.FilePath);
}

void onEngineError(const dvdenginex::EngineError& error) {
  forms::prompts().messageBox(shell::GetBurnErrorText(error), MsgButtons::Ok, MsgIcon::Critical);
}

void endOfJobSteps(shell::ShellApi& shell, bool mayPowerOff) {
  const QString windows = shell::DetectOsType().WindowsName();
  if (windows == QLatin1String("XP") || windows == QLatin1String("Vista")) core::notificationSound().play();
  // Power-off needs both the caller's consent and the request flag held by the shell.
  if (mayPowerOff && shell.shutDownRequested()) shell::ShutDownWindows();
}

}  // namespace vantiro::audio
