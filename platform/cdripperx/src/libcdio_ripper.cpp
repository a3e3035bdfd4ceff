/*
 * Rips queued audio tracks of the selected drive's disc into WAV files, reading on a worker thread
 * and raising the events on the control's thread. A drive must be selected and tracks queued
 * before StartExtraction, which gives the worker its own copies of the disc source and the queue.
 * The worker opens the disc, reads it sector by sector and posts each piece of news back through
 * the job. There the control drops what arrives after an Abort, and remembers created files until
 * their track is finished, so that an aborted run can remove them.
 */
#include "libcdio_ripper.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <bit>
#include <utility>
#include <vector>

#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

namespace vantiro::cdripperx {

namespace {

constexpr int kSectorBytes = CDIO_CD_FRAMESIZE_RAW;  // 2352: 588 stereo 16-bit frames
constexpr int kReadRetries = 20;

// An empty result makes toc() settle on "no disc" and StartExtraction refuse.
std::optional<DiscSource> sourceOf(const core::OpticalDrive& drive) {
  switch (drive.kind) {
    case core::DriveKind::Optical:
      return DiscSource{drive.path, false};
    case core::DriveKind::AudioRecorder:
      return DiscSource{QDir(drive.path).filePath(QStringLiteral("disc.cue")), true};
    case core::DriveKind::StdioFile:
      break;  // a data image, never an audio CD
  }
  return std::nullopt;
}

CdIo_t* openDisc(const DiscSource& source) {
  // A recorder that holds no disc has no CUE sheet, so a blank one ends here.
  if (source.isImage && !QFile::exists(source.location)) return nullptr;
  const QByteArray location = QFile::encodeName(source.location);
  return cdio_open(location.constData(), source.isImage ? DRIVER_BINCUE : DRIVER_DEVICE);
}

// Opens a handle of its own and destroys it before returning, so a rip never shares one with the
// table of contents. Empty when the disc does not open or has no tracks.
std::optional<DiscToc> readToc(const DiscSource& source) {
  CdIo_t* cdio = openDisc(source);
  if (!cdio) return std::nullopt;
  std::optional<DiscToc> toc;
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK && count > 0) {
    toc = DiscToc{first, {}};
    // Entry 0 belongs to the first track, whatever its number: with first 5 and count 3 the
    // entries stand for tracks 5, 6 and 7.
    for (track_t t = first; t < first + count; ++t) toc->audio << (cdio_get_track_format(cdio, t) == TRACK_FORMAT_AUDIO);
  }
  cdio_destroy(cdio);
  return toc;
}

// What paranoia reported during one read; its callback carries no context, so
// the worker thread's log is found through a thread-local pointer.
struct ReadLog {
  std::vector<std::pair<qint32, qint32>> statuses;  // code, sector
  bool readError = false;
};
thread_local ReadLog* currentReadLog = nullptr;

void paranoiaCallback(long position, paranoia_cb_mode_t mode) {
  ReadLog* log = currentReadLog;
  // A callback outside a logged read has nowhere to report and is dropped.
  if (!log) return;
  qint32 code = 0;
  switch (mode) {
    case PARANOIA_CB_SKIP:  // verification gave up: the jitter stays
      code = StatusCode::JitterNotCorrected;
      break;
    case PARANOIA_CB_DRIFT:
    case PARANOIA_CB_BACKOFF:
      code = StatusCode::SpeedAdjusted;
      break;
    case PARANOIA_CB_READERR:  // the first failure of a read, then its retries
      // Three read errors in one read thus leave ReadFailed and one RetryingRead, as the loop
      // below drops the repeat.
      code = log->readError ? StatusCode::RetryingRead : StatusCode::ReadFailed;
      log->readError = true;
      break;
    default:
      return;
  }
  for (const auto& status : log->statuses) {
    if (status.first == code) return;  // once per read is enough for the status line
  }
  // Paranoia counts in 16-bit words, 1176 to a sector: position 441000 is sector 375.
  log->statuses.emplace_back(code, static_cast<qint32>(position / CD_FRAMEWORDS));
}

// The extraction itself, on the runner's worker thread.
class Extraction {
 public:
  Extraction(core::JobContext& job, LibcdioRipper& ripper, DiscSource source, QList<LibcdioRipper::QueuedTrack> queue,
             std::function<void(std::function<void()>)> deliver, std::function<void(bool)> end)
      : job_(job), ripper_(ripper), source_(std::move(source)), queue_(std::move(queue)), deliver_(std::move(deliver)),
        end_(std::move(end)) {}

