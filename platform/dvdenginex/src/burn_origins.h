#pragma once

#include "vantiro/burndrive/burn_drive.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/dvdenginex/engine_backend.h"
#include "vantiro/mastering/compilation.h"
#include "vantiro/mastering/image_reader.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// Entries of an opened image file or an imported disc session keep where
// their data lies, so a later write can copy or reference it.
namespace vantiro::dvdenginex {

struct BurnOrigin : ImageOrigin {
  bool fromDrive = false;
  QString imagePath;         // the image file (not fromDrive)
  core::OpticalDrive drive;  // the drive (fromDrive)
  std::uint64_t sessionStart = 0;
  std::uint64_t nextSession = 0;  // fromDrive: where the session after it goes
  QByteArray identity;            // of the session's volume descriptors
  std::vector<mastering::Extent> extents;
  std::uint64_t size = 0;
  std::time_t modified = 0;

  QString mediumKey() const { return fromDrive ? "drive:" + drive.address : "file:" + imagePath; }
  QString mediumName() const { return fromDrive ? drive.displayName : imagePath; }
};

// A fingerprint of the volume descriptors at sessionStart + 16: a disc or
// image swapped for another one gives another.
QByteArray sessionIdentity(mastering::BlockReader& medium, std::uint64_t sessionStart);

// The entries of a session read from a medium, parents before children.
// `base` fills what every entry's origin shares.
ImageContents contentsOf(const mastering::ReadSession& session, mastering::BlockReader& medium,
                         const BurnOrigin& base);

// Blocks of a grabbed drive as the mastering library reads them.
std::shared_ptr<mastering::BlockReader> driveReader(burndrive::BurnDrive& drive);

// The media the entries of a write come from, each opened once and checked
// against the identity it had when it was read.
class OriginMedia {
 public:
  // The target drive of the write and its reader: sessions imported from it
  // are referenced there, not copied.
  OriginMedia(QString targetAddress, std::shared_ptr<mastering::BlockReader> target)
      : targetAddress_(std::move(targetAddress)), target_(std::move(target)) {}
  // The reader of the origin's medium; throws MasteringError when it cannot
  // be opened or is no longer the medium the entry was read from.
  std::shared_ptr<mastering::BlockReader> readerFor(const BurnOrigin& origin);

 private:
  QString targetAddress_;
  std::shared_ptr<mastering::BlockReader> target_;
  QHash<QString, std::shared_ptr<mastering::BlockReader>> readers_;
  std::vector<std::unique_ptr<burndrive::BurnDrive>> drives_;
};

}  // namespace vantiro::dvdenginex
