#pragma once

#include "vantiro/core/job_runner.h"
#include "vantiro/dvdenginex/engine_backend.h"

#include <memory>

namespace vantiro::dvdenginex {

class DVDEngineX;

// The EngineEvents of one job: hands each report to the engine's job runner,
// which raises it as the engine's event on the engine's thread while the job
// still runs. A write ends at its first final Progress, an erase at its first
// final EraseProgress.
class JobChannel : public EngineEvents {
 public:
  JobChannel(DVDEngineX& engine, std::shared_ptr<core::JobContext> job, bool erase);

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
  DVDEngineX& engine_;
  std::shared_ptr<core::JobContext> job_;
  bool erase_;
};

}  // namespace vantiro::dvdenginex
