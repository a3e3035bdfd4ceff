/*
 * Answers questions about one drive, which the back end knows by its index, from a medium state
 * read on first need and then kept. The queries about the disc share that state through medium(),
 * so a changed disc goes unnoticed until RefreshDisc() reads again or Eject() drops it. Erasing
 * runs as an engine job and leaves the kept state as it was.
 */
#include "vantiro/dvdenginex/disc_device.h"

#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"

namespace vantiro::dvdenginex {

DiscDevice::DiscDevice(DVDEngineX& engine, int index, DeviceDescription description)
    : engine_(engine), index_(index), description_(std::move(description)) {}

const MediumState& DiscDevice::medium() {
  if (!medium_) medium_ = engine_.backend().readMedium(index_);
  return *medium_;
}

bool DiscDevice::RefreshDisc(bool) {
  medium_ = engine_.backend().readMedium(index_);
  return medium_->info.MediaType != MediaType::None;
}

DiscMediaInfo DiscDevice::MediaInfo() { return medium().info; }

long DiscDevice::FreeBlocks(bool dataBlocks) {
  const MediumState& state = medium();
  if (state.info.MediaType == MediaType::None) return 0;
  return dataBlocks ? state.freeDataBlocks : state.freeAudioBlocks;
}

bool DiscDevice::SupportsDiscType(long code) const { return description_.supportedDiscTypes.contains(code); }

short DiscDevice::WriteSpeedCount() { return static_cast<short>(medium().writeSpeeds.size()); }

long DiscDevice::WriteSpeed(short index) {
  const QList<long>& speeds = medium().writeSpeeds;
  // An index out of range gives 0, which SpeedFactor() turns into 0.0.
  return index >= 0 && index < speeds.size() ? speeds[index] : 0;
}

double DiscDevice::SpeedFactor(long speed) { return speedFactorFor(medium().info.MediaType, speed); }

void DiscDevice::Eject() {
  engine_.backend().eject(index_);
  medium_.reset();
}

bool DiscDevice::Erase(bool quick, long argument) {
  EraseRequest request{index_, quick, argument};
  // Capturing by reference is enough, since startJob() calls the starter before it returns.
  return engine_.startJob(this, DVDEngineX::JobKind::Erase, false, [&](std::shared_ptr<EngineEvents> events) {
    return engine_.backend().startErase(request, std::move(events));
  });
}

}  // namespace vantiro::dvdenginex
