/*
 * Checks the Windows name derived from a version's platform, major and minor numbers and service
 * pack. One test passes versions straight to windowsNameOf; the other replaces the version source
 * and asks the same object again. An empty name stands for a version without an entry.
 */
#include "vantiro/shell/detect_os_type.h"

#include <gtest/gtest.h>

using vantiro::core::OsVersion;
using vantiro::shell::DetectOsType;

TEST(DetectOsType, MapsEveryVersionOfTheTable) {
  struct Case { OsVersion version; const char* name; };
  // The service pack text matters on platform 1 only for certain letters: "B" turns 4.0 into
  // 95OSR2 but leaves 4.10 as 98. On platform 2 the minor number decides within major 5, but not
  // within 3, 4 or 6.
  const Case cases[] = {
      {{1, 4, 0, ""}, "95"},       {{1, 4, 0, "B"}, "95OSR2"},   {{1, 4, 0, "C"}, "95OSR2"},
      {{1, 4, 0, "A"}, "95"},      {{1, 4, 10, ""}, "98"},       {{1, 4, 10, "A"}, "98SE"},
      {{1, 4, 10, "B"}, "98"},     {{1, 4, 90, ""}, "Me"},       {{1, 4, 50, ""}, ""},
      {{1, 5, 0, ""}, ""},         {{1, 3, 10, "A"}, ""},        {{2, 3, 51, ""}, "NT3"},
      {{2, 0, 0, ""}, "NT3"},      {{2, 4, 0, ""}, "NT4"},       {{2, 4, 7, ""}, "NT4"},
      {{2, 5, 0, ""}, "2000"},     {{2, 5, 1, "Service Pack 3"}, "XP"}, {{2, 5, 2, ""}, ""},
      {{2, 5, 9, ""}, ""},         {{2, 6, 0, ""}, "Vista"},     {{2, 6, 1, ""}, "Vista"},
      {{2, 6, 3, ""}, "Vista"},    {{2, 7, 0, ""}, ""},          {{2, 10, 0, ""}, ""},
      {{0, 0, 0, ""}, ""},         {{3, 6, 1, ""}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectOsType::windowsNameOf(c.version), QString(c.name))
        << c.version.platformId << " " << c.version.majorVersion << "." << c.version.minorVersion << " "
        << c.version.servicePack.toStdString();
  }
}

TEST(DetectOsType, ReadsTheVersionSourceOnEveryCall) {
  const DetectOsType osType;
  EXPECT_EQ(osType.WindowsName(), "Vista");  // Linux reports NT 6.1
  vantiro::core::ScopedOsVersionSource xp([] { return OsVersion{2, 5, 1, ""}; });
  EXPECT_EQ(osType.WindowsName(), "XP");
  // Replaces the source above it while both are in scope; an all-zero version must give an empty
  // name, not the earlier "XP".
  vantiro::core::ScopedOsVersionSource failed([] { return OsVersion{}; });
  EXPECT_EQ(osType.WindowsName(), "");
}
