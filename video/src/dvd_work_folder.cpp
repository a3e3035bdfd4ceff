/*
 * Remembers which names a job creates, so that a later clean-up can tell them from the user's own
 * files. The marker file is the only state: the functions read it afresh, so the list outlives a
 * killed process. A job checks its names with holdsUnrecorded and passes them to record before it
 * creates them, since cleanUp cannot find what was not recorded.
 */
#include "dvd_work_folder.h"

#include "vantiro/core/part_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace vantiro::video::dvdwork {

namespace {

QString markerPath(const QString& folder) { return QDir(folder).filePath(QString::fromLatin1(kMarkerName)); }

// exists() follows links, so a link whose target is gone would look free although the name is
// taken; isSymLink catches that case.
bool present(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// The files an authoring engine writes into a VIDEO_TS folder.
bool isDvdVideoFile(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^(VIDEO_TS|VTS_\\d\\d_\\d)\\.(IFO|BUP|VOB)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern.match(name).hasMatch();
}

}  // namespace

QStringList recorded(const QString& folder) {
  QFile file(markerPath(folder));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList names;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QString name = QString::fromUtf8(line).trimmed();
    // Only plain names below the folder count.
    if (name.isEmpty() || name.startsWith('/') || name.split('/').contains(QStringLiteral(".."))) continue;
    if (!names.contains(name)) names.append(name);
  }
  return names;
}

bool holdsUnrecorded(const QString& folder, const QStringList& names) {
  const QStringList ours = recorded(folder);
  return std::any_of(names.begin(), names.end(), [&](const QString& name) {
    return present(QDir(folder).filePath(name)) && !ours.contains(name);
  });
}

bool record(const QString& folder, const QStringList& names) {
  QStringList all = recorded(folder);
  for (const QString& name : names) {
    if (!all.contains(name)) all.append(name);
  }
  // QSaveFile replaces the marker only at commit, so a job killed halfway leaves the old list
  // whole. A failed write makes commit return false.
  QSaveFile file(markerPath(folder));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(all.join('\n').toUtf8() + '\n');
  return file.commit();
}

void cleanUp(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo::exists(markerPath(folder))) return;
  const QDir dir(folder);
  QStringList names = recorded(folder);
  // Deepest first, so a folder is emptied before its parent is tried.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.count('/') > b.count('/'); });
  for (const QString& name : names) {
    const QString path = dir.filePath(name);
    const QFileInfo info(path);
    if (info.isSymLink()) continue;  // never followed: it is not what the job made
    if (info.isDir()) {
      // Only DVD-Video files directly inside go. If anything else is left, rmdir fails and the
      // folder stays.
      QDir sub(path);
      for (const QString& file : sub.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QFileInfo entry(sub.filePath(file));
        if (!entry.isSymLink() && isDvdVideoFile(file)) QFile::remove(entry.filePath());
      }
      dir.rmdir(name);  // only when empty
    } else if (info.isFile()) {
      QFile::remove(path);
    }
    // The conversion's unfinished output, when the job was killed.
    const QFileInfo named(path);
    // Also runs when the named file does not exist, as a killed conversion may have left only its
    // part file.
    QDir parent = named.absoluteDir();
    for (const QString& file : parent.entryList(QDir::Files | QDir::Hidden)) {
      if (core::isPartFileOf(file, path)) QFile::remove(parent.filePath(file));
    }
  }
  // Comes last: if the clean-up is cut short, the marker still tells the next job what is left.
  QFile::remove(markerPath(folder));
}

}  // namespace vantiro::video::dvdwork
