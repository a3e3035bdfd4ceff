// Special folders, the folder picker, registry reads and the power-off.
#include "vantiro/core/power_off.h"
#include "vantiro/core/registry_file.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/module_browse_folders.h"
#include "vantiro/shell/module_folders.h"
#include "vantiro/shell/registry.h"
#include "vantiro/shell/shut_down.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace vantiro::shell {
namespace {

using forms::MsgButtons;
using forms::RecordingPrompts;

// Gives each test an emptied sandbox and a prompt recorder, so that folders, registry data and
// answers do not pass from one test to the next.
class ServiceModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    box = vantiro::testing::sandboxPath();
    // An empty path would turn box + "/chosen" into a path at the file system root. A fatal
    // failure here keeps the test body from running.
    ASSERT_FALSE(box.isEmpty());
  }

  // Creates missing parent folders and replaces old content. A failed assertion leaves only this
  // helper, so the calling test goes on.
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  // Points the user's XDG documents folder at `folder`.
  void setDocumentsFolder(const QString& folder) {
    // Replaces the whole user-dirs.dirs file. The quotes keep a folder name with spaces in one
    // piece, which the tests below use.
    writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs",
              "XDG_DOCUMENTS_DIR=\"" + folder.toUtf8() + "\"\n");
  }

  QString box;
  RecordingPrompts prompts;
  // Declared after prompts because it is built from it; members are destroyed in reverse order, so
  // the recorder outlives its installation.
  forms::ScopedPrompts scopedPrompts{prompts};
};

TEST_F(ServiceModulesTest, DocumentsFolderIsTheUsersXdgDocumentsFolder) {
  const QString documents = box + "/My Documents";
  ASSERT_TRUE(QDir().mkpath(documents));
  setDocumentsFolder(documents);
  EXPECT_EQ(GetSpecialFolderPath(Csidl::Personal), documents);
  EXPECT_TRUE(prompts.records().empty());
}

TEST_F(ServiceModulesTest, SpecialFolderFailuresTellTheUserAndGiveNothing) {
  // This folder is configured but not created, which gives the first message. The ids 7 and -1
  // give the second one, so three calls leave three records in call order.
  setDocumentsFolder(box + "/missing documents");
  EXPECT_EQ(GetSpecialFolderPath(Csidl::Personal), "");
  EXPECT_EQ(GetSpecialFolderPath(7), "");  // no such folder here
  EXPECT_EQ(GetSpecialFolderPath(-1), "");
  ASSERT_EQ(prompts.records().size(), 3u);
  EXPECT_EQ(prompts.messages(),
            QStringList({"Folder Does Not Exist", "Folder Not Valid on this OS", "Folder Not Valid on this OS"}));
  for (const RecordingPrompts::Record& record : prompts.records()) {
    EXPECT_EQ(record.message.buttons, MsgButtons::Ok);
    EXPECT_EQ(record.message.title, "") << "the application's title";
  }
}

TEST_F(ServiceModulesTest, BrowseForFolderReturnsTheChoiceOrNothing) {
  // Answers are queued before the call that uses them. The start folder does not exist, yet the
  // record must hold it unchanged.
  prompts.chooseNextFolder(box + "/chosen");
  EXPECT_EQ(BrowseForFolder(nullptr, "Please Select a Folder", "/no/such/start"), box + "/chosen");
  prompts.cancelNextFolder();
  EXPECT_EQ(BrowseForFolder(nullptr, "Please Select an Output Destination for the Converted Files", box), "");
  ASSERT_EQ(prompts.records().size(), 2u);
  EXPECT_EQ(prompts.records()[0].kind, RecordingPrompts::Kind::Folder);
  EXPECT_EQ(prompts.records()[0].file.title, "Please Select a Folder");
  EXPECT_EQ(prompts.records()[0].file.initialFolder, "/no/such/start");
  EXPECT_EQ(prompts.records()[1].file.initialFolder, box);
}

TEST_F(ServiceModulesTest, RegistryValuesAreStringsNumbersOrEmpty) {
  // A dword is hexadecimal and is read as a signed 32-bit number: 0000000a gives 10 and ffffffff
  // gives -1. The two hex forms are present but are expected to read as an empty string, just like
  // a missing name.
  writeFile(core::RegistryFile::defaultFileName(), R"([HKEY_LOCAL_MACHINE\SOFTWARE\Vantiro Burner\Vantiro DVD Burner\Settings]
"InstallDir"="/opt/vantiro dir"
"Count"=dword:0000000a
"Negative"=dword:ffffffff
"Expand"=hex(2):41,00,00,00
"Binary"=hex:01,02

[HKEY_CURRENT_USER\Software\Other]
"InstallDir"="/home/someone"
)");
  const QString product = core::RegistryFile::kProductKey;
  struct Case {
    const char* root;
    QString subKey;
    const char* name;
    QVariant expected;
  };
  // "InstallDir" stands under both roots with different values, and Software\Other exists only
  // under the current user, so a lookup that ignored the root or the key would return the wrong
  // text.
  const Case cases[] = {
      {HKEY_LOCAL_MACHINE, product, "InstallDir", QString("/opt/vantiro dir")},
      {HKEY_LOCAL_MACHINE, product, "Count", qint32(10)},
      {HKEY_LOCAL_MACHINE, product, "Negative", qint32(-1)},
      {HKEY_LOCAL_MACHINE, product, "Expand", QString()},
      {HKEY_LOCAL_MACHINE, product, "Binary", QString()},
      {HKEY_LOCAL_MACHINE, product, "Missing", QString()},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Apple Computer, Inc.\\QuickTime", "InstallDir", QString()},
      {HKEY_LOCAL_MACHINE, "Software\\Other", "InstallDir", QString()},
      {HKEY_CURRENT_USER, "Software\\Other", "InstallDir", QString("/home/someone")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QVariant value = GetRegValue(c.root, c.subKey, c.name);
    // The type is compared as well, because QVariant can treat numbers of different types as
    // equal. A value not found must still be a string, not an invalid QVariant.
    EXPECT_EQ(value.typeId(), c.expected.typeId());
    EXPECT_EQ(value, c.expected);
  }
}

TEST_F(ServiceModulesTest, MissingRegistryFileReadsAsEmpty) {
  // Here the file itself is gone, not just the value, and the result must be the same empty
  // string.
  QFile::remove(core::RegistryFile::defaultFileName());
  const QVariant value = GetRegValue(HKEY_LOCAL_MACHINE, core::RegistryFile::kProductKey, "InstallDir");
  EXPECT_EQ(value, QVariant(QString()));
}

TEST_F(ServiceModulesTest, ShutDownAsksThePowerOffServiceInsteadOfActing) {
  core::RecordingPowerOff recording;
  // Installing returns the service that was active. It has to be put back before the test ends,
  // because the recorder is a local object.
  core::PowerOffService* previous = core::installPowerOffService(&recording);
  ShutDownWindows();
  core::installPowerOffService(previous);
  EXPECT_EQ(recording.requests, 1);
}

TEST_F(ServiceModulesTest, ShutDownThroughTheSystemServiceDoesNothingUnderTests) {
  int attempts = 0;
  // Each callback counts its call and then reports success through the comma operator. A count of
  // 0 therefore shows that the system service tried neither of them.
  core::SystemPowerOff system({[&] { return ++attempts, true; }, [&] { return ++attempts, true; }});
  core::PowerOffService* previous = core::installPowerOffService(&system);
  ShutDownWindows();
  core::installPowerOffService(previous);
  EXPECT_EQ(attempts, 0);
}

}  // namespace
}  // namespace vantiro::shell
