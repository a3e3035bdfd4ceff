// Registration of libmorvecast.so, each step in a child process with a
// private component registry, as the set-up and the program would do it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include "vantiro/automation/component_registry.h"
#include "vantiro/automation/create_object.h"
#include "vantiro/automation/server_exports.h"
#include "vantiro/automation/type_info.h"

namespace va = vantiro::automation;

namespace {

constexpr char kProgId[] = "MORVECAST.morvecastCtrl.1";
// Names the environment variable that carries the step from the parent test to the child process.
constexpr char kChildEnv[] = "MORVECAST_TEST_CHILD_STEP";

QString binDir() { return qEnvironmentVariable("VANTIRO_BIN_DIR"); }
QString library() { return binDir() + "/libmorvecast.so"; }

class MorvecastRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Only a path: no file is there until a child or the tool writes one. Each test therefore
    // starts with an empty registry.
    registry_ = dir_.filePath("components.ini");
  }

  // Runs one step of the child below in a fresh process; its exit code.
  int child(const char* step) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The registry path is set in the child's environment alone, so neither this process nor the
    // machine's own registry is touched.
    env.insert("VANTIRO_COMPONENT_REGISTRY", registry_);
    env.insert(kChildEnv, step);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The test program starts itself. The filter picks just the step test, and the other option is
    // needed because its DISABLED_ prefix would keep it from running.
    process.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_also_run_disabled_tests", "--gtest_filter=MorvecastRegistrationChild.DISABLED_Step"});
    if (!process.waitForFinished(60000)) return -1;
    const QByteArray output = process.readAll();
    // A child that ran no test would also end with 0.
    const bool ran = output.contains("[  PASSED  ] 1 test");
    // All three are needed: a crash shows in the exit status, a failed check in the exit code, and
    // a filter that matched nothing only in the missing summary line. The child's output goes into
    // the failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !ran) {
      ADD_FAILURE() << "child step " << step << ":\n" << output.constData();
      return -1;
    }
    return 0;
  }
  int regsvr(const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTIRO_COMPONENT_REGISTRY", registry_);
    tool.setProcessEnvironment(env);
    tool.start(binDir() + "/vantiro-regsvr", arguments);
    if (!tool.waitForFinished(60000)) return -1;
    // A crash becomes -1, so it can't be mistaken for an exit code of the tool.
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  }
  // Reads through a new ComponentRegistry on each call, after the process that wrote the entries
  // has ended.
  QStringList keys() const { return va::ComponentRegistry(registry_).allKeys(); }

  QTemporaryDir dir_;
  QString registry_;
};

TEST_F(MorvecastRegistrationTest, RoundTripThroughTheExports) {
  // The second registration over the first must succeed too, as it would when a set-up is run
  // again.
  ASSERT_EQ(child("register-twice"), 0);
  // Two lookups in a row, as for creating an object: the program name gives the class id, and the
  // class id gives the library's path.
  EXPECT_EQ(va::ComponentRegistry(registry_).serverOf(
                va::ComponentRegistry(registry_).classIdOfProgId(kProgId)),
            library());
  EXPECT_FALSE(va::ComponentRegistry(registry_).classIdOfProgId("MORVECAST.morvecastPropPage.1").isNull());
  EXPECT_TRUE(keys().contains("TypeLib/8e3a1d52-41c7-4b6e-9f0a-2c7d5e913b40/1.0/Name"));
  ASSERT_EQ(child("create"), 0);
  ASSERT_EQ(child("unregister"), 0);
  // The registry is private, so empty means that unregistering removed each entry that registering
  // wrote. Leftover keys are shown in the message.
  EXPECT_TRUE(keys().isEmpty()) << keys().join(' ').toStdString();
  ASSERT_EQ(child("create-fails"), 0);
  // Unregistering what is not there succeeds.
  ASSERT_EQ(child("unregister"), 0);
}

TEST_F(MorvecastRegistrationTest, RoundTripThroughTheTool) {
  ASSERT_EQ(regsvr({library()}), 0);
  // Registering again through the tool has to succeed as well.
  ASSERT_EQ(regsvr({library()}), 0);
  ASSERT_EQ(child("create"), 0);
  ASSERT_EQ(regsvr({"-u", library()}), 0);
  EXPECT_TRUE(keys().isEmpty());
  ASSERT_EQ(child("create-fails"), 0);
}

