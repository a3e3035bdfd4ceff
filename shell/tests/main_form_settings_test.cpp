/*
 * Checks both directions between the settings store and the main window: stored values decide the
 * checked menu items, the file system value and the first project at start-up, and triggering an
 * item writes its new state back. Values must be stored before start() is called, as the window
 * reads them while it loads. The recording main form notes the run mode keys it is asked to show,
 * so no real project form is needed.
 */
#include "main_form_fixture.h"

#include <QAction>

using namespace vantiro;
using namespace vantiro::shell;
using namespace vantiro::shell::testing;

namespace {

// The result follows the order of `names`, not the order of checking, so expected lists must keep
// the order of kOptions or kFileNames.
QStringList checkedItems(const MainForm& main, const QStringList& names) {
  QStringList checked;
  for (const QString& name : names) {
    if (main.menuItem(name)->isChecked()) checked.append(name);
  }
  return checked;
}

const QStringList kOptions{"mnuAutoVerify", "mnuFinalize",       "mnuCache",          "mnuTestBurn",
                           "mnuDao",        "mnuEjectAfterBurn", "mnuViewHorizontal", "mnuUseFileDates"};
const QStringList kFileNames{"mnuISO9660", "mnuISO9660JolietBridge", "mnuUDF", "mnuISO9660UDFBridge",
                             "mnuISO9660JolietUDFBridge"};

}  // namespace

