#pragma once

#include "vantiro/core/drive_registry.h"

#include <QList>
#include <QString>

namespace vantiro::testing {

// Test drives only, for as long as it lives: the drive registry sees no real
// drive, and the drives named with use() in the form of VANTIRO_VIRTUAL_DRIVES
// (libburn stdio: file drives with a simulated medium, cuebin: recorders).
// At its end the real drives come back and the test drives are forgotten.
class ScopedTestDrives {
 public:
  ScopedTestDrives() { core::DriveRegistry::setRealDriveSource([] { return QList<core::OpticalDrive>{}; }); }
  ~ScopedTestDrives() {
    core::DriveRegistry::setRealDriveSource({});
    qunsetenv("VANTIRO_VIRTUAL_DRIVES");
    core::DriveRegistry::instance().reload();
  }
  ScopedTestDrives(const ScopedTestDrives&) = delete;
  ScopedTestDrives& operator=(const ScopedTestDrives&) = delete;

  // The registry's drives from now on: `entries`, and no real drive.
  void use(const QString& entries) {
    qputenv("VANTIRO_VIRTUAL_DRIVES", entries.toUtf8());
    core::DriveRegistry::instance().reload();
  }
};

}  // namespace vantiro::testing
