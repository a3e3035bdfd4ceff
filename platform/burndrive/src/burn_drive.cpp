/*
 * Drives libburn for one optical drive or for a file that stands in for one: it grabs the drive,
 * describes the medium, and writes, rewrites, erases and reads. A write passes checkWrite, gets a
 * libburn disc and options built for it, and ends in runDisc, which starts the job and polls until
 * the drive is idle. Simulated drives take the same path inside simulatedWrite, which prepares the
 * file and records the medium's new state. Failures come back as false or nullptr plus an optional
 * BurnFailure, and device errors take their text from the messages libburn queued since a mark set
 * before the call.
 */
#include "vantiro/burndrive/burn_drive.h"

#include "burn_source.h"
#include "simulated_medium.h"
#include "write_behind.h"

#include <libburn/libburn.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <chrono>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace vantiro::burndrive {

using namespace burn;  // libburn declares its C interface in this namespace for C++

namespace {

// The shorter waits derive from this: a tenth (10 ms) between looks at a running job, half (50 ms)
// before a refused write is tried again.
constexpr auto kPollInterval = std::chrono::milliseconds(100);
// Turns block numbers into the byte addresses libburn's calls take: block 16 starts at byte 32768.
constexpr std::int64_t kBlock = 2048;
constexpr int kDriveBusyCode = 0x20102;  // libburn: "A drive operation is still going on"

// An empty path means no file is to blame. The code field is left alone here; deviceFailure()
// fills it from libburn's message.
BurnFailure makeFailure(BurnFailure::Kind kind, const QString& message, const QString& path = {}) {
  BurnFailure failure;
  failure.kind = kind;
  failure.message = message;
  failure.path = path;
  return failure;
}

// Callers may pass null when the reason does not matter to them, so the failure paths call this
// without a check of their own.
void setFailure(BurnFailure* out, BurnFailure failure) {
  if (out) *out = std::move(failure);
}

// A status with no phase of its own becomes Starting, which pollUntilIdle() then replaces with the
// phase that suits the running job.
OperationStatus::Phase phaseOf(burn_drive_status status) {
  switch (status) {
    case BURN_DRIVE_WRITING_LEADIN:
    case BURN_DRIVE_WRITING_PREGAP: return OperationStatus::Phase::LeadIn;
    case BURN_DRIVE_WRITING_LEADOUT: return OperationStatus::Phase::LeadOut;
    case BURN_DRIVE_CLOSING_TRACK: return OperationStatus::Phase::ClosingTrack;
    case BURN_DRIVE_CLOSING_SESSION: return OperationStatus::Phase::ClosingSession;
    case BURN_DRIVE_ERASING:
    case BURN_DRIVE_FORMATTING: return OperationStatus::Phase::Erasing;
    case BURN_DRIVE_WRITING:
    case BURN_DRIVE_WRITING_SYNC: return OperationStatus::Phase::Writing;
    default: return OperationStatus::Phase::Starting;
  }
}

// Waits for libburn's running job, reporting its status (through the seam)
// every poll interval; a callback that answers false while data is still to
// be written cancels the job (once), and the cancel seam hears of it. The end is looked for ten times as often,
// so the caller learns of it soon, and each look is passed to `looked`. False
// when the job was cancelled.
bool pollUntilIdle(burn_drive* drive, const StatusCallback& callback, OperationStatus::Phase fallback,
                   const StatusSeam& seam, const CancelSeam& cancelSeam,
                   const std::function<void(const burn_progress&)>& looked = {}) {
  // Once set, the callback is not asked again, but the status seam still gets reports until the
  // drive is idle.
  bool cancelled = false;
  burn_progress progress{};
  while (burn_drive_get_status(drive, nullptr) == BURN_DRIVE_SPAWNING) std::this_thread::sleep_for(kPollInterval / 10);
  // The first report is due at once, so a job shorter than one interval is still reported if it is
  // seen running at all.
  auto nextReport = std::chrono::steady_clock::now();
  for (;;) {
    const burn_drive_status status = burn_drive_get_status(drive, &progress);
    // Tested before the look is passed on: the last stretch of a job can go unreported, so callers
    // must not wait for a report with done equal to total.
    if (status == BURN_DRIVE_IDLE) break;
    if (looked) looked(progress);
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextReport) {
      nextReport = now + kPollInterval;
      OperationStatus report;
      report.phase = phaseOf(status);
      if (report.phase == OperationStatus::Phase::Starting) report.phase = fallback;
      // libburn counts tracks from 0, the report from 1. The last of three tracks comes in as 2
      // and goes out as 3, which isDataWritten() compares with tracks.
      report.track = progress.track + 1;
      report.tracks = progress.tracks;
      report.done = progress.sector;
      report.total = progress.sectors;
      if (seam) seam(report);
      // A false answer after the data is written is ignored, so that closing the track and session
      // can finish and leave a readable medium.
      if (!cancelled && callback && !callback(report) && !report.isDataWritten()) {
        cancelled = true;
        // This asks for the end and does not wait for it. The loop goes on until the drive is
        // IDLE, since nothing else may use it before then.
        burn_drive_cancel(drive);
        if (cancelSeam) cancelSeam();
      }
    }
    std::this_thread::sleep_for(kPollInterval / 10);
  }
  // True does not mean the job succeeded; the caller still has to ask burn_drive_wrote_well().
  return !cancelled;
}

