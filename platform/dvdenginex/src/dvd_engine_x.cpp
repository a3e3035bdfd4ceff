/*
 * Joins drives and disc images to the one back end chosen at construction. A job passes through
 * startJob(), which opens it in jobs_, notes its owner and kind, and gives the starter a channel
 * for events; abortJob() later checks against that note. Questions go out as signals that carry a
 * variable for the answer.
 */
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
  // Built on first use, so a factory can be installed even during static initialization. A new one
  // affects only engines constructed afterwards.
  static DVDEngineX::BackendFactory factory;
  return factory;
}

std::unique_ptr<EngineBackend> makeBackend() {
  const auto& factory = installedFactory();
  if (factory) {
    // A factory may return null; the fallback below keeps the engine from being without a back
    // end.
    if (auto backend = factory()) return backend;
  }
  return std::make_unique<NoDriveBackend>();
}

}  // namespace

DVDEngineX::DVDEngineX(QObject* parent) : DVDEngineX(makeBackend(), parent) {}

DVDEngineX::DVDEngineX(std::unique_ptr<EngineBackend> backend, QObject* parent)
    : QObject(parent), backend_(backend ? std::move(backend) : std::make_unique<NoDriveBackend>()) {}

DVDEngineX::~DVDEngineX() {
  // A back end waiting for an answer gets "no", and nothing is raised any more.
  jobs_.close();
  backend_->shutdown();
}

void DVDEngineX::setBackendFactory(BackendFactory factory) { installedFactory() = std::move(factory); }

bool DVDEngineX::Initialize(bool) {
  const bool ok = backend_->initialize();
  // A form may still hold a device of an earlier call: those objects stay
  // alive (retired) until the engine goes.
  for (auto& device : devices_) retired_.push_back(std::move(device));
  // The moved-from entries are null pointers; clearing them lets indexes start at 0 again.
  devices_.clear();
  // Devices are listed even when initialize() failed; only the return value tells the caller.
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

// The image takes the engine as its QObject parent and is deleted with it, unless deleted sooner.
DataDiscImage* DVDEngineX::CreateDataImage() { return new DataDiscImage(*this); }

AudioDiscImage* DVDEngineX::CreateAudioImage() { return new AudioDiscImage(*this); }

bool DVDEngineX::startJob(const void* owner, JobKind kind, bool autoVerify, const Starter& start) {
  std::shared_ptr<core::JobContext> job = jobs_.open();
  if (!job) return false;
  // Set before the starter runs, so the owner is already known to whatever it triggers. When
  // open() refuses, the previous note stays untouched.
  job_ = {owner, kind, autoVerify};
  if (!start(std::make_shared<JobChannel>(*this, std::move(job), kind == JobKind::Erase))) {
    // A starter that fails must give the opened job back, or it would stay open with nothing
    // running.
    jobs_.end();
    return false;
  }
  return true;
}

void DVDEngineX::abortJob(const void* owner) {
  // Owners are compared by address: one image cannot stop another's write, and an erase is not
  // stopped here.
  if (!isJobRunning() || job_.owner != owner || job_.kind != JobKind::Write) return;
  backend_->abort();
}

bool DVDEngineX::confirm(const QString& text) {
  // With no handler connected the answer stays "no". A handler must run directly, before emit
  // returns, to be heard.
  bool answer = false;
  emit ConfirmRequest(text, answer);
  return answer;
}

bool DVDEngineX::fileWarning(const FileProblemInfo& problem) {
  bool goOn = false;
  emit FileWarning(problem, goOn);
  return goOn;
}

}  // namespace vantiro::dvdenginex
