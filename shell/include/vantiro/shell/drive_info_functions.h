#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantiro::shell {

// File and drive queries. Each gives nothing when the answer cannot be had.

// The size of a file in bytes (nothing for a folder or a missing path).
std::optional<qint64> GetFileSizeByPath(const QString& path);

// The free bytes of a drive. `drive` is a drive letter as the drive registry
// gives them ("D:\", "D:" or "D"): the free space of the disc mounted from
// that drive, nothing when no disc of it is mounted. An absolute path is
// answered as GetPathFreeSpace.
std::optional<qint64> GetDriveFreeSpace(const QString& drive);

// The free bytes this user may write on the file system holding `path`
// (which must exist), as `df` shows them in its "Avail" column.
std::optional<qint64> GetPathFreeSpace(const QString& path);

// The size and label of the volume on a drive's disc.
struct DriveVolumeInfo {
  qint64 totalBytes = 0;
  QString label;
};

// The volume of the disc in a lettered drive (`drive` as GetDriveFreeSpace
// takes it). A mounted disc answers from its file system; any other disc,
// "stdio:" drives too, from its volume descriptors read through the drive.
// Nothing when the drive is unknown, empty or holds no readable volume.
std::optional<DriveVolumeInfo> GetDriveVolumeInfo(const QString& drive);

// The drive letter of a path, one character without colon: for "D:\..."
// the letter when the drive registry knows it, for a Linux path the letter
// of the optical drive whose disc holds it. Linux paths on other file
// systems have no letter.
std::optional<QString> GetDriveLetterOfPath(const QString& path);

// Megabytes (1,048,576 bytes) rounded first to two decimals, halves away
// from zero, then to a whole number, halves to even: 1.50 MB gives 2, 2.50 MB
// gives 2, 3.50 MB gives 4. Saturates at the ends of the 32-bit range.
qint32 BytesToWholeMB(double bytes);

}  // namespace vantiro::shell