  // Every way out closes the disc first and then posts one final report. A disc that does not open
  // ends like an abort, after the status that tells why.
  void run() {
    report([r = &ripper_] { emit r->ExtractionStarted(); });
    if (!open()) {
      close();
      return finish(true);
    }
    for (const auto& track : queue_) {
      if (!extract(track)) {
        close();
        return finish(true);  // aborted
      }
    }
    close();
    finish(false);
  }

 private:
  // Wraps the event in deliver_, which checks for an Abort when the event runs, not when it is
  // posted.
  void report(std::function<void()> event) { job_.report([d = deliver_, event = std::move(event)] { d(event); }); }
  void status(qint32 code, qint32 value) {
    report([r = &ripper_, code, value] { emit r->Status(code, value); });
  }
  // Goes round deliver_, because the end must be handled after an Abort too.
  void finish(bool aborted) {
    job_.reportFinal([end = end_, aborted] { end(aborted); });
  }

  // On failure the handles opened so far stay set, and run() releases them through close().
  bool open() {
    cdio_ = openDisc(source_);
    if (cdio_) drive_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
    if (!drive_ || cdio_cddap_open(drive_) != 0) {
      status(StatusCode::DriveNotInitialized, 0);
      return false;
    }
    // A CUE sheet's BINARY file holds little-endian samples; guessing the
    // order from the music could get quiet or synthetic tracks wrong.
    if (source_.isImage) drive_->bigendianp = 0;
    paranoia_ = cdio_paranoia_init(drive_);
    if (!paranoia_) {
      status(StatusCode::BufferNotInitialized, 0);
      return false;
    }
    // FULL includes NEVERSKIP, so the XOR clears that bit. With it set, a spot that never verifies
    // would not be skipped once the retries are used up.
    cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    return true;
  }

  // Copes with a half-opened disc. Paranoia goes first because it works on drive_, and cdio_ is
  // destroyed only if no drive_ took it over, or it would be freed twice.
  void close() {
    if (paranoia_) cdio_paranoia_free(paranoia_);
    paranoia_ = nullptr;
    if (drive_) {
      cdio_cddap_close(drive_);  // also closes its libcdio handle
    } else if (cdio_) {
      cdio_destroy(cdio_);
    }
    drive_ = nullptr;
    cdio_ = nullptr;
  }

