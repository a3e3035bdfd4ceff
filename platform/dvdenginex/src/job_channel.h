#pragma once

#include "vantiro/dvdenginex/engine_backend.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vantiro::dvdenginex {

class DVDEngineX;

// What one job's channel shares between the GUI thread and the back end's
// threads: the lock and signal of the answers the back end waits for.
struct JobShared {
  std::mutex mutex;
  std::condition_variable answered;
  bool closing = false;  // the engine is going away: every wait ends, answering false
};

// The EngineEvents of one job: queues each report to the engine's thread,
// where the engine raises it as an event if the job is still running.
class JobChannel : public EngineEvents {
 public:
  JobChannel(DVDEngineX& engine, quint64 id, std::shared_ptr<JobShared> shared);

  void progress(int totalPercent, int track, int trackPercent, int status) override;
  bool fileWarning(const FileProblemInfo& problem) override;
  bool confirm(const QString& text) override;
  void trackReading(int track, long number, const QString& text) override;
  void errorOccurred(const EngineError& error) override;
  void verifyStarted(int fileCount) override;
  void verifyItem(const ImageItem& item, int result, int current, int total) override;
  void verifyFinished(int verified, int matched) override;
  void eraseProgress(int status, int percent) override;
  void deviceError(const DeviceErrorInfo& error) override;

 private:
  void post(std::function<void(DVDEngineX&, quint64)> deliver);
  bool ask(std::function<bool(DVDEngineX&, quint64)> deliver);

  DVDEngineX& engine_;
  quint64 id_;
  std::shared_ptr<JobShared> shared_;
};

}  // namespace vantiro::dvdenginex
