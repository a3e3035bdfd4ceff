#pragma once

#include "vantiro/dvdenginex/disc_media_info.h"
#include "vantiro/dvdenginex/engine_backend.h"

#include <QString>
#include <optional>

namespace vantiro::dvdenginex {

class DVDEngineX;

// One drive of the engine (DVDEngineX::Device). Owned by its engine.
class DiscDevice {
 public:
  DiscDevice(DVDEngineX& engine, int index, DeviceDescription description);

  bool IsWriter() const { return description_.isWriter; }
  bool IsAudioWriter() const { return description_.isAudioWriter; }
  QString DisplayName() const { return description_.displayName; }  // begins with the drive letter
  QString DriveLetter() const { return description_.letter; }

  // Re-reads the loaded disc; MediaInfo and FreeBlocks report what it found.
  bool RefreshDisc(bool flag);
  DiscMediaInfo MediaInfo();
  // Free blocks of the loaded disc: 2048-byte blocks when dataBlocks, else
  // audio blocks (1/75 s); 0 with no disc or a full one.
  long FreeBlocks(bool dataBlocks);
  bool SupportsDiscType(long code) const;

  // The speeds the loaded disc can be written at (as of the last refresh).
  short WriteSpeedCount();
  long WriteSpeed(short index);  // kB/s; 0 for an index out of range
  double SpeedFactor(long speed);      // e.g. 7056 kB/s on a CD gives 40

  void Eject();

  long EraseArgument() const { return description_.eraseArgument; }
  // Starts erasing the loaded disc; true when started. The engine then raises
  // EraseProgress (ending with status 2 or 3) and DeviceErrorRaised.
  bool Erase(bool quick, long argument);

  int index() const { return index_; }

 private:
  const MediumState& medium();

  DVDEngineX& engine_;
  int index_;
  DeviceDescription description_;
  std::optional<MediumState> medium_;
};

}  // namespace vantiro::dvdenginex
