#pragma once

#include "vantiro/burndrive/medium.h"
#include "vantiro/core/drive_registry.h"

#include <QString>

namespace vantiro::burndrive {

// The medium a stdio: drive pretends to hold: its type and capacity come
// from the registry entry, its state from the record beside the file (the
// registry's state until the first write or erase makes one).
class SimulatedMedium {
 public:
  explicit SimulatedMedium(const core::OpticalDrive& entry);

  MediumInfo info() const;
  DiscState state() const { return state_; }
  // Stores the state in the record; false when the record cannot be written.
  bool setState(DiscState state, QString* error);

  // 2048-byte blocks the file holds.
  std::int64_t fileBlocks() const;

 private:
  core::OpticalDrive entry_;
  int profile_;
  DiscState state_;
};

}  // namespace vantiro::burndrive
