/*
 * Burns a CUE sheet, an ISO image or a VIDEO_TS folder by first turning it into a BurnPlan and
 * then running that plan as a background job. The content calls only collect entries;
 * PrepareImage, or Burn when nothing is prepared, builds the plan on the control's thread. start
 * takes the drive, the eject setting and the plan as they are at that moment, and run checks the
 * disc and picks one of two writers. The writers and run return an error text, empty on success,
 * and that text becomes Finished.
 */
#include "vantiro/foxburner/libburn_fox_burner.h"

#include "vantiro/burndrive/burn_drive.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/core/job_runner.h"
#include "vantiro/core/stored_text.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/foxburner/cue_sheet.h"
#include "vantiro/mastering/dvd_video.h"
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vantiro::foxburner {

namespace {

using burndrive::BurnDrive;
using burndrive::BurnFailure;
namespace Profile = burndrive::Profile;
// Bytes in a block of a data track; the sources below count and read in these units.
constexpr std::int64_t kBlock = 2048;

// ---- what the drives hold -------------------------------------------------------

struct DiscInfo {
  int profile = Profile::None;
  burndrive::DiscState state = burndrive::DiscState::None;
  std::int64_t capacityBlocks = 0;
};

// Any failure to open the drive gives the default result, whose profile None the callers read as
// no disc. The opened drive is local, so it is let go before a writer opens it again.
DiscInfo discIn(const core::OpticalDrive& drive) {
  DiscInfo disc;
  if (drive.kind == core::DriveKind::AudioRecorder) {
    disc.profile = burndrive::profileFromMediaName(drive.medium.type);
    if (disc.profile == Profile::None) return disc;
    // A virtual recorder's disc is either blank or closed, never appendable.
    disc.state = core::audioRecorderHoldsDisc(drive.path) ? burndrive::DiscState::Closed : burndrive::DiscState::Blank;
    disc.capacityBlocks = drive.medium.capacityBlocks;
    return disc;
  }
  auto grabbed = BurnDrive::open(drive);
  if (!grabbed) return disc;
  const burndrive::MediumInfo medium = grabbed->medium();
  disc.profile = medium.profile;
  disc.state = medium.state;
  disc.capacityBlocks = medium.capacityBlocks;
  return disc;
}

// The first two kinds are decided without opening anything. A real drive has to be opened to learn
// its capabilities, and one that cannot be opened counts as no recorder, so DriveCount leaves it
// out.
bool isRecorder(const core::OpticalDrive& drive) {
  if (drive.kind == core::DriveKind::AudioRecorder) return true;
  if (drive.kind == core::DriveKind::StdioFile) return drive.isWriter;
  auto grabbed = BurnDrive::open(drive);
  return grabbed && grabbed->capabilities().isWriter;
}

QString failureText(const BurnFailure& failure, const QString& fallback) {
  QString text = failure.message.isEmpty() ? fallback : failure.message;
  // The path is added only when the message lacks it: "Write error" with path "/dev/sr0" gives
  // "Write error (/dev/sr0)".
  if (!failure.path.isEmpty() && !text.contains(failure.path)) text += " (" + failure.path + ")";
  return text;
}

// Minutes, seconds and frames at 75 sectors a second: 4660 sectors are 1 minute, 2 seconds and 10
// frames, "01:02:10".
QString cueTime(std::uint64_t sectors) {
  return QString("%1:%2:%3")
      .arg(sectors / (60 * 75), 2, 10, QChar('0'))
      .arg(sectors / 75 % 60, 2, 10, QChar('0'))
      .arg(sectors % 75, 2, 10, QChar('0'));
}

const char* modeName(CueTrackMode mode) {
  switch (mode) {
    case CueTrackMode::Audio: return "AUDIO";
    case CueTrackMode::Mode1_2048: return "MODE1/2048";
    case CueTrackMode::Mode1_2352: return "MODE1/2352";
    case CueTrackMode::Mode2_2352: return "MODE2/2352";
  }
  return "AUDIO";
}

// A CUE text quoted for a FILE, TITLE or PERFORMER line.
QString quoted(const QString& text) { return "\"" + text + "\""; }

// The sheet again, with the given names for its files and the tracks' index
// points where the files place them.
QString cueText(const CueSheet& sheet, const std::function<QString(const CueTrack&)>& fileName,
                const std::function<std::uint64_t(const CueTrack&)>& firstSector) {
  QString text;
  if (!sheet.catalog.empty()) text += "CATALOG " + QString::fromStdString(sheet.catalog) + "\n";
  if (!sheet.title.empty()) text += "TITLE " + quoted(QString::fromStdString(sheet.title)) + "\n";
  if (!sheet.performer.empty()) text += "PERFORMER " + quoted(QString::fromStdString(sheet.performer)) + "\n";
  QString currentFile;
  for (const CueTrack& track : sheet.tracks) {
    const QString file = fileName(track);
    // A FILE line is written only when the name changes, so consecutive tracks in one file share
    // it, and their INDEX times all count from that file's start.
    if (file != currentFile) {
      text += "FILE " + quoted(file) + " BINARY\n";
      currentFile = file;
    }
    text += QString("  TRACK %1 %2\n").arg(track.number, 2, 10, QChar('0')).arg(modeName(track.mode));
    QStringList flags;
    if (track.copyPermitted) flags << "DCP";
    if (track.fourChannel) flags << "4CH";
    if (track.preEmphasis) flags << "PRE";
    if (track.serialCopy) flags << "SCMS";
    if (!flags.isEmpty()) text += "    FLAGS " + flags.join(' ') + "\n";
    if (!track.isrc.empty()) text += "    ISRC " + QString::fromStdString(track.isrc) + "\n";
    if (!track.title.empty()) text += "    TITLE " + quoted(QString::fromStdString(track.title)) + "\n";
    if (!track.performer.empty()) text += "    PERFORMER " + quoted(QString::fromStdString(track.performer)) + "\n";
    if (track.pregap) text += "    PREGAP " + cueTime(track.pregap) + "\n";
    for (const CueIndex& index : track.indexes) {
      // Index points are stored relative to their track, while the sheet wants them relative to
      // the file. A track starting at sector 300 with an index at 150 gives 450, "00:06:00".
      text += QString("    INDEX %1 ").arg(index.number, 2, 10, QChar('0')) + cueTime(firstSector(track) + index.sector) + "\n";
    }
    if (track.postgap) text += "    POSTGAP " + cueTime(track.postgap) + "\n";
  }
  return text;
}

// ---- the data of a burn ---------------------------------------------------------

// The blocks of an image stream (a DVD-Video compilation).
class StreamSource : public burndrive::BlockSource {
 public:
  explicit StreamSource(mastering::ImageStream stream) : stream_(std::move(stream)) {}
  std::int64_t blockCount() const override { return static_cast<std::int64_t>(stream_.blockCount()); }
  bool read(std::int64_t index, std::int32_t count, std::byte* out) override {
    try {
      stream_.read(static_cast<std::uint64_t>(index), static_cast<std::uint32_t>(count), out);
      return true;
    } catch (const mastering::MasteringError& error) {
      // The mastering library reports by exception, a BlockSource by false and failure(); the text
      // is kept here so the writer can ask for it after the failed read.
      failure_ = {QString::fromStdString(error.path()), QString::fromStdString(error.what())};
      return false;
    }
  }
  Failure failure() const override { return failure_; }

 private:
  mastering::ImageStream stream_;
  Failure failure_;
};

// The blocks of an image file; a last partial block reads zero-padded.
class FileSource : public burndrive::BlockSource {
 public:
  FileSource(std::shared_ptr<mastering::BlockReader> reader, QString path)
      : reader_(std::move(reader)), path_(std::move(path)) {}
  std::int64_t blockCount() const override { return static_cast<std::int64_t>(reader_->blockCount()); }
  bool read(std::int64_t index, std::int32_t count, std::byte* out) override {
    try {
      reader_->read(static_cast<std::uint64_t>(index), static_cast<std::uint32_t>(count), out);
      return true;
    } catch (const mastering::MasteringError& error) {
      // Names the image file by the path it was opened with, not by one taken from the exception.
      failure_ = {path_, QString::fromStdString(error.what())};
      return false;
    }
  }
  Failure failure() const override { return failure_; }

 private:
  std::shared_ptr<mastering::BlockReader> reader_;
  QString path_;
  Failure failure_;
};

// One burn, as prepared on the control's thread and run on the worker.
struct BurnPlan {
  enum class Kind { None, CueSheet, DataTrack } kind = Kind::None;
  QString error;                            // refused before anything is written
  std::optional<CueSheet> sheet;            // CueSheet
  std::shared_ptr<burndrive::BlockSource> data;  // DataTrack
  bool closeDisc = true;
};

// Where a burn reports; the work's side of the job.
struct BurnReporter {
  core::JobContext& job;
  std::function<void(float)> progress;
  // Below the valid range, so that a first report of 0 still gets through.
  int last = -1;
  // Repeats are dropped, so a large image raises at most one Progress for each whole percent
  // instead of one per piece written.
  void percent(int value) {
    value = std::clamp(value, 0, 100);
    if (value == last) return;
    last = value;
    progress(static_cast<float>(value));
  }
  bool cancelled() const { return job.isCancelled(); }
};

// Both writers return this same text, so a cancelled burn reads alike on either kind of recorder.
constexpr const char* kCancelledText = "The burn was cancelled.";

// ---- writing onto a virtual audio recorder --------------------------------------

// Writes the plan as the recorder's disc.bin and disc.cue.
QString writeRecorderPair(const core::OpticalDrive& drive, const BurnPlan& plan, BurnReporter& reporter) {
  const QDir folder(drive.path);
  QDir().mkpath(drive.path);
  QSaveFile bin(folder.filePath("disc.bin"));  // nothing appears unless all is written
  if (!bin.open(QIODevice::WriteOnly)) return "The recorder cannot write " + bin.fileName() + ": " + bin.errorString();
  QString cue;
  constexpr qint64 kPiece = 1 << 20;
  std::vector<char> buffer(kPiece);
  if (plan.kind == BurnPlan::Kind::CueSheet) {
    const CueSheet& sheet = *plan.sheet;
    std::uint64_t total = 0;
    for (const CueTrack& track : sheet.tracks) total += track.sectors * track.sectorSize;
    std::uint64_t done = 0;
    std::map<int, std::uint64_t> firstSectors;  // of each track in disc.bin, by number
    std::uint64_t sectorsSoFar = 0;
    for (const CueTrack& track : sheet.tracks) {
      // Tracks are laid end to end in disc.bin, wherever they sat in their own files. Tracks of
      // 300, 500 and 200 sectors start at 0, 300 and 800.
      firstSectors[track.number] = sectorsSoFar;
      QFile source(QString::fromStdString(track.file.string()));
      if (!source.open(QIODevice::ReadOnly) || !source.seek(qint64(track.offset))) {
        return "The track file cannot be read: " + source.fileName() + ": " + source.errorString();
      }
      qint64 left = qint64(track.sectors * track.sectorSize);
      while (left > 0) {
        if (reporter.cancelled()) return kCancelledText;
        const qint64 got = source.read(buffer.data(), std::min(left, kPiece));
        // A read of 0 bytes means the file ended before the track did. Treating it as an error
        // also keeps the loop from running forever.
        if (got <= 0) return "The track file cannot be read: " + source.fileName() + ": " + source.errorString();
        if (bin.write(buffer.data(), got) != got) return "The recorder cannot write " + bin.fileName() + ": " + bin.errorString();
        left -= got;
        done += std::uint64_t(got);
        // Writing stops at 99; start reports 100 once everything has succeeded. The lower limit of
        // 1 keeps an empty total from dividing by zero.
        reporter.percent(int(done * 99 / std::max<std::uint64_t>(total, 1)));
      }
      sectorsSoFar += track.sectors;
    }
    // One name for each track gives a single FILE line, and the index points move to where the
    // tracks now lie.
    cue = cueText(sheet, [](const CueTrack&) { return QStringLiteral("disc.bin"); },
                  [&firstSectors](const CueTrack& track) { return firstSectors.at(track.number); });
  } else {
    burndrive::BlockSource& data = *plan.data;
    const std::int64_t blocks = data.blockCount();
    std::vector<std::byte> piece(kPiece);
    // 1 MiB holds 512 blocks, so an image of 1000 blocks is copied as 512 and then 488.
    const std::int32_t perPiece = std::int32_t(kPiece / kBlock);
    for (std::int64_t b = 0; b < blocks; b += perPiece) {
      if (reporter.cancelled()) return kCancelledText;
      const auto count = std::int32_t(std::min<std::int64_t>(perPiece, blocks - b));
      if (!data.read(b, count, piece.data())) {
        const auto failure = data.failure();
        return "The data cannot be read: " + failure.message + (failure.path.isEmpty() ? "" : " (" + failure.path + ")");
      }
      if (bin.write(reinterpret_cast<const char*>(piece.data()), qint64(count) * kBlock) != qint64(count) * kBlock) {
        return "The recorder cannot write " + bin.fileName() + ": " + bin.errorString();
      }
      reporter.percent(int((b + count) * 99 / std::max<std::int64_t>(blocks, 1)));
    }
    // A data image becomes a disc with a single track that starts at the first sector.
    cue = "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n";
  }
  QSaveFile cueFile(folder.filePath("disc.cue"));
  // The order matters: the sheet is written before disc.bin is committed, so a sheet that cannot
  // be opened leaves the recorder as it was, and disc.cue appears only after the data it names.
  if (!cueFile.open(QIODevice::WriteOnly) || cueFile.write(cue.toUtf8()) < 0 || !bin.commit() || !cueFile.commit()) {
    return "The recorder cannot write its disc: " + (bin.errorString().isEmpty() ? cueFile.errorString() : bin.errorString());
  }
  return {};
}

// ---- writing onto a libburn drive -------------------------------------------------

QString writeLibburnDrive(const core::OpticalDrive& drive, const BurnPlan& plan, BurnReporter& reporter,
                          bool eject) {
  BurnFailure failure;
  auto grabbed = BurnDrive::open(drive, &failure);
  if (!grabbed) return failureText(failure, "The recorder cannot be used.");
  burndrive::WriteOptions options;
  options.close = plan.closeDisc;
  options.underrunProtection = grabbed->capabilities().underrunProtection;
  // The return value carries the cancel into the running write: false once the job is cancelled.
  // Phases other than writing move no percentage.
  const auto status = [&reporter](const burndrive::OperationStatus& s) {
    if (s.phase == burndrive::OperationStatus::Phase::Writing) reporter.percent(std::min(99, s.percent()));
    return !reporter.cancelled();
  };
  bool ok = false;
  if (plan.kind == BurnPlan::Kind::CueSheet) {
    const CueSheet& sheet = *plan.sheet;
    // libburn's reader takes AUDIO or MODE1/2048 tracks, one kind per sheet.
    const CueTrackMode mode = sheet.tracks.front().mode;
    // Each track is compared with the first, so a sheet of one AUDIO and one MODE1/2048 track is
    // refused at the second, before the disc is touched.
    for (const CueTrack& track : sheet.tracks) {
      if ((track.mode != CueTrackMode::Audio && track.mode != CueTrackMode::Mode1_2048) || track.mode != mode) {
        return QString("This recorder writes CUE sheets of AUDIO tracks or of MODE1/2048 tracks only; track %1 is %2.")
            .arg(track.number)
            .arg(modeName(track.mode));
      }
      const QString path = QString::fromStdString(track.file.string());
      // cueText puts names between quotes without escaping, so a quote or line break would end the
      // FILE line too early.
      if (path.contains('"') || path.contains('\n') || path.contains('\r')) {
        return "The file name cannot go into a CUE sheet: " + path;
      }
    }
    // The copy names each file by the absolute path the reader checked.
    QString error;
    if (!core::ensureTempRoot(&error)) return "The temporary folder cannot be used: " + error;
    // The temporary file is deleted when copy goes out of scope, so it has to live until
    // writeCueSheet has returned.
    QTemporaryFile copy(core::tempRootPath() + "/burn-XXXXXX.cue");
    // The files stay where they are, so a track's first sector comes from its byte offset: 705600
    // / 2352 = 300.
    const QString text = cueText(
        sheet, [](const CueTrack& track) { return QString::fromStdString(track.file.string()); },
        [](const CueTrack& track) { return track.offset / track.sectorSize; });
    // Without the flush, text could still sit in the buffer when the reader opens the file by
    // name.
    if (!copy.open() || copy.write(text.toUtf8()) < 0 || !copy.flush()) {
      return "The CUE sheet cannot be copied into the temporary folder: " + copy.errorString();
    }
    options.mode = burndrive::WriteOptions::Mode::SessionAtOnce;
    ok = grabbed->writeCueSheet(copy.fileName(), options, status, &failure);
  } else {
    options.mode = burndrive::WriteOptions::Mode::TrackAtOnce;
    // Only a plain pointer is passed; the plan keeps owning the source while the write runs.
    ok = grabbed->write({{plan.data.get(), false}}, options, status, &failure);
  }
  if (!ok) {
    if (failure.kind == BurnFailure::Kind::Cancelled) return kCancelledText;
    return failureText(failure, "The disc could not be written.");
  }
  // A failed or cancelled burn has returned above, so its disc stays in the drive.
  if (eject) grabbed->eject();
  return {};
}

// ---- the control ----------------------------------------------------------------

struct Content {
  QString path;
  QString imageFolder;
  bool folder = false;
  short layout = 0;
};

// The members belong to the control's thread. The job works on copies, and run is static so that
// it cannot reach them.
class LibburnFoxBurner : public FoxBurner {
 public:
  explicit LibburnFoxBurner(QObject* parent) : FoxBurner(parent) {}

  void SetProjectType(short& projectType) override { projectType_ = projectType; }

  // Fills the list that DriveName indexes, so it has to be called first; until then every name is
  // empty. Each call reads the registry anew, which can shift the indexes, and leaves out drives
  // without a letter.
  short DriveCount(short) override {
    core::DriveRegistry::instance().reload();
    drives_.clear();
    for (const core::OpticalDrive& drive : core::DriveRegistry::instance().drives()) {
      if (!drive.letter.isEmpty() && isRecorder(drive)) drives_.append(drive);
    }
    return static_cast<short>(drives_.size());
  }

  QString DriveName(short& index) override {
    if (index < 0 || index >= drives_.size()) return {};
    return foxDriveName(drives_[index].letter, drives_[index].displayName, index);
  }

  QString DriveLetter() const override { return letter_; }
  void setDriveLetter(const QString& letter) override { letter_ = letter; }
  QString EjectAfterBurn() const override { return eject_; }
  void setEjectAfterBurn(const QString& value) override { eject_ = value; }

  // The plan goes with the content; otherwise Burn would still write what was prepared from the
  // old entries.
  void ClearContent() override {
    content_.clear();
    plan_ = {};
  }
  // Keeps the content, so the next Burn prepares it again from the same entries.
  void ResetProject() override { plan_ = {}; }

  void AddContentFile(const QString& path, const QString& imageFolder, const QString&, short, short) override {
    content_.append({path, imageFolder, false, 0});
  }
  void AddContentFolder(const QString& path, const QString& imageFolder, const QString&, qint32, short,
                        short layout) override {
    content_.append({path, imageFolder, true, layout});
  }

  void PrepareImage() override { plan_ = prepare(); }

  void Burn() override {
    // A plan already made is used as it is, even a refused one, whose error then arrives through
    // Finished. Content added after PrepareImage therefore has no effect until the plan is
    // dropped.
    BurnPlan plan = plan_.kind == BurnPlan::Kind::None && plan_.error.isEmpty() ? prepare() : plan_;
    start(std::move(plan));
  }

  // Takes only the path: content, project type and a prepared plan play no part.
  void BurnIsoFile(const QString& path) override { start(isoPlan(path)); }

  void Abort() override {
    // Only asks the job to stop. A writer notices at its next check and returns the cancel text,
    // so Finished still comes from the job.
    if (runner_.isRunning()) runner_.cancel();
  }

  QString MediaTypeText() const override {
    // The letter is looked up in the registry, not in drives_, so this works without a DriveCount
    // before it.
    const auto drive = core::DriveRegistry::instance().byLetter(letter_);
    if (!drive) return kNoDiscText;
    const DiscInfo disc = discIn(*drive);
    return disc.profile == Profile::None ? QString(kNoDiscText) : burndrive::profileName(disc.profile);
  }

  short DiscState() const override {
    const auto drive = core::DriveRegistry::instance().byLetter(letter_);
    if (!drive) return DiscState::Empty;
    switch (discIn(*drive).state) {
      case burndrive::DiscState::Appendable: return DiscState::Appendable;
      case burndrive::DiscState::Closed: return DiscState::Closed;
      // A blank disc and no disc both read as Empty; MediaTypeText is what tells them apart.
      default: return DiscState::Empty;
    }
  }

 private:
  BurnPlan refused(const QString& error) const {
    BurnPlan plan;
    plan.error = error;
    return plan;
  }

  BurnPlan prepare() const {
    if (content_.isEmpty()) return refused("There is nothing to burn.");
    // Only the first entry is burned, and the project type decides how its path is read.
    const Content& content = content_.first();
    switch (projectType_) {
      case ProjectType::BinCue: return cuePlan(content.path);
      case ProjectType::IsoImage: return isoPlan(content.path);
      case ProjectType::UdfVideoDvd:
      case ProjectType::UdfIsoVideoDvd: return videoPlan(content);
      default: return refused(QString("Unknown project type %1.").arg(projectType_));
    }
  }

  static BurnPlan cuePlan(const QString& cuePath) {
    BurnPlan plan;
    // The path is made absolute first because the sheet is later copied into the temp root, where
    // a relative path would lead elsewhere.
    const CueReadResult read = readCueFile(QFile::encodeName(QFileInfo(cuePath).absoluteFilePath()).toStdString());
    if (!read.sheet) {
      plan.error = QString::fromStdString(read.error);
      return plan;
    }
    plan.kind = BurnPlan::Kind::CueSheet;
    plan.sheet = read.sheet;
    return plan;
  }

  static BurnPlan isoPlan(const QString& path) {
    BurnPlan plan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      plan.error = "The image file cannot be read: " + path + ": " + file.errorString();
      return plan;
    }
    // A raw image (2352-byte sectors, each opening with the sync pattern) is no data image.
    static const QByteArray sync = QByteArray::fromHex("00ffffffffffffffffffff00");
    // A file shorter than the pattern cannot match and goes on to the checks below.
    if (file.read(sync.size()) == sync) {
      plan.error = "The image file holds raw 2352-byte sectors; burn it with its CUE sheet: " + path;
      return plan;
    }
    try {
      plan.data = std::make_shared<FileSource>(mastering::openImageFile(QFile::encodeName(path).toStdString()), path);
    } catch (const mastering::MasteringError& error) {
      plan.error = "The image file cannot be read: " + path + ": " + QString::fromStdString(error.what());
      return plan;
    }
    if (plan.data->blockCount() == 0) {
      // A refused plan carries no data, so the opened image is let go here.
      plan.data.reset();
      plan.error = "The image file is empty: " + path;
      return plan;
    }
    // Set last, so each early return above leaves kind at None beside its error.
    plan.kind = BurnPlan::Kind::DataTrack;
    return plan;
  }

  // The folder holding the VIDEO_TS files: the one chosen, or a VIDEO_TS
  // folder inside it.
  static QString videoTsFolder(const Content& content) {
    const QDir chosen(content.path);
    // Layout 2 takes the chosen folder as it is. Any other value looks one level down first and
    // falls back to the chosen folder when no VIDEO_TS is there.
    if (content.layout != 2) {
      for (const QString& name : chosen.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name.compare("VIDEO_TS", Qt::CaseInsensitive) == 0) return chosen.filePath(name);
      }
    }
    return chosen.absolutePath();
  }

  static BurnPlan videoPlan(const Content& content) {
    BurnPlan plan;
    // Catches a missing folder, or a file added in its place, with a clearer text than the
    // library's error below.
    if (!content.folder || !QFileInfo(content.path).isDir()) {
      plan.error = "The VIDEO_TS folder cannot be found: " + content.path;
      return plan;
    }
    try {
      const auto compilation = mastering::makeDvdVideoCompilation(QFile::encodeName(videoTsFolder(content)).toStdString());
      mastering::ImageSettings settings;
      // DVD players read UDF; the writer lays DVD-Video out with ISO 9660 beside it.
      settings.fileSystems = mastering::kIso9660 | mastering::kUdf;
      settings.volumeLabel = "DVD_VIDEO";
      settings.dvdVideo = true;
      // Building the stream can throw as well, so it stays inside the try block.
      plan.data = std::make_shared<StreamSource>(mastering::ImageStream(compilation, settings));
    } catch (const mastering::MasteringError& error) {
      plan.error = "The folder is not a VIDEO_TS folder: " + QString::fromStdString(error.what());
      return plan;
    }
    plan.kind = BurnPlan::Kind::DataTrack;
    return plan;
  }

  // Blocks of the disc the plan fills.
  static std::int64_t planBlocks(const BurnPlan& plan) {
    // A plan of kind None has neither data nor sheet; run turns it away before asking.
    if (plan.kind == BurnPlan::Kind::DataTrack) return plan.data->blockCount();
    std::int64_t blocks = 0;
    // Gaps are not in the files but take up room on the disc: 300 sectors with a pregap of 150
    // need 450 blocks.
    for (const CueTrack& track : plan.sheet->tracks) blocks += std::int64_t(track.sectors + track.pregap + track.postgap);
    return blocks;
  }

  void start(BurnPlan plan) {
    // A start during a running burn is dropped without a signal of its own; the running burn still
    // sends its Finished.
    if (runner_.isRunning()) return;
    // Drive and eject setting are read now, so changing them later does not affect the burn under
    // way.
    const auto drive = core::DriveRegistry::instance().byLetter(letter_);
    // A setting that cannot be read as true or false counts as true.
    const bool eject = core::parseStoredBool(eject_).value_or(true);
    auto shared = std::make_shared<BurnPlan>(std::move(plan));
    runner_.start(
        [this, drive, eject, shared](core::JobContext& job) {
          BurnReporter reporter{job, [this, &job](float percent) {
                                  job.report([this, percent] {
                                    // Progress takes a non-const reference, so it needs a variable
                                    // of its own.
                                    float value = percent;
                                    emit Progress(value);
                                  });
                                }};
          const QString error = run(drive, *shared, reporter, eject);
          // The only place that reports 100, after the disc is written and before Finished.
          if (error.isEmpty()) reporter.percent(100);
          job.reportFinal([this, error] { emit Finished(error); });
        },
        [this] { emit Finished("The burn ended unexpectedly."); });
  }

  static QString run(const std::optional<core::OpticalDrive>& drive, const BurnPlan& plan, BurnReporter& reporter,
                     bool eject) {
    // The checks go from cheap to costly: the plan and the selection first, then the disc, which
    // may mean opening the drive. A bad sheet is thus reported even when no recorder is selected.
    if (!plan.error.isEmpty()) return plan.error;
    if (plan.kind == BurnPlan::Kind::None) return "There is nothing to burn.";
    if (!drive) return "No recorder is selected.";
    const DiscInfo disc = discIn(*drive);
    if (disc.profile == Profile::None) return "There is no disc in the recorder.";
    if (disc.state != burndrive::DiscState::Blank) {
      return "The disc is not blank: an image is burned onto a blank disc (erase a rewritable one first).";
    }
    const std::int64_t blocks = planBlocks(plan);
    // A capacity of 0 means it is not known, and the size check is skipped.
    if (disc.capacityBlocks > 0 && blocks > disc.capacityBlocks) {
      return QString("The image needs %1 blocks; the disc holds %2.").arg(blocks).arg(disc.capacityBlocks);
    }
    reporter.percent(0);
    if (drive->kind == core::DriveKind::AudioRecorder) {
      const QString error = writeRecorderPair(*drive, plan, reporter);
      // The other writer ejects through its open drive, so eject is handled here only for the
      // virtual recorder.
      if (error.isEmpty() && eject) core::ejectAudioRecorder(drive->path);
      return error;
    }
    return writeLibburnDrive(*drive, plan, reporter, eject);
  }

  short projectType_ = ProjectType::BinCue;
  QString letter_;
  QString eject_;
  QList<core::OpticalDrive> drives_;
  // Kept after a burn, so the same content can be burned again until ClearContent.
  QList<Content> content_;
  BurnPlan plan_;
  // Declared last, so it is destroyed before the members above it.
  core::JobRunner runner_;
};

}  // namespace

// The parent, when given, deletes the burner; without one that falls to the caller.
FoxBurner* makeLibburnFoxBurner(QObject* parent) { return new LibburnFoxBurner(parent); }

}  // namespace vantiro::foxburner
