#include "vantiro/dvdenginex/burn_engine_backend.h"

#include "burn_audio.h"
#include "burn_codes.h"
#include "burn_image_plan.h"
#include "burn_origins.h"
#include "vantiro/burndrive/burn_drive.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/core/job_runner.h"
#include "vantiro/core/part_file.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/recorded_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <atomic>
#include <cstring>
#include <cmath>
#include <mutex>
#include <sys/stat.h>

namespace vantiro::dvdenginex {

namespace {

using burndrive::BurnDrive;
using burndrive::BurnFailure;
using burndrive::OperationStatus;
namespace PS = ProgressStatus;

EngineError masteringError(const mastering::MasteringError& error) {
  EngineError out;
  out.Message = QString::fromStdString(error.what());
  out.FileError.Message = out.Message;
  out.FileError.FilePath = QString::fromStdString(error.path());
  switch (error.kind()) {
    case mastering::ErrorKind::OutputFile: out.Kind = ErrorKind::OutputFile; break;
    case mastering::ErrorKind::Settings: out.Kind = ErrorKind::Settings; break;
    default: out.Kind = ErrorKind::SourceFile; break;
  }
  return out;
}

EngineError settingsError(const QString& message) {
  EngineError error;
  error.Kind = ErrorKind::Settings;
  error.Message = message;
  return error;
}

// Reports a write's progress events, each status change once and the
// percent of the writing as it moves.
class WriteReporter {
 public:
  explicit WriteReporter(EngineEvents& events) : events_(events) {}
  void status(int status, int percent = 0) {
    if (status == last_ && percent == lastPercent_) return;
    last_ = status;
    lastPercent_ = percent;
    events_.progress(percent, status == PS::PreparingImage ? 0 : 1, percent, status);
  }
  // The drive layer's phases as the engine's statuses.
  void drive(const OperationStatus& s) {
    switch (s.phase) {
      case OperationStatus::Phase::Starting:
      case OperationStatus::Phase::LeadIn: status(PS::WritingLeadIn); break;
      case OperationStatus::Phase::Writing: status(PS::Writing, std::min(100, s.percent())); break;
      case OperationStatus::Phase::ClosingTrack: status(PS::ClosingTrack, 100); break;
      case OperationStatus::Phase::ClosingSession:
      case OperationStatus::Phase::LeadOut: status(PS::WritingLeadOut, 100); break;
      default: break;
    }
  }
  // The final status waits for send(), once the job has let go of its drive
  // and files: a handler of the last event may use them at once.
  void finish(int status) { final_ = status; }
  void send() {
    const int status = final_ < 0 ? PS::Failed : final_;
    events_.progress(status == PS::Complete ? 100 : lastPercent_, 1, lastPercent_, status);
  }
  int last() const { return last_; }

