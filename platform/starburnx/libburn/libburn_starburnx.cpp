#include "vantiro/starburnx/libburn_starburnx.h"

#include "vantiro/burndrive/burn_drive.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/core/job_runner.h"
#include "vantiro/mastering/dvd_video.h"
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_stream.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace vantiro::starburnx {

namespace {

using burndrive::BurnDrive;
using burndrive::BurnFailure;
using burndrive::DiscState;
using burndrive::MediumInfo;
namespace Profile = burndrive::Profile;

constexpr std::int64_t kBlock = 2048;
constexpr std::int32_t kGrabStep = 16;     // 32 KiB read at a time
constexpr std::int32_t kGrabChunk = 512;   // 1 MiB handed to the writer at a time
// 256 KiB written at a time: larger writes make the page cache take
// whole 2 MiB pages for the file, which cost far more to fill here.
constexpr qint64 kGrabWrite = 256 << 10;
constexpr qint64 kGrabWriteback = 16 << 20;  // bytes the disk is started on at a time

QString failureText(const BurnFailure& failure, const QString& fallback) {
  QString text = failure.message.isEmpty() ? fallback : failure.message;
  if (!failure.path.isEmpty()) text += QStringLiteral(" (%1)").arg(failure.path);
  return text;
}

// A drive of the registry, grabbed afresh for each query.
class RegistryDrive : public StarBurnDrive {
 public:
  explicit RegistryDrive(core::OpticalDrive entry) : entry_(std::move(entry)) {}
  const core::OpticalDrive& entry() const { return entry_; }

  std::unique_ptr<BurnDrive> open(BurnFailure* failure = nullptr) const { return BurnDrive::open(entry_, failure); }

  StarBurnDriveInfo Info() override {
    StarBurnDriveInfo info;
    info.Letter = entry_.letter;
    info.Vendor = entry_.displayName;
    auto drive = open();
    if (!drive) return info;
    const auto capabilities = drive->capabilities();
    if (!drive->isSimulated() && !capabilities.vendor.isEmpty()) {
      info.Vendor = capabilities.vendor;
      info.Product = capabilities.product;
    }
    for (int profile : capabilities.writableProfiles) info.WriteSupportMask |= discTypeBitOfProfile(profile);
    info.SecondSupportMask = info.WriteSupportMask;
    const MediumInfo medium = drive->medium();
    info.TestWriteSupported = medium.testWriteSupported;
    QList<StarBurnSpeed> speeds;
    for (int kb : medium.writeSpeeds) speeds << speedOf(kb);
    info.WriteSpeeds = StarBurnSpeedList(speeds);
    info.CurrentWriteSpeed = medium.writeSpeeds.isEmpty() ? 0 : medium.writeSpeeds.first();
    return info;
  }

  StarBurnDiscInfo Disc() override {
    auto drive = open();
    if (!drive) return {};
    const MediumInfo medium = drive->medium();
    return {discTypeBitOfProfile(medium.profile), hasData(*drive, medium), medium.freeBlocks};
  }

  int Status() override {
    auto drive = open();
    if (!drive) return 2;
    return drive->medium().profile == Profile::None ? 1 : 0;
  }

  void Eject() override {
    if (auto drive = open()) drive->eject();
  }

  // Appendable or closed media hold data; so do overwritable media (which
  // libburn calls blank) with a volume descriptor at block 16.
  static bool hasData(BurnDrive& drive, const MediumInfo& medium) {
    if (medium.profile == Profile::None) return false;
    if (medium.state == DiscState::Appendable || medium.state == DiscState::Closed) return true;
    std::vector<std::byte> block(kBlock);
    if (!drive.read(16, 1, block.data())) return false;
    const char* id = reinterpret_cast<const char*>(block.data()) + 1;
    for (const char* known : {"CD001", "BEA01", "NSR02", "NSR03"}) {
      if (std::memcmp(id, known, 5) == 0) return true;
    }
    return false;
  }

  // Blocks a grab reads: what the drive reports, or, where it reports none
  // (media the drive layer calls blank though they hold an image), the
  // volume size the ISO 9660 descriptor at block 16 records.
  static std::int64_t readableCapacity(BurnDrive& drive) {
    if (const std::int64_t blocks = drive.readableBlocks(); blocks > 0) return blocks;
    std::vector<std::byte> block(kBlock);
    if (!drive.read(16, 1, block.data())) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
    if (std::memcmp(bytes + 1, "CD001", 5) != 0) return 0;
    return std::int64_t(bytes[80]) | std::int64_t(bytes[81]) << 8 | std::int64_t(bytes[82]) << 16 |
           std::int64_t(bytes[83]) << 24;
  }

 private:
  core::OpticalDrive entry_;
};

StarBurnDriveList registryDrives() {
  QList<StarBurnDriveRef> list;
  for (const core::OpticalDrive& entry : core::DriveRegistry::instance().drives()) {
    if (entry.kind == core::DriveKind::AudioRecorder) continue;
    list << std::make_shared<RegistryDrive>(entry);
  }
  return StarBurnDriveList(list);
}

class Engine : public StarBurnXEngine {
 public:
  explicit Engine(QObject* parent) : StarBurnXEngine(parent), drives_(registryDrives()) {}
  StarBurnDriveList Drives() override { return shutDown_ ? StarBurnDriveList() : drives_; }
  void RefreshDrives() override {
    if (shutDown_) return;
    core::DriveRegistry::instance().reload();
    drives_ = registryDrives();
  }
  void Shutdown() override {
    shutDown_ = true;
    drives_ = {};
  }

 private:
  StarBurnDriveList drives_;
  bool shutDown_ = false;
};

// The image of a DVD-Video compilation, block by block, for the drive layer.
// It counts what the write has taken, so the burn can tell how full the
// write buffer between the image and the disc is.
class StreamSource : public burndrive::BlockSource {
 public:
  explicit StreamSource(mastering::ImageStream stream) : stream_(std::move(stream)) {}
  std::int64_t blockCount() const override { return static_cast<std::int64_t>(stream_.blockCount()); }
  // The drive layer reads the image in order, a piece at a time, the next
  // one while the disc takes this one.
  bool read(std::int64_t index, std::int32_t count, std::byte* out) override {
    try {
      stream_.read(static_cast<std::uint64_t>(index), static_cast<std::uint32_t>(count), out);
    } catch (const mastering::MasteringError& error) {
      failure_ = {QString::fromStdString(error.path()), QString::fromStdString(error.what())};
      return false;
    }
    taken_ = std::max<std::int64_t>(taken_, index + count);
    largestRead_ = std::max(largestRead_.load(), count);
    if (onRead_) onRead_();
    return true;
  }
  Failure failure() const override { return failure_; }

  // Runs on the writing thread after each read.
  void setOnRead(std::function<void()> onRead) { onRead_ = std::move(onRead); }
  void setWritten(std::int64_t blocks) { written_ = blocks; }
  // Blocks taken from the image and not yet written, against the largest
  // piece the write buffer takes at once (its size); whole percent.
  int bufferPercent() const {
    const std::int64_t size = largestRead_;
    if (size <= 0) return 0;
    const std::int64_t waiting = std::max<std::int64_t>(0, taken_ - written_);
    return static_cast<int>(std::min<std::int64_t>(100, waiting * 100 / size));
  }

 private:
  mastering::ImageStream stream_;
  Failure failure_;
  std::function<void()> onRead_;
  std::atomic<std::int64_t> taken_{0};
  std::atomic<std::int64_t> written_{0};
  std::atomic<std::int32_t> largestRead_{0};
};

// The image of a burn with one read held until release(): the seam a test
// stops a burn with at a known block (LibburnStarBurnX::BurnHold).
class HeldSource : public burndrive::BlockSource {
 public:
  HeldSource(burndrive::BlockSource& image, LibburnStarBurnX::BurnHold hold)
      : image_(image), hold_(std::move(hold)) {}
  int blockSize() const override { return image_.blockSize(); }
  std::int64_t blockCount() const override { return image_.blockCount(); }
  bool read(std::int64_t index, std::int32_t count, std::byte* out) override {
    if (hold_ && hold_(index, count, blockCount())) {
      hold_ = {};
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return released_; });
    }
    return image_.read(index, count, out);
  }
  Failure failure() const override { return image_.failure(); }

  // The burn answered a status with a stop. The held read is let go once the
  // drive has acted on that answer: as soon as the cancel reaches the drive,
  // or at its next status where the cancel came too late to be passed on (all
  // is written). Released sooner, the rest could be written before the cancel
  // reaches the drive; waited on past a cancel, the drive may end without
  // another status.
  void stopAnswered() { stopAnswered_ = true; }
  void nextStatus() {
    if (stopAnswered_) release();
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  burndrive::BlockSource& image_;
  LibburnStarBurnX::BurnHold hold_;  // the reading thread's
  bool stopAnswered_ = false;        // the polling thread's
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
};

// What a job's worker leaves for the calling thread.
struct JobOutcome {
  int number = ErrorNumber::None;
  QString description;
};

class Burner : public StarBurnDvdVideoBurner {
 public:
  Burner(LibburnStarBurnX::BurnHold hold, LibburnStarBurnX::StatusSeam statusSeam, QObject* parent)
      : StarBurnDvdVideoBurner(parent), hold_(std::move(hold)), statusSeam_(std::move(statusSeam)) {}

  void Burn(bool testWrite, const QString& volumeLabel, const QString&, const QString&) override {
    if (runner_.isRunning()) fail(ErrorNumber::Busy, QStringLiteral("A burn is already running."));
    auto* drive = dynamic_cast<RegistryDrive*>(Drive().get());
    if (!drive) fail(ErrorNumber::NoDrive, QStringLiteral("No recorder is selected."));

    std::unique_ptr<StreamSource> source;
    try {
      const auto compilation = mastering::makeDvdVideoCompilation(VideoTsFolder().toStdString());
      mastering::ImageSettings settings;
      settings.fileSystems = mastering::kIso9660 | mastering::kUdf;
      settings.volumeLabel = volumeLabel.toStdString();
      settings.dvdVideo = true;
      source = std::make_unique<StreamSource>(mastering::ImageStream(compilation, settings));
    } catch (const mastering::MasteringError& error) {
      fail(ErrorNumber::InvalidVideoTs,
           QStringLiteral("The folder is not a valid VIDEO_TS folder: %1").arg(QString::fromStdString(error.what())));
    }

    BurnFailure openFailure;
    std::shared_ptr<BurnDrive> device = drive->open(&openFailure);
    if (!device) fail(ErrorNumber::NoDrive, failureText(openFailure, QStringLiteral("The recorder cannot be used.")));
    const MediumInfo medium = device->medium();
    if (medium.profile == Profile::None) fail(ErrorNumber::NotReady, QStringLiteral("There is no disc in the recorder."));
    if (medium.state == DiscState::Closed) fail(ErrorNumber::DiscFinalized, QStringLiteral("The disc is finalized."));
    if (!(discTypeBitOfProfile(medium.profile) & DiscType::RecordableDvd) || !medium.isWritable() ||
        (medium.state != DiscState::Blank))
      fail(ErrorNumber::NotWritable, QStringLiteral("The disc is not a blank recordable DVD."));
    if (source->blockCount() > medium.freeBlocks)
      fail(ErrorNumber::TooSmall, tooSmallText(source->blockCount(), medium.freeBlocks));
    bool simulate = testWrite;
    if (testWrite && !medium.testWriteSupported) {
      bool cancel = false;
      emit OnTestWriteDisabled(cancel);
      if (cancel) fail(ErrorNumber::Cancelled, QString::fromLatin1(kCancelledText));
      simulate = false;
    }

    burndrive::WriteOptions options;
    options.mode = burndrive::WriteOptions::Mode::SessionAtOnce;
    options.speedKBps = WriteSpeed().value_or(0);
    options.simulate = simulate;
    options.close = true;
    auto outcome = std::make_shared<JobOutcome>();
    aborted_ = false;
    std::shared_ptr<StreamSource> shared(std::move(source));
    const auto held = hold_ ? std::make_shared<HeldSource>(*shared, hold_) : nullptr;
    if (held) {
      device->setStatusSeam([seam = statusSeam_, held](burndrive::OperationStatus& status) {
        if (seam) seam(status);
        held->nextStatus();
      });
      device->setCancelSeam([held] { held->release(); });
    } else {
      device->setStatusSeam(statusSeam_);
      device->setCancelSeam({});
    }
    runner_.start(
        [this, device, shared, held, options, outcome](core::JobContext& job) {
          // The buffer's fill, each time it changes: when the image is read
          // into it (on libburn's thread) and as the disc takes it.
          std::atomic<int> buffer{-1};
          auto reportBuffer = [&] {
            const int percent = shared->bufferPercent();
            if (buffer.exchange(percent) != percent) job.report([this, percent] { emit OnBuffer(percent); });
          };
          shared->setOnRead(reportBuffer);
          // A file drive's file is written into the page cache and synced once
          // at the end; starting the disk on what is written as the burn goes
          // on leaves that sync little to do.
          const int mediumFile = device->isSimulated() && !options.simulate
                                 ? ::open(QFile::encodeName(device->entry().path).constData(), O_RDONLY | O_CLOEXEC)
                                 : -1;
          std::int64_t startedBytes = 0;
          int reported = -1;
          auto status = [&](const burndrive::OperationStatus& s) {
            if (s.phase == burndrive::OperationStatus::Phase::Writing) {
              shared->setWritten(s.done);
              reportBuffer();
              if (mediumFile >= 0 && s.done * kBlock > startedBytes) {
                ::sync_file_range(mediumFile, startedBytes, s.done * kBlock - startedBytes, SYNC_FILE_RANGE_WRITE);
                startedBytes = s.done * kBlock;
              }
            }
            const int percent = std::min(99, s.percent());
            if (s.phase == burndrive::OperationStatus::Phase::Writing && percent > reported) {
              reported = percent;
              job.report([this, percent] { emit OnProgress(percent, 0); });
            }
            // Once all is written the drive closes the disc whatever the
            // answer: the burn then ends as burned.
            const bool stop = job.isCancelled();
            if (stop && held) held->stopAnswered();
            return !stop;
          };
          BurnFailure failure;
          burndrive::BlockSource* image = held ? static_cast<burndrive::BlockSource*>(held.get()) : shared.get();
          if (!device->write({{image, false}}, options, status, &failure)) {
            outcome->number = failure.kind == BurnFailure::Kind::Settings ? ErrorNumber::NotWritable
                                                                           : ErrorNumber::WriteFailed;
            outcome->description = failureText(failure, QStringLiteral("The disc could not be written."));
          }
          if (mediumFile >= 0) ::close(mediumFile);
          shared->setOnRead({});
          if (outcome->number == ErrorNumber::None) job.report([this] { emit OnProgress(100, 0); });
        },
        [] {});
    runner_.waitForEnd();
    // An Abort that came after the last block leaves a written disc.
    if (aborted_ && outcome->number != ErrorNumber::None)
      fail(ErrorNumber::Cancelled, QString::fromLatin1(kCancelledText));
    if (outcome->number != ErrorNumber::None) fail(outcome->number, outcome->description);
    setLastError(ErrorNumber::None);
  }

  // Reached from inside Burn's wait, on the calling thread; the write stops
  // at its next status report.
  void Abort() override {
    if (!runner_.isRunning()) return;
    aborted_ = true;
    runner_.cancel();
  }

 private:
  LibburnStarBurnX::BurnHold hold_;
  LibburnStarBurnX::StatusSeam statusSeam_;
  core::JobRunner runner_;
  bool aborted_ = false;
};

class Grabber : public StarBurnDataGrabber {
 public:
  Grabber(LibburnStarBurnX::ReadFailure readFailure, QObject* parent)
      : StarBurnDataGrabber(parent), readFailure_(std::move(readFailure)) {}

  void Grab(int, const QString& imagePath) override {
    if (runner_.isRunning()) throw StarBurnError(ErrorNumber::Busy, QStringLiteral("A grab is already running."));
    auto* drive = dynamic_cast<RegistryDrive*>(Drive().get());
    if (!drive) throw StarBurnError(ErrorNumber::NoDrive, QStringLiteral("No source drive is selected."));
    if (!drive->entry().path.isEmpty() &&
        QFileInfo(drive->entry().path).canonicalFilePath() == QFileInfo(imagePath).canonicalFilePath() &&
        QFileInfo::exists(imagePath))
      throw StarBurnError(ErrorNumber::WriteFailed, QStringLiteral("The image cannot be written over the source disc."));
    BurnFailure openFailure;
    std::shared_ptr<BurnDrive> device = drive->open(&openFailure);
    if (!device)
      throw StarBurnError(ErrorNumber::NoDrive, failureText(openFailure, QStringLiteral("The drive cannot be used.")));
    const MediumInfo medium = device->medium();
    if (medium.profile == Profile::None)
      throw StarBurnError(ErrorNumber::NotReady, QStringLiteral("There is no disc in the drive."));
    if (!RegistryDrive::hasData(*device, medium))
      throw StarBurnError(ErrorNumber::NoData, QStringLiteral("The disc holds no data."));
    auto file = std::make_shared<QFile>(imagePath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
      throw StarBurnError(ErrorNumber::WriteFailed,
                          QStringLiteral("Cannot write %1: %2").arg(imagePath, file->errorString()));

    auto outcome = std::make_shared<JobOutcome>();
    const bool ignoreBad = IgnoreBadBlocks();
    runner_.start(
        [this, device, file, outcome, ignoreBad, imagePath](core::JobContext& job) {
          const std::int64_t total = RegistryDrive::readableCapacity(*device);
          auto read = [&](std::int64_t lba, std::int32_t count, std::byte* out) {
            if (readFailure_ && readFailure_(lba, count)) return false;
            return device->read(lba, count, out);
          };
          // Steps are gathered into a chunk; a full chunk goes to a writer
          // thread while the next one is read into the other buffer. The
          // writer starts the disk on every few MiB: it writes them out
          // while the reading goes on, and the final fsync has little left.
          std::vector<std::byte> chunks[2] = {std::vector<std::byte>(std::size_t(kGrabChunk) * kBlock),
                                              std::vector<std::byte>(std::size_t(kGrabChunk) * kBlock)};
          int current = 0;
          std::int32_t filled = 0;  // blocks read into the current chunk
          qint64 written = 0;       // bytes in the file (the writer's)
          qint64 started = 0;       // bytes the disk was started on (the writer's)
          bool writeFailed = false;  // the writer's; read once it is joined
          const int fd = file->handle();
          auto writeOut = [&](const std::byte* data, qint64 bytes) {
            for (qint64 done = 0; done < bytes; done += kGrabWrite) {
              const qint64 piece = std::min(kGrabWrite, bytes - done);
              if (file->write(reinterpret_cast<const char*>(data + done), piece) != piece) return false;
              written += piece;
              if (written - started >= kGrabWriteback) {
                ::sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE);
                started = written;
              }
            }
            return true;
          };
          core::JobThread writer;  // declared after what it uses: joined first
          auto writeChunk = [&] {
            writer.join();
            if (writeFailed) return false;
            const std::byte* data = chunks[current].data();
            const qint64 bytes = qint64(filled) * kBlock;
            filled = 0;
            current ^= 1;
            writer.start([&, data, bytes] { writeFailed = !writeOut(data, bytes); });
            return true;
          };
          auto writeEnd = [&] {
            writer.join();
            return !writeFailed;
          };
          auto failWrite = [&] {
            outcome->number = ErrorNumber::WriteFailed;
            outcome->description = QStringLiteral("Cannot write %1: %2").arg(imagePath, file->errorString());
          };

          int reported = -1;
          std::int64_t zeroed = 0;
          for (std::int64_t lba = 0; lba < total && !job.isCancelled(); lba += kGrabStep) {
            const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(kGrabStep, total - lba));
            std::byte* step = chunks[current].data() + std::size_t(filled) * kBlock;
            if (!read(lba, count, step)) {
              if (!ignoreBad) {
                writeChunk();  // what was read before the failure is the caller's
                writeEnd();
                outcome->number = ErrorNumber::ReadFailed;
                outcome->description = QStringLiteral("The disc cannot be read at block %1.").arg(lba);
                return;
              }
              for (std::int32_t i = 0; i < count; ++i) {
                std::byte* block = step + std::size_t(i) * kBlock;
                if (!read(lba + i, 1, block)) {
                  std::fill(block, block + kBlock, std::byte{0});
                  ++zeroed;
                }
              }
            }
            filled += count;
            if ((filled + kGrabStep > kGrabChunk || lba + count >= total) && !writeChunk()) return failWrite();
            const int percent = int((lba + count) * 100 / total);
            if (percent > reported) {
              reported = percent;
              job.report([this, percent] { emit OnProgress(percent, 0); });
            }
          }
          if (!writeEnd() || !file->flush() || ::fsync(fd) != 0) return failWrite();
          if (zeroed > 0) qInfo("Grab: %lld unreadable blocks written as zeros", static_cast<long long>(zeroed));
          if (reported < 100) job.report([this] { emit OnProgress(100, 0); });
        },
        [] {});
    runner_.waitForEnd();
    file->close();
    if (outcome->number != ErrorNumber::None) throw StarBurnError(outcome->number, outcome->description);
  }

 private:
  LibburnStarBurnX::ReadFailure readFailure_;
  core::JobRunner runner_;
};

}  // namespace