// Writes a file's data through to its disk (for stdio: drives, whose writes
// libburn leaves in the page cache).
bool syncFile(const QString& path) {
  // A read-only descriptor is enough: fsync() flushes the file's data, whichever descriptor wrote
  // it.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// A session equipped by libburn's reader of CUE sheets, freed with it.
class CueSession {
 public:
  CueSession() : disc(burn_disc_create()), session_(burn_session_create()) {
    burn_disc_add_session(disc, session_, BURN_POS_END);
  }
  // Each call drops one reference. The disc holds its own on the session that was added to it, and
  // lets go of it when it is freed.
  ~CueSession() {
    burn_session_free(session_);
    burn_disc_free(disc);
  }
  // A copy would free the same session and disc a second time.
  CueSession(const CueSession&) = delete;
  CueSession& operator=(const CueSession&) = delete;

  // To be called once per object: blocks_ and audio_ gather over the tracks and are not reset. On
  // false the object can still be destroyed as usual.
  bool load(BurnLibrary& library, const QString& cuePath, BurnFailure* failure) {
    const std::uint64_t mark = library.mark();
    QByteArray path = QFile::encodeName(cuePath);
    // No fifo of libburn's (its thread outlives a cancel). The reader
    // dereferences every out-parameter; CDTEXTFILE packs are not used.
    burn_source* fifo = nullptr;
    unsigned char* textPacks = nullptr;
    int packCount = 0;
    // The 0 after the path is the fifo size, which asks for none. The reader takes a mutable char
    // pointer, hence the QByteArray that is not const.
    const int read = burn_session_by_cue_file(session_, path.data(), 0, &fifo, &textPacks, &packCount, 0);
    if (fifo) burn_source_free(fifo);
    // Done before the result is looked at, so a failed read leaks nothing; free() accepts null.
    free(textPacks);
    if (read <= 0) {
      setFailure(failure, makeFailure(BurnFailure::Kind::Settings,
                                      library.lastErrorSince(mark, "The CUE sheet cannot be written by this recorder."),
                                      cuePath));
      return false;
    }
    int count = 0;
    burn_track** tracks = burn_session_get_tracks(session_, &count);
    for (int i = 0; i < count; ++i) {
      blocks_ += burn_track_get_sectors(tracks[i]);
      // The mode is a set of bits, so it is masked rather than compared. One audio track is enough
      // to make the whole session count as audio.
      if (burn_track_get_mode(tracks[i]) & BURN_AUDIO) audio_ = true;
    }
    // A sheet can be read without error and still give no track, which would leave nothing to
    // write.
    if (count == 0) {
      setFailure(failure, makeFailure(BurnFailure::Kind::Settings, "The CUE sheet holds no track.", cuePath));
      return false;
    }
    return true;
  }
  std::int64_t blocks() const { return blocks_; }
  bool audio() const { return audio_; }

  // Owned by this object: runDisc() borrows it, so the CueSession must live until the write is
  // over.
  burn_disc* disc;

 private:
  burn_session* session_;
  std::int64_t blocks_ = 0;
  bool audio_ = false;
};

}  // namespace

// Tells pollUntilIdle() from when on a cancel comes too late. With three tracks, track 2 at done
// == total still answers false, track 3 answers true.
bool OperationStatus::isDataWritten() const {
  const bool lastTrack = track >= tracks;
  switch (phase) {
    // total > 0 keeps a report without figures, where 0 >= 0 would hold, from passing for a
    // finished write.
    case Phase::Writing: return lastTrack && total > 0 && done >= total;
    // An earlier track being closed does not count, because more data follows it.
    case Phase::ClosingTrack: return lastTrack;
    case Phase::ClosingSession:
    case Phase::LeadOut: return true;
    default: return false;
  }
}

// infos is the array libburn allocates when it grabs. open() asks for a single drive, so the entry
// at index 0 is the one in use.
struct BurnDrive::Handle {
  burn_drive_info* infos = nullptr;
  burn_drive* drive() const { return infos[0].drive; }
};

// Grabs nothing. handle_ stays null until open() has the drive, and the destructor relies on that.
BurnDrive::BurnDrive(std::shared_ptr<BurnLibrary> library, core::OpticalDrive entry)
    : library_(std::move(library)), entry_(std::move(entry)) {}

