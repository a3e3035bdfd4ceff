/*
 * Sends URLs to the installed opener, or to the desktop's when none is installed; the desktop one
 * refuses invalid URLs and suppressed system actions.
 */
#include "vantiro/core/url_opener.h"

#include "vantiro/core/system_actions_guard.h"

#include <QDesktopServices>

namespace vantiro::core {

namespace {

UrlOpener*& installed() {
  static UrlOpener* opener = nullptr;
  return opener;
}

}  // namespace

bool DesktopUrlOpener::openUrl(const QUrl& url) {
  if (systemActionsSuppressed() || !url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}

UrlOpener& urlOpener() {
  static DesktopUrlOpener desktop;
  UrlOpener* opener = installed();
  return opener ? *opener : desktop;
}

// Ownership stays with the caller. Passing the returned pointer back restores the earlier opener,
// and null brings back the desktop one.
UrlOpener* installUrlOpener(UrlOpener* opener) {
  UrlOpener* previous = installed();
  installed() = opener;
  return previous;
}

}  // namespace vantiro::core
