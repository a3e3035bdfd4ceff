/*
 * Checks how stored text is read as booleans and numbers, then how the settings store keeps such
 * text in an ini file by section and key. The store tests start from a reset sandbox, so no saved
 * value carries over from one to the next.
 */
#include "vantiro/core/settings_store.h"
#include "vantiro/core/stored_text.h"

#include <gtest/gtest.h>

#include "vantiro/testing/sandbox.h"

using namespace vantiro::core;

TEST(StoredText, BooleansFollowTheStoredRules) {
  // Letter case and surrounding blanks do not matter for the words. A number is true unless it is
  // zero, so 2.5 is true and 0.0 false; "1,5" is no number because only a point separates
  // decimals.
  struct Case { const char* text; std::optional<bool> value; };
  const Case cases[] = {
      {"True", true}, {"FALSE", false}, {"true", true}, {" False ", false}, {"1", true},
      {"-1", true},   {"0", false},     {"2.5", true}, {"0.0", false},     {"yes", std::nullopt},
      {"", std::nullopt}, {"Tru", std::nullopt}, {"1,5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseStoredBool(c.text), c.value) << c.text;
}

TEST(StoredText, NumbersAndSinglesRoundTrip) {
  EXPECT_EQ(parseStoredNumber(" 11550 "), 11550.0);
  EXPECT_EQ(parseStoredNumber("400.5"), 400.5);
  EXPECT_EQ(parseStoredNumber("abc"), std::nullopt);
  // Common number parsers accept "nan"; here it counts as unreadable, so no caller gets a value
  // that compares unequal to itself.
  EXPECT_EQ(parseStoredNumber("nan"), std::nullopt);
  EXPECT_EQ(formatStoredSingle(11550.f), "11550");
  EXPECT_EQ(formatStoredSingle(-45.f), "-45");
  // The text must carry enough digits to give back the same float: 1e7f + 1 is 10000001, which six
  // significant digits would turn into 10000000.
  for (float v : {400.f, 12345.67f, 0.1f, 1e7f + 1.f}) {
    EXPECT_EQ(static_cast<float>(*parseStoredNumber(formatStoredSingle(v))), v);
  }
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { vantiro::testing::resetSandbox(); }
};

TEST_F(SettingsStoreTest, KeepsTextPerSectionInTheUsersIniFile) {
  SettingsStore store;
  EXPECT_TRUE(store.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
  EXPECT_TRUE(store.fileName().endsWith("Vantiro Video Converter.ini"));

  EXPECT_EQ(store.getSetting("Settings", "runMode", "video_converter"), "video_converter");
  store.saveSetting("Settings", "runMode", "audio_converter");
  store.saveSetting("FileSystem", "ISO9660-Joliet-UDF Bridge  All of it", "True");
  store.saveSetting("Settings", "BrowserLastPath", "/home/a, b/c");

  // The first store is still alive here, so its writes must be visible without waiting for it to
  // be destroyed.
  SettingsStore again;  // a second instance reads what the first wrote
  EXPECT_EQ(again.getSetting("Settings", "runMode"), "audio_converter");
  EXPECT_TRUE(again.getBool("FileSystem", "ISO9660-Joliet-UDF Bridge  All of it", false));
  EXPECT_FALSE(again.contains("Settings", "ISO9660-Joliet-UDF Bridge  All of it"));
  EXPECT_EQ(again.getSetting("Settings", "BrowserLastPath"), "/home/a, b/c");
}

TEST_F(SettingsStoreTest, UnreadableValuesGiveDefaultsOrNothing) {
  SettingsStore store;
  store.saveSetting("Settings", "Cache", "maybe");
  store.saveSetting("Settings", "MainTop", "abc");
  // This parses as a double but lies far beyond the largest float, about 3.4e38, so getSingle must
  // reject it.
  store.saveSetting("Settings", "MainLeft", "1e300");
  // Asking with both defaults shows that an unreadable boolean follows the caller's default and
  // not a fixed value.
  EXPECT_TRUE(store.getBool("Settings", "Cache", true));
  EXPECT_FALSE(store.getBool("Settings", "Cache", false));
  EXPECT_TRUE(store.getBool("Settings", "Missing", true));
  // Unlike getBool, getSingle gives nothing for a value that is present but unreadable; its
  // default serves only a missing one, as MainWidth shows.
  EXPECT_EQ(store.getSingle("Settings", "MainTop", 400.f), std::nullopt);
  EXPECT_EQ(store.getSingle("Settings", "MainLeft", 400.f), std::nullopt);
  EXPECT_EQ(store.getSingle("Settings", "MainWidth", 11550.f), 11550.f);
  store.saveSingle("Settings", "MainWidth", 9000.5f);
  EXPECT_EQ(store.getSetting("Settings", "MainWidth"), "9000.5");
  store.saveBool("Settings", "Cache", true);
  EXPECT_EQ(store.getSetting("Settings", "Cache"), "True");
}