std::unique_ptr<BurnDrive> BurnDrive::open(const core::OpticalDrive& entry, BurnFailure* failure) {
  if (entry.kind == core::DriveKind::AudioRecorder) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Device, "A CUE/BIN recorder is not a libburn drive."));
    return nullptr;
  }
  QString error;
  auto library = BurnLibrary::acquire(&error);
  if (!library) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Device, error));
    return nullptr;
  }
  // Made before the grab so that deviceFailure() can be used if it fails. The object then goes
  // away with a null handle_ and releases nothing.
  std::unique_ptr<BurnDrive> drive(new BurnDrive(library, entry));
  auto handle = std::make_unique<Handle>();
  const std::uint64_t mark = library->mark();
  QByteArray address = entry.address.toLocal8Bit();
  int grabbed = 0;
  {
    // Held for the grab alone; the messages of a failed one are fetched after the lock is gone.
    std::lock_guard lock(library->grabLock());
    // The final 1 asks the drive to load its medium, closing the tray if need be.
    grabbed = burn_drive_scan_and_grab(&handle->infos, address.data(), 1);
  }
  if (grabbed != 1) {
    setFailure(failure, drive->deviceFailure(mark, QStringLiteral("The drive %1 cannot be opened.").arg(entry.address)));
    return nullptr;
  }
  // From here on the destructor releases the drive, so this comes after the check that exactly one
  // was grabbed.
  drive->handle_ = std::move(handle);
  return drive;
}

BurnDrive::~BurnDrive() {
  if (!handle_) return;
  // The lock lives inside the library object. The guard ends with this body, before the members
  // and with them library_ go, so the mutex is still there when it is unlocked.
  std::lock_guard lock(library_->grabLock());
  // Comes before the infos are freed, because drive() reads the pointer out of them. A simulated
  // drive is not asked to eject.
  burn_drive_release(handle_->drive(), ejectOnRelease_ && !isSimulated() ? 1 : 0);
  burn_drive_info_free(handle_->infos);
}

// Searches from the newest message back and takes the first error. If a WARNING follows a SORRY,
// the SORRY gives text and code; without any error the fallback text stays.
BurnFailure BurnDrive::deviceFailure(std::uint64_t mark, const QString& fallback) const {
  BurnFailure failure = makeFailure(BurnFailure::Kind::Device, fallback);
  const QList<BurnMessage> messages = library_->messagesSince(mark);
  for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
    if (it->isError()) {
      failure.message = it->text;
      failure.code = it->code;
      break;
    }
  }
  return failure;
}

// ---- what the drive and medium are ------------------------------------------

DriveCapabilities BurnDrive::capabilities() const {
  DriveCapabilities caps;
  // A simulated drive has no hardware to ask, so its answer is put together from the entry. One
  // that is not a writer gets an empty profile list.
  if (isSimulated()) {
    caps.vendor = "Vantiro";
    caps.product = entry_.displayName;
    caps.isWriter = entry_.isWriter;
    if (caps.isWriter) {
      caps.writableProfiles = {Profile::CdR,  Profile::CdRw,      Profile::DvdR,     Profile::DvdRw,
                               Profile::DvdRDualLayer, Profile::DvdRam, Profile::DvdPlusRw, Profile::DvdPlusR,
                               Profile::DvdPlusRDualLayer, Profile::BdR, Profile::BdRe};
      caps.underrunProtection = true;
    }
    return caps;  // file drives write no CD audio
  }
  const burn_drive_info& info = handle_->infos[0];
  caps.vendor = QString::fromLatin1(info.vendor).trimmed();
  caps.product = QString::fromLatin1(info.product).trimmed();
  int count = 0;
  // libburn asks for room for 64 entries in both arrays and tells through count how many it
  // filled.
  int profiles[64];
  char current[64];
  burn_drive_get_all_profiles(info.drive, &count, profiles, current);
  for (int i = 0; i < count; ++i) {
    if (isRecordableProfile(profiles[i])) caps.writableProfiles.append(profiles[i]);
  }
  // Either source is enough: a recordable profile in the list, or one of the write flags when the
  // list names none.
  caps.isWriter = !caps.writableProfiles.isEmpty() || info.write_cdr || info.write_cdrw || info.write_dvdr ||
                  info.write_dvdram;
  // Audio can go out as raw blocks track at once or as session at once, so one of the two will do.
  // The next line also asks for a CD writer.
  caps.writesCdAudio = (info.tao_block_types & BURN_BLOCK_RAW0) || (info.sao_block_types & BURN_BLOCK_SAO);
  caps.writesCdAudio = caps.writesCdAudio && (info.write_cdr || info.write_cdrw);
  if (caps.isWriter) {
    // These options exist just to put the question: setting the flag returns 1 if the drive can do
    // it. No write is started with them.
    burn_write_opts* opts = burn_write_opts_new(info.drive);
    caps.underrunProtection = burn_write_opts_set_underrun_proof(opts, 1) == 1;
    burn_write_opts_free(opts);
  }
  return caps;
}

