#include "vantiro/dvdenginex/dvd_engine_x.h"

#include "job_channel.h"
#include "no_drive_backend.h"
#include "vantiro/dvdenginex/audio_disc_image.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/engine_codes.h"

namespace vantiro::dvdenginex {

namespace {

DVDEngineX::BackendFactory& installedFactory() {
  static DVDEngineX::BackendFactory factory;
  return factory;
}

std::unique_ptr<EngineBackend> makeBackend() {
  const auto& factory = installedFactory();
  if (factory) {
    if (auto backend = factory()) return backend;
  }
  return std::make_unique<NoDriveBackend>();
}

}  // namespace

DVDEngineX::DVDEngineX(QObject* parent) : DVDEngineX(makeBackend(), parent) {}

DVDEngineX::DVDEngineX(std::unique_ptr<EngineBackend> backend, QObject* parent)
    : QObject(parent), backend_(backend ? std::move(backend) : std::make_unique<NoDriveBackend>()) {}

DVDEngineX::~DVDEngineX() {
  if (job_) {
    {
      std::lock_guard lock(job_->shared->mutex);
      job_->shared->closing = true;
    }
    job_->shared->answered.notify_all();
  }
  backend_->shutdown();
}

void DVDEngineX::setBackendFactory(BackendFactory factory) { installedFactory() = std::move(factory); }

bool DVDEngineX::Initialize(bool) {
  const bool ok = backend_->initialize();
  // A form may still hold a device of an earlier call: those objects stay
  // alive (retired) until the engine goes.
  for (auto& device : devices_) retired_.push_back(std::move(device));
  devices_.clear();
  const QList<DeviceDescription> found = backend_->devices();
  for (qsizetype i = 0; i < found.size(); ++i) {
    devices_.push_back(std::make_unique<DiscDevice>(*this, static_cast<int>(i), found[i]));
  }
  return ok;
}

short DVDEngineX::DeviceCount() const { return static_cast<short>(devices_.size()); }

DiscDevice* DVDEngineX::Device(short index) const {
  return index >= 0 && static_cast<size_t>(index) < devices_.size() ? devices_[static_cast<size_t>(index)].get()
                                                                      : nullptr;
}

DataDiscImage* DVDEngineX::CreateDataImage() { return new DataDiscImage(*this); }

AudioDiscImage* DVDEngineX::CreateAudioImage() { return new AudioDiscImage(*this); }

bool DVDEngineX::startJob(const void* owner, JobKind kind, bool autoVerify, const Starter& start) {
  if (job_) return false;
  RunningJob job;
  job.id = ++lastJobId_;
  job.owner = owner;
  job.kind = kind;
  job.autoVerify = autoVerify;
  job.shared = std::make_shared<JobShared>();
  job_ = job;
  if (!start(std::make_shared<JobChannel>(*this, job.id, job.shared))) {
    job_.reset();
    return false;
  }
  return true;
}

void DVDEngineX::enqueue(std::function<void()> delivery) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(delivery));
  }
  postDelivery();
}

void DVDEngineX::postDelivery() {
  QMetaObject::invokeMethod(this, [this] { deliverNext(); }, Qt::QueuedConnection);
}

void DVDEngineX::deliverNext() {
  std::function<void()> delivery;
  bool more = false;
  {
    std::lock_guard lock(queueMutex_);
    if (queue_.empty()) return;
    delivery = std::move(queue_.front());
    queue_.pop_front();
    more = !queue_.empty();
  }
  // A fresh post before the handlers run: some event dispatchers look only
  // for posts newer than the one being handled when a handler opens a modal
  // loop, and the reports still queued must reach that loop.
  if (more) postDelivery();
  delivery();
}

void DVDEngineX::abortJob(const void* owner) {
  if (!job_ || job_->owner != owner || job_->kind != JobKind::Write) return;
  backend_->abort();
}

bool DVDEngineX::confirm(const QString& text) {
  bool answer = false;
  emit ConfirmRequest(text, answer);
  return answer;
}

void DVDEngineX::onProgress(quint64 id, int totalPercent, int track, int trackPercent, int status) {
  if (!isCurrent(id)) return;
  // The job is over before the last event's handlers run, so they can start
  // the next one, and an Abort from them finds nothing running.
  if (job_->kind == JobKind::Write && isFinalStatus(status)) job_.reset();
  emit Progress(totalPercent, track, trackPercent, status);
}

bool DVDEngineX::onFileWarning(quint64 id, const FileProblemInfo& problem) {
  if (!isCurrent(id)) return false;
  bool goOn = false;
  emit FileWarning(problem, goOn);
  return goOn;
}

bool DVDEngineX::onConfirm(quint64 id, const QString& text) { return isCurrent(id) && confirm(text); }

void DVDEngineX::onTrackReading(quint64 id, int track, long number, const QString& text) {
  if (isCurrent(id)) emit TrackReading(track, number, text);
}

void DVDEngineX::onError(quint64 id, const EngineError& error) {
  if (isCurrent(id)) emit ErrorOccurred(error);
}

void DVDEngineX::onVerifyStarted(quint64 id, int fileCount) {
  if (verifyWanted(id)) emit VerifyStarted(fileCount);
}

void DVDEngineX::onVerifyItem(quint64 id, const ImageItem& item, int result, int current, int total) {
  if (verifyWanted(id)) emit VerifyItem(item, result, current, total);
}

void DVDEngineX::onVerifyFinished(quint64 id, int verified, int matched) {
  if (verifyWanted(id)) emit VerifyFinished(verified, matched);
}

void DVDEngineX::onEraseProgress(quint64 id, int status, int percent) {
  if (!isCurrent(id)) return;
  if (job_->kind == JobKind::Erase && isFinalEraseStatus(status)) job_.reset();
  emit EraseProgress(status, percent);
}

void DVDEngineX::onDeviceError(quint64 id, const DeviceErrorInfo& error) {
  if (isCurrent(id)) emit DeviceErrorRaised(error);
}

}  // namespace vantiro::dvdenginex
