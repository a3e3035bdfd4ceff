#include "burn_image_plan.h"

#include "burn_origins.h"

#include "vantiro/mastering/errors.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantiro::dvdenginex {

mastering::ImageSettings masteringSettingsOf(const DataImageSettings& settings) {
  mastering::ImageSettings out;
  out.fileSystems = static_cast<int>(settings.FileSystem);
  out.isoLevel = static_cast<int>(settings.IsoLevel);
  // IsoDelimiters on: names carry the ";1" version suffix.
  out.isoVersionSuffix = settings.IsoDelimiters;
  out.longJolietNames = settings.AllowLongJolietNames;
  out.volumeLabel = settings.VolumeInfo.VolumeLabel.toStdString();
  out.useFileDates = settings.UseFileDates;
  if (settings.BootEnabled) {
    const ImageBootOptions& boot = settings.BootOptions;
    mastering::BootOptions options;
    options.platform = static_cast<mastering::BootPlatform>(boot.Platform);
    options.emulation = static_cast<mastering::BootEmulation>(boot.Emulation);
    options.loadSegment = static_cast<std::uint16_t>(boot.LoadSegment);
    options.sectorCount = static_cast<std::uint16_t>(boot.SectorCount);
    options.imageFile = boot.BootImageFile.toStdString();
    out.boot = options;
  }
  return out;
}

namespace {

// "/a/b" as the compilation lists it: normalizing it again would change nothing.
bool isNormalImagePath(const QString& path) {
  return path.startsWith('/') && !path.contains(QLatin1String("//")) && (path.size() == 1 || !path.endsWith('/'));
}

// Looks files up relative to their folder, kept open while the files of one
// folder follow each other (as a compilation lists them): a path is not
// walked from the root again for every file.
class FolderStatus {
 public:
  FolderStatus() = default;
  FolderStatus(const FolderStatus&) = delete;
  FolderStatus& operator=(const FolderStatus&) = delete;
  ~FolderStatus() {
    if (fd_ >= 0) ::close(fd_);
  }

  // The status of the file at path (links followed); throws as the
  // compilation does when there is none.
  struct stat of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    struct stat status {};
    if (slash != std::string::npos && slash > 0 && slash + 1 < path.size()) {
      const std::string_view folder(path.data(), slash);
      if (folder != folder_) {
        if (fd_ >= 0) ::close(fd_);
        folder_.assign(folder);
        fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      }
      if (fd_ >= 0 && ::fstatat(fd_, path.c_str() + slash + 1, &status, 0) == 0) return status;
    }
    // Not found there (or no folder to look in): the whole path gives the answer and its reason.
    if (::stat(path.c_str(), &status) != 0) {
      throw mastering::MasteringError(mastering::ErrorKind::SourceFile, std::strerror(errno), path);
    }
    return status;
  }

 private:
  std::string folder_;
  int fd_ = -1;
};

}  // namespace

mastering::Compilation masteringCompilationOf(const QList<ImageItem>& entries, const OriginReader& readerFor) {
  mastering::Compilation tree;
  FolderStatus status;
  for (const ImageItem& item : entries) {
    const std::string path = isNormalImagePath(item.ImagePath) ? item.ImagePath.toStdString()
                                                                 : normalizeImagePath(item.ImagePath).toStdString();
    if (item.IsFolder) {
      tree.addFolder(path);
      continue;
    }
    if (const auto* origin = dynamic_cast<const BurnOrigin*>(item.Origin.get()); origin && item.SourcePath.isEmpty()) {
      tree.addFileFromImage(path, origin->size, origin->modified, readerFor(*origin), origin->extents);
      continue;
    }
    if (item.SourcePath.isEmpty()) {
      throw mastering::MasteringError(mastering::ErrorKind::SourceFile, "The file has no source", path);
    }
    // The file's size and date as they are now: the status call also
    // refuses, before anything is written, a file that has gone since it was added.
    const std::string diskPath = item.SourcePath.toStdString();
    tree.addFile(path, diskPath, status.of(diskPath));
  }
  return tree;
}

bool StreamBlockSource::read(std::int64_t index, std::int32_t count, std::byte* out) {
  try {
    stream_.read(static_cast<std::uint64_t>(index), static_cast<std::uint32_t>(count), out);
    return true;
  } catch (const mastering::MasteringError& error) {
    failure_ = {QString::fromStdString(error.path()), QString::fromStdString(error.what())};
  } catch (const std::exception& error) {
    failure_ = {{}, QString::fromStdString(error.what())};
  }
  return false;
}

bool ReaderBlockSource::read(std::int64_t index, std::int32_t count, std::byte* out) {
  try {
    reader_->read(static_cast<std::uint64_t>(index), static_cast<std::uint32_t>(count), out);
    return true;
  } catch (const std::exception& error) {
    failure_ = {path_, QString::fromStdString(error.what())};
  }
  return false;
}

}  // namespace vantiro::dvdenginex