  // False when the job was cancelled; a track that fails is given up.
  bool extract(const LibcdioRipper::QueuedTrack& track) {
    if (job_.isCancelled()) return false;
    const auto t = static_cast<track_t>(track.discTrack);
    // The queue was checked against an earlier look at the disc, so the number is checked again on
    // the disc now open.
    if (t < 1 || t > cdio_cddap_tracks(drive_) || !cdio_cddap_track_audiop(drive_, t)) {
      status(StatusCode::ReadFailed, 0);
      return true;
    }
    const lsn_t first = cdio_cddap_track_firstsector(drive_, t);
    lsn_t last = cdio_cddap_track_lastsector(drive_, t);
    // The pause before the next track is not this track's music: where the
    // disc says where that pause starts (its index 0), the track ends there.
    if (t < cdio_cddap_tracks(drive_)) {
      const lsn_t pause = cdio_get_track_pregap_lsn(cdio_, static_cast<track_t>(t + 1));
      // With track 1 at sectors 150 to 599 and the next pause starting at 450, last becomes 449. A
      // pause outside the track is ignored, so at least one sector is left.
      if (pause != CDIO_INVALID_LSN && pause > first && pause <= last) last = pause - 1;
    }
    if (first < 0 || last < first) {
      status(StatusCode::ReadFailed, 0);
      return true;
    }
    QFile file(track.path);
    // NewOnly refuses a file that already exists. This path returns without giveUp, which would
    // delete that file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      status(StatusCode::ErrorCreatingFile, 0);
      return true;
    }
    // The end is reported as one past the last sector. This skips deliver_ because the path must
    // be recorded even after an Abort.
    job_.report([r = &ripper_, path = track.path, first, last] { r->deliverTrackStarted(path, first, last + 1); });
    // Returns true so that the queue goes on with the next track.
    const auto giveUp = [&](qint32 code, qint32 value) {
      file.close();
      file.remove();
      status(code, value);
      return true;
    };
    // The length is known beforehand, so the header is written once: 375 sectors give 882000
    // bytes.
    const quint32 bytes = static_cast<quint32>(last - first + 1) * kSectorBytes;
    if (file.write(cdWavHeader(bytes)) != 44) return giveUp(StatusCode::ErrorWritingFile, 0);

    cdio_paranoia_seek(paranoia_, first, SEEK_SET);
    for (lsn_t sector = first; sector <= last; ++sector) {
      if (job_.isCancelled()) {
        file.close();
        file.remove();
        return false;
      }
      // One position for each second of music, counted from the track's own start.
      if ((sector - first) % kSectorsPerSecond == 0) status(StatusCode::Position, sector);
      ReadLog log;
      // The log lives for this one read, so the pointer is cleared before the log goes out of
      // scope.
      currentReadLog = &log;
      int16_t* samples = cdio_paranoia_read_limited(paranoia_, paranoiaCallback, kReadRetries);
      currentReadLog = nullptr;
      for (const auto& [code, value] : log.statuses) status(code, value);
      if (!samples) {
        status(StatusCode::RetryFailed, sector);
        return giveUp(StatusCode::FileAborted, sector);
      }
      // The samples come in the machine's byte order, while WAV data is little-endian.
      if constexpr (std::endian::native == std::endian::big) {
        for (int i = 0; i < CD_FRAMEWORDS; ++i) samples[i] = qToLittleEndian(samples[i]);
      }
      if (file.write(reinterpret_cast<const char*>(samples), kSectorBytes) != kSectorBytes) {
        return giveUp(StatusCode::ErrorWritingFile, sector);
      }
    }
    status(StatusCode::Position, last + 1);
    // QFile buffers writes, so a full disk may show only here or on closing. close() returns
    // nothing, hence the look at error().
    if (!file.flush()) return giveUp(StatusCode::ErrorClosingFile, 0);
    file.close();
    if (file.error() != QFileDevice::NoError) return giveUp(StatusCode::ErrorClosingFile, 0);
    job_.report([r = &ripper_] { r->deliverTrackFinished(); });
    return true;
  }

  core::JobContext& job_;
  LibcdioRipper& ripper_;
  const DiscSource source_;
  const QList<LibcdioRipper::QueuedTrack> queue_;
  const std::function<void(std::function<void()>)> deliver_;
  const std::function<void(bool)> end_;
  CdIo_t* cdio_ = nullptr;
  cdrom_drive_t* drive_ = nullptr;
  cdrom_paranoia_t* paranoia_ = nullptr;
};

}  // namespace

// The worker's job refers to this object, so the runner is closed before any member is destroyed.
LibcdioRipper::~LibcdioRipper() { runner_.close(); }

