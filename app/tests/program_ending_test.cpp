// The real program, converting a long file, ended by a signal or killed:
// ffmpeg never runs on alone, and the user's folder keeps only the user's files.
#include "vantiro/core/settings_store.h"
#include "vantiro/testing/processes.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <string>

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
    mine_ = outFolder().filePath("notes.txt");
    QFile notes(mine_);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("the user's own file\n");
    notes.close();
    mineDigest_ = digestOf(mine_);
  }

  // Ten minutes of a small picture, or of a tone: made in seconds, converted in minutes.
  void makeSource(const QString& kind) {
    const bool video = kind == "video";
    source_ = folder_.filePath(video ? "in/long.avi" : "in/long.wav");
    if (QFile::exists(source_)) return;  // made for an earlier case
    QStringList arguments = {"-v", "error", "-y"};
    if (video) arguments << "-f" << "lavfi" << "-i" << "testsrc=size=160x120:rate=10";
    arguments << "-f" << "lavfi" << "-i" << "sine=frequency=440:sample_rate=22050" << "-t" << "600";
    arguments << (video ? QStringList{"-c:v", "mpeg4", "-c:a", "mp2"} : QStringList{"-c:a", "pcm_s16le"}) << source_;
    QProcess make;
    make.start("ffmpeg", arguments);
    ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0) << make.readAllStandardError().constData();
    sourceDigest_ = digestOf(source_);
  }

  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(10000);
    }
    if (ffmpeg_ > 0 && !processIsGone(ffmpeg_)) ::kill(ffmpeg_, SIGKILL);
  }

  QDir outFolder() const { return QDir(folder_.filePath("out")); }

  // The files a conversion writes before it puts the result in place.
  QStringList partFiles() const {
    return outFolder().entryList({"*.part", "*.partial"}, QDir::Files | QDir::Hidden);
  }

  // Starts the program and waits until the conversion writes its part file
  // (for a video, from the program's ffmpeg).
  void startConverting(const QString& kind) {
    makeSource(kind);
    program_.setProgram(QDir(qEnvironmentVariable("VANTIRO_BIN_DIR")).filePath("program_converting"));
    program_.setArguments({kind, source_, outFolder().path()});
    // A home with the documents folder the folder picker starts in.
    const QString home = folder_.filePath("home");
    QDir().mkpath(home + "/Documents");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    program_.setProcessEnvironment(environment);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start();
    ASSERT_TRUE(program_.waitForStarted(10000));
    const pid_t pid = static_cast<pid_t>(program_.processId());
    const bool converting = waitUntil(
        [&] {
          for (pid_t child : childrenOf(pid)) {
            if (commandOf(child) == "ffmpeg") ffmpeg_ = child;
          }
          return (kind != "video" || ffmpeg_ > 0) && !partFiles().isEmpty();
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
// Cancel button, the window rectangle is saved, and the program exits. The
// audio converter's loop runs inside its command and asks about the file it
// did not convert on its way out: the question does not hold the end.
TEST_F(ProgramEnding, ASignalCancelsTheConversionAndEndsTheProgramCleanly) {
  struct Case {
    const char* kind;
    int signalNumber;
  };
  for (const Case c : {Case{"video", SIGTERM}, Case{"video", SIGINT}, Case{"video", SIGHUP}, Case{"audio", SIGTERM}}) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.signalNumber));
    const int signalNumber = c.signalNumber;
    resetSandbox();
    ffmpeg_ = 0;
    startConverting(c.kind);
    ASSERT_EQ(::kill(static_cast<pid_t>(program_.processId()), signalNumber), 0);
    ASSERT_TRUE(program_.waitForFinished(10000)) << "the program did not end";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    if (ffmpeg_ > 0) {
      EXPECT_TRUE(processIsGone(ffmpeg_)) << "ffmpeg runs on";
    }
    EXPECT_EQ(partFiles(), QStringList());
    EXPECT_EQ(outFolder().entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
    expectUserFilesUntouched();
    EXPECT_NE(vantiro::core::SettingsStore().getSetting("Settings", "MainLeft", "<missing>"), "<missing>")
        << "the settings were not saved";
  }
}

// Killed outright, the program has no say: the kernel ends its ffmpeg.
TEST_F(ProgramEnding, KilledOutrightItsFfmpegEndsWithIt) {
  startConverting("video");
  ASSERT_GT(ffmpeg_, 0);
  ASSERT_EQ(::kill(static_cast<pid_t>(program_.processId()), SIGKILL), 0);
  ASSERT_TRUE(program_.waitForFinished(10000));
  EXPECT_TRUE(waitUntil([&] { return processIsGone(ffmpeg_); }, 1000)) << "ffmpeg runs on without the program";
  expectUserFilesUntouched();
}

// Killed outright, the program leaves its part file; the next start removes
// it, and only it: a file of the user's named like one stays.
TEST_F(ProgramEnding, APartFileLeftByAKilledRunGoesAtTheNextStart) {
  const QString lookalike = outFolder().filePath(".long.avi.Ab12Cd.part");
  for (const char* kind : {"video", "audio"}) {
    SCOPED_TRACE(kind);
    resetSandbox();
    ffmpeg_ = 0;
    startConverting(kind);
    ASSERT_EQ(::kill(static_cast<pid_t>(program_.processId()), SIGKILL), 0);
    ASSERT_TRUE(program_.waitForFinished(10000));
    if (ffmpeg_ > 0) {
      ASSERT_TRUE(waitUntil([&] { return processIsGone(ffmpeg_); }, 5000));
    }
    const QStringList left = partFiles();
    ASSERT_EQ(left.size(), 1) << "the killed run's part file";
    QFile user(lookalike);
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("the user's own file\n");
    user.close();

    const QString log = QDir(qEnvironmentVariable("VANTIRO_TEMP_ROOT")).filePath("VantiroLog.txt");
    QFile::remove(log);
    QProcess next;
    next.setProgram(QDir(qEnvironmentVariable("VANTIRO_BIN_DIR")).filePath("VantiroVideoConverter"));
    next.setProcessChannelMode(QProcess::ForwardedChannels);
    next.start();
    ASSERT_TRUE(next.waitForStarted(10000));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(log); }, 30000)) << "the program did not start";
    next.terminate();
    next.waitForFinished(10000);

    EXPECT_EQ(partFiles(), QStringList{QFileInfo(lookalike).fileName()});
    EXPECT_EQ(outFolder().entryList(QDir::Files | QDir::Hidden),
              (QStringList{QFileInfo(lookalike).fileName(), "notes.txt"}));
    expectUserFilesUntouched();
    QFile::remove(lookalike);
  }
}
