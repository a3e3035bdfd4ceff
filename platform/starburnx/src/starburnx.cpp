/*
 * Hands out engine, burner and grabber objects made by whichever factory is installed, and falls
 * back to ones that list no drives and refuse jobs with NoDrive. The slot holding the factory is
 * shared and guarded by a mutex; the create functions take their own reference under the lock and
 * call the factory after releasing it.
 */
#include "vantiro/starburnx/starburnx.h"

#include <mutex>

namespace vantiro::starburnx {

StarBurnError::StarBurnError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

// The cast keeps the division in floating point, so 2770 gives factor 2.0 and 4155 gives 3.0.
StarBurnSpeed speedOf(int kbPerSecond) {
  return {kbPerSecond, static_cast<double>(kbPerSecond) / kDvdSpeedFactorKB};
}

QString tooSmallText(qint64 neededBlocks, qint64 freeBlocks) {
  return QStringLiteral("The folder needs %1 blocks; the disc holds %2.").arg(neededBlocks).arg(freeBlocks);
}

// Stores the number before throwing, so LastError() still tells the reason once the caller has
// caught the exception.
void StarBurnDvdVideoBurner::fail(int number, const QString& description) {
  lastError_ = number;
  throw StarBurnError(number, description);
}

namespace {

const QString kNoRecorder = QStringLiteral("No recorder is available.");

// The kit until a back end is installed: no drives.
class NoDriveEngine : public StarBurnXEngine {
 public:
  using StarBurnXEngine::StarBurnXEngine;
  StarBurnDriveList Drives() override { return {}; }
  void RefreshDrives() override {}
  void Shutdown() override {}
};

class NoDriveBurner : public StarBurnDvdVideoBurner {
 public:
  using StarBurnDvdVideoBurner::StarBurnDvdVideoBurner;
  void Burn(bool, const QString&, const QString&, const QString&) override { fail(ErrorNumber::NoDrive, kNoRecorder); }
  void Abort() override {}
};

class NoDriveGrabber : public StarBurnDataGrabber {
 public:
  using StarBurnDataGrabber::StarBurnDataGrabber;
  void Grab(int, const QString&) override { throw StarBurnError(ErrorNumber::NoDrive, kNoRecorder); }
};

std::mutex factoryMutex;
// Returns a reference into shared state, so callers must hold factoryMutex while they use it.
std::shared_ptr<StarBurnXFactory>& factorySlot() {
  static std::shared_ptr<StarBurnXFactory> factory;
  return factory;
}

}  // namespace

void setFactory(std::shared_ptr<StarBurnXFactory> factory) {
  std::lock_guard lock(factoryMutex);
  factorySlot() = std::move(factory);
}

std::shared_ptr<StarBurnXFactory> installedFactory() {
  std::lock_guard lock(factoryMutex);
  return factorySlot();
}

StarBurnXEngine* StarBurnXEngine::create(QObject* parent) {
  if (auto factory = installedFactory()) {
    // A factory may return null to decline; the fallback below then keeps create from returning
    // null.
    if (auto* engine = factory->createEngine(parent)) return engine;
  }
  return new NoDriveEngine(parent);
}

StarBurnDvdVideoBurner* StarBurnDvdVideoBurner::create(QObject* parent) {
  if (auto factory = installedFactory()) {
    if (auto* burner = factory->createDvdVideoBurner(parent)) return burner;
  }
  return new NoDriveBurner(parent);
}

StarBurnDataGrabber* StarBurnDataGrabber::create(QObject* parent) {
  if (auto factory = installedFactory()) {
    if (auto* grabber = factory->createDataGrabber(parent)) return grabber;
  }
  return new NoDriveGrabber(parent);
}

}  // namespace vantiro::starburnx
