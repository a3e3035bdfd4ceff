#pragma once

namespace vantiro::dvdenginex {

// Turns a count of audio blocks (75 per second) into playing time.
class DiscTimeConverter {
 public:
  void setBlocks(long blocks) { blocks_ = blocks < 0 ? 0 : blocks; }
  long Blocks() const { return blocks_; }
  long Minutes() const;  // whole minutes
  long Seconds() const;  // seconds after the whole minutes
  // Comparable measure of the duration: the block count itself, so two
  // lengths compare exactly even within one second.
  long Length() const { return blocks_; }

 private:
  long blocks_ = 0;
};

}  // namespace vantiro::dvdenginex
