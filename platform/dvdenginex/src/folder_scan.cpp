#include "folder_scan.h"

#include <QFile>
#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantiro::dvdenginex {

qint64 modifiedMSecsOf(const struct stat& status) {
  return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

namespace {

// Walks a folder with readdir and one fstatat per entry, relative to the
// open folder: no path is looked up from the root again.
void scanInto(const QString& folder, QList<ScannedEntry>& out) {
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) return;
  const int fd = ::dirfd(dir);
  QList<QString> subfolders;
  while (const dirent* d = ::readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    struct stat status {};
    if (::fstatat(fd, d->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(status.st_mode) && (::fstatat(fd, d->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode))) {
      continue;
    }
    const bool isDir = S_ISDIR(status.st_mode);
    if (!isDir && !S_ISREG(status.st_mode)) continue;
    out.append(ScannedEntry(folder, QFile::decodeName(d->d_name), isDir, static_cast<double>(status.st_size),
                            modifiedMSecsOf(status)));
    if (isDir) subfolders.append(out.back().absoluteFilePath());
  }
  ::closedir(dir);  // before going down: a deep tree keeps one folder open at a time
  for (const QString& sub : subfolders) scanInto(sub, out);
}

}  // namespace

ScannedEntry::ScannedEntry(QString folder, QString name, bool isDir, double size, qint64 modifiedMSecs)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      path_(folder_.endsWith('/') ? folder_ + name_ : folder_ + '/' + name_),
      isDir_(isDir),
      size_(size),
      modified_(modifiedMSecs) {}

QList<ScannedEntry> scanFolder(const QString& folder) {
  QList<ScannedEntry> entries;
  scanInto(folder, entries);
  std::sort(entries.begin(), entries.end(), [](const ScannedEntry& a, const ScannedEntry& b) {
    return a.absoluteFilePath() < b.absoluteFilePath();
  });
  return entries;
}

}  // namespace vantiro::dvdenginex