 private:
  EngineEvents& events_;
  int last_ = -1;
  int lastPercent_ = 0;
  int final_ = -1;
};

// Sets the volume space size of the primary and supplementary descriptors.
void setVolumeSpaceSize(std::vector<std::byte>& descriptors, std::uint32_t blocks) {
  for (std::size_t at = 0; at + kDataBlockBytes <= descriptors.size(); at += kDataBlockBytes) {
    auto* b = reinterpret_cast<std::uint8_t*>(descriptors.data() + at);
    if (std::memcmp(b + 1, "CD001", 5) != 0 || (b[0] != 1 && b[0] != 2)) continue;
    for (int i = 0; i < 4; ++i) {
      b[80 + i] = static_cast<std::uint8_t>(blocks >> (8 * i));  // little-endian half
      b[87 - i] = static_cast<std::uint8_t>(blocks >> (8 * i));  // big-endian half
    }
  }
}

// The file's identity (device and inode), or nothing when it does not exist.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return std::make_pair(info.st_dev, info.st_ino);
}

// Why an ISO file may not be written at the request's path: it is one of the
// image's own sources, its boot image, or an image file it was opened from.
QString targetClash(const DataWriteRequest& request) {
  const auto target = fileIdentity(request.path);
  if (!target) return {};
  const auto same = [&](const QString& path) { return !path.isEmpty() && fileIdentity(path) == target; };
  if (request.settings.BootEnabled && same(request.settings.BootOptions.BootImageFile)) {
    return QStringLiteral("The ISO file would replace the image's boot image.");
  }
  for (const ImageItem& item : request.entries) {
    if (item.IsFolder) continue;
    if (same(item.SourcePath)) return QStringLiteral("The ISO file would replace one of the files it holds.");
    if (const auto* origin = dynamic_cast<const BurnOrigin*>(item.Origin.get());
        origin && !origin->fromDrive && same(origin->imagePath)) {
      return QStringLiteral("The ISO file would replace the image its files are taken from.");
    }
  }
  return {};
}

// Compares a file of the written session with its source: the engine's
// VerifyItem results.
// recordedPath: where the session holds the file, its name as the disc's
// file system recorded it.
int compareWithSource(const mastering::ReadSession* session, const std::string& recordedPath, const ImageItem& item) {
  if (!session) return VerifyResult::DestinationUnreadable;
  const mastering::Entry* written = session->tree.find(recordedPath);
  if (!written || written->isFolder()) return VerifyResult::DestinationUnreadable;
  QFile source(item.SourcePath);
  if (!source.open(QIODevice::ReadOnly)) return VerifyResult::SourceUnreadable;
  if (std::uint64_t(source.size()) != written->size) return VerifyResult::SizesDiffer;
  constexpr std::size_t kPiece = 1 << 20;
  std::vector<std::byte> disc(kPiece);
  for (std::uint64_t offset = 0; offset < written->size;) {
    const std::size_t length = std::size_t(std::min<std::uint64_t>(kPiece, written->size - offset));
    const QByteArray expected = source.read(qint64(length));
    if (expected.size() != qsizetype(length)) return VerifyResult::SourceUnreadable;
    try {
      mastering::readEntryData(*written, offset, length, disc.data());
    } catch (const std::exception&) {
      return VerifyResult::DestinationUnreadable;
    }
    if (std::memcmp(expected.constData(), disc.data(), length) != 0) return VerifyResult::ContentsDiffer;
    offset += length;
  }
  return VerifyResult::Matched;
}

// Reads the files just written back through the drive and compares each
// with its source. The session's volume descriptors are checked first: a
// disc that is not the one written (swapped, unreadable) fails every file.
// throughBlock16: the newest session is found through the copy of its
// descriptors at block 16 (overwritable media and stdio: drives). Each file
// is looked up under the name it was written with (compilation and settings
// are those of the stream), so a name the disc shortened still verifies.
void verifySession(BurnDrive& drive, mastering::ImageStream& stream, const mastering::Compilation& compilation,
                   const mastering::ImageSettings& settings, const QList<ImageItem>& entries, bool throughBlock16,
                   EngineEvents& events) {
  QList<ImageItem> files;
  for (const ImageItem& item : entries) {
    if (!item.IsFolder && !item.SourcePath.isEmpty()) files.append(item);
  }
  events.verifyStarted(int(files.size()));
  std::optional<mastering::ReadSession> session;
  if (!files.isEmpty()) {
    try {
      auto reader = driveReader(drive);
      const std::uint32_t count = stream.descriptorBlockCount();
      std::vector<std::byte> expected(std::size_t(count) * kDataBlockBytes);
      std::vector<std::byte> found(expected.size());
      stream.read(16, count, expected.data());
      const std::uint64_t start = throughBlock16 ? 0 : stream.startLba();
      reader->read(start + 16, count, found.data());
      if (expected == found) session = mastering::readSession(reader, start);
    } catch (const std::exception&) {
      session.reset();
    }
  }
  std::unordered_map<std::string, std::string> recorded;
  if (session) recorded = mastering::recordedFilePaths(compilation, settings, *session);
  int matched = 0;
  for (qsizetype i = 0; i < files.size(); ++i) {
    const std::string own = normalizeImagePath(files[i].ImagePath).toStdString();
    const auto at = recorded.find(own);
    const int result =
        compareWithSource(session ? &*session : nullptr, at == recorded.end() ? own : at->second, files[i]);
    if (result != VerifyResult::SourceUnreadable && result != VerifyResult::DestinationUnreadable &&
        result != VerifyResult::ContentsDiffer && result != VerifyResult::SizesDiffer) {
      ++matched;
    }
    events.verifyItem(files[i], result, int(i + 1), int(files.size()));
  }
  events.verifyFinished(int(files.size()), matched);
}

// An image laid out for writing, with the compilation and settings it was
// made from: the verify after the write looks files up by the names the
// settings gave them.
struct LaidOutImage {
  mastering::Compilation compilation;
  mastering::ImageSettings settings;
  std::optional<mastering::ImageStream> stream;

  static std::shared_ptr<LaidOutImage> make(mastering::Compilation compilation,
                                            const mastering::ImageSettings& settings) {
    auto image = std::make_shared<LaidOutImage>(LaidOutImage{std::move(compilation), settings, std::nullopt});
    image->stream.emplace(image->compilation, image->settings);
    return image;
  }
};

class BurnEngineBackend : public EngineBackend {
 public:
  explicit BurnEngineBackend(BurnBackendHooks hooks) : hooks_(std::move(hooks)) {}
  ~BurnEngineBackend() override { shutdown(); }

