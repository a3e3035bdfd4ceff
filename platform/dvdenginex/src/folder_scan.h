#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

struct stat;

namespace vantiro::dvdenginex {

// One folder or regular file found below a folder of the disk, with what the
// compilation keeps of it, learned from one status call.
class ScannedEntry {
 public:
  ScannedEntry(QString folder, QString name, bool isDir, double size, qint64 modifiedMSecs);

  QString absoluteFilePath() const { return path_; }
  QString absolutePath() const { return folder_; }  // the folder holding it
  QString fileName() const { return name_; }
  bool isDir() const { return isDir_; }
  double size() const { return size_; }
  // Milliseconds since the epoch: local time is made of it only when shown.
  qint64 lastModifiedMSecs() const { return modified_; }
  QDateTime lastModified() const { return QDateTime::fromMSecsSinceEpoch(modified_); }

 private:
  QString folder_;
  QString name_;
  QString path_;
  bool isDir_;
  double size_;
  qint64 modified_;
};

// A status's modification time, in milliseconds since the epoch.
qint64 modifiedMSecsOf(const struct stat& status);

// Everything below folder (an absolute path), hidden entries too, sorted by
// path so that parents come before their children. Links to regular files
// count as those files; links to folders, devices, sockets and dangling
// links are left out, and a folder that cannot be read lists as empty.
QList<ScannedEntry> scanFolder(const QString& folder);

}  // namespace vantiro::dvdenginex
