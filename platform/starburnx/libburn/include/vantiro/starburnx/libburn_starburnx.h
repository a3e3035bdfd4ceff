#pragma once

#include "vantiro/starburnx/starburnx.h"

#include <cstdint>
#include <functional>
#include <memory>

// The kit over the shared libburn drive layer and the DVD-Video layout of the
// mastering library. Drives are the drive registry's optical and stdio:
// drives in its order, with its letters. Burn and Grab run their drive work
// on the job runner's worker and wait in a local loop that holds user input.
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

  StarBurnXEngine* createEngine(QObject* parent) override;
  StarBurnDvdVideoBurner* createDvdVideoBurner(QObject* parent) override;
  StarBurnDataGrabber* createDataGrabber(QObject* parent) override;

 private:
  ReadFailure readFailure_;
};

}  // namespace vantiro::starburnx
