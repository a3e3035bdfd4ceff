#include "vantiro/core/part_file.h"

#include "vantiro/core/paths.h"
#include "vantiro/core/temp_root.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantiro::core {

namespace {

constexpr int kUniqueLength = 6;
constexpr char kSuffix[] = ".part";
// Records live in a private folder inside the temp root, one file each, named
// "<random>.record" (".tmp" while being written).
constexpr char kRecordFolder[] = ".part-files";
constexpr char kRecordSuffix[] = ".record";
constexpr char kRecordDraftSuffix[] = ".tmp";

QByteArray encoded(const QString& text) { return QFile::encodeName(text); }

int utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The longest start of `name` whose UTF-8 form fits in `budget` bytes, cut
// between characters.
QString cutToBytes(const QString& name, int budget) {
  int bytes = 0;
  qsizetype end = 0;
  while (end < name.size()) {
    const bool pair = name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(name[end], name[end + 1]) : name[end].unicode();
    bytes += utf8Length(c);
    if (bytes > budget) break;
    end += pair ? 2 : 1;
  }
  return name.left(end);
}

int nameMaxOf(const QString& folder) {
  const long limit = ::pathconf(encoded(folder).constData(), _PC_NAME_MAX);
  return limit > 0 && limit < INT_MAX ? int(limit) : NAME_MAX;
}

QString randomText(int length) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString text;
  for (int i = 0; i < length; ++i) {
    text += QChar(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
  }
  return text;
}

// The unique part of a name shaped like a part file's, if it is one.
std::optional<QString> uniqueOf(const QString& fileName) {
  const qsizetype fixed = kUniqueLength + qsizetype(sizeof kSuffix) - 1;
  if (fileName.size() < fixed + 3 || !fileName.startsWith('.') || !fileName.endsWith(QLatin1String(kSuffix)) ||
      fileName[fileName.size() - fixed - 1] != '.') {
    return std::nullopt;
  }
  const QString unique = fileName.mid(fileName.size() - fixed, kUniqueLength);
  for (const QChar c : unique) {
    if (c.unicode() > 0x7f || !c.isLetterOrNumber()) return std::nullopt;
  }
  return unique;
}

bool writeAll(int fd, const QByteArray& data) {
  QFile file;
  return file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) && file.write(data) == data.size() &&
         file.flush();
}

// The record folder, opened for *at() calls after checking it is ours and
// private; -1 when missing (and not to be made) or unfit.
int openRecordFolder(bool create) {
  if (create) ensureTempRoot();
  const int root = openTempRoot();
  if (root < 0) return -1;
  if (create && ::mkdirat(root, kRecordFolder, 0700) != 0 && errno != EEXIST) {
    ::close(root);
    return -1;
  }
  const int folder = openPrivateFolderAt(root, kRecordFolder);
  ::close(root);
  return folder;
}