  bool initialize() override;
  QList<DeviceDescription> devices() const override { return devices_; }
  MediumState readMedium(int device) override;
  void eject(int device) override;
  std::optional<ImageContents> readImageFile(const QString& path, long mode) override;
  std::optional<ImageContents> readLastSession(int device) override;
  bool startDataWrite(const DataWriteRequest& request, std::shared_ptr<EngineEvents> events) override;
  bool startAudioWrite(const AudioWriteRequest& request, std::shared_ptr<EngineEvents> events) override;
  bool startErase(const EraseRequest& request, std::shared_ptr<EngineEvents> events) override;
  void abort() override { cancelled_ = true; }
  void shutdown() override {
    cancelled_ = true;
    worker_.join();
  }
  double requiredBytes(const QList<ImageItem>& entries, const DataImageSettings& settings) const override;

 private:
  std::optional<core::OpticalDrive> entry(int device) const {
    if (device < 0 || device >= drives_.size()) return std::nullopt;
    return drives_[device];
  }
  bool start(std::function<void()> work);
  void runDiscWrite(const DataWriteRequest& request, const core::OpticalDrive& drive, EngineEvents& events,
                    WriteReporter& reporter, std::shared_ptr<LaidOutImage> laidOut);
  void runImageFileWrite(const DataWriteRequest& request, const core::OpticalDrive& drive, EngineEvents& events,
                    WriteReporter& reporter);
  void runIsoSave(const DataWriteRequest& request, EngineEvents& events, WriteReporter& reporter);
  // Runs a write job on the worker; its final status follows everything else.
  template <typename Run>
  bool startWrite(std::shared_ptr<EngineEvents> events, Run run) {
    return start([events, run] {
      WriteReporter reporter(*events);
      run(reporter);
      reporter.send();
    });
  }
  bool writeToDrive(BurnDrive& drive, burndrive::BlockSource& source, const DataImageSettings& settings,
                    bool fromStart, WriteReporter& reporter, EngineEvents& events);
  void fail(EngineEvents& events, WriteReporter& reporter, const EngineError& error) {
    events.errorOccurred(error);
    reporter.finish(PS::Failed);
  }
  void failOrCancel(EngineEvents& events, WriteReporter& reporter, const BurnFailure& failure,
                    const QString& driveName) {
    if (failure.kind == BurnFailure::Kind::Cancelled) {
      reporter.finish(PS::Cancelled);
    } else {
      fail(events, reporter, engineErrorOf(failure, driveName));
    }
  }

