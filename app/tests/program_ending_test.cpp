// The real program, converting a long video, ended by a signal or killed:
// ffmpeg never runs on alone, and the user's folder keeps only the user's files.
#include "vantiro/core/settings_store.h"
#include "vantiro/testing/processes.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

using namespace vantiro::testing;

namespace {

QByteArray digestOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result();
}

QString commandOf(pid_t pid) {
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
  return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

class ProgramEnding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "app_ending_tests";
      static char* argv[] = {name, nullptr};
      app_ = new QCoreApplication(argc, argv);
    }
  }

  void SetUp() override {
    resetSandbox();
    ASSERT_TRUE(folder_.isValid());
    QDir(folder_.path()).mkpath("in");
    QDir(folder_.path()).mkpath("out");
    source_ = folder_.filePath("in/long.avi");
    // Ten minutes of a small picture: made in seconds, converted in minutes.
    QProcess make;
    make.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-f", "lavfi",
                          "-i", "sine=frequency=440:sample_rate=22050", "-t", "600", "-c:v", "mpeg4", "-c:a", "mp2",
                          source_});
    ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0) << make.readAllStandardError().constData();
    mine_ = outFolder().filePath("notes.txt");
    QFile notes(mine_);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("the user's own file\n");
    notes.close();
    sourceDigest_ = digestOf(source_);
    mineDigest_ = digestOf(mine_);
  }

  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(10000);
    }
    if (ffmpeg_ > 0 && !processIsGone(ffmpeg_)) ::kill(ffmpeg_, SIGKILL);
  }

  QDir outFolder() const { return QDir(folder_.filePath("out")); }

  QStringList partFiles() const { return outFolder().entryList({"*.part"}, QDir::Files | QDir::Hidden); }

  // Starts the program and waits until its ffmpeg writes the part file.
  void startConverting() {
    program_.setProgram(QDir(qEnvironmentVariable("VANTIRO_BIN_DIR")).filePath("program_converting"));
    program_.setArguments({source_, outFolder().path()});
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start();
    ASSERT_TRUE(program_.waitForStarted(10000));
    const pid_t pid = static_cast<pid_t>(program_.processId());
    const bool converting = waitUntil(
        [&] {
          for (pid_t child : childrenOf(pid)) {
            if (commandOf(child) == "ffmpeg") ffmpeg_ = child;
          }
          return ffmpeg_ > 0 && !partFiles().isEmpty();
        },
        60000);
    ASSERT_TRUE(converting) << "the conversion did not start";
  }

  void expectUserFilesUntouched() {
    EXPECT_EQ(digestOf(source_), sourceDigest_);
    EXPECT_EQ(digestOf(mine_), mineDigest_);
  }

  static QCoreApplication* app_;
  QTemporaryDir folder_;
  QString source_, mine_;
  QByteArray sourceDigest_, mineDigest_;
  QProcess program_;
  pid_t ffmpeg_ = 0;
};

QCoreApplication* ProgramEnding::app_ = nullptr;

}  // namespace

// Logout, Ctrl+C, a closed terminal: the conversion is cancelled as by its
// Cancel button, the window rectangle is saved, and the program exits.
TEST_F(ProgramEnding, ASignalCancelsTheConversionAndEndsTheProgramCleanly) {
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    resetSandbox();
    ffmpeg_ = 0;
    startConverting();
    ASSERT_GT(ffmpeg_, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(program_.processId()), signalNumber), 0);
    ASSERT_TRUE(program_.waitForFinished(10000)) << "the program did not end";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_TRUE(processIsGone(ffmpeg_)) << "ffmpeg runs on";
    EXPECT_EQ(partFiles(), QStringList());
    EXPECT_EQ(outFolder().entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
    expectUserFilesUntouched();
    EXPECT_NE(vantiro::core::SettingsStore().getSetting("Settings", "MainLeft", "<missing>"), "<missing>")
        << "the settings were not saved";
  }
}

// Killed outright, the program has no say: the kernel ends its ffmpeg.
TEST_F(ProgramEnding, KilledOutrightItsFfmpegEndsWithIt) {
  startConverting();
  ASSERT_GT(ffmpeg_, 0);
  ASSERT_EQ(::kill(static_cast<pid_t>(program_.processId()), SIGKILL), 0);
  ASSERT_TRUE(program_.waitForFinished(10000));
  EXPECT_TRUE(waitUntil([&] { return processIsGone(ffmpeg_); }, 1000)) << "ffmpeg runs on without the program";
  expectUserFilesUntouched();
}
