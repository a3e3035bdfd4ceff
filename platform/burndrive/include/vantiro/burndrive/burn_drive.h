#pragma once

#include "vantiro/burndrive/block_source.h"
#include "vantiro/burndrive/burn_library.h"
#include "vantiro/burndrive/medium.h"
#include "vantiro/core/drive_registry.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// One drive of the drive registry, grabbed through libburn for one query,
// write, erase or read, and released when the BurnDrive goes. Every call is
// synchronous: it returns when libburn's work is over, polling its status in
// between, so callers run it on a worker of their own (the job runner).
//
// Drives are named by registry entry: real recorders ("/dev/sr0") are used
// as libburn reports them. A "stdio:" drive is a libburn file drive with a
// simulated medium: libburn would report any file as a blank, speedless
// medium of the host's free space, so the medium, its state, size, speeds,
// writer and test-write support come from the registry entry
// (VANTIRO_VIRTUAL_DRIVES) and from a record beside the file
// ("<file>.medium"), which keeps the state true across engines and runs:
// - a write of a blank medium starts the file anew; later sessions go at the
//   next 32-block boundary after the file's image, where readers of image
//   files look for them;
// - an open write leaves the medium appendable; a closing one closes it,
//   unless the medium is overwritable (DVD+RW, DVD-RAM, BD-RE);
// - a test write changes nothing; one the medium does not allow is refused;
// - an erase blanks the medium (libburn cannot blank a file);
// - stdio: drives refuse CD audio, as libburn does.
// "cuebin:" recorders are no libburn drives: open() refuses them.
namespace burn {
struct burn_disc;
struct burn_write_opts;
}  // namespace burn

namespace vantiro::burndrive {

// Why an operation failed. Kinds follow what the caller must tell the user.
struct BurnFailure {
  enum class Kind {
    None,
    Device,     // the drive or libburn refused or failed (message is libburn's text)
    Source,     // a block source could not be read (path names the file)
    Output,     // a file the operation writes could not be written
    Settings,   // the request does not fit the drive or medium (too large, test write, audio)
    Cancelled,  // the status callback asked to stop
  };
  Kind kind = Kind::None;
  QString message;
  QString path;
  int code = 0;  // libburn's message code, when there is one
};

// Where an operation stands, for the status callback.
struct OperationStatus {
  enum class Phase { Starting, Writing, ClosingTrack, ClosingSession, LeadIn, LeadOut, Erasing };
  Phase phase = Phase::Starting;
  int track = 0;  // 1-based while writing
  int tracks = 0;
  std::int64_t done = 0;   // blocks written (erase: steps)
  std::int64_t total = 0;  // blocks to write (erase: steps)
  int percent() const { return total > 0 ? int(done * 100 / total) : 0; }
  // Every block of the write is on its way to the disc: what is left (the
  // lead-out, the closing of the last track and of the session) makes the
  // disc readable.
  bool isDataWritten() const;
};
// Called about ten times a second on the caller's thread; false cancels the
// write while data is still to be written. Once it is all written the answer
// is not acted on: the closing runs to its end, since a disc stopped there
// holds the whole session yet is left unclosed and no longer blank.
using StatusCallback = std::function<bool(const OperationStatus&)>;
// Tests script what a drive reports: each status passes through the seam,
// which may change it, before the caller and the drive act on it.
using StatusSeam = std::function<void(OperationStatus&)>;
// Tests learn when a caller's cancel has been passed on to the drive: from
// then on, what the drive still takes of the source is not written.
using CancelSeam = std::function<void()>;

// Why a write is refused whose test write (WriteOptions::simulate) the drive
// cannot do on its medium.
inline constexpr const char* kTestWriteRefused = "The drive cannot simulate a write on this medium (test write).";

struct WriteOptions {
  enum class Mode { TrackAtOnce, SessionAtOnce };
  Mode mode = Mode::TrackAtOnce;
  int speedKBps = 0;  // 0: the fastest the medium takes
  bool simulate = false;
  bool close = false;  // close the session and the disc: nothing can be appended
  bool underrunProtection = false;
  // Overwritable media and stdio: drives: write from block 0, replacing all
  // the medium holds (an image file written whole).
  bool fromStart = false;
};

struct WriteTrack {
  BlockSource* source = nullptr;  // 2048-byte data blocks or 2352-byte audio blocks
  bool audio = false;
};

class BurnDrive {
 public:
  // Grabs the drive. nullptr when it cannot be grabbed (*failure says why).
  static std::unique_ptr<BurnDrive> open(const core::OpticalDrive& drive, BurnFailure* failure = nullptr);
  ~BurnDrive();  // releases the drive (ejecting it when eject() was called)
  BurnDrive(const BurnDrive&) = delete;
  BurnDrive& operator=(const BurnDrive&) = delete;

