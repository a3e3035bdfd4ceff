#pragma once

#include "vantiro/starburnx/starburnx.h"

#include <cstdint>
#include <functional>
#include <memory>

// The kit over the shared libburn drive layer and the DVD-Video layout of the
// mastering library. Drives are the drive registry's optical and stdio:
// drives in its order, with its letters. Burn and Grab run their drive work
// on the job runner's worker and wait in a local loop that holds user input.
namespace vantiro::burndrive {
struct OperationStatus;
}

namespace vantiro::starburnx {

// Bit of a disc-type mask for an MMC profile number (0 for unknown ones).
quint32 discTypeBitOfProfile(int profile);

class LibburnStarBurnX : public StarBurnXFactory {
 public:
  // A read of blocks [lba, lba + count) that the seam says fails. Tests use
  // it to make chosen blocks unreadable; empty: every read goes to the drive.
  using ReadFailure = std::function<bool(std::int64_t lba, std::int32_t count)>;
  void setReadFailure(ReadFailure failure) { readFailure_ = std::move(failure); }
  const ReadFailure& readFailure() const { return readFailure_; }

  // A read of blocks [lba, lba + count) of a burn's image, of `blocks` in
  // all, that the seam says to hold: it waits until the burn, aborted, has
  // answered a status with a stop and the drive has reported the next one,
  // so that an Abort lands while the drive is at a known block. Only the first such read is held. Empty: no
  // read waits.
  using BurnHold = std::function<bool(std::int64_t lba, std::int32_t count, std::int64_t blocks)>;
  void setBurnHold(BurnHold hold) { burnHold_ = std::move(hold); }
  // Each status the drive reports during a burn passes through the seam,
  // which may change it, before the burn and the drive act on it: tests
  // script the drive's phases. Empty: the drive's own statuses.
  using StatusSeam = std::function<void(burndrive::OperationStatus&)>;
  void setStatusSeam(StatusSeam seam) { statusSeam_ = std::move(seam); }

  StarBurnXEngine* createEngine(QObject* parent) override;
  StarBurnDvdVideoBurner* createDvdVideoBurner(QObject* parent) override;
  StarBurnDataGrabber* createDataGrabber(QObject* parent) override;

 private:
  ReadFailure readFailure_;
  BurnHold burnHold_;
  StatusSeam statusSeam_;
};

}  // namespace vantiro::starburnx
