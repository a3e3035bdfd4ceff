/*
 * Runs the built converter as a child process, polls its log until the last start-up line or a
 * timeout, then ends it and checks the log's text and the temp root's permissions.
 */
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace {

// A log not yet created reads as empty, so polling can begin before the program writes it.
QByteArray readLog(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The built program starts headless, opens its main window and writes the
// start-up log into its private temp root.
TEST(ProgramStart, OpensTheMainWindowAndWritesTheStartUpLog) {
  // QCoreApplication refers to argc and argv for its whole life, so they are declared before it.
  int argc = 1;
  char name[] = "app_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  vantiro::testing::resetSandbox();

  const QString tempRoot = qEnvironmentVariable("VANTIRO_TEMP_ROOT");
  const QString logPath = QDir(tempRoot).filePath("VantiroLog.txt");
  QProcess program;
  program.setProgram(QDir(qEnvironmentVariable("VANTIRO_BIN_DIR")).filePath("VantiroVideoConverter"));
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start();
  ASSERT_TRUE(program.waitForStarted(10000));

  // A log that merely exists may be half written, so the wait is for its last line, up to 30
  // seconds.
  QElapsedTimer clock;
  clock.start();
  while (!readLog(logPath).endsWith("getSettings\r\n") && clock.elapsed() < 30000) QThread::msleep(50);
  EXPECT_EQ(program.state(), QProcess::Running);  // no project yet, so the window stays open
  program.terminate();
  program.waitForFinished(10000);

  const QByteArray log = readLog(logPath);
  EXPECT_TRUE(log.startsWith(QByteArray(48, '-') + "\r\n                 Vantiro Log\r\n")) << log.constData();
  EXPECT_TRUE(log.contains("\r\nOS Type Vista\r\nToolBar Set\r\nVantiro Video Converter - v1.2\r\n"));
  EXPECT_TRUE(log.endsWith("runMode video_converter\r\nisBrowserShowing True\r\ngetSettings\r\n"));
  // Only the two read bits are compared: mode 0700 passes, 0750 leaves ReadGroup and fails.
  EXPECT_EQ(QFileInfo(tempRoot).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}
