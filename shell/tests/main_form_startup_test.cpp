/*
 * Checks what starting the main window leaves behind: the temp root, a log holding this run alone,
 * the caption, the toolbar and the disabled menus. The log is compared byte by byte, so the order
 * of the start-up steps is part of what is tested. Further tests put links or nothing where the
 * log or its folder belongs and check that writing neither follows the link nor fails loudly.
 */
#include "main_form_fixture.h"

#include "vantiro/core/temp_root.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

using namespace vantiro;
using namespace vantiro::shell;
using namespace vantiro::shell::testing;

namespace {

// Builds the complete log of one start. The settings lines go between "getLastPosition" and
// "getSettings", and each line, the last included, ends in CR LF, so an extra or missing line
// break fails the comparison.
QByteArray expectedLog(const QStringList& settingsLines) {
  QStringList lines{QString(48, '-'), "                 Vantiro Log", QString(48, '-'), "", "Initialize",
                    "OS Type Vista", "ToolBar Set", "Vantiro Video Converter - v1.2", "getLastPosition"};
  lines += settingsLines;
  lines += "getSettings";
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
  return bytes;
}

}  // namespace

TEST_F(MainFormTest, StartUpWritesTheLogOfThisRunOnly) {
  ASSERT_FALSE(QFileInfo::exists(core::tempRootPath()));
  start();
  EXPECT_TRUE(QFileInfo(core::tempRootPath()).isDir());
  EXPECT_EQ(logBytes(), expectedLog({"runMode video_converter", "isBrowserShowing True"}));

  store("Settings", "runMode", "audio_converter");
  store("Settings", "Browser", "False");
  start();
  // An exact match, so nothing of the first run may remain. This run mode also adds its own line
  // ahead of "getSettings".
  EXPECT_EQ(logBytes(), expectedLog({"runMode audio_converter", "isBrowserShowing False", "showAudioConverter"}));
}

TEST_F(MainFormTest, StartUpSetsCaptionToolbarAndDisabledMenus) {
  MainForm& main = start();
  EXPECT_EQ(main.windowTitle(), "Vantiro Video Converter - v1.2");
  QStringList captions;
  // Separators are written as "|", which puts their position under test too.
  for (QAction* button : main.toolbar()->actions()) captions.append(button->isSeparator() ? "|" : button->text());
  EXPECT_EQ(captions, (QStringList{"Start", "Browser", "|", "Remove", "Remove All", "Burn Disc", "Support"}));
  EXPECT_EQ(main.toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  for (const char* menu : {"mnuFile", "mnuEdit", "mnuSettings", "mnuFileSystem", "mnuHelp"}) {
    EXPECT_FALSE(main.menuItem(menu)->isEnabled()) << menu;
  }
  EXPECT_FALSE(main.menuItem("mnuBurnDiscFromISO")->isEnabled());
  EXPECT_FALSE(main.menuItem("mnuISO9660JolietUDFBridge")->isEnabled());
  EXPECT_FALSE(main.isShutDown);
  EXPECT_FALSE(main.mdiUnloading);
}

TEST_F(MainFormTest, LogIsAppendedInUtf8AndNeverThroughALink) {
  start();
  WriteLog("Café ☃");
  WriteLog("");
  // The accented letter takes two bytes and the snowman three in UTF-8. The empty message still
  // yields a line of its own, hence the second CR LF.
  EXPECT_TRUE(logBytes().endsWith("getSettings\r\nCaf\xc3\xa9 \xe2\x98\x83\r\n\r\n"));

  const QString elsewhere = QDir(vantiro::testing::sandboxPath()).filePath("elsewhere.txt");
  QFile target(elsewhere);
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.write("keep\n");
  target.close();
  // QFile::link does not replace an existing file, so the real log has to go first.
  QFile::remove(logFilePath());
  ASSERT_TRUE(QFile::link(elsewhere, logFilePath()));
  WriteLog("through the link?");
  ASSERT_TRUE(target.open(QIODevice::ReadOnly));
  EXPECT_EQ(target.readAll(), "keep\n");

  // The next start removes the link itself, not its target.
  start();
  EXPECT_FALSE(QFileInfo(logFilePath()).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(elsewhere));
}

TEST_F(MainFormTest, LogLinesAreLostQuietlyWithoutAUsableTempRoot) {
  QDir(core::tempRootPath()).removeRecursively();
  WriteLog("nowhere");
  // Writing a line does not create the temp root again; start-up does that.
  EXPECT_FALSE(QFileInfo::exists(logFilePath()));

  // A temp root that is a link to another folder is not written through.
  const QString elsewhere = QDir(vantiro::testing::sandboxPath()).filePath("elsewhere");
  QDir().mkpath(elsewhere);
  ASSERT_TRUE(QFile::link(elsewhere, core::tempRootPath()));
  start();
  WriteLog("through the link?");
  EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(MainFormTest, ShortcutsOfADisabledMenuDoNothing) {
  MainForm& main = start();
  main.show();
  // Qt matches shortcuts against the active window, so without this the key press could be ignored
  // for the wrong reason.
  QApplication::setActiveWindow(&main);
  QSignalSpy close(main.menuItem("mnuClose"), &QAction::triggered);
  QTest::keyClick(&main, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(close.count(), 0);
  // Enabling the menu alone makes the item's shortcut work, so it was the menu that held it back.
  main.setMenuItemEnabled("mnuFile", true);
  QTest::keyClick(&main, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(close.count(), 1);
}