MediumInfo BurnDrive::medium() const {
  if (isSimulated()) return SimulatedMedium(entry_).info();
  burn_drive* d = handle_->drive();
  MediumInfo info;
  // A medium just put in reports UNREADY while the drive spins it up. 50 looks 100 ms apart give
  // it about five seconds.
  for (int i = 0; i < 50 && burn_disc_get_status(d) == BURN_DISC_UNREADY; ++i) {
    std::this_thread::sleep_for(kPollInterval);
  }
  switch (burn_disc_get_status(d)) {
    case BURN_DISC_BLANK: info.state = DiscState::Blank; break;
    case BURN_DISC_APPENDABLE: info.state = DiscState::Appendable; break;
    case BURN_DISC_FULL: info.state = DiscState::Closed; break;
    // No medium, or one still not ready: profile and state stay None, so isWritable() answers
    // false.
    default: return info;
  }
  char name[80];
  int profile = 0;
  if (burn_disc_get_profile(d, &profile, name) == 1) info.profile = profile;
  // A closed medium takes no further session, so its next writable and free blocks stay 0.
  if (info.state != DiscState::Closed) {
    burn_write_opts* opts = burn_write_opts_new(d);
    int lba = 0;
    int nwa = 0;
    if (burn_disc_track_lba_nwa(d, opts, 0, &lba, &nwa) > 0) info.nextWritableBlock = nwa;
    // libburn answers in bytes: 4,700,372,992 bytes make 2,295,104 blocks.
    info.freeBlocks = burn_disc_available_space(d, opts) / kBlock;
    burn_write_opts_free(opts);
  }
  // With the next session at block 1000 and 300,000 blocks free, the capacity is 301,000.
  info.capacityBlocks = info.nextWritableBlock + info.freeBlocks;
  burn_speed_descriptor* speeds = nullptr;
  if (burn_drive_get_speedlist(d, &speeds) == 1) {
    for (burn_speed_descriptor* s = speeds; s; s = s->next) {
      // The list can name a speed several times and for other media, so just those for the loaded
      // profile are kept, each once.
      if (s->write_speed > 0 && s->profile_loaded == info.profile && !info.writeSpeeds.contains(s->write_speed)) {
        info.writeSpeeds.append(s->write_speed);
      }
    }
    burn_drive_free_speedlist(&speeds);
  }
  std::sort(info.writeSpeeds.begin(), info.writeSpeeds.end(), std::greater<>());
  // The drive's own flag is not enough: DVD+R, DVD+RW and BD media know no test write, so the
  // medium must be a CD or one of the listed DVD-R and DVD-RW kinds.
  info.testWriteSupported = handle_->infos[0].write_simulate &&
                            (isCdProfile(info.profile) || info.profile == Profile::DvdR ||
                             info.profile == Profile::DvdRw || info.profile == Profile::DvdRDualLayer);
  return info;
}

// 0 is the start of a first session and also the answer when the drive cannot tell; the caller
// cannot tell the two apart.
std::int64_t BurnDrive::lastSessionStart() const {
  if (isSimulated()) return 0;
  int start = 0;
  return burn_disc_get_msc1(handle_->drive(), &start) == 1 ? start : 0;
}

std::int64_t BurnDrive::readableBlocks() const {
  if (isSimulated()) {
    const SimulatedMedium medium(entry_);
    return medium.state() == DiscState::Blank ? 0 : medium.fileBlocks();
  }
  int capacity = 0;
  // A failed query gives 0, the same as a medium with nothing to read.
  if (burn_get_read_capacity(handle_->drive(), &capacity, 0) != 1) return 0;
  return capacity;
}

// ---- writing ------------------------------------------------------------------

bool BurnDrive::write(const QList<WriteTrack>& tracks, const WriteOptions& options, const StatusCallback& status,
                      BurnFailure* failure) {
  if (tracks.isEmpty()) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Settings, "There is nothing to write."));
    return false;
  }
  std::int64_t blocks = 0;
  for (const WriteTrack& track : tracks) {
    // Audio blocks are 2352 bytes but still one sector of the medium.
    blocks += track.source->blockCount();
  }
  const bool audio = std::any_of(tracks.begin(), tracks.end(), [](const WriteTrack& t) { return t.audio; });
  if (!checkWrite(blocks, audio, options, failure)) return false;
  // Captures everything by reference, which holds because it is called before write() returns.
  const auto run = [&](std::int64_t startBlock) { return runWrite(tracks, options, startBlock, status, failure); };
  if (isSimulated()) return simulatedWrite(options, run, failure);
  // -1 leaves the address to libburn, which then goes on at the next writable one; writeOptions()
  // sets no start byte for it. Simulated drives get a real block number instead.
  return run(options.fromStart ? 0 : -1);
}