  BurnBackendHooks hooks_;
  QList<core::OpticalDrive> drives_;
  QList<DeviceDescription> devices_;
  std::atomic<bool> cancelled_{false};
  core::JobThread worker_;  // the job runner's worker: one job at a time
  // RequiredBytes is asked after every edit: the last answer is kept.
  mutable std::mutex cacheLock_;
  mutable QByteArray cacheKey_;
  mutable double cachedBytes_ = 0;
};

bool BurnEngineBackend::initialize() {
  core::DriveRegistry::instance().reload();
  drives_ = core::DriveRegistry::instance().drives();
  devices_.clear();
  for (const core::OpticalDrive& drive : drives_) {
    DeviceDescription description;
    description.letter = drive.letter;
    description.displayName = drive.letter + ": " + drive.displayName;
    description.address = drive.address;
    description.eraseArgument = 1;
    if (drive.kind == core::DriveKind::AudioRecorder) {
      description.isAudioWriter = true;
      description.supportedDiscTypes = {DiscType::CdR, DiscType::CdRw};
    } else if (auto grabbed = BurnDrive::open(drive)) {
      const burndrive::DriveCapabilities caps = grabbed->capabilities();
      description.isWriter = caps.isWriter;
      description.isAudioWriter = caps.isWriter && caps.writesCdAudio;
      description.supportedDiscTypes = discTypesOf(caps);
    }
    devices_.append(description);
  }
  return true;
}

MediumState BurnEngineBackend::readMedium(int device) {
  const auto drive = entry(device);
  if (!drive) return {};
  if (drive->kind == core::DriveKind::AudioRecorder) {
    MediumState state;
    const bool written = QFileInfo::exists(QDir(drive->path).filePath("disc.bin"));
    state.info.MediaType = burndrive::profileFromMediaName(drive->medium.type) == burndrive::Profile::CdRw
                               ? MediaType::CdRw
                               : MediaType::CdR;
    state.info.IsWritable = !written;
    state.info.IsRewritable = state.info.MediaType == MediaType::CdRw;
    state.info.DiscStatus = written ? DiscStatus::Closed : DiscStatus::Blank;
    state.freeAudioBlocks = written ? 0 : static_cast<long>(drive->medium.capacityBlocks);
    state.freeDataBlocks = 0;
    for (int speed : drive->writeSpeeds) state.writeSpeeds.append(speed);
    return state;
  }
  auto grabbed = BurnDrive::open(*drive);
  return grabbed ? mediumStateOf(grabbed->medium()) : MediumState{};
}

void BurnEngineBackend::eject(int device) {
  const auto drive = entry(device);
  if (!drive) return;
  worker_.join();
  if (drive->kind == core::DriveKind::AudioRecorder) return ejectCueBin(drive->path);
  if (drive->kind != core::DriveKind::Optical) return;
  if (auto grabbed = BurnDrive::open(*drive)) grabbed->eject();
}

std::optional<ImageContents> BurnEngineBackend::readImageFile(const QString& path, long) {
  // ISO 9660, Joliet and UDF are read alike, whatever mode the caller names.
  try {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    auto reader = mastering::openImageFile(absolute.toStdString());
    const mastering::ReadSession session = mastering::readSession(reader, 0);
    BurnOrigin base;
    base.imagePath = absolute;
    base.identity = sessionIdentity(*reader, 0);
    return contentsOf(session, *reader, base);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<ImageContents> BurnEngineBackend::readLastSession(int device) {
  const auto drive = entry(device);
  if (!drive || drive->kind == core::DriveKind::AudioRecorder) return std::nullopt;
  worker_.join();
  auto grabbed = BurnDrive::open(*drive);
  if (!grabbed) return std::nullopt;
  const burndrive::MediumInfo medium = grabbed->medium();
  if (medium.state != burndrive::DiscState::Appendable && medium.state != burndrive::DiscState::Closed) {
    return std::nullopt;
  }
  try {
    auto reader = driveReader(*grabbed);
    BurnOrigin base;
    base.fromDrive = true;
    base.drive = *drive;
    base.sessionStart = static_cast<std::uint64_t>(grabbed->lastSessionStart());
    base.nextSession = static_cast<std::uint64_t>(medium.nextWritableBlock);
    const mastering::ReadSession session = mastering::readSession(reader, base.sessionStart);
    base.identity = sessionIdentity(*reader, base.sessionStart);
    return contentsOf(session, *reader, base);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool BurnEngineBackend::start(std::function<void()> work) {
  // The engine starts one job at a time; the one before may still be letting
  // go of its drive after its last event, so it is waited for.
  worker_.join();
  cancelled_ = false;
  worker_.start(std::move(work));
  return true;
}

double BurnEngineBackend::requiredBytes(const QList<ImageItem>& entries, const DataImageSettings& settings) const {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  const auto add = [&](const QString& text) { hash.addData(text.toUtf8().append('\0')); };
  add(QString::number(settings.FileSystem) + ' ' + QString::number(settings.IsoLevel) + ' ' +
      QString::number(settings.IsoDelimiters) + ' ' + QString::number(settings.AllowLongJolietNames) + ' ' +
      QString::number(settings.BootEnabled) + ' ' + settings.BootOptions.BootImageFile + ' ' +
      settings.VolumeInfo.VolumeLabel);
  for (const ImageItem& item : entries) {
    add(item.ImagePath);
    add(item.SourcePath);
    add(QString::number(quintptr(item.Origin.get())));
    add(QString::number(item.Size, 'f', 0));
  }
  const QByteArray key = hash.result();
  {
    std::lock_guard lock(cacheLock_);
    if (key == cacheKey_) return cachedBytes_;
  }
  double bytes = 0;
  try {
    // Files of an imported session stay where they are on that disc and
    // count nothing; files of an opened image are copied and count.
    mastering::ImageSettings imageSettings = masteringSettingsOf(settings);
    auto unread = [](std::uint64_t, std::uint32_t, std::byte*) { return false; };
    QHash<QString, std::shared_ptr<mastering::BlockReader>> media;
    const auto readerFor = [&](const BurnOrigin& origin) {
      auto& reader = media[origin.mediumKey()];
      if (!reader) reader = mastering::makeBlockReader(unread, 0);
      if (origin.fromDrive && !imageSettings.append) {
        imageSettings.append = mastering::SessionAppend{origin.nextSession, reader};
      }
      return reader;
    };
    mastering::Compilation tree = masteringCompilationOf(entries, readerFor);
    mastering::ImageStream stream(tree, imageSettings);
    bytes = static_cast<double>(stream.requiredBytes());
  } catch (const std::exception&) {
    // Entries that cannot be laid out are refused at write time; count them roughly.
    bytes = EngineBackend::requiredBytes(entries, settings);
  }
  std::lock_guard lock(cacheLock_);
  cacheKey_ = key;
  cachedBytes_ = bytes;
  return bytes;
}

// ---- data writes --------------------------------------------------------------

bool BurnEngineBackend::startDataWrite(const DataWriteRequest& request, std::shared_ptr<EngineEvents> events) {
  if (request.target == DataWriteRequest::Target::IsoFile) {
    return startWrite(events, [this, request, events](WriteReporter& r) { runIsoSave(request, *events, r); });
  }
  const auto drive = entry(request.device);
  if (!drive || drive->kind == core::DriveKind::AudioRecorder) return false;
  worker_.join();  // the drive is free once the job before has ended
  // An image larger than the free space is refused before anything starts.
  // The layout made for that check on a blank disc is the one the job
  // writes: laying out a large compilation again would only delay the
  // first block.
  std::shared_ptr<LaidOutImage> laidOut;
  {
    auto grabbed = BurnDrive::open(*drive);
    if (!grabbed) return false;
    const burndrive::MediumInfo medium = grabbed->medium();
    std::int64_t blocks = 0;
    if (request.target == DataWriteRequest::Target::ImageFileToDisc) {
      blocks = (QFileInfo(request.path).size() + kDataBlockBytes - 1) / kDataBlockBytes;
      if (burndrive::isOverwritableProfile(medium.profile)) {
        blocks -= medium.nextWritableBlock;  // written from block 0: what is there counts as free
      }
    } else {
      try {
        mastering::ImageSettings settings = masteringSettingsOf(request.settings);
        if (medium.nextWritableBlock > 0) {
          settings.append = mastering::SessionAppend{static_cast<std::uint64_t>(medium.nextWritableBlock),
                                                     mastering::makeBlockReader([](auto, auto, auto) { return false; },
                                                                                0)};
        }
        auto unread = [](std::uint64_t, std::uint32_t, std::byte*) { return false; };
        auto target = mastering::makeBlockReader(unread, 0);
        if (settings.append) settings.append->medium = target;
        QHash<QString, std::shared_ptr<mastering::BlockReader>> media;
        bool readsOtherMedia = false;  // files of images or sessions: read through stand-ins here
        const auto readerFor = [&](const BurnOrigin& origin) {
          readsOtherMedia = true;
          if (origin.fromDrive && origin.drive.address == drive->address) return target;
          auto& reader = media[origin.mediumKey()];
          if (!reader) reader = mastering::makeBlockReader(unread, 0);
          return reader;
        };
        auto image = LaidOutImage::make(masteringCompilationOf(request.entries, readerFor), settings);
        blocks = static_cast<std::int64_t>(image->stream->blockCount());
        if (medium.nextWritableBlock == 0 && !readsOtherMedia) laidOut = std::move(image);
      } catch (const std::exception&) {
        blocks = 0;  // the job reports what is wrong
      }
    }
    if (medium.isWritable() && blocks > medium.freeBlocks) return false;
  }
  if (request.target == DataWriteRequest::Target::ImageFileToDisc) {
    return startWrite(events, [this, request, drive = *drive, events](WriteReporter& r) {
      runImageFileWrite(request, drive, *events, r);
    });
  }
  return startWrite(events, [this, request, drive = *drive, events, laidOut](WriteReporter& r) {
    runDiscWrite(request, drive, *events, r, laidOut);
  });
}

bool BurnEngineBackend::writeToDrive(BurnDrive& drive, burndrive::BlockSource& source,
                                     const DataImageSettings& settings, bool fromStart, WriteReporter& reporter,
                                     EngineEvents& events) {
  burndrive::WriteOptions options;
  options.mode = settings.WriteMode == WriteMode::DiscAtOnceData ? burndrive::WriteOptions::Mode::SessionAtOnce
                                                                 : burndrive::WriteOptions::Mode::TrackAtOnce;
  options.speedKBps = static_cast<int>(settings.WriteSpeed);
  options.simulate = settings.TestWrite;
  options.close = settings.Finalize;
  options.underrunProtection = settings.OptionalWriteFeature;
  options.fromStart = fromStart;
  reporter.status(PS::WritingLeadIn);
  BurnFailure failure;
  const bool ok = drive.write({{&source}}, options, [&](const OperationStatus& s) {
    reporter.drive(s);
    return !cancelled_.load();
  }, &failure);
  if (!ok) {
    failOrCancel(events, reporter, failure, drive.entry().displayName);
    return false;
  }
  reporter.status(PS::Writing, 100);
  reporter.status(PS::ClosingTrack, 100);
  reporter.status(PS::WritingLeadOut, 100);
  return true;
}

void BurnEngineBackend::runDiscWrite(const DataWriteRequest& request, const core::OpticalDrive& entry,
                                     EngineEvents& events, WriteReporter& reporter,
                                     std::shared_ptr<LaidOutImage> laidOut) {
  reporter.status(PS::PreparingImage);
  BurnFailure failure;
  auto drive = BurnDrive::open(entry, &failure);
  if (!drive) return fail(events, reporter, engineErrorOf(failure, entry.displayName));
  const burndrive::MediumInfo medium = drive->medium();
  // Files of a session imported from this disc are referenced where they
  // lie; files of other media are copied. Each medium is checked to be the
  // one the files were read from before anything is written.
  const std::shared_ptr<mastering::BlockReader> target = driveReader(*drive);
  OriginMedia media(entry.address, target);

  // The layout made when the job started serves a disc that is still blank.
  // The compilation and settings stay with it for the verify, which finds
  // each file by the name it was written with.
  std::shared_ptr<LaidOutImage> image;
  if (medium.nextWritableBlock == 0) image = std::move(laidOut);
  if (!image) {
    try {
      mastering::ImageSettings settings = masteringSettingsOf(request.settings);
      if (medium.nextWritableBlock > 0) {
        if (request.settings.FileSystem & FileSystem::Udf) {
          return fail(events, reporter,
                      settingsError("A UDF file system cannot be appended to a disc that already holds a session."));
        }
        settings.append = mastering::SessionAppend{static_cast<std::uint64_t>(medium.nextWritableBlock), target};
      }
      image = LaidOutImage::make(
          masteringCompilationOf(request.entries,
                                 [&media](const BurnOrigin& origin) { return media.readerFor(origin); }),
          settings);
    } catch (const mastering::MasteringError& error) {
      return fail(events, reporter, masteringError(error));
    }
  }
  mastering::ImageStream* const stream = &image->stream.value();
  stream->setFileProblemHandler([&events](const mastering::FileProblem& problem) {
    FileProblemInfo info;
    info.Message = QString::fromStdString(problem.message);
    info.FilePath = QString::fromStdString(problem.path);
    return events.fileWarning(info);
  });

  // With UseCache the image is made in the temp root first and written from
  // there; the cache goes whatever happens.
  std::unique_ptr<QTemporaryFile> cache;
  std::unique_ptr<burndrive::BlockSource> source;
  if (request.settings.UseCache && !request.settings.TestWrite) {
    core::ensureTempRoot();
    cache = std::make_unique<QTemporaryFile>(QDir(core::tempRootPath()).filePath("VantiroImageCache-XXXXXX.iso"));
    if (!cache->open()) {
      EngineError error;
      error.Kind = ErrorKind::OutputFile;
      error.Message = error.FileError.Message = cache->errorString();
      error.FileError.FilePath = cache->fileName();
      return fail(events, reporter, error);
    }
    cache->close();
    try {
      mastering::writeImageFile(*stream, cache->fileName().toStdString(), [&](std::uint64_t done, std::uint64_t total) {
        reporter.status(PS::CachingImage, total ? int(done * 100 / total) : 100);
        return !cancelled_.load();
      });
    } catch (const mastering::MasteringError& error) {
      if (error.kind() == mastering::ErrorKind::Cancelled || cancelled_) return reporter.finish(PS::Cancelled);
      return fail(events, reporter, masteringError(error));
    }
    if (cancelled_) return reporter.finish(PS::Cancelled);
    source = std::make_unique<ReaderBlockSource>(mastering::openImageFile(cache->fileName().toStdString()),
                                                 cache->fileName());
  } else {
    source = std::make_unique<StreamBlockSource>(*stream);
  }

  if (!writeToDrive(*drive, *source, request.settings, false, reporter, events)) return;

  // Readers of overwritable media find the newest session through block 16.
  const bool rewritesVolume = medium.nextWritableBlock > 0 && !request.settings.TestWrite &&
                              (drive->isSimulated() || burndrive::isOverwritableProfile(medium.profile));
  if (rewritesVolume) {
    reporter.status(PS::UpdatingVolume, 100);
    std::vector<std::byte> descriptors(std::size_t(stream->descriptorBlockCount()) * kDataBlockBytes);
    try {
      stream->read(16, stream->descriptorBlockCount(), descriptors.data());
    } catch (const mastering::MasteringError& error) {
      return fail(events, reporter, masteringError(error));
    }
    if (!drive->rewrite(16, descriptors.data(), stream->descriptorBlockCount(), &failure)) {
      return failOrCancel(events, reporter, failure, entry.displayName);
    }
    // As on image files the mastering library appends to: block 16 gives the
    // whole volume, the session's own descriptors its own size, so tools
    // that list the sessions step from each one to the next.
    setVolumeSpaceSize(descriptors, static_cast<std::uint32_t>(stream->blockCount()));
    if (!drive->rewrite(static_cast<std::int64_t>(stream->startLba()) + 16, descriptors.data(),
                        stream->descriptorBlockCount(), &failure)) {
      return failOrCancel(events, reporter, failure, entry.displayName);
    }
  }
  if (request.settings.AutoVerify) {
    if (hooks_.beforeVerify) hooks_.beforeVerify();
    verifySession(*drive, *stream, image->compilation, image->settings,
                  request.settings.TestWrite ? QList<ImageItem>() : request.entries, rewritesVolume, events);
  }
  reporter.finish(PS::Complete);
}

void BurnEngineBackend::runImageFileWrite(const DataWriteRequest& request, const core::OpticalDrive& entry,
                                          EngineEvents& events, WriteReporter& reporter) {
  reporter.status(PS::PreparingImage);
  BurnFailure failure;
  auto drive = BurnDrive::open(entry, &failure);
  if (!drive) return fail(events, reporter, engineErrorOf(failure, entry.displayName));
  const burndrive::MediumInfo medium = drive->medium();

  QFile file(request.path);
  if (!file.open(QIODevice::ReadOnly)) {
    EngineError error;
    error.Kind = ErrorKind::SourceFile;
    error.Message = error.FileError.Message = file.errorString();
    error.FileError.FilePath = request.path;
    return fail(events, reporter, error);
  }
  // A raw image (2352-byte sectors, each opening with the sync pattern) is no data image.
  static const QByteArray sync = QByteArray::fromHex("00ffffffffffffffffffff00");
  const QByteArray head = file.read(sync.size());
  if (head == sync || (file.size() % kDataBlockBytes != 0 && file.size() % kAudioBlockBytes == 0)) {
    return fail(events, reporter, settingsError("The image file holds raw 2352-byte sectors; it cannot be written as data."));
  }
  file.close();
  const bool overwritable = drive->isSimulated() ? burndrive::isOverwritableProfile(medium.profile)
                                                 : burndrive::isOverwritableProfile(medium.profile);
  if (medium.state == burndrive::DiscState::Appendable && !overwritable) {
    return fail(events, reporter, settingsError("The disc already holds a session; an image is written to a blank disc."));
  }
  std::unique_ptr<ReaderBlockSource> source;
  try {
    source = std::make_unique<ReaderBlockSource>(mastering::openImageFile(request.path.toStdString()), request.path);
  } catch (const mastering::MasteringError& error) {
    return fail(events, reporter, masteringError(error));
  }
  if (hooks_.imageOpened) hooks_.imageOpened(request.path);
  if (!writeToDrive(*drive, *source, request.settings, true, reporter, events)) return;
  reporter.finish(PS::Complete);
}

void BurnEngineBackend::runIsoSave(const DataWriteRequest& request, EngineEvents& events, WriteReporter& reporter) {
  reporter.status(PS::PreparingImage);
  if (const QString clash = targetClash(request); !clash.isEmpty()) {
    EngineError error;
    error.Kind = ErrorKind::OutputFile;
    error.Message = error.FileError.Message = clash;
    error.FileError.FilePath = request.path;
    return fail(events, reporter, error);
  }
  // The image is made under a temporary name and takes the target's name only
  // when complete: an abort or a failure leaves the old file as it was.
  core::PartFile part(request.path);
  QString partError;
  if (!part.create(&partError)) {
    EngineError error;
    error.Kind = ErrorKind::OutputFile;
    error.Message = error.FileError.Message = partError;
    error.FileError.FilePath = request.path;
    return fail(events, reporter, error);
  }
  part.closeFd();
  try {
    OriginMedia media({}, nullptr);
    mastering::ImageStream stream(
        masteringCompilationOf(request.entries, [&media](const BurnOrigin& origin) { return media.readerFor(origin); }),
        masteringSettingsOf(request.settings));
    stream.setFileProblemHandler([&events](const mastering::FileProblem& problem) {
      FileProblemInfo info;
      info.Message = QString::fromStdString(problem.message);
      info.FilePath = QString::fromStdString(problem.path);
      return events.fileWarning(info);
    });
    const std::string partPath = QFile::encodeName(part.path()).toStdString();
    mastering::writeImageFile(stream, partPath, [&](std::uint64_t done, std::uint64_t total) {
      reporter.status(PS::Writing, total ? int(done * 100 / total) : 100);
      return !cancelled_.load();
    });
  } catch (const mastering::MasteringError& error) {
    if (error.kind() == mastering::ErrorKind::Cancelled || cancelled_) return reporter.finish(PS::Cancelled);
    EngineError out = masteringError(error);
    if (error.kind() == mastering::ErrorKind::OutputFile) out.FileError.FilePath = request.path;
    return fail(events, reporter, out);
  }
  if (cancelled_) return reporter.finish(PS::Cancelled);
  if (!part.commit(&partError)) {
    EngineError error;
    error.Kind = ErrorKind::OutputFile;
    error.Message = error.FileError.Message = partError;
    error.FileError.FilePath = request.path;
    return fail(events, reporter, error);
  }
  reporter.finish(PS::Complete);
}

// ---- audio and erase ----------------------------------------------------------

bool BurnEngineBackend::startAudioWrite(const AudioWriteRequest& request, std::shared_ptr<EngineEvents> events) {
  const auto drive = entry(request.device);
  if (!drive) return false;
  // Every file is opened now: callers delete their temporary WAVs once the
  // write has started.
  auto tracks = std::make_shared<std::vector<std::unique_ptr<WavBlockSource>>>();
  for (const QString& path : request.tracks) {
    auto track = WavBlockSource::open(path);
    if (!track) return false;
    tracks->push_back(std::move(track));
  }
  worker_.join();
  return startWrite(events, [this, request, entry = *drive, events, tracks](WriteReporter& reporter) {
    reporter.status(PS::PreparingImage);
    if (entry.kind == core::DriveKind::AudioRecorder) {
      // A test write is refused, or run, as a drive does it on its medium.
      if (request.settings.TestWrite && !core::simulatedTestWrite(entry)) {
        return fail(*events, reporter, settingsError(burndrive::kTestWriteRefused));
      }
      int status = PS::Failed;
      writeCueBin(entry.path, *tracks, *events, cancelled_, {request.settings.TestWrite, hooks_.whileWriting}, status);
      return reporter.finish(status);
    }
    BurnFailure failure;
    auto grabbed = BurnDrive::open(entry, &failure);
    if (!grabbed) return fail(*events, reporter, engineErrorOf(failure, entry.displayName));
    QList<burndrive::WriteTrack> writeTracks;
    for (const auto& track : *tracks) writeTracks.append({track.get(), true});
    burndrive::WriteOptions options;
    options.mode = request.settings.WriteMode == WriteMode::DiscAtOnceAudio
                       ? burndrive::WriteOptions::Mode::SessionAtOnce
                       : burndrive::WriteOptions::Mode::TrackAtOnce;
    options.speedKBps = static_cast<int>(request.settings.WriteSpeed);
    options.simulate = request.settings.TestWrite;
    options.close = true;  // an audio CD is closed
    options.underrunProtection = request.settings.OptionalWriteFeature;
    reporter.status(PS::WritingLeadIn);
    const bool ok = grabbed->write(writeTracks, options, [&](const OperationStatus& s) {
      reporter.drive(s);
      return !cancelled_.load();
    }, &failure);
    if (!ok) return failOrCancel(*events, reporter, failure, entry.displayName);
    reporter.status(PS::WritingLeadOut, 100);
    reporter.finish(PS::Complete);
  });
}

bool BurnEngineBackend::startErase(const EraseRequest& request, std::shared_ptr<EngineEvents> events) {
  const auto drive = entry(request.device);
  if (!drive || drive->kind == core::DriveKind::AudioRecorder) return false;
  return start([this, request, entry = *drive, events] {
    events->eraseProgress(EraseStatus::Started, 0);
    BurnFailure failure;
    auto grabbed = BurnDrive::open(entry, &failure);
    int last = -1;
    const bool ok = grabbed && grabbed->erase(request.quick, [&](const OperationStatus& s) {
      if (s.percent() != last && s.total > 0) events->eraseProgress(EraseStatus::Progress, last = s.percent());
      return !cancelled_.load();
    }, &failure);
    grabbed.reset();  // free before the last event, whose handlers may look at the disc
    if (ok) {
      events->eraseProgress(EraseStatus::Complete, 100);
      return;
    }
    DeviceErrorInfo info = engineErrorOf(failure, entry.displayName).DeviceError;
    if (info.ErrorText.isEmpty()) info.ErrorText = failure.message;
    info.DetailText = entry.displayName;
    events->deviceError(info);
    events->eraseProgress(EraseStatus::Error, std::max(0, last));
  });
}

}  // namespace

std::unique_ptr<EngineBackend> makeBurnEngineBackend(BurnBackendHooks hooks) {
  return std::make_unique<BurnEngineBackend>(std::move(hooks));
}

}  // namespace vantiro::dvdenginex
