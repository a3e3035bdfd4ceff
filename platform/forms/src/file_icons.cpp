#include "vantiro/forms/file_icons.h"

#include <QFile>
#include <QMimeDatabase>

#include <sys/stat.h>

namespace vantiro::forms {

namespace {

// What the name alone tells; a name with no known ending is a plain file.
QMimeType typeOfName(const QString& fileName) {
  static const QMimeDatabase types;
  return types.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
}

// The kind of a device, pipe or socket, by its mode (stat opens nothing);
// empty for anything else.
QString specialKind(const QFileInfo& info) {
  struct stat status {};
  if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &status) != 0) return {};
  if (S_ISCHR(status.st_mode)) return QStringLiteral("inode/chardevice");
  if (S_ISBLK(status.st_mode)) return QStringLiteral("inode/blockdevice");
  if (S_ISFIFO(status.st_mode)) return QStringLiteral("inode/fifo");
  if (S_ISSOCK(status.st_mode)) return QStringLiteral("inode/socket");
  return {};
}

QString describe(const QMimeType& type) { return type.comment().isEmpty() ? type.name() : type.comment(); }

}  // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  if (info.isDir()) return icon(info.isRoot() ? Drive : Folder);
  if (info.isFile()) return iconForName(info.fileName());
  return icon(File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  if (info.isFile()) return describe(typeOfName(info.fileName()));
  const QString kind = specialKind(info);
  if (!kind.isEmpty()) return describe(QMimeDatabase().mimeTypeForName(kind));
  // Drives, folders, broken links: the stock texts, which come from the kind alone.
  return QFileIconProvider::type(info);
}

QIcon NameOnlyIconProvider::iconForName(const QString& fileName) const {
  const QMimeType type = typeOfName(fileName);
  QMutexLocker lock(&mutex_);
  // A folder of thousands of files has a handful of types: each is looked up once.
  if (const auto known = iconByType_.constFind(type.name()); known != iconByType_.cend()) return *known;
  QIcon found = QIcon::fromTheme(type.iconName());
  if (found.isNull()) found = QIcon::fromTheme(type.genericIconName());
  if (found.isNull()) found = icon(File);
  iconByType_.insert(type.name(), found);
  return found;
}

NameOnlyIconProvider& fileIcons() {
  static NameOnlyIconProvider shared;
  return shared;
}

}  // namespace vantiro::forms