// Looks at the medium without changing it. It must run before simulatedWrite(), which may empty
// the file.
bool BurnDrive::checkWrite(std::int64_t blocks, bool audio, const WriteOptions& options, BurnFailure* failure) const {
  if (!capabilities().isWriter) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Settings, "The drive cannot write."));
    return false;
  }
  const MediumInfo medium = this->medium();
  // A blank medium passes whatever its profile, since writing it begins at block 0 anyway.
  if (options.fromStart && !isSimulated() && !isOverwritableProfile(medium.profile) &&
      medium.state != DiscState::Blank) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Settings, "Only overwritable media are written from block 0."));
    return false;
  }
  const std::int64_t startBlock = startBlockFor(medium, options);
  const std::int64_t freeBlocks = std::max<std::int64_t>(0, medium.capacityBlocks - startBlock);
  if (!medium.isWritable()) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Settings, "The medium in the drive cannot be written."));
    return false;
  }
  // From the start the whole capacity counts, otherwise just the free part. With capacity 1000 and
  // the next block at 400, 700 blocks fit from the start but not as a new session.
  if (blocks > (options.fromStart ? freeBlocks : medium.freeBlocks)) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Settings,
                                    QStringLiteral("The data needs %1 blocks, the medium has %2 free.")
                                        .arg(blocks)
                                        .arg(options.fromStart ? freeBlocks : medium.freeBlocks)));
    return false;
  }
  // A test write must not touch the medium, so it is refused where drive and medium cannot
  // simulate.
  if (options.simulate && !medium.testWriteSupported) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Settings, kTestWriteRefused));
    return false;
  }
  if (audio && (isSimulated() || !capabilities().writesCdAudio || !isCdProfile(medium.profile))) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Settings, "This drive and medium cannot take CD audio."));
    return false;
  }
  return true;
}

bool BurnDrive::writeCueSheet(const QString& cuePath, const WriteOptions& options, const StatusCallback& status,
                              BurnFailure* failure) {
  // libburn reads the sheet once to learn the tracks; the write reads it again.
  std::int64_t blocks = 0;
  bool audio = false;
  {
    // Lives in this block alone, so the first session is freed before the medium is checked and
    // the real one is loaded.
    CueSession probe;
    if (!probe.load(*library_, cuePath, failure)) return false;
    blocks = probe.blocks();
    audio = probe.audio();
  }
  if (!checkWrite(blocks, audio, options, failure)) return false;
  const auto run = [&](std::int64_t startBlock) {
    CueSession session;
    if (!session.load(*library_, cuePath, failure)) return false;
    burn_write_opts* opts = writeOptions(options, startBlock);
    // The two empty functions stand for sources: libburn reads the sheet's files itself, so there
    // is no outcome to close or ask. runDisc() tests both before calling them.
    const bool ok = runDisc(opts, session.disc, session.audio(), blocks, options, startBlock, status, failure, {}, {});
    burn_write_opts_free(opts);
    return ok;
  };
  if (isSimulated()) return simulatedWrite(options, run, failure);
  return run(options.fromStart ? 0 : -1);
}

std::int64_t BurnDrive::startBlockFor(const MediumInfo& medium, const WriteOptions& options) const {
  return options.fromStart ? 0 : medium.nextWritableBlock;
}

// Does around a file write what a real medium does by itself: a fresh start empties it, and a
// finished write changes its state. The info is read before the file is cut, and both the start
// block and the new state rest on it.
bool BurnDrive::simulatedWrite(const WriteOptions& options, const std::function<bool(std::int64_t)>& run,
                               BurnFailure* failure) {
  SimulatedMedium medium(entry_);
  const MediumInfo info = medium.info();
  if (!options.simulate && (info.state == DiscState::Blank || options.fromStart)) {
    // A blank medium holds nothing: the file starts anew.
    QFile file(entry_.path);
    if (file.exists() && !file.resize(0)) {
      setFailure(failure, makeFailure(BurnFailure::Kind::Output, file.errorString(), entry_.path));
      return false;
    }
  }
  // The state is recorded after a successful run, so a failed or cancelled write does not mark the
  // medium as written.
  if (!run(startBlockFor(info, options))) return false;
  if (options.simulate) return true;
  // With close set, a DVD-R becomes Closed, while a DVD+RW stays Appendable, as overwritable media
  // have no session to close.
  const DiscState after =
      options.close && !isOverwritableProfile(info.profile) ? DiscState::Closed : DiscState::Appendable;
  QString error;
  if (!medium.setState(after, &error)) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Output, error, simulatedMediumRecordPath(entry_.path)));
    return false;
  }
  return true;
}

