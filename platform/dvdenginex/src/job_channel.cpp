#include "job_channel.h"

#include "vantiro/dvdenginex/dvd_engine_x.h"

#include <QThread>

namespace vantiro::dvdenginex {

JobChannel::JobChannel(DVDEngineX& engine, quint64 id, std::shared_ptr<JobShared> shared)
    : engine_(engine), id_(id), shared_(std::move(shared)) {}

void JobChannel::post(std::function<void(DVDEngineX&, quint64)> deliver) {
  // Queued even on the engine's own thread, so a start call returns before
  // the job's first event.
  DVDEngineX* engine = &engine_;
  engine->enqueue([engine, id = id_, deliver = std::move(deliver)] { deliver(*engine, id); });
}

bool JobChannel::ask(std::function<bool(DVDEngineX&, quint64)> deliver) {
  if (QThread::currentThread() == engine_.thread()) return deliver(engine_, id_);

  struct Answer {
    bool done = false;
    bool value = false;
  };
  auto answer = std::make_shared<Answer>();
  post([answer, shared = shared_, deliver = std::move(deliver)](DVDEngineX& engine, quint64 id) {
    const bool value = deliver(engine, id);
    {
      std::lock_guard lock(shared->mutex);
      answer->done = true;
      answer->value = value;
    }
    shared->answered.notify_all();
  });
  std::unique_lock lock(shared_->mutex);
  shared_->answered.wait(lock, [&] { return answer->done || shared_->closing; });
  return answer->done && answer->value;
}

void JobChannel::progress(int totalPercent, int track, int trackPercent, int status) {
  post([=](DVDEngineX& e, quint64 id) { e.onProgress(id, totalPercent, track, trackPercent, status); });
}

bool JobChannel::fileWarning(const FileProblemInfo& problem) {
  return ask([=](DVDEngineX& e, quint64 id) { return e.onFileWarning(id, problem); });
}

bool JobChannel::confirm(const QString& text) {
  return ask([=](DVDEngineX& e, quint64 id) { return e.onConfirm(id, text); });
}

void JobChannel::trackReading(int track, long number, const QString& text) {
  post([=](DVDEngineX& e, quint64 id) { e.onTrackReading(id, track, number, text); });
}

void JobChannel::errorOccurred(const EngineError& error) {
  post([=](DVDEngineX& e, quint64 id) { e.onError(id, error); });
}

void JobChannel::verifyStarted(int fileCount) {
  post([=](DVDEngineX& e, quint64 id) { e.onVerifyStarted(id, fileCount); });
}

void JobChannel::verifyItem(const ImageItem& item, int result, int current, int total) {
  post([=](DVDEngineX& e, quint64 id) { e.onVerifyItem(id, item, result, current, total); });
}

void JobChannel::verifyFinished(int verified, int matched) {
  post([=](DVDEngineX& e, quint64 id) { e.onVerifyFinished(id, verified, matched); });
}

void JobChannel::eraseProgress(int status, int percent) {
  post([=](DVDEngineX& e, quint64 id) { e.onEraseProgress(id, status, percent); });
}

void JobChannel::deviceError(const DeviceErrorInfo& error) {
  post([=](DVDEngineX& e, quint64 id) { e.onDeviceError(id, error); });
}

}  // namespace vantiro::dvdenginex
