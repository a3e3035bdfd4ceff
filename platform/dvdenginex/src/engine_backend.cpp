#include "vantiro/dvdenginex/engine_backend.h"

#include "vantiro/dvdenginex/engine_codes.h"

#include <QHash>
#include <cmath>

namespace vantiro::dvdenginex {

namespace {

long blocksFor(double bytes) { return static_cast<long>(std::ceil(bytes / kDataBlockBytes)); }

// One directory record: 33 bytes, the identifier, padded to an even length.
long recordBytes(long identifierBytes) { return (33 + identifierBytes + 1) & ~1L; }

}  // namespace

double EngineBackend::requiredBytes(const QList<ImageItem>& entries, const DataImageSettings& settings) const {
  const long fileSystem = settings.FileSystem;
  const bool joliet = fileSystem & FileSystem::Joliet;
  const bool udf = fileSystem & FileSystem::Udf;
  const bool iso = (fileSystem & FileSystem::Iso9660) || !udf;

  // System area, volume descriptors and the four path tables.
  long blocks = 16 + 3 + (joliet ? 1 : 0) + 4 * (joliet ? 2 : 1);
  if (udf) blocks += 272;  // anchor at 256, descriptor sequences, file set

  QHash<QString, long> isoDirBytes;     // folder path -> bytes of its ISO directory
  QHash<QString, long> jolietDirBytes;
  isoDirBytes.insert("/", 2 * 34);      // "." and ".."
  jolietDirBytes.insert("/", 2 * 34);
  for (const ImageItem& item : entries) {
    const QString parent = imageParentPath(item.ImagePath);
    const long isoName = qMin<long>(item.Name.size(), 31) + (item.IsFolder ? 0 : 2);
    isoDirBytes[parent] += recordBytes(isoName);
    jolietDirBytes[parent] += recordBytes(2 * qMin<long>(item.Name.size(), 103));
    if (item.IsFolder) {
      isoDirBytes.insert(item.ImagePath, isoDirBytes.value(item.ImagePath) + 2 * 34);
      jolietDirBytes.insert(item.ImagePath, jolietDirBytes.value(item.ImagePath) + 2 * 34);
    } else {
      blocks += blocksFor(item.Size);
    }
    if (udf) blocks += 1;  // its file entry
  }
  for (long bytes : isoDirBytes) {
    if (iso) blocks += blocksFor(bytes);
  }
  for (long bytes : jolietDirBytes) {
    if (joliet) blocks += blocksFor(bytes);
  }
  if (udf) blocks += isoDirBytes.size();  // UDF directories, about one block each
  return static_cast<double>(blocks) * kDataBlockBytes;
}

}  // namespace vantiro::dvdenginex
