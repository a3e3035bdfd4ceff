#include "burn_image_plan.h"

#include "burn_origins.h"

#include "vantiro/mastering/errors.h"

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

}  // namespace

mastering::Compilation masteringCompilationOf(const QList<ImageItem>& entries, const OriginReader& readerFor) {
  mastering::Compilation tree;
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
    tree.addFile(path, item.SourcePath.toStdString());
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
