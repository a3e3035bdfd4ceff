#pragma once

#include "vantiro/core/os_version.h"

#include <QString>

namespace vantiro::shell {

// The short name of the Windows version the program runs as: "95", "95OSR2",
// "98", "98SE", "Me", "NT3", "NT4", "2000", "XP", "Vista" or "".
class DetectOsType {
 public:
  // Reads the version afresh on every call.
  QString WindowsName() const;

  static QString windowsNameOf(const core::OsVersion& version);
};

}  // namespace vantiro::shell