quint32 discTypeBitOfProfile(int profile) {
  switch (profile) {
    case Profile::CdRom: return DiscType::CdRom;
    case Profile::CdR: return DiscType::CdR;
    case Profile::CdRw: return DiscType::CdRw;
    case Profile::DvdRom: return DiscType::DvdRom;
    case Profile::DvdR: return DiscType::DvdR;
    case Profile::DvdRam: return DiscType::DvdRam;
    case Profile::DvdRwOverwrite: return DiscType::DvdRwRestricted;
    case Profile::DvdRw: return DiscType::DvdRwSequential;
    case Profile::DvdPlusRw: return DiscType::DvdPlusRw;
    case Profile::DvdPlusR: return DiscType::DvdPlusR;
    case Profile::DvdPlusRDualLayer: return DiscType::DvdPlusRDualLayer;
    case Profile::DvdRDualLayer: return DiscType::DvdRDualLayerSequential;
    case Profile::DvdRDualLayerJump: return DiscType::DvdRDualLayerJump;
    case Profile::BdRom: return DiscType::BdRom;
    case Profile::BdR: return DiscType::BdR;
    case Profile::BdRe: return DiscType::BdRe;
    default: return 0;
  }
}

StarBurnXEngine* LibburnStarBurnX::createEngine(QObject* parent) { return new Engine(parent); }
StarBurnDvdVideoBurner* LibburnStarBurnX::createDvdVideoBurner(QObject* parent) {
  return new Burner(burnHold_, statusSeam_, parent);
}
StarBurnDataGrabber* LibburnStarBurnX::createDataGrabber(QObject* parent) {
  return new Grabber(readFailure_, parent);
}

}  // namespace vantiro::starburnx
