#pragma once

#include <QList>
#include <QUrl>

namespace vantiro::core {

// Opens a web page or a file in the program the desktop chose for it.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual bool openUrl(const QUrl& url) = 0;
};

// QDesktopServices; does nothing under CI and the tests.
class DesktopUrlOpener : public UrlOpener {
 public:
  bool openUrl(const QUrl& url) override;
};

class RecordingUrlOpener : public UrlOpener {
 public:
  bool openUrl(const QUrl& url) override {
    opened.append(url);
    return result;
  }
  QList<QUrl> opened;
  bool result = true;
};

UrlOpener& urlOpener();
// Installs an opener (not owned; nullptr restores the desktop one); returns the previous one.
UrlOpener* installUrlOpener(UrlOpener* opener);

}  // namespace vantiro::core
