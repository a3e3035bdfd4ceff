/*
 * A null object for EngineBackend: initialize succeeds, so an engine can come up on it, while
 * queries give empty values and requests to start a job are refused.
 */
#pragma once

#include "vantiro/dvdenginex/engine_backend.h"

namespace vantiro::dvdenginex {

// The back end until a real one is installed: no drives, no images, no jobs.
class NoDriveBackend : public EngineBackend {
 public:
  bool initialize() override { return true; }
  QList<DeviceDescription> devices() const override { return {}; }
  MediumState readMedium(int) override { return {}; }
  void eject(int) override {}
  std::optional<ImageContents> readImageFile(const QString&, long) override { return std::nullopt; }
  std::optional<ImageContents> readLastSession(int) override { return std::nullopt; }
  // False tells the caller that no job began: the events object is neither kept nor called, so no
  // final status will follow.
  bool startDataWrite(const DataWriteRequest&, std::shared_ptr<EngineEvents>) override { return false; }
  bool startAudioWrite(const AudioWriteRequest&, std::shared_ptr<EngineEvents>) override { return false; }
  bool startErase(const EraseRequest&, std::shared_ptr<EngineEvents>) override { return false; }
  void abort() override {}
  void shutdown() override {}
};

}  // namespace vantiro::dvdenginex
