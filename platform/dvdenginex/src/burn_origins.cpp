#include "burn_origins.h"

#include "vantiro/mastering/errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <functional>

namespace vantiro::dvdenginex {

namespace {

constexpr std::uint32_t kMaxDescriptors = 32;

void addEntries(const mastering::Entry& folder, const BurnOrigin& base, ImageContents& contents) {
  for (const auto& child : folder.children()) {
    ImageItem item;
    item.IsFolder = child->isFolder();
    item.ImagePath = QString::fromStdString(child->imagePath());
    item.Name = QString::fromStdString(child->name());
    item.FileDate = QDateTime::fromSecsSinceEpoch(child->modified);
    if (!child->isFolder()) {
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
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::vector<std::byte> block(mastering::kBlockSize);
  for (std::uint32_t i = 0; i < kMaxDescriptors; ++i) {
    medium.read(sessionStart + 16 + i, 1, block.data());
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    if (block[0] == std::byte{0xff}) break;  // the set terminator
  }
  return hash.result();
}

ImageContents contentsOf(const mastering::ReadSession& session, mastering::BlockReader&, const BurnOrigin& base) {
  ImageContents contents;
  contents.volumeLabel = QString::fromStdString(session.volumeLabel);
  addEntries(session.tree.root(), base, contents);
  return contents;
}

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
    drives_.push_back(std::move(drive));
  }
  bool same = false;
  try {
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
  readers_.insert(key, reader);
  return reader;
}

}  // namespace vantiro::dvdenginex