// The caller owns the result and frees it with burn_write_opts_free() once the write is over.
burn_write_opts* BurnDrive::writeOptions(const WriteOptions& options, std::int64_t startBlock) const {
  burn_drive* d = handle_->drive();
  burn_write_opts* opts = burn_write_opts_new(d);
  burn_write_opts_set_perform_opc(opts, 0);
  burn_write_opts_set_simulate(opts, options.simulate ? 1 : 0);
  burn_write_opts_set_underrun_proof(opts, options.underrunProtection ? 1 : 0);
  // libburn syncs a file drive every 16 MB by default, which halves the
  // speed of a file write; the file is synced once at the end instead.
  burn_write_opts_set_stdio_fsync(opts, -1);
  // A simulated drive at block 100 starts at byte 204,800 and a real one asked for block 0 at byte
  // 0. A real one with -1 gets no start byte.
  if (isSimulated() || startBlock == 0) {
    if (startBlock >= 0) burn_write_opts_set_start_byte(opts, startBlock * kBlock);
  }
  if (!isSimulated()) {
    // Multi keeps the medium open for another session. For file drives simulatedWrite() records
    // this instead.
    burn_write_opts_set_multi(opts, options.close ? 0 : 1);
  }
  // The 0 for reading is libburn's value for the highest speed; a speedKBps of 0 means the same
  // for writing.
  if (!isSimulated()) burn_drive_set_speed(d, 0, options.speedKBps);
  return opts;
}

bool BurnDrive::runWrite(const QList<WriteTrack>& tracks, const WriteOptions& options, std::int64_t startBlock,
                         const StatusCallback& status, BurnFailure* failure) {
  const bool audio = tracks.first().audio;
  burn_write_opts* opts = writeOptions(options, startBlock);

  burn_disc* disc = burn_disc_create();
  burn_session* session = burn_session_create();
  burn_disc_add_session(disc, session, BURN_POS_END);
  std::vector<std::shared_ptr<SourceOutcome>> outcomes;
  std::vector<burn_source*> sources;  // the tracks' sources
  std::int64_t blocks = 0;
  for (const WriteTrack& item : tracks) {
    burn_track* track = burn_track_create();
    // No offset and no tail; the 1 has libburn fill up the last sector with zeros when a source
    // ends inside it.
    burn_track_define_data(track, 0, 0, 1, item.audio ? BURN_AUDIO : BURN_MODE1);
    // Shared between the source and this function: libburn's threads may run on after a cancel,
    // and the outcome must last until both are done with it.
    auto outcome = std::make_shared<SourceOutcome>();
    outcomes.push_back(outcome);
    burn_source* source = makeBurnSource(*item.source, outcome);
    burn_track_set_source(track, source);
    sources.push_back(source);  // our reference, dropped when the write is over
    burn_session_add_track(session, track, BURN_POS_END);
    // The session took its own reference when the track was added, so ours can go at once.
    burn_track_free(track);
    blocks += item.source->blockCount();
  }
  const auto closeSources = [&] {
    for (const auto& outcome : outcomes) outcome->close();
  };
  // The first failed source in track order gives the reason, with the path of the file concerned.
  const auto sourceFailed = [&](BurnFailure* out) {
    for (const auto& outcome : outcomes) {
      if (outcome->failed) {
        setFailure(out, makeFailure(BurnFailure::Kind::Source, outcome->failure.message, outcome->failure.path));
        return true;
      }
    }
    return false;
  };
  const bool ok = runDisc(opts, disc, audio, blocks, options, startBlock, status, failure, closeSources, sourceFailed);
  // Repeated because runDisc() returns without closing when no write type suits. After a started
  // or refused write this is the second close.
  closeSources();
  for (burn_source* source : sources) burn_source_free(source);
  burn_session_free(session);
  burn_disc_free(disc);
  burn_write_opts_free(opts);
  return ok;
}

