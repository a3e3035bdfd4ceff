/*
 * Turns a session read from a disc or image into engine entries that remember where their data
 * lies, and later finds that data again for a write. contentsOf flattens the session's tree and
 * gives each file its own BurnOrigin, copied from a shared base. When a write needs the data,
 * OriginMedia::readerFor picks or opens a reader for the origin's medium and accepts it once
 * sessionIdentity gives the hash stored in the origin.
 */
#include "burn_origins.h"

#include "vantiro/mastering/errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <cstring>
#include <functional>

namespace vantiro::dvdenginex {

namespace {

// Bounds the scan when no terminator turns up: at most the blocks sessionStart + 16 to
// sessionStart + 47 are read as descriptors.
constexpr std::uint32_t kMaxDescriptors = 32;

void addEntries(const mastering::Entry& folder, const BurnOrigin& base, ImageContents& contents) {
  for (const auto& child : folder.children()) {
    ImageItem item;
    item.IsFolder = child->isFolder();
    item.ImagePath = QString::fromStdString(child->imagePath());
    item.Name = QString::fromStdString(child->name());
    item.FileDate = QDateTime::fromSecsSinceEpoch(child->modified);
    if (!child->isFolder()) {
      // The copy keeps the medium, session start and identity of base; just the extents, size and
      // date are the file's own. Folders get no origin, as they have no data to read.
      auto origin = std::make_shared<BurnOrigin>(base);
      origin->extents = child->source.extents;
      origin->size = child->size;
      origin->modified = child->modified;
      item.Size = static_cast<double>(child->size);
      item.Origin = origin;
    }
    contents.entries.append(item);
    if (child->isFolder()) addEntries(*child, base, contents);
  }
}

}  // namespace

QByteArray sessionIdentity(mastering::BlockReader& medium, std::uint64_t sessionStart) {
  // The descriptors alone can match between two small discs made in the
  // same second: the root folders, with their names, sizes and places, go in too.
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::vector<std::byte> block(mastering::kBlockSize);
  std::vector<std::byte> root(mastering::kBlockSize);
  const auto add = [&hash](const std::vector<std::byte>& data) {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
  };
  for (std::uint32_t i = 0; i < kMaxDescriptors; ++i) {
    medium.read(sessionStart + 16 + i, 1, block.data());
    add(block);
    const auto* b = reinterpret_cast<const unsigned char*>(block.data());
    if (b[0] == 0xff) break;  // the set terminator
    if ((b[0] == 1 || b[0] == 2) && std::memcmp(b + 1, "CD001", 5) == 0) {
      // The root folder's first block, little-endian at offset 158: bytes 12 01 00 00 (hex) give
      // 0x112, block 274. The cast keeps a top byte of 0x80 or more from overflowing a signed int.
      const std::uint32_t rootLba = b[158] | b[159] << 8 | b[160] << 16 | std::uint32_t(b[161]) << 24;
      medium.read(rootLba, 1, root.data());
      add(root);
    }
  }
  return hash.result();
}

ImageContents contentsOf(const mastering::ReadSession& session, mastering::BlockReader&, const BurnOrigin& base) {
  ImageContents contents;
  contents.volumeLabel = QString::fromStdString(session.volumeLabel);
  addEntries(session.tree.root(), base, contents);
  return contents;
}

// The reader holds a plain pointer and does not own the drive, so the drive must outlive every use
// of the reader.
std::shared_ptr<mastering::BlockReader> driveReader(burndrive::BurnDrive& drive) {
  burndrive::BurnDrive* reader = &drive;
  return mastering::makeBlockReader(
      [reader](std::uint64_t lba, std::uint32_t count, std::byte* out) {
        return reader->read(static_cast<std::int64_t>(lba), static_cast<std::int32_t>(count), out);
      },
      static_cast<std::uint64_t>(drive.readableBlocks()));
}

std::shared_ptr<mastering::BlockReader> OriginMedia::readerFor(const BurnOrigin& origin) {
  const QString key = origin.mediumKey();
  // An unknown key yields a null pointer, which falls through to opening the medium.
  if (auto found = readers_.value(key)) return found;
  std::shared_ptr<mastering::BlockReader> reader;
  if (!origin.fromDrive) {
    reader = mastering::openImageFile(origin.imagePath.toStdString());
  } else if (origin.drive.address == targetAddress_) {
    reader = target_;
  } else {
    burndrive::BurnFailure failure;
    auto drive = burndrive::BurnDrive::open(origin.drive, &failure);
    if (!drive) {
      throw mastering::MasteringError(mastering::ErrorKind::SourceFile, failure.message.toStdString(),
                                      origin.drive.displayName.toStdString());
    }
    reader = driveReader(*drive);
    // Keeps the drive open for as long as this object lives, since the reader points into it.
    drives_.push_back(std::move(drive));
  }
  bool same = false;
  try {
    // A null reader or a failed read counts as a mismatch, so both end in the same error as a
    // swapped disc.
    same = reader && sessionIdentity(*reader, origin.sessionStart) == origin.identity;
  } catch (const std::exception&) {
    same = false;
  }
  if (!same) {
    throw mastering::MasteringError(
        mastering::ErrorKind::SourceFile,
        "The disc or image the files were taken from has been changed or replaced; nothing was written.",
        origin.mediumName().toStdString());
  }
  // Stored after the check has passed, so a rejected medium is examined afresh on the next call.
  readers_.insert(key, reader);
  return reader;
}

}  // namespace vantiro::dvdenginex
