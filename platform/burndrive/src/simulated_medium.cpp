/*
 * Makes a file pass for a disc in a drive. The constructor settles the profile and state, info()
 * derives from them and from the file what a drive would report, and setState() keeps a new state
 * for later objects in a small JSON record beside the image. The image itself is only read here.
 */
#include "simulated_medium.h"

#include "vantiro/burndrive/burn_drive.h"
#include "vantiro/mastering/block_reader.h"
#include "vantiro/mastering/image_stream.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

namespace vantiro::burndrive {

namespace {

// An unknown or missing name counts as blank too.
DiscState stateFromName(const QString& name) {
  if (name == "appendable") return DiscState::Appendable;
  if (name == "closed") return DiscState::Closed;
  return DiscState::Blank;
}

QString stateName(DiscState state) {
  switch (state) {
    case DiscState::Appendable: return "appendable";
    case DiscState::Closed: return "closed";
    default: return "blank";
  }
}

}  // namespace

QString simulatedMediumRecordPath(const QString& imagePath) { return imagePath + ".medium"; }

SimulatedMedium::SimulatedMedium(const core::OpticalDrive& entry)
    : entry_(entry), profile_(profileFromMediaName(entry.medium.type)), state_(stateFromName(entry.medium.state)) {
  // The record counts only while it describes the medium the registry names:
  // a test or user that names another medium has put another disc in.
  QFile file(simulatedMediumRecordPath(entry.path));
  if (!file.open(QIODevice::ReadOnly)) return;
  const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
  // The comparison is exact, case included. A record that does not parse gives an empty object,
  // whose empty media string matches no named medium, so the registry's state stays.
  if (record.value("media").toString() == entry.medium.type) {
    state_ = stateFromName(record.value("state").toString());
  }
}

bool SimulatedMedium::setState(DiscState state, QString* error) {
  QJsonObject record;
  record.insert("media", entry_.medium.type);
  record.insert("state", stateName(state));
  // QSaveFile replaces the old record at commit(), so a failure before that leaves it whole, and
  // state_ still agrees with it.
  QSaveFile file(simulatedMediumRecordPath(entry_.path));
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(record).toJson()) < 0 || !file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  state_ = state;
  return true;
}

std::int64_t SimulatedMedium::fileBlocks() const {
  const QFileInfo file(entry_.path);
  // Rounded up: 2049 bytes make 2 blocks.
  return file.exists() ? (file.size() + 2047) / 2048 : 0;
}

MediumInfo SimulatedMedium::info() const {
  MediumInfo info;
  info.profile = profile_;
  if (profile_ == Profile::None) return info;
  // A read-only disc is closed, whatever the registry or the record says.
  info.state = isRecordableProfile(profile_) ? state_ : DiscState::Closed;
  info.capacityBlocks = entry_.medium.capacityBlocks;
  if (info.state != DiscState::Blank && fileBlocks() > 0) {
    // Where a reader of image files looks for the next session.
    try {
      info.nextWritableBlock =
          static_cast<std::int64_t>(mastering::nextSessionStart(*mastering::openImageFile(entry_.path.toStdString())));
    } catch (const std::exception&) {
      // When the image cannot be read, its size is rounded up to a multiple of 32 blocks instead:
      // 100 blocks give 128.
      info.nextWritableBlock = (fileBlocks() + 31) / 32 * 32;
    }
  }
  if (info.state == DiscState::Blank || info.state == DiscState::Appendable) {
    // With a capacity of 5000 and the next block at 128, 4872 are free; a file that has outgrown
    // the capacity gives 0, not a negative number.
    info.freeBlocks = std::max<std::int64_t>(0, info.capacityBlocks - info.nextWritableBlock);
  }
  info.writeSpeeds = entry_.writeSpeeds;
  std::sort(info.writeSpeeds.begin(), info.writeSpeeds.end(), std::greater<>());
  info.testWriteSupported = core::simulatedTestWrite(entry_);
  return info;
}

}  // namespace vantiro::burndrive
