#pragma once

#include "vantiro/burndrive/block_source.h"
#include "vantiro/core/job_runner.h"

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
  // Set by close() when the write is over: libburn's threads may still
  // call the source for a moment, and must not reach the block source then.
  std::mutex lock;
  bool closed = false;
  // Reads the next piece of the block source while libburn takes this one.
  core::JobThread reader;

  // Called by the writer when the write is over; afterwards nothing reads
  // the block source any more.
  void close();
};

// A libburn source reading the block source in order, in large pieces, the
// next one read ahead (libburn's own fifo, with its thread, more than halves
// the speed of a file write). The caller owns one reference to the result
// (burn_source_free) and closes the outcome before it lets go of it.
burn::burn_source* makeBurnSource(BlockSource& source, std::shared_ptr<SourceOutcome> outcome);

}  // namespace vantiro::burndrive
