/*
 * Turns the system's version numbers into a short Windows name. WindowsName reads the current
 * version and hands it to windowsNameOf, which decides from its argument alone and returns an
 * empty string for combinations it does not list.
 */
#include "vantiro/shell/detect_os_type.h"

namespace vantiro::shell {

QString DetectOsType::WindowsName() const { return windowsNameOf(core::readOsVersion()); }

QString DetectOsType::windowsNameOf(const core::OsVersion& version) {
  // An empty service pack becomes a null character, which matches none of the letters below.
  const QChar servicePack = version.servicePack.isEmpty() ? QChar() : version.servicePack.front();
  if (version.platformId == 1) {
    if (version.majorVersion != 4) return {};
    switch (version.minorVersion) {
      case 0: return (servicePack == 'B' || servicePack == 'C') ? "95OSR2" : "95";
      case 10: return servicePack == 'A' ? "98SE" : "98";
      case 90: return "Me";
      default: return {};
    }
  }
  if (version.platformId == 2) {
    if (version.majorVersion < 4) return "NT3";
    if (version.majorVersion == 4) return "NT4";
    if (version.majorVersion == 5) {
      if (version.minorVersion == 0) return "2000";
      if (version.minorVersion == 1) return "XP";
      return {};
    }
    if (version.majorVersion == 6) return "Vista";
  }
  return {};
}

}  // namespace vantiro::shell
