/*
 * Checks the component registry against a temporary file: finding it, registering and
 * unregistering a class with its type library, and answering bad input. Described is not
 * instantiated; its static meta object supplies the class info. No library is loaded here, so the
 * server paths are only strings to store and read back.
 */
#include "vantiro/automation/component_registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>

#include "registry_fixture.h"

using vantiro::automation::ComponentRegistry;

namespace {

// A class described only by class info, like a server's control.
class Described : public QObject {
  Q_OBJECT
  Q_CLASSINFO("ClassID", "{0d4c7f10-1111-4222-8333-944455556601}")
  Q_CLASSINFO("ProgID", "Test.Described.1")
  Q_CLASSINFO("TypeName", "Described Thing")
  Q_CLASSINFO("ThreadingModel", "Apartment")
  Q_CLASSINFO("TypeLibraryID", "{0d4c7f10-1111-4222-8333-944455556602}")
  Q_CLASSINFO("TypeLibraryVersion", "1.0")
  Q_CLASSINFO("TypeLibrary", "DescribedLib")
  Q_CLASSINFO("InterfaceID", "{0d4c7f10-1111-4222-8333-944455556603}")
  Q_CLASSINFO("InterfaceName", "_DDescribed")
};

using AutomationRegistryTest = PrivateRegistry;

// The fixture sets the variable in SetUp, so a location fixed at program start would fail here.
TEST_F(AutomationRegistryTest, DefaultLocationFollowsTheEnvironment) {
  EXPECT_EQ(ComponentRegistry::defaultLocation(), registryFile());
}

TEST_F(AutomationRegistryTest, ClassRoundTrip) {
  const ComponentRegistry registry;
  const QUuid id("{0d4c7f10-1111-4222-8333-944455556601}");
  ASSERT_TRUE(registry.registerClass(Described::staticMetaObject, "/opt/lib/libdescribed.so"));
  ASSERT_TRUE(registry.registerTypeLibrary(Described::staticMetaObject, "/opt/lib/libdescribed.so"));
  EXPECT_EQ(registry.classIdOfProgId("Test.Described.1"), id);
  EXPECT_EQ(registry.serverOf(id), "/opt/lib/libdescribed.so");
  // Ids lose their braces in keys, and the library version forms a level of its own: TypeLib, then
  // the id, then 1.0.
  EXPECT_TRUE(registry.allKeys().contains("TypeLib/0d4c7f10-1111-4222-8333-944455556602/1.0/Name"));
  EXPECT_TRUE(registry.allKeys().contains("Interface/0d4c7f10-1111-4222-8333-944455556603/TypeLib"));

  // Registering again changes nothing.
  const QStringList keys = registry.allKeys();
  ASSERT_TRUE(registry.registerClass(Described::staticMetaObject, "/opt/lib/libdescribed.so"));
  // Comparing the whole list catches a key that was dropped as well as one that was added.
  EXPECT_EQ(registry.allKeys(), keys);

  ASSERT_TRUE(registry.unregisterClass(Described::staticMetaObject));
  ASSERT_TRUE(registry.unregisterTypeLibrary(Described::staticMetaObject));
  EXPECT_TRUE(registry.classIdOfProgId("Test.Described.1").isNull());
  EXPECT_TRUE(registry.serverOf(id).isEmpty());
  // Neither unregister call clears everything by contract; together they must leave no class, type
  // library or interface key behind.
  EXPECT_TRUE(registry.allKeys().isEmpty());
}

TEST_F(AutomationRegistryTest, UnregisteringWhatIsNotThereSucceeds) {
  const ComponentRegistry registry;
  EXPECT_TRUE(registry.unregisterClass(Described::staticMetaObject));
  EXPECT_TRUE(registry.unregisterTypeLibrary(Described::staticMetaObject));
  // Removing nothing must not create the file either.
  EXPECT_FALSE(QFile::exists(registryFile()));
}

TEST_F(AutomationRegistryTest, UnwritableLocationFails) {
  // A folder in the path that is a plain file stops every writer, root too.
  QFile blocker(dir_.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The explicit path replaces the default location. It needs "blocker" to be a folder, so the
  // file cannot be created.
  const ComponentRegistry registry(dir_.filePath("blocker/components.ini"));
  EXPECT_FALSE(registry.registerClass(Described::staticMetaObject, "/x.so"));
  EXPECT_FALSE(registry.registerTypeLibrary(Described::staticMetaObject, "/x.so"));
}

// Keys are separated by slashes, so a ProgID containing one would name a different key. The class
// is registered first, so that a null answer comes from the odd name and not from an empty
// registry.
TEST_F(AutomationRegistryTest, ProgIdCannotReachOtherSections) {
  const ComponentRegistry registry;
  ASSERT_TRUE(registry.registerClass(Described::staticMetaObject, "/x.so"));
  EXPECT_TRUE(registry.classIdOfProgId("").isNull());
  EXPECT_TRUE(registry.classIdOfProgId("Test.Described.1/../Test.Described.1").isNull());
}

}  // namespace

#include "component_registry_test.moc"