// Writes the record of a part file durably and returns it open and locked
// (the lock says its owner is alive), or -1.
int writeRecord(const QByteArray& partPath, const struct stat& part, QByteArray* name) {
  const int folder = openRecordFolder(true);
  if (folder < 0) return -1;
  const QByteArray base = encoded(randomText(16));
  const QByteArray draft = base + kRecordDraftSuffix;
  const int fd = ::openat(folder, draft.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
  const QByteArray text = QByteArray::number(quint64(part.st_dev)) + ' ' + QByteArray::number(quint64(part.st_ino)) +
                          '\n' + partPath;
  written = written && writeAll(fd, text) && ::fsync(fd) == 0 &&
            ::renameat(folder, draft.constData(), folder, (base + kRecordSuffix).constData()) == 0 &&
            ::fsync(folder) == 0;
  if (!written && fd >= 0) {
    ::unlinkat(folder, draft.constData(), 0);
    ::unlinkat(folder, (base + kRecordSuffix).constData(), 0);
    ::close(fd);
  }
  ::close(folder);
  if (!written) return -1;
  *name = base + kRecordSuffix;
  return fd;
}

// A record is a line and a path: anything longer is not one of ours.
bool readRecord(int fd, QByteArray* data) {
  constexpr qint64 kLongest = 64 * 1024;
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return false;
  *data = file.read(kLongest + 1);
  return file.error() == QFileDevice::NoError && data->size() <= kLongest;
}

// Removes the part file a record names when it is still that very file.
// Returns whether the record has done its work: false while the part file's
// folder cannot be read (a disk not plugged in, a folder moved away or
// unmounted) or the file cannot be removed, so that a later start tries again.
bool removeRecordedPart(const QByteArray& record) {
  const qsizetype lineEnd = record.indexOf('\n');
  const QList<QByteArray> identity = record.left(lineEnd).split(' ');
  const QByteArray path = record.mid(lineEnd + 1);
  bool devOk = false;
  bool inoOk = false;
  if (lineEnd < 0 || identity.size() != 2 || !path.startsWith('/')) return true;  // not one of ours
  const quint64 dev = identity[0].toULongLong(&devOk);
  const quint64 ino = identity[1].toULongLong(&inoOk);
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray base = path.mid(slash + 1);
  if (!devOk || !inoOk || !uniqueOf(QFile::decodeName(base))) return true;

  const QByteArray parent = slash == 0 ? QByteArray("/") : path.left(slash);
  const int folder = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that is gone for good keeps its record too: a few bytes, against
  // a part file left for ever on a disk that comes back.
  if (folder < 0) return false;
  bool done = true;
  struct stat info {};
  if (::fstatat(folder, base.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    done = errno == ENOENT;
  } else if (S_ISREG(info.st_mode) && quint64(info.st_dev) == dev && quint64(info.st_ino) == ino &&
             info.st_uid == ::geteuid()) {
    done = ::unlinkat(folder, base.constData(), 0) == 0 || errno == ENOENT;
  }
  ::close(folder);
  return done;
}

// `name` with each control character as '_' (never longer in bytes): a
// program that writes the part file and names it in its messages shows the
// name as it is.
QString withoutControls(QString name) {
  for (QChar& c : name) {
    if (c.category() == QChar::Other_Control) c = QLatin1Char('_');
  }
  return name;
}

}  // namespace

QString partFileName(const QString& targetName, const QString& unique, int nameMax) {
  const QString tail = '.' + unique + QLatin1String(kSuffix);
  const int budget = nameMax - 1 - int(encoded(tail).size());
  return '.' + withoutControls(cutToBytes(targetName, budget)) + tail;
}

bool isPartFileOf(const QString& fileName, const QString& targetPath) {
  const auto unique = uniqueOf(fileName);
  if (!unique) return false;
  const QFileInfo target(targetPath);
  return fileName == partFileName(target.fileName(), *unique, nameMaxOf(target.absolutePath()));
}

PartFile::PartFile(QString targetPath) : target_(QFileInfo(targetPath).absoluteFilePath()) {}

PartFile::~PartFile() { remove(); }

bool PartFile::create(QString* error) {
  remove();
  const QFileInfo target(target_);
  const QString folder = target.absolutePath();
  const int nameMax = nameMaxOf(folder);
  int fd = -1;
  QString path;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    path = joinPath(folder, partFileName(target.fileName(), randomText(kUniqueLength), nameMax));
    fd = ::open(encoded(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0) {
      ::close(fd);
      ::unlink(encoded(path).constData());
    }
    return false;
  }
  fd_ = fd;
  path_ = path;
  // Recorded before any use. A job still runs when its record cannot be
  // written; only the clean-up after a kill is then lost.
  recordFd_ = writeRecord(encoded(path_), info, &recordName_);
  return true;
}

void PartFile::closeFd() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool PartFile::commit(QString* error) {
  closeFd();
  if (path_.isEmpty() || ::rename(encoded(path_).constData(), encoded(target_).constData()) != 0) {
    if (error) *error = path_.isEmpty() ? QStringLiteral("no part file") : QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  path_.clear();
  forget();
  return true;
}

void PartFile::remove() {
  closeFd();
  if (!path_.isEmpty()) ::unlink(encoded(path_).constData());
  path_.clear();
  forget();
}

void PartFile::forget() {
  if (recordFd_ < 0) return;
  if (const int folder = openRecordFolder(false); folder >= 0) {
    ::unlinkat(folder, recordName_.constData(), 0);
    ::close(folder);
  }
  ::close(recordFd_);  // drops the lock last
  recordFd_ = -1;
  recordName_.clear();
}

void removeLeftoverPartFiles() {
  const int folder = openRecordFolder(false);
  if (folder < 0) return;
  const int listFd = ::dup(folder);
  DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!list) {
    if (listFd >= 0) ::close(listFd);
    ::close(folder);
    return;
  }
  while (const dirent* entry = ::readdir(list)) {
    const QByteArray name(entry->d_name);
    if (!name.endsWith(kRecordSuffix) && !name.endsWith(kRecordDraftSuffix)) continue;
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // A record still locked belongs to a run that is still going.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    QByteArray record;
    if (!readRecord(fd, &record) || removeRecordedPart(record)) ::unlinkat(folder, name.constData(), 0);
    ::close(fd);
  }
  ::closedir(list);
  ::close(folder);
}

}  // namespace vantiro::core