// Borrows opts and disc; the caller frees them after the return. It may change the write type
// inside opts.
bool BurnDrive::runDisc(burn_write_opts* opts, burn_disc* disc, bool audio, std::int64_t blocks,
                        const WriteOptions& options, std::int64_t startBlock, const StatusCallback& status,
                        BurnFailure* failure, const std::function<void()>& closeSources,
                        const std::function<bool(BurnFailure*)>& sourceFailed) {
  burn_drive* d = handle_->drive();
  const auto writeType = options.mode == WriteOptions::Mode::SessionAtOnce ? BURN_WRITE_SAO : BURN_WRITE_TAO;
  burn_write_opts_set_write_type(opts, writeType, audio ? BURN_BLOCK_RAW0 : BURN_BLOCK_MODE1);
  char reasons[BURN_REASONS_LEN] = {};
  // The trailing 1 keeps libburn from queuing messages, as a mode that does not suit is no error
  // yet.
  if (burn_precheck_write(opts, disc, reasons, 1) <= 0) {
    // The asked mode does not suit drive and medium: let libburn choose.
    reasons[0] = 0;
    // Sets the type it finds in opts itself, so success needs nothing more here. Without one, the
    // reasons it collected become the message.
    if (burn_write_opts_auto_write_type(opts, disc, reasons, 0) == BURN_WRITE_NONE) {
      setFailure(failure, makeFailure(BurnFailure::Kind::Settings, QString::fromLocal8Bit(reasons).trimmed()));
      return false;
    }
  }

  // A job ends (IDLE) a little before libburn lets go of its worker: a
  // write right after a cancelled one is refused as "still going on" for a
  // moment, and is tried again. The drive leaves IDLE once the write runs (a
  // small one may already be over by the first look); a refusal leaves a
  // message and IDLE.
  std::uint64_t startMark = library_->mark();
  // A busy drive is tried again up to 100 times, 50 ms apart, so the pauses alone give it about
  // five seconds before the write fails.
  for (int attempt = 0;; ++attempt) {
    burn_disc_write(opts, disc);
    bool busy = false;
    bool refused = false;
    for (int look = 0; look < 200 && burn_drive_get_status(d, nullptr) == BURN_DRIVE_IDLE; ++look) {
      const QList<BurnMessage> said = library_->messagesSince(startMark);
      busy = std::any_of(said.begin(), said.end(), [](const BurnMessage& m) { return m.code == kDriveBusyCode; });
      refused = std::any_of(said.begin(), said.end(), [](const BurnMessage& m) { return m.isError(); });
      if (busy || refused || look >= 20) break;  // 100 ms of IDLE without a word: it ran and is over
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (busy && attempt < 100) {
      std::this_thread::sleep_for(kPollInterval / 2);
      // A fresh mark, or the busy message of the last attempt would be taken for a refusal of the
      // next.
      startMark = library_->mark();
      continue;
    }
    if (busy || refused) {
      setFailure(failure, deviceFailure(startMark, "The drive refused the write."));
      if (closeSources) closeSources();
      return false;
    }
    break;
  }
  // libburn writes a file drive from its start byte on, in order.
  std::optional<WriteBehind> behind;
  // A test write puts nothing into the file, so there is nothing to follow.
  if (entry_.kind == core::DriveKind::StdioFile && !options.simulate) behind.emplace(entry_.path);
  // The -1 for "let libburn choose" becomes 0 here, so no negative offset arises.
  const std::int64_t startByte = std::max<std::int64_t>(startBlock, 0) * kBlock;
  const bool uncancelled =
      pollUntilIdle(d, status, OperationStatus::Phase::Writing, statusSeam_, cancelSeam_, [&](const burn_progress& progress) {
        if (behind) behind->written(startByte + static_cast<std::int64_t>(progress.buffered_bytes));
      });
  // Ended before the file's size is checked and its data synced.
  behind.reset();
  const bool wroteWell = burn_drive_wrote_well(d) == 1;
  if (closeSources) closeSources();

  // A failed source comes first, since it names the file that caused the trouble. Then the cancel,
  // which would otherwise be reported as a drive that did not write.
  if (sourceFailed && sourceFailed(failure)) return false;
  if (!uncancelled) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Cancelled, "The write was cancelled."));
    return false;
  }
  if (!wroteWell) {
    setFailure(failure, deviceFailure(startMark, "The drive did not write the data."));
    return false;
  }
  // Starting at block 100 with 50 blocks, the file must reach 150 blocks, or 307,200 bytes. A
  // longer file is fine: older data may lie behind the part just written.
  if (entry_.kind == core::DriveKind::StdioFile && !options.simulate) {
    // A write that did not run leaves the file short of its end.
    if (QFileInfo(entry_.path).size() < (std::max<std::int64_t>(startBlock, 0) + blocks) * kBlock) {
      setFailure(failure, deviceFailure(startMark, "The drive did not write the data."));
      return false;
    }
  }
  // writeOptions() turned off libburn's own syncing, so the data may still be in the page cache.
  // Success is reported once it is on the disk.
  if (entry_.kind == core::DriveKind::StdioFile && !options.simulate && !syncFile(entry_.path)) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Output, "The written file could not be synced.", entry_.path));
    return false;
  }
  return true;
}

// Returns when the blocks are written, without polling or callback. data must hold blocks times
// 2048 bytes.
bool BurnDrive::rewrite(std::int64_t lba, const std::byte* data, std::int64_t blocks, BurnFailure* failure) {
  if (!isSimulated() && !isOverwritableProfile(medium().profile)) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Settings, "Only overwritable media can be rewritten."));
    return false;
  }
  const std::uint64_t mark = library_->mark();
  // Copied because libburn takes a mutable buffer while the caller's data is const.
  std::vector<char> buffer(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + blocks * kBlock);
  // The last argument has the drive's buffer flushed, so the blocks are on the medium at the
  // return.
  if (burn_random_access_write(handle_->drive(), lba * kBlock, buffer.data(), blocks * kBlock, 1) != 1) {
    setFailure(failure, deviceFailure(mark, "The drive could not rewrite the blocks."));
    return false;
  }
  return true;
}