bool LibcdioRipper::SelectDrive(short driveIndex) {
  const auto drives = core::DriveRegistry::instance().drives();
  if (driveIndex < 0 || driveIndex >= drives.size()) return false;
  drive_ = drives.at(driveIndex);
  toc_.reset();
  tocRead_ = false;
  return true;
}

// Reads the disc at most once until SelectDrive or DiscReady resets tocRead_. A failed read is
// remembered too, so a blank drive is not reopened on each call.
const std::optional<DiscToc>& LibcdioRipper::toc() {
  if (!tocRead_ && drive_) {
    if (const auto source = sourceOf(*drive_)) toc_ = readToc(*source);
    tocRead_ = true;
  }
  return toc_;
}

bool LibcdioRipper::DiscReady() {
  tocRead_ = false;  // the disc may have changed since the last look
  toc_.reset();
  return toc().has_value();
}

// The queue outlives an extraction, so tracks already ripped stay in it until this is called.
void LibcdioRipper::ClearTracks() {
  if (!extracting_) queue_.clear();
}

short LibcdioRipper::TrackCount() {
  const auto& t = toc();
  return t ? static_cast<short>(t->audio.size()) : 0;
}

bool LibcdioRipper::TrackUsable(short& track) {
  const auto& t = toc();
  return t && track >= 1 && track <= t->audio.size() && t->audio.at(track - 1);
}

bool LibcdioRipper::AddTrack(short& track, QString& wavPath, qint32 /*trackNumber*/) {
  if (extracting_ || wavPath.isEmpty() || !TrackUsable(track)) return false;
  // Turns the position on the disc into the disc's own number: with first track 5, position 3 is
  // track 7.
  queue_.append({toc()->firstTrack + track - 1, wavPath});
  return true;
}

bool LibcdioRipper::StartExtraction() {
  if (extracting_ || queue_.isEmpty() || !drive_) return false;
  const auto source = sourceOf(*drive_);
  if (!source) return false;
  aborted_ = false;
  auto deliver = [this](std::function<void()> event) { this->deliver(std::move(event)); };
  auto end = [this](bool aborted) { endExtraction(aborted); };
  auto work = [this, source = *source, queue = queue_, deliver, end](core::JobContext& job) {
    Extraction(job, *this, source, queue, deliver, end).run();
  };
  if (!runner_.start(work, [end] { end(true); })) return false;
  extracting_ = true;
  return true;
}

// Setting aborted_ first mutes events already on their way. extracting_ stays true until
// endExtraction, so no new run can start before the old one has ended.
void LibcdioRipper::Abort() {
  if (!extracting_) return;
  aborted_ = true;
  runner_.cancel();
}

void LibcdioRipper::deliver(std::function<void()> event) {
  if (!aborted_) event();  // after an Abort only its Status 14 is heard
}

void LibcdioRipper::deliverTrackStarted(const QString& path, qint32 start, qint32 end) {
  // Recorded before the signal, as a handler may call Abort from within it.
  unfinished_.append(path);
  if (!aborted_) emit TrackStarted(path, start, end, 0);
}

void LibcdioRipper::deliverTrackFinished() {
  // After an Abort the path stays listed, so endExtraction removes even a complete file that was
  // never announced.
  if (aborted_) return;
  unfinished_.clear();
  emit TrackFinished();
}

void LibcdioRipper::endExtraction(bool aborted) {
  // The state is reset before the signals below, so a handler may start the next extraction.
  extracting_ = false;
  const QStringList unfinished = std::exchange(unfinished_, {});
  // aborted_ counts as well, since the worker may have completed its queue before the cancel
  // reached it.
  if (aborted || aborted_) {
    aborted_ = false;
    // The caller keeps track of the files it heard finished; the rest go,
    // including those the worker wrote after the Abort.
    for (const auto& path : unfinished) QFile::remove(path);
    emit Status(StatusCode::Aborted, 0);
  } else {
    emit ExtractionFinished();
  }
}

}  // namespace vantiro::cdripperx