TEST_F(MorvecastRegistrationTest, UnwritableRegistryIsATypeLibraryFailure) {
  // A plain file stands where the path needs a directory, so the registry can't be written. Unlike
  // file permissions, this also holds for root.
  QFile blocker(dir_.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Has to be changed before child runs, which reads it when it sets up the environment.
  registry_ = dir_.filePath("blocker/components.ini");
  ASSERT_EQ(child("register-fails"), 0);
}

// The child: one step per process, chosen by the environment.
TEST(MorvecastRegistrationChild, DISABLED_Step) {
  // Empty in an ordinary run that includes disabled tests. The check below then stops the test
  // before it loads the library.
  const QByteArray step = qgetenv(kChildEnv);
  ASSERT_FALSE(step.isEmpty()) << "run only as a child of MorvecastRegistrationTest";
  // RTLD_NOW resolves the symbols at once, so a missing one fails here with a message and not
  // later in the middle of a step. RTLD_LOCAL keeps the library's names out of the global lookup.
  void* handle = dlopen(QFile::encodeName(library()).constData(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto registerServer = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "DllRegisterServer"));
  auto unregisterServer = reinterpret_cast<DllUnregisterServerFn>(dlsym(handle, "DllUnregisterServer"));
  ASSERT_NE(registerServer, nullptr);
  ASSERT_NE(unregisterServer, nullptr);
  // The class object and unload exports are checked in each step, even those that don't call them.
  ASSERT_NE(dlsym(handle, "DllGetClassObject"), nullptr);
  ASSERT_NE(dlsym(handle, "DllCanUnloadNow"), nullptr);

  if (step == "register-twice") {
    EXPECT_EQ(registerServer(), va::S_OK);
    EXPECT_EQ(registerServer(), va::S_OK);
  } else if (step == "register-fails") {
    // The type library is the part whose failure is reported when the registry can't be written.
    EXPECT_EQ(registerServer(), va::SELFREG_E_TYPELIB);
  } else if (step == "unregister") {
    EXPECT_EQ(unregisterServer(), va::S_OK);
  } else if (step == "create") {
    QObject* control = nullptr;
    ASSERT_EQ(va::createObject(QString::fromLatin1(kProgId), nullptr, &control), va::S_OK);
    ASSERT_NE(control, nullptr);
    // Pins the dispatch number, by which a client may call the member without its name.
    EXPECT_EQ(va::dispidOf(*control->metaObject(), u"BuildDVDImage"), 19);
    EXPECT_EQ(QString::fromLatin1(control->metaObject()->className()), "CmorvecastCtrl");
    EXPECT_TRUE(control->property("EnableAutoNextTitle").toBool());
    // The -1 start shows that the 0 checked below was written by the call.
    short titles = -1;
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "GetTitleCount", Q_RETURN_ARG(short, titles)));
    EXPECT_EQ(titles, 0);
    int result = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "BuildDVDImage", Q_RETURN_ARG(int, result)));
    // A new control has no title, so the build is refused with -2 and needs no files.
    EXPECT_EQ(result, -2);
    QObject* page = nullptr;
    ASSERT_EQ(va::createObject(QStringLiteral("MORVECAST.morvecastPropPage.1"), nullptr, &page), va::S_OK);
    // Creating the page by name gives a plain QObject, which must really be a QWidget for its
    // title to be read.
    EXPECT_EQ(qobject_cast<QWidget*>(page)->windowTitle(), "General");
    // Objects keep the library; once they are gone it may go.
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    // The control and the page are both alive here, so the library must refuse to go. S_OK is
    // expected only after both are deleted.
    EXPECT_EQ(canUnload(), va::S_FALSE);
    delete page;
    delete control;
    EXPECT_EQ(canUnload(), va::S_OK);
    // Works only after the objects are gone. The library stays mapped through this test's own
    // handle, so the function pointers hold until dlclose.
    va::freeUnusedLibraries();
    EXPECT_EQ(va::loadedServerCount(), 0);
  } else if (step == "create-fails") {
    QObject* control = nullptr;
    // After unregistering, the program name is unknown. The pointer must stay null, so that a
    // caller has nothing to delete.
    EXPECT_EQ(va::createObject(QString::fromLatin1(kProgId), nullptr, &control), va::REGDB_E_CLASSNOTREG);
    EXPECT_EQ(control, nullptr);
  } else {
    // A misspelt step would otherwise run no check and count as passed.
    FAIL() << "unknown step " << step.constData();
  }
  dlclose(handle);
}

}  // namespace