  const core::OpticalDrive& entry() const { return entry_; }
  bool isSimulated() const { return entry_.kind == core::DriveKind::StdioFile; }

  DriveCapabilities capabilities() const;
  MediumInfo medium() const;

  // Writes the tracks as one session at the medium's next writable address
  // (block 0 with WriteOptions::fromStart).
  // Refused before anything is written when the medium is not writable, the
  // tracks do not fit, or the options do not suit drive and medium.
  bool write(const QList<WriteTrack>& tracks, const WriteOptions& options, const StatusCallback& status,
             BurnFailure* failure);
  // Writes the session a CUE sheet describes, read by libburn's own reader
  // of CUE sheets: AUDIO or MODE1/2048 tracks (not mixed) from BINARY files
  // found where the FILE lines say, so callers hand over a sheet whose FILE
  // lines hold paths they have checked. Refused, run and recorded as write().
  bool writeCueSheet(const QString& cuePath, const WriteOptions& options, const StatusCallback& status,
                     BurnFailure* failure);
  // Overwrites blocks in place; overwritable media and stdio: drives only.
  bool rewrite(std::int64_t lba, const std::byte* data, std::int64_t blocks, BurnFailure* failure);
  // Blanks the medium: CD-RW and DVD-RW through libburn's blanking; DVD+RW,
  // DVD-RAM and BD-RE by overwriting their first 64 KiB (quick) or all of it.
  bool erase(bool quick, const StatusCallback& status, BurnFailure* failure);

  // Reads 2048-byte blocks.
  bool read(std::int64_t lba, std::int32_t count, std::byte* out, BurnFailure* failure = nullptr);
  // Where the last session of the medium starts: the table of contents of a
  // real disc; 0 on stdio: drives, whose newest session readers find
  // through block 16.
  std::int64_t lastSessionStart() const;
  // Blocks that can be read (0 for a blank or missing medium).
  std::int64_t readableBlocks() const;

  // Opens the tray when the drive is released.
  void eject() { ejectOnRelease_ = true; }

  void setStatusSeam(StatusSeam seam) { statusSeam_ = std::move(seam); }
  void setCancelSeam(CancelSeam seam) { cancelSeam_ = std::move(seam); }

  struct Handle;  // libburn's grabbed drive

 private:
  BurnDrive(std::shared_ptr<BurnLibrary> library, core::OpticalDrive entry);
  // Refuses a write of `blocks` sectors that drive and medium cannot take.
  bool checkWrite(std::int64_t blocks, bool audio, const WriteOptions& options, BurnFailure* failure) const;
  // Runs a write on a stdio: drive's simulated medium and records its new state.
  bool simulatedWrite(const WriteOptions& options, const std::function<bool(std::int64_t)>& run, BurnFailure* failure);
  std::int64_t startBlockFor(const MediumInfo& medium, const WriteOptions& options) const;
  bool runWrite(const QList<WriteTrack>& tracks, const WriteOptions& options, std::int64_t startBlock,
                const StatusCallback& status, BurnFailure* failure);
  burn::burn_write_opts* writeOptions(const WriteOptions& options, std::int64_t startBlock) const;
  // Writes the disc libburn was given and waits for its end.
  bool runDisc(burn::burn_write_opts* opts, burn::burn_disc* disc, bool audio, std::int64_t blocks,
               const WriteOptions& options, std::int64_t startBlock, const StatusCallback& status,
               BurnFailure* failure, const std::function<void()>& closeSources,
               const std::function<bool(BurnFailure*)>& sourceFailed);
  bool eraseByOverwrite(bool quick, const StatusCallback& status, BurnFailure* failure);
  BurnFailure deviceFailure(std::uint64_t mark, const QString& fallback) const;

  std::shared_ptr<BurnLibrary> library_;
  core::OpticalDrive entry_;
  std::unique_ptr<Handle> handle_;
  bool ejectOnRelease_ = false;
  StatusSeam statusSeam_;
  CancelSeam cancelSeam_;
};

// The state record of a stdio: drive's simulated medium, beside its file.
// Exposed for tests and tools; BurnDrive keeps it up to date.
QString simulatedMediumRecordPath(const QString& imagePath);

}  // namespace vantiro::burndrive