// ---- erasing --------------------------------------------------------------------

bool BurnDrive::erase(bool quick, const StatusCallback& status, BurnFailure* failure) {
  const MediumInfo info = medium();
  if (!capabilities().isWriter || !isErasableProfile(info.profile)) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Settings, "The medium in the drive cannot be erased."));
    return false;
  }
  // Three ways to erase: a file is emptied and recorded as blank, most overwritable media get
  // zeros, and the rest are blanked by the drive.
  if (isSimulated()) {
    // libburn cannot blank a file: the medium is made blank as it would be.
    if (status && !status({OperationStatus::Phase::Erasing, 0, 0, 0, 1})) {
      setFailure(failure, makeFailure(BurnFailure::Kind::Cancelled, "The erase was cancelled."));
      return false;
    }
    QFile file(entry_.path);
    QString error;
    // The file is emptied first, and if that fails the record is left alone. error is then still
    // empty, which is how the failure below knows to take the file's own message.
    if ((file.exists() && !file.resize(0)) || !SimulatedMedium(entry_).setState(DiscState::Blank, &error)) {
      setFailure(failure, makeFailure(BurnFailure::Kind::Output, error.isEmpty() ? file.errorString() : error,
                                      entry_.path));
      return false;
    }
    // The erase is over, so the answer to this last report is not looked at.
    if (status) status({OperationStatus::Phase::Erasing, 0, 0, 1, 1});
    return true;
  }
  // DVD-RW in restricted overwrite is the exception: it can be written anywhere but also be
  // blanked, so it takes the path below.
  if (isOverwritableProfile(info.profile) && info.profile != Profile::DvdRwOverwrite) {
    return eraseByOverwrite(quick, status, failure);
  }
  const std::uint64_t mark = library_->mark();
  burn_disc_erase(handle_->drive(), quick ? 1 : 0);
  const bool uncancelled = pollUntilIdle(handle_->drive(), status, OperationStatus::Phase::Erasing, statusSeam_, cancelSeam_);
  if (!uncancelled) {
    setFailure(failure, makeFailure(BurnFailure::Kind::Cancelled, "The erase was cancelled."));
    return false;
  }
  // Both are asked: the job must have ended well and the drive must now see a blank medium.
  if (burn_drive_wrote_well(handle_->drive()) != 1 || burn_disc_get_status(handle_->drive()) != BURN_DISC_BLANK) {
    setFailure(failure, deviceFailure(mark, "The drive could not erase the medium."));
    return false;
  }
  return true;
}

bool BurnDrive::eraseByOverwrite(bool quick, const StatusCallback& status, BurnFailure* failure) {
  // Readers find a file system through the first 64 KiB: zeros there leave
  // a medium they take for blank. A full erase zeros everything.
  constexpr std::int64_t kPiece = 512;  // blocks per write: 1 MiB
  const MediumInfo info = medium();
  // 32 blocks are the 64 KiB. The same figure is the floor for a full erase, so that it does no
  // less than a quick one.
  const std::int64_t total = quick ? 32 : std::max<std::int64_t>(32, info.capacityBlocks);
  std::vector<std::byte> zeros(static_cast<size_t>(kPiece * kBlock));
  for (std::int64_t done = 0; done < total;) {
    // Asked before each piece, so a cancel takes effect within one write of at most 1 MiB. What
    // was zeroed until then stays so.
    if (status && !status({OperationStatus::Phase::Erasing, 0, 0, done, total})) {
      setFailure(failure, makeFailure(BurnFailure::Kind::Cancelled, "The erase was cancelled."));
      return false;
    }
    // The last piece is cut to fit: 1300 blocks go as 512, 512 and 276, a quick erase as a single
    // 32.
    const std::int64_t count = std::min(kPiece, total - done);
    if (!rewrite(done, zeros.data(), count, failure)) return false;
    done += count;
  }
  return true;
}

// ---- reading ------------------------------------------------------------------

bool BurnDrive::read(std::int64_t lba, std::int32_t count, std::byte* out, BurnFailure* failure) {
  // Nothing asked for is a success, and out is not touched.
  if (count <= 0) return true;
  const std::uint64_t mark = library_->mark();
  off_t got = 0;
  const int result = burn_read_data(handle_->drive(), static_cast<off_t>(lba) * kBlock, reinterpret_cast<char*>(out),
                                    static_cast<off_t>(count) * kBlock, &got, 2);
  // A short read fails as a whole, though the start of out may already be filled. out must have
  // room for count times 2048 bytes.
  if (result != 1 || got != static_cast<off_t>(count) * kBlock) {
    setFailure(failure, deviceFailure(mark, QStringLiteral("The drive could not read block %1.").arg(lba)));
    return false;
  }
  return true;
}

}  // namespace vantiro::burndrive
