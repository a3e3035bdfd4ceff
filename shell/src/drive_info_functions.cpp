/*
 * Answers questions about drives and paths: volume size and label, free space, file size and drive
 * letter, plus a conversion of bytes to whole megabytes. The drive queries look a letter up in the
 * drive registry and compare real device names with those of the mounted volumes.
 * GetDriveVolumeInfo reads the disc itself when it is not mounted. A lookup that fails returns no
 * value, so callers can tell it from a size of zero.
 */
#include "vantiro/shell/drive_info_functions.h"

#include "megabytes.h"
#include "vantiro/burndrive/burn_drive.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/core/twips.h"
#include "vantiro/mastering/block_reader.h"
#include "vantiro/mastering/image_reader.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace vantiro::shell {

namespace {

// "D:\", "D:\some\path", "D:" or "D" -> "D"; nothing for anything else.
std::optional<QString> letterPart(const QString& text) {
  // isLetter accepts letters of any script, so the 0x7f bound narrows it to A to Z. "d:\x" gives
  // "D", while "dev" gives nothing because its second character is not a colon.
  if (text.isEmpty() || !text[0].isLetter() || text[0].unicode() > 0x7f) return std::nullopt;
  if (text.size() == 1 || text[1] == ':') return text.left(1).toUpper();
  return std::nullopt;
}

// A device node by its real name ("/dev/cdrom" -> "/dev/sr0"); "" for
// anything that is not a file (tmpfs, overlay, ...).
QString canonicalDevice(const QString& device) { return QFileInfo(device).canonicalFilePath(); }

bool isDiscDrive(const core::OpticalDrive& drive) {
  return drive.kind == core::DriveKind::Optical && !drive.path.isEmpty() && !drive.letter.isEmpty();
}

// Where the disc in an optical drive is mounted, when it is.
std::optional<QString> mountPointOf(const core::OpticalDrive& drive) {
  if (!isDiscDrive(drive)) return std::nullopt;
  const QString device = canonicalDevice(drive.path);
  // Needed because volumes such as tmpfs also have an empty canonical name: an empty device would
  // match the first of them and return a wrong mount point.
  if (device.isEmpty()) return std::nullopt;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (canonicalDevice(QString::fromLocal8Bit(volume.device())) == device) return volume.rootPath();
  }
  return std::nullopt;
}

// The volume descriptors of the disc's last session, read through libburn.
std::optional<DriveVolumeInfo> volumeFromDescriptors(const core::OpticalDrive& drive) {
  if (drive.kind == core::DriveKind::AudioRecorder) return std::nullopt;
  std::shared_ptr<burndrive::BurnDrive> grabbed = burndrive::BurnDrive::open(drive);
  if (!grabbed) return std::nullopt;
  // A medium the drive layer counts no blocks on may still hold an image:
  // the descriptors then say how far it goes.
  const std::int64_t readable = grabbed->readableBlocks();
  const std::uint64_t blocks = readable > 0 ? std::uint64_t(readable) : std::numeric_limits<std::uint32_t>::max();
  // The lambda holds its own shared pointer to the drive, so the drive object lives as long as the
  // reader that calls it.
  auto reader = mastering::makeBlockReader(
      [grabbed](std::uint64_t lba, std::uint32_t count, std::byte* out) {
        return grabbed->read(static_cast<std::int64_t>(lba), static_cast<std::int32_t>(count), out);
      },
      blocks);
  // A disc whose session cannot be read ends as "no value", the same answer as a drive that could
  // not be opened.
  try {
    const mastering::ReadSession session =
        mastering::readSession(reader, static_cast<std::uint64_t>(grabbed->lastSessionStart()));
    DriveVolumeInfo info;
    // Widened to 64 bits before the multiplication: 3000000 blocks give 6144000000 bytes, which a
    // 32-bit product could not hold.
    info.totalBytes = static_cast<qint64>(session.volumeBlocks) * 2048;
    info.label = QString::fromStdString(session.volumeLabel);
    return info;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<DriveVolumeInfo> GetDriveVolumeInfo(const QString& drive) {
  const auto letter = letterPart(drive);
  if (!letter) return std::nullopt;
  const auto optical = core::DriveRegistry::instance().byLetter(*letter);
  if (!optical) return std::nullopt;
  // A mounted disc is answered by its file system alone. If that volume is not ready, the result
  // is empty and the descriptors are not tried.
  if (const auto mountPoint = mountPointOf(*optical)) {
    const QStorageInfo storage(*mountPoint);
    if (!storage.isValid() || !storage.isReady()) return std::nullopt;
    return DriveVolumeInfo{storage.bytesTotal(), storage.name()};
  }
  return volumeFromDescriptors(*optical);
}

std::optional<qint64> GetFileSizeByPath(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return std::nullopt;
  return info.size();
}

std::optional<qint64> GetPathFreeSpace(const QString& path) {
  if (path.isEmpty() || !QFileInfo::exists(path)) return std::nullopt;
  const QStorageInfo storage(path);
  if (!storage.isValid() || !storage.isReady()) return std::nullopt;
  // Counts the space the current user may fill, which can be less than all the free space on the
  // volume.
  return storage.bytesAvailable();
}

std::optional<qint64> GetDriveFreeSpace(const QString& drive) {
  if (drive.startsWith('/')) return GetPathFreeSpace(drive);
  const auto letter = letterPart(drive);
  if (!letter) return std::nullopt;
  const auto optical = core::DriveRegistry::instance().byLetter(*letter);
  if (!optical) return std::nullopt;
  // A letter only works for a mounted disc; an unmounted one has no path to measure and gives no
  // value.
  const auto mountPoint = mountPointOf(*optical);
  if (!mountPoint) return std::nullopt;
  return GetPathFreeSpace(*mountPoint);
}

std::optional<QString> GetDriveLetterOfPath(const QString& path) {
  const core::DriveRegistry& registry = core::DriveRegistry::instance();
  // Anything without a leading slash is taken as a drive letter, and only a letter the registry
  // knows is returned.
  if (!path.startsWith('/')) {
    const auto letter = letterPart(path);
    if (!letter || !registry.byLetter(*letter)) return std::nullopt;
    return letter;
  }
  if (!QFileInfo::exists(path)) return std::nullopt;
  // Goes from the path to its volume's device, then searches the optical drives for that device. A
  // path on a hard disk matches none and gives no value.
  const QString device = canonicalDevice(QString::fromLocal8Bit(QStorageInfo(path).device()));
  if (device.isEmpty()) return std::nullopt;
  for (const core::OpticalDrive& drive : registry.drives()) {
    if (isDiscDrive(drive) && canonicalDevice(drive.path) == device) return drive.letter;
  }
  return std::nullopt;
}

qint32 BytesToWholeMB(double bytes) {
  const double whole = core::roundHalfEven(megabytesToHundredths(bytes));
  // NaN has to be caught first, since it passes both comparisons below. The limits then clamp the
  // value, because casting an out-of-range double to an integer is undefined.
  if (std::isnan(whole)) return 0;
  if (whole >= std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
  if (whole <= std::numeric_limits<qint32>::min()) return std::numeric_limits<qint32>::min();
  return static_cast<qint32>(whole);
}

}  // namespace vantiro::shell
