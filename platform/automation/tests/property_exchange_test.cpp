/*
 * Checks saving and loading through a property bag: a full round trip, an empty bag, and bytes
 * that are not a bag.
 */
#include "vantiro/automation/property_exchange.h"

#include <gtest/gtest.h>

using vantiro::automation::makeVersion;
using vantiro::automation::PropertyExchange;

TEST(AutomationPropertyExchange, SaveThenLoadKeepsValuesAndVersion) {
  PropertyExchange save = PropertyExchange::forSave();
  std::uint32_t version = makeVersion(1, 0);
  // The saved value is the opposite of the default, so an entry lost on the way would load as true
  // and be noticed.
  bool flag = false;
  save.exchangeVersion(version);
  save.exchange("Flag", flag, true);

  QVariantMap bag;
  ASSERT_TRUE(PropertyExchange::deserialize(PropertyExchange::serialize(save.bag()), &bag));
  PropertyExchange load = PropertyExchange::forLoad(bag);
  std::uint32_t loadedVersion = 0;
  bool loaded = true;
  load.exchangeVersion(loadedVersion);
  load.exchange("Flag", loaded, true);
  // The major number sits in the upper 16 bits, so version 1.0 is 0x00010000.
  EXPECT_EQ(loadedVersion, 0x00010000u);
  EXPECT_FALSE(loaded);
}

TEST(AutomationPropertyExchange, MissingEntriesLoadAsDefaults) {
  PropertyExchange load = PropertyExchange::forLoad({});
  bool flag = false;
  std::uint32_t version = makeVersion(1, 0);
  load.exchange("Flag", flag, true);
  load.exchangeVersion(version);
  EXPECT_TRUE(flag);
  EXPECT_EQ(version, makeVersion(1, 0));
}

TEST(AutomationPropertyExchange, ForeignBytesAreRefused) {
  QVariantMap bag{{"kept", 1}};
  EXPECT_FALSE(PropertyExchange::deserialize(QByteArray(), &bag));
  EXPECT_FALSE(PropertyExchange::deserialize(QByteArray("not a property bag at all"), &bag));
  QByteArray cut = PropertyExchange::serialize({{"Flag", true}});
  // The magic number at the front stays intact, so this gets past the first check and fails on the
  // stream status instead.
  cut.chop(3);
  EXPECT_FALSE(PropertyExchange::deserialize(cut, &bag));
  // The earlier content must survive all three refusals.
  EXPECT_EQ(bag.value("kept").toInt(), 1);
}
