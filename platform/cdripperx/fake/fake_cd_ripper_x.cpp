/*
 * Plays a CD ripper from scripted drives, with no hardware. Queued tracks are worked through by
 * zero-delay timers, one step per track, so events arrive from the event loop after
 * StartExtraction has returned. Each extraction has a run number, and Abort moves it on, which
 * makes steps still waiting in the event loop do nothing. The scoped factory at the end puts these
 * fakes behind CDRipperX::create.
 */
#include "vantiro/cdripperx/fake_cd_ripper_x.h"

#include <QFile>
#include <QTimer>

namespace vantiro::cdripperx {

// The overrides call this before any check, so refused calls are listed too.
void FakeCDRipperX::record(const QString& member, QVariantList arguments) {
  calls_.append({member, std::move(arguments)});
}

QStringList FakeCDRipperX::callNames() const {
  QStringList names;
  for (const auto& call : calls_) names << call.member;
  return names;
}

// Null until a valid drive is selected. The pointer goes into the list, so it is for immediate use
// only.
const FakeRipperDrive* FakeCDRipperX::drive() const {
  return selected_ >= 0 && selected_ < drives_.size() ? &drives_.at(selected_) : nullptr;
}

bool FakeCDRipperX::SelectDrive(short driveIndex) {
  record(QStringLiteral("SelectDrive"), {driveIndex});
  // A bad index keeps the former selection.
  if (driveIndex < 0 || driveIndex >= drives_.size()) return false;
  selected_ = driveIndex;
  return true;
}

bool FakeCDRipperX::DiscReady() {
  record(QStringLiteral("DiscReady"));
  return drive() && drive()->discReady;
}

void FakeCDRipperX::ClearTracks() {
  record(QStringLiteral("ClearTracks"));
  // The steps address the queue by position, so it must not change during an extraction.
  if (!extracting_) queue_.clear();
}

short FakeCDRipperX::TrackCount() {
  record(QStringLiteral("TrackCount"));
  return drive() && drive()->discReady ? static_cast<short>(drive()->tracks.size()) : 0;
}

bool FakeCDRipperX::TrackUsable(short& track) {
  record(QStringLiteral("TrackUsable"), {track});
  const auto* d = drive();
  return d && d->discReady && track >= 1 && track <= d->tracks.size() && d->tracks.at(track - 1).usable;
}

// `trackNumber` is only recorded; `track`, counted from 1, picks the disc's track.
bool FakeCDRipperX::AddTrack(short& track, QString& wavPath, qint32 trackNumber) {
  record(QStringLiteral("AddTrack"), {track, wavPath, trackNumber});
  if (extracting_ || refused_.contains(track) || wavPath.isEmpty()) return false;
  const auto* d = drive();
  if (!d || !d->discReady || track < 1 || track > d->tracks.size() || !d->tracks.at(track - 1).usable) return false;
  queue_.append({track, wavPath});
  return true;
}

bool FakeCDRipperX::StartExtraction() {
  record(QStringLiteral("StartExtraction"));
  if (refuseStart_ || extracting_ || queue_.isEmpty()) return false;
  extracting_ = true;
  // The queue stays filled after the run, until ClearTracks.
  const quint64 run = ++run_;
  QTimer::singleShot(0, this, [this, run] {
    if (run != run_) return;
    emit ExtractionStarted();
    post(run, 0);
  });
  return true;
}

void FakeCDRipperX::post(quint64 run, int index) {
  QTimer::singleShot(0, this, [this, run, index] { step(run, index); });
}

// One queued track per step, then the end.
void FakeCDRipperX::step(quint64 run, int index) {
  if (run != run_ || !extracting_) return;
  if (index >= queue_.size()) {
    extracting_ = false;
    emit ExtractionFinished();
    return;
  }
  const auto& [track, path] = queue_.at(index);
  const qint32 sectors = drive() ? drive()->tracks.value(track - 1).sectors : 0;
  QFile file(path);
  // NewOnly refuses an existing file. The track is then skipped without a TrackStarted.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    emit Status(StatusCode::ErrorCreatingFile, 0);
    return post(run, index + 1);
  }
  // The default 150 sectors give 150 * 2352 = 352800 bytes of silence after the header.
  const quint32 bytes = static_cast<quint32>(sectors) * 2352;
  file.write(cdWavHeader(bytes));
  file.write(QByteArray(bytes, '\0'));
  file.close();
  // Set before TrackStarted, so that a handler calling Abort gets the file removed.
  currentFile_ = path;
  const qint32 start = 150 * track;  // any increasing positions do
  emit TrackStarted(path, start, start + sectors, 0);
  // A handler may have aborted during the emit.
  if (run != run_) return;
  for (const auto& [code, value] : statuses_) emit Status(code, value);
  emit Status(StatusCode::Position, start);
  if (run != run_) return;
  if (index == holdAt_) {
    held_ = index;
    return;
  }
  currentFile_.clear();
  emit TrackFinished();
  post(run, index + 1);
}

void FakeCDRipperX::finish() {
  // Without a held track this does nothing.
  if (held_ < 0 || !extracting_) return;
  const int index = held_;
  held_ = -1;
  currentFile_.clear();
  emit TrackFinished();
  post(run_, index + 1);
}

void FakeCDRipperX::Abort() {
  record(QStringLiteral("Abort"));
  if (!extracting_) return;
  extracting_ = false;
  held_ = -1;
  const quint64 run = ++run_;  // drops the steps still queued
  // Empty between tracks, so finished files survive an abort.
  if (!currentFile_.isEmpty()) QFile::remove(currentFile_);
  currentFile_.clear();
  QTimer::singleShot(0, this, [this, run] {
    if (run == run_) emit Status(StatusCode::Aborted, 0);
  });
}

ScopedFakeCDRipperXFactory::ScopedFakeCDRipperXFactory(std::function<void(FakeCDRipperX&)> setUp)
    : created_(std::make_shared<QList<QPointer<FakeCDRipperX>>>()) {
  CDRipperX::setFactory([setUp = std::move(setUp), created = created_](QObject* parent) -> CDRipperX* {
    auto* fake = new FakeCDRipperX(parent);
    if (setUp) setUp(*fake);
    created->append(fake);
    return fake;
  });
}

// This restores the default ripper, not a factory installed earlier.
ScopedFakeCDRipperXFactory::~ScopedFakeCDRipperXFactory() { CDRipperX::setFactory({}); }

QList<FakeCDRipperX*> ScopedFakeCDRipperXFactory::created() const {
  QList<FakeCDRipperX*> list;
  // A fake deleted meanwhile is listed as null.
  for (const auto& fake : *created_) list << fake.data();
  return list;
}

}  // namespace vantiro::cdripperx
