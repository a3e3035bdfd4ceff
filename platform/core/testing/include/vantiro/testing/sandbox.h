#pragma once

#include <QDir>
#include <QString>

namespace vantiro::testing {

// The private folder the test runner gives each test case (settings, temp
// root and registry file live below it). Wiping it gives the case a first
// start: no settings, no temp root, no registry file.
inline QString sandboxPath() { return qEnvironmentVariable("VANTIRO_TEST_SANDBOX"); }

inline void resetSandbox() {
  const QString box = sandboxPath();
  if (box.isEmpty()) return;
  QDir(box).removeRecursively();
  QDir().mkpath(box);
}

}  // namespace vantiro::testing
