/*
 * Copies the boot image of a disc or image file into a file of its own. An argument first goes
 * through mediumPathOf, which turns a drive letter into a path; extractBootImage then opens that
 * path as a block device or as an image file, behind the same BlockReader interface, reads the
 * session and the boot entry's data, and saves it. reportLine formats the numbers of a successful
 * result. Failures on the way come back as an empty optional with a reason.
 */
#include "boot_extractor.h"

#include "vantiro/core/drive_registry.h"
#include "vantiro/mastering/block_reader.h"
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_reader.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace vantiro::tools {

namespace {

// Blocks of a drive's device node; its size comes from the block layer.
std::shared_ptr<mastering::BlockReader> openDevice(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw mastering::MasteringError(mastering::ErrorKind::SourceFile, std::strerror(errno), path);
  std::uint64_t bytes = 0;
  // BLKGETSIZE64 reports bytes, not sectors. Nothing owns the descriptor yet, so this failure path
  // has to close it by hand.
  if (::ioctl(fd, BLKGETSIZE64, &bytes) != 0) {
    ::close(fd);
    throw mastering::MasteringError(mastering::ErrorKind::SourceFile, "No disc in the drive", path);
  }
  // The read callback captures this pointer by value, so the descriptor stays open until the last
  // copy of the callback is gone.
  auto shared = std::shared_ptr<int>(new int(fd), [](int* f) {
    ::close(*f);
    delete f;
  });
  return mastering::makeBlockReader(
      [shared](std::uint64_t lba, std::uint32_t count, std::byte* out) {
        const std::uint64_t want = std::uint64_t(count) * mastering::kBlockSize;
        std::uint64_t done = 0;
        // pread may deliver less than asked: after a short read of 512 bytes the next one starts
        // 512 bytes further on in both the buffer and the device. An interrupted call is repeated;
        // an error or the end of the device fails the whole request.
        while (done < want) {
          const ssize_t n = ::pread(*shared, out + done, want - done, static_cast<off_t>(lba * mastering::kBlockSize + done));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return false;
          done += static_cast<std::uint64_t>(n);
        }
        return true;
      },
      bytes / mastering::kBlockSize);
}

std::shared_ptr<mastering::BlockReader> openMedium(const QString& path) {
  struct stat st {};
  const std::string native = path.toStdString();
  // stat follows symbolic links, so a link to a device node is opened as a device. A path that
  // stat cannot resolve goes to openImageFile.
  if (::stat(native.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) return openDevice(native);
  return mastering::openImageFile(native);
}

}  // namespace

QString mediumPathOf(const QString& argument) {
  // "D" and "d:" match, "D:/x.iso" does not. An image file whose whole name is one letter is
  // therefore taken for a drive.
  static const QRegularExpression letter("^[A-Za-z]:?$");
  if (!letter.match(argument).hasMatch()) return argument;
  const auto drive = core::DriveRegistry::instance().byLetter(argument);
  // The null string for an unknown letter is what extractBootImage reports as "No such drive".
  return drive ? drive->path : QString();
}

std::optional<BootExtraction> extractBootImage(const QString& mediumPath, const QString& outputPath, QString* error) {
  auto fail = [error](const QString& why) -> std::optional<BootExtraction> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (mediumPath.isEmpty()) return fail("No such drive");
  try {
    const auto medium = openMedium(mediumPath);
    const mastering::ReadSession session = mastering::readSession(medium);
    if (!session.boot) return fail("The disc has no boot catalogue");
    const mastering::BootEntry& entry = *session.boot;
    const std::vector<std::byte> image = mastering::readBootImage(*medium, entry);
    if (image.empty()) return fail("The boot entry points at no data");
    QSaveFile out(outputPath);
    // QSaveFile replaces outputPath only in commit(), so the commit comes last and a failed open
    // or write leaves an earlier file as it was.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size())) !=
            static_cast<qint64>(image.size()) ||
        !out.commit()) {
      return fail("Cannot write " + outputPath);
    }
    BootExtraction result;
    result.emulation = static_cast<int>(entry.emulation);
    result.loadSegment = entry.loadSegment;
    result.sectorCount = entry.sectorCount;
    result.imagePath = outputPath;
    return result;
  } catch (const std::exception& e) {
    return fail(QString::fromStdString(e.what()));
  }
}

QString reportLine(const BootExtraction& extraction) {
  return QString("%1,%2,%3").arg(extraction.emulation).arg(extraction.loadSegment).arg(extraction.sectorCount);
}

}  // namespace vantiro::tools
