/*
 * Checks that the reported system version stays at 6.1 on platform 2 except while a scoped source
 * replaces it, and that twips become pixels at 15 to one, with ties going to the even neighbour.
 */
#include "vantiro/core/os_version.h"
#include "vantiro/core/twips.h"

#include <gtest/gtest.h>

using namespace vantiro::core;

TEST(OsVersion, ReportsNt61UnlessASourceIsInstalled) {
  const OsVersion reported = readOsVersion();
  EXPECT_EQ(reported.platformId, 2u);
  EXPECT_EQ(reported.majorVersion, 6u);
  EXPECT_EQ(reported.minorVersion, 1u);
  {
    ScopedOsVersionSource scoped([] { return OsVersion{1, 4, 10, "A"}; });
    EXPECT_EQ(readOsVersion().minorVersion, 10u);
    EXPECT_EQ(readOsVersion().servicePack, "A");
  }
  EXPECT_EQ(readOsVersion().majorVersion, 6u);
}

TEST(Twips, ConvertAtFifteenPerPixelRoundingHalvesToEven) {
  EXPECT_EQ(roundHalfEven(2.5), 2.0);
  EXPECT_EQ(roundHalfEven(3.5), 4.0);
  EXPECT_EQ(roundHalfEven(-2.5), -2.0);
  EXPECT_EQ(roundHalfEven(2.4999), 2.0);
  EXPECT_EQ(twipsToPixels(11550), 770);
  // 400 / 15 is 26.67, which rounds to 27; going back gives 27 * 15 = 405, so a round trip need
  // not return the starting value.
  EXPECT_EQ(twipsToPixels(400), 27);
  EXPECT_EQ(twipsToPixels(22.5), 2);  // 1.5 px
  EXPECT_EQ(twipsToPixels(37.5), 2);  // 2.5 px
  EXPECT_EQ(pixelsToTwips(27), 405.0);
}
