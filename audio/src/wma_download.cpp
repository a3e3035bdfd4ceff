/*
 * Takes the download address from the settings, or the built-in page by default, and hands it to
 * the URL opener; a refused address is logged and nothing opens.
 */
#include "wma_download.h"

#include "vantiro/audio/main_converter.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/core/url_opener.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/web_pages.h"

#include <QUrl>

namespace vantiro::audio {

void openWmaDownloadPage() {
  core::SettingsStore settings;
  // Strict parsing leaves a malformed address invalid instead of repairing it.
  const QUrl url(settings.getSetting(MainConverter::kSettingsSection, MainConverter::kDownloadSettingKey,
                                     shell::kWmaInstallerPage),
                 QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
    shell::WriteLog("Download address refused: " + url.toString());
    return;
  }
  core::urlOpener().openUrl(url);
}

}  // namespace vantiro::audio
