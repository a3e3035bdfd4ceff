#include "vantiro/forms/dropped_files.h"

#include <QMimeData>
#include <QUrl>

namespace vantiro::forms {

QStringList droppedFilePaths(const QMimeData& data) {
  QStringList paths;
  if (!data.hasUrls()) return paths;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    QString path = url.toLocalFile();
    // A sender that did not escape '#' leaves the rest of the name as a fragment.
    if (url.hasFragment()) path += '#' + url.fragment(QUrl::FullyDecoded);
    if (!path.isEmpty()) paths.append(path);
  }
  return paths;
}

}  // namespace vantiro::forms
