#pragma once

#include "vantiro/burndrive/block_source.h"

#include <memory>
#include <mutex>

namespace burn {
struct burn_source;
}

namespace vantiro::burndrive {

// What a libburn source learned while it ran; kept by the writer after
// libburn has freed the source.
struct SourceOutcome {
  bool failed = false;
  BlockSource::Failure failure;
  // Set by the writer when the write is over: libburn's threads may still
  // call the source for a moment, and must not reach the block source then.
  std::mutex lock;
  bool closed = false;
};

// A libburn source reading the block source in order, in large pieces
// (libburn's own fifo, with its thread, more than halves the speed of a file
// write). The caller owns one reference to the result (burn_source_free).
burn::burn_source* makeBurnSource(BlockSource& source, std::shared_ptr<SourceOutcome> outcome);

}  // namespace vantiro::burndrive