TEST_F(MainFormTest, StoredSettingsGiveItemsValuesAndTheProjectShown) {
  struct Stored { const char* section; const char* key; const char* value; };
  struct Case {
    const char* what;
    std::vector<Stored> stored;
    // Run mode keys received by showProject. "welcome" leads to data_disc, while "Video_Converter"
    // leads to nothing because the match is case-sensitive.
    QStringList shown;
    QStringList options;
    QStringList fileNames;
    // Not a sum of the checked items. With ISO9660, Joliet and UDF all checked the value is 4, the
    // same as for UDF alone, and with none checked it is still 3.
    int fileSystemVal;
    bool isDao;
  };
  const QStringList defaults{"mnuEjectAfterBurn", "mnuUseFileDates"};
  // Flags are read leniently: "1" and "-1" count as true, "0" as false, and case is ignored.
  // Unreadable text gives the item's own default, so "maybe" leaves Cache off while "?" leaves
  // Eject After Burn on. "DOS and UDF" also has the Joliet item checked, because its "Windows"
  // flag is on unless stored otherwise.
  const Case cases[] = {
      {"empty store", {}, {"video_converter"}, defaults, {"mnuISO9660JolietBridge"}, 3, false},
      {"DOS and UDF", {{"FileSystem", "DOS", "True"}, {"FileSystem", "UDF", "True"}}, {"video_converter"},
       defaults, {"mnuISO9660", "mnuISO9660JolietBridge", "mnuUDF"}, 4, false},
      {"all file systems off",
       {{"FileSystem", "DOS", "False"}, {"FileSystem", "Windows", "False"}, {"FileSystem", "UDF", "False"},
        {"FileSystem", "Video DVD", "False"}, {"FileSystem", "ISO9660-Joliet-UDF Bridge  All of it", "false"}},
       {"video_converter"}, defaults, {}, 3, false},
      {"everything", {{"FileSystem", "ISO9660-Joliet-UDF Bridge  All of it", "-1"}}, {"video_converter"},
       defaults, {"mnuISO9660JolietBridge", "mnuISO9660JolietUDFBridge"}, 7, false},
      {"Disc At Once as a number", {{"Settings", "Disc At Once", "1"}}, {"video_converter"},
       {"mnuDao", "mnuEjectAfterBurn", "mnuUseFileDates"}, {"mnuISO9660JolietBridge"}, 3, true},
      {"options off and on",
       {{"Settings", "Eject After Burn", "FALSE"}, {"Settings", "Use the Files Original Date", "0"},
        {"Settings", "AutoVerify", "true"}, {"Settings", "View Horizontal", "True"}},
       {"video_converter"}, {"mnuAutoVerify", "mnuViewHorizontal"}, {"mnuISO9660JolietBridge"}, 3, false},
      {"unreadable options take their defaults",
       {{"Settings", "Cache", "maybe"}, {"Settings", "Eject After Burn", "?"}, {"Settings", "Test Burn", "True"}},
       {"video_converter"}, {"mnuTestBurn", "mnuEjectAfterBurn", "mnuUseFileDates"}, {"mnuISO9660JolietBridge"}, 3,
       false},
      {"welcome", {{"Settings", "runMode", "welcome"}}, {"data_disc"}, defaults, {"mnuISO9660JolietBridge"}, 3, false},
      {"raw disc image", {{"Settings", "runMode", "raw_disc_image"}}, {"raw_disc_image"}, defaults,
       {"mnuISO9660JolietBridge"}, 3, false},
      {"unknown run mode", {{"Settings", "runMode", "Video_Converter"}}, {}, defaults, {"mnuISO9660JolietBridge"}, 3,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp clears the store just once per test, so each row clears it again before storing its
    // values; otherwise settings of earlier rows would leak in.
    vantiro::testing::resetSandbox();
    for (const Stored& s : c.stored) store(s.section, s.key, s.value);
    RecordingMainForm& main = start();
    EXPECT_EQ(main.shown, c.shown);
    EXPECT_EQ(checkedItems(main, kOptions), c.options);
    EXPECT_EQ(checkedItems(main, kFileNames), c.fileNames);
    EXPECT_EQ(main.getFileSystemVal(), c.fileSystemVal);
    EXPECT_EQ(main.getIsDao(), c.isDao);
  }
}

TEST_F(MainFormTest, UnreadableBrowserFlagIsShown) {
  store("Settings", "Browser", "perhaps");
  start();
  // The line breaks on both sides make this match a whole log line. "perhaps" gives True, as a
  // missing flag does.
  EXPECT_TRUE(logBytes().contains("\r\nisBrowserShowing True\r\n"));
}

TEST_F(MainFormTest, OptionItemsFlipAndStoreAtOnce) {
  RecordingMainForm& main = start();
  QAction* dao = main.menuItem("mnuDao");
  dao->trigger();
  EXPECT_TRUE(dao->isChecked());
  EXPECT_TRUE(main.getIsDao());
  EXPECT_EQ(stored("Settings", "Disc At Once"), "True");
  dao->trigger();
  EXPECT_FALSE(main.getIsDao());
  EXPECT_EQ(stored("Settings", "Disc At Once"), "False");

  main.menuItem("mnuCache")->trigger();
  EXPECT_EQ(stored("Settings", "Cache"), "True");
  // The single entry dates from start-up: neither Disc At Once nor Cache shows a project again.
  EXPECT_EQ(main.shown, QStringList{"video_converter"});
  main.menuItem("mnuViewHorizontal")->trigger();
  main.menuItem("mnuUseFileDates")->trigger();
  EXPECT_EQ(stored("Settings", "View Horizontal"), "True");
  EXPECT_EQ(stored("Settings", "Use the Files Original Date"), "False");
  // View Horizontal and Use File Dates each show data_disc anew, which adds two entries to the one
  // from start-up.
  EXPECT_EQ(main.shown, (QStringList{"video_converter", "data_disc", "data_disc"}));
}

TEST_F(MainFormTest, FileNamesItemsChooseOneFileSystem) {
  MainForm& main = start();
  main.menuItem("mnuISO9660JolietBridge")->trigger();  // already checked: nothing happens
  EXPECT_TRUE(main.menuItem("mnuISO9660JolietBridge")->isChecked());
  // The Joliet item is checked by default and not from the store, so a click that changes nothing
  // must leave the key unwritten and the item checked.
  EXPECT_EQ(stored("FileSystem", "Windows"), "<missing>");

  main.menuItem("mnuUDF")->trigger();
  EXPECT_EQ(checkedItems(main, kFileNames), QStringList{"mnuUDF"});
  EXPECT_EQ(main.getFileSystemVal(), 4);
  const QStringList keys{"DOS", "Windows", "UDF", "Video DVD", "ISO9660-Joliet-UDF Bridge  All of it"};
  QStringList values;
  for (const QString& key : keys) values.append(stored("FileSystem", key));
  // Choosing one item writes all five keys, including False for the others. Storing just the new
  // one would let the Joliet default come back on the next start.
  EXPECT_EQ(values, (QStringList{"False", "False", "True", "False", "False"}));

  main.menuItem("mnuISO9660UDFBridge")->trigger();
  EXPECT_EQ(main.getFileSystemVal(), 5);
}
