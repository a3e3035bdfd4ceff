/*
 * Drives the whole path with a real server library: the register tool writes the registry in a
 * child process, then this process looks the class up, loads the library, uses the object and
 * unloads it. The child inherits the environment, so both sides share the fixture's registry file.
 * VANTIRO_BIN_DIR must name the folder that holds the tool and the test server.
 */
#include "vantiro/automation/create_object.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QWidget>

#include "registry_fixture.h"
#include "vantiro/automation/class_factory.h"
#include "vantiro/automation/server_exports.h"
#include "vantiro/automation/type_info.h"

namespace va = vantiro::automation;

namespace {

// A test raises inCall just around a call, so seenInCall counts the events delivered before that
// call returned. A queued event would reach seen later without being counted.
class EventRecorder : public QObject {
  Q_OBJECT
 public slots:
  void record(int value) {
    seen.append(value);
    if (inCall) ++seenInCall;
  }

 public:
  bool inCall = false;
  int seenInCall = 0;
  QList<int> seen;
};

constexpr char kServer[] = "automation_test_server.so";

class AutomationCreateObjectTest : public PrivateRegistry {
 protected:
  // Runs the register tool as the set-up would.
  int regsvr(const QStringList& arguments) {
    QProcess tool;
    tool.start(qEnvironmentVariable("VANTIRO_BIN_DIR") + "/vantiro-regsvr", arguments);
    // Also false when the tool could not be started. The answer -1 is none of the tool's own exit
    // codes.
    if (!tool.waitForFinished(30000)) return -1;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  }
  // RTLD_NOLOAD gives a handle only if the library is already in the process. That handle still
  // adds a reference, which must be closed again or the check itself would keep the library
  // loaded.
  bool serverLoaded() const {
    void* handle = dlopen(QFile::encodeName(serverPath(kServer)).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }
};

TEST_F(AutomationCreateObjectTest, RegisterCreateCallUnregister) {
  ASSERT_EQ(regsvr({serverPath(kServer)}), 0);
  // Registering twice must succeed, as when a set-up is run again.
  ASSERT_EQ(regsvr({serverPath(kServer)}), 0);
  EXPECT_EQ(va::ComponentRegistry().serverOf(QUuid("{5b0c44a2-8d7e-4a34-9c1e-0f3b2a6d7e01}")), serverPath(kServer));

  QObject* object = nullptr;
  ASSERT_EQ(va::createObject(QStringLiteral("VantiroTest.Counter.1"), nullptr, &object), va::S_OK);
  ASSERT_NE(object, nullptr);
  EXPECT_NE(qobject_cast<QWidget*>(object), nullptr);
  // The expected numbers are the class info entries of SampleCounter in the test server. Changed
  // is declared as an event, so it is looked up through eventDispidOf.
  EXPECT_EQ(va::dispidOf(*object->metaObject(), u"Add"), 7);
  EXPECT_EQ(va::dispidOf(*object->metaObject(), u"Total"), 3);
  EXPECT_EQ(va::dispidOf(*object->metaObject(), u"Missing"), va::kDispidUnknown);
  EXPECT_EQ(va::eventDispidOf(*object->metaObject(), u"Changed"), 1);
  EXPECT_EQ(va::helpStringOf(*object->metaObject(), u"Add"), "method Add");
  EXPECT_EQ(va::memberOfDispid(*object->metaObject(), 7), "Add");

  // Called by name; the event arrives through a direct connection, before
  // the call returns.
  EventRecorder recorder;
  // The server's class is unknown at compile time, so the connection has to go by signature
  // strings.
  ASSERT_TRUE(QObject::connect(object, SIGNAL(Changed(int)), &recorder, SLOT(record(int))));
  int result = 0;
  recorder.inCall = true;
  // The object lives in this thread, so invokeMethod calls it directly and result is filled on
  // return.
  ASSERT_TRUE(QMetaObject::invokeMethod(object, "Add", Q_RETURN_ARG(int, result), Q_ARG(int, 5)));
  recorder.inCall = false;
  EXPECT_EQ(result, 5);
  // The counter starts at 0, so adding 5 must show as 5 in the return value, the event and the
  // property alike.
  EXPECT_EQ(recorder.seen, QList<int>{5});
  EXPECT_EQ(recorder.seenInCall, 1);
  EXPECT_EQ(object->property("Total").toInt(), 5);

  // The library stays while its object lives, and goes when asked after.
  va::freeUnusedLibraries();
  EXPECT_TRUE(serverLoaded());
  // The destructor's code is inside the library, so the object has to go before the library does.
  // Its destroyed signal also releases the lock that held the library above.
  delete object;
  va::freeUnusedLibraries();
  EXPECT_EQ(va::loadedServerCount(), 0);
  // The count covers only the map; this asks the loader, and would catch a reference left open
  // elsewhere.
  EXPECT_FALSE(serverLoaded());

  ASSERT_EQ(regsvr({"-u", serverPath(kServer)}), 0);
  // object still holds the deleted address here, so the null check below proves that the failing
  // call cleared it.
  EXPECT_EQ(va::createObject(QStringLiteral("VantiroTest.Counter.1"), nullptr, &object), va::REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_TRUE(va::ComponentRegistry().allKeys().isEmpty());
  // Unregistering what is already gone succeeds too.
  EXPECT_EQ(regsvr({"-u", serverPath(kServer)}), 0);
}

TEST_F(AutomationCreateObjectTest, ObjectBelongsToItsParent) {
  ASSERT_EQ(regsvr({serverPath(kServer)}), 0);
  QPointer<QObject> object;
  {
    QWidget window;
    QObject* made = nullptr;
    ASSERT_EQ(va::createObject(QStringLiteral("VantiroTest.Counter.1"), &window, &made), va::S_OK);
    EXPECT_EQ(made->parent(), &window);
    object = made;
    // The window's child is alive, so the library must survive this call.
    va::freeUnusedLibraries();
    EXPECT_EQ(va::loadedServerCount(), 1);
  }
  // Leaving the block destroyed the window and with it the child, which QPointer shows by turning
  // null. That also released the lock, so the next call may unload.
  EXPECT_TRUE(object.isNull());
  va::freeUnusedLibraries();
  EXPECT_EQ(va::loadedServerCount(), 0);
}

TEST_F(AutomationCreateObjectTest, FailuresAreAnswered) {
  // A non-null start value that is not dereferenced; it shows that a failed call sets the pointer
  // to null.
  QObject* object = reinterpret_cast<QObject*>(0x1);
  EXPECT_EQ(va::createObject(QStringLiteral("Nobody.Here.1"), nullptr, &object), va::REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);

  // A registered class whose library is gone.
  void* handle = dlopen(QFile::encodeName(serverPath(kServer)).constData(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  ASSERT_NE(getClassObject, nullptr);
  void* factory = nullptr;
  const QUuid counter("{5b0c44a2-8d7e-4a34-9c1e-0f3b2a6d7e01}");
  // Differs from the counter's id in the last byte only, 01 against ff.
  const QUuid unknown("{5b0c44a2-8d7e-4a34-9c1e-0f3b2a6d7eff}");
  EXPECT_EQ(getClassObject(&unknown, &va::kIID_IClassFactory, &factory), va::CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(getClassObject(&counter, &counter, &factory), va::E_NOINTERFACE);
  EXPECT_EQ(getClassObject(&counter, &va::kIID_IClassFactory, nullptr), va::E_POINTER);
  ASSERT_EQ(getClassObject(&counter, &va::kIID_IClassFactory, &factory), va::S_OK);
  QObject outer;
  EXPECT_EQ(static_cast<va::ClassFactory*>(factory)->CreateInstance(&outer, nullptr, &object),
            va::CLASS_E_NOAGGREGATION);
  // A server lock keeps the library, as an object would.
  auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
  // The refused aggregation above made no object, so it must not have left a lock.
  EXPECT_EQ(canUnload(), va::S_OK);
  static_cast<va::ClassFactory*>(factory)->LockServer(true);
  EXPECT_EQ(canUnload(), va::S_FALSE);
  static_cast<va::ClassFactory*>(factory)->LockServer(false);
  EXPECT_EQ(canUnload(), va::S_OK);
  dlclose(handle);

  ASSERT_EQ(regsvr({serverPath(kServer)}), 0);
  QFile registry(registryFile());
  ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
  QByteArray text = registry.readAll();
  registry.close();
  // Edits the stored path in place, leaving the class registered. The new path is absolute, so it
  // is the existence check in loadServer that answers, before dlopen is tried.
  text.replace(QFile::encodeName(serverPath(kServer)), "/nonexistent/server.so");
  ASSERT_TRUE(registry.open(QIODevice::WriteOnly | QIODevice::Truncate));
  registry.write(text);
  registry.close();
  EXPECT_EQ(va::createObject(QStringLiteral("VantiroTest.Counter.1"), nullptr, &object), va::CO_E_DLLNOTFOUND);
}

// Covers three ways to be refused: no library named, a file that does not exist, and a library
// that is not a component server. Only a non-zero code is required, not a particular one.
TEST_F(AutomationCreateObjectTest, ToolRefusesWhatIsNotAServer) {
  EXPECT_NE(regsvr({}), 0);
  EXPECT_NE(regsvr({"/nonexistent/server.so"}), 0);
  EXPECT_NE(regsvr({qEnvironmentVariable("VANTIRO_BIN_DIR") + "/libvantiro_automation.so"}), 0);
}

}  // namespace

#include "create_object_test.moc"
