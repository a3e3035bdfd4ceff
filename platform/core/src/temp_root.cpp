/*
 * Locates the program's temp folder, creates it with access for its owner alone, and opens it as a
 * directory descriptor. ensureTempRoot has to succeed before openTempRoot can, since opening
 * creates nothing. The path is worked out afresh on each call, so a changed VANTIRO_TEMP_ROOT
 * takes effect at the next one.
 */
#include "vantiro/core/temp_root.h"

#include "vantiro/core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vantiro::core {

namespace {

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

QString tempRootPath() {
  const QString overridden = qEnvironmentVariable("VANTIRO_TEMP_ROOT");
  if (!overridden.isEmpty()) return QDir::cleanPath(overridden);
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  return joinPath(joinPath(cache, "VantiroVideoConverter"), "temp");
}

bool ensureTempRoot(QString* error) {
  const QString root = tempRootPath();
  const QByteArray native = QFile::encodeName(root);

  // Parents are ordinary folders; only the root itself is private.
  const QString parent = QFileInfo(root).absolutePath();
  if (!QDir().mkpath(parent)) return fail(error, "cannot create " + parent);
  // An existing entry is no error yet: the checks below decide whether it will do.
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
    return fail(error, "cannot create " + root + ": " + QString::fromLocal8Bit(std::strerror(errno)));
  }

  struct stat info {};
  // lstat looks at the entry itself; stat would follow a link and hide it from the next check.
  if (::lstat(native.constData(), &info) != 0) return fail(error, "cannot inspect " + root);
  if (S_ISLNK(info.st_mode)) return fail(error, root + " is a symbolic link");
  if (!S_ISDIR(info.st_mode)) return fail(error, root + " is not a folder");
  if (info.st_uid != ::geteuid()) return fail(error, root + " belongs to another user");
  // Compares the special bits as well, so 0755 and 02700 are both reset to 0700.
  if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
    return fail(error, "cannot make " + root + " private");
  }
  return true;
}

// Returns a descriptor the caller must close, or -1.
int openPrivateFolderAt(int at, const char* name) {
  const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  // Checks the opened descriptor, not the name, so the answer holds for the very folder returned.
  // Group or other bits refuse it: 0750 & 077 is 050.
  if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int openTempRoot() { return openPrivateFolderAt(AT_FDCWD, QFile::encodeName(tempRootPath()).constData()); }

QString tempFilePath(const QString& name) { return joinPath(tempRootPath(), name); }

}  // namespace vantiro::core
