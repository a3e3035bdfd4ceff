// The real program, converting a long file or in a burning project, ended by
// a signal or killed: no child runs on alone, a job ends as its Cancel ends
// it, and the user's folder keeps only the user's files.
#include "vantiro/core/settings_store.h"
#include "vantiro/testing/processes.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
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

  // Starts the test's program `name` from the build with `additions` to the
  // environment; false when it does not start.
  bool startProgram(const QString& name, const QStringList& arguments, const QProcessEnvironment& additions,
                    QProcess::ProcessChannelMode channels) {
    return startProgram(program_, name, arguments, additions, channels);
  }
  static bool startProgram(QProcess& program, const QString& name, const QStringList& arguments,
                           const QProcessEnvironment& additions, QProcess::ProcessChannelMode channels) {
    program.setProgram(QDir(qEnvironmentVariable("VANTIRO_BIN_DIR")).filePath(name));
    program.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(additions);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(channels);
    program.start();
    return program.waitForStarted(10000);
  }

  // Starts the program and waits until the conversion writes its part file
  // (for a video, from the program's ffmpeg).
  void startConverting(const QString& kind) {
    makeSource(kind);
    // A home with the documents folder the folder picker starts in.
    const QString home = folder_.filePath("home");
    QDir().mkpath(home + "/Documents");
    QProcessEnvironment environment;
    environment.insert("HOME", home);
    ASSERT_TRUE(startProgram("program_converting", {kind, source_, outFolder().path()}, environment,
                             QProcess::ForwardedChannels));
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

  // Starts the program in a burning project with `drives`, running `job` on
  // `path` (and `folder`; "idle": none), and waits until it says the job runs.
  void startBurning(const QString& runMode, const QString& drives, const QString& job, const QString& path,
                    const QString& folder = {}) {
    vantiro::core::SettingsStore().saveSetting("Settings", "runMode", runMode);
    QProcessEnvironment environment;
    environment.insert("VANTIRO_VIRTUAL_DRIVES", drives);
    ASSERT_TRUE(startProgram("program_burning", folder.isEmpty() ? QStringList{job, path} : QStringList{job, path, folder},
                             environment, QProcess::ForwardedErrorChannel));
    while (!program_.canReadLine()) {
      ASSERT_TRUE(program_.waitForReadyRead(60000)) << "the project did not load";
    }
    ASSERT_EQ(program_.readLine().trimmed(), "ready");
  }

  // Sends `signalNumber` once `started` holds; the program must end as by Close.
  void endBySignal(int signalNumber, const std::function<bool()>& started) {
    const pid_t pid = static_cast<pid_t>(program_.processId());
    ASSERT_TRUE(waitUntil(started, 60000)) << "the job did not start";
    const QList<pid_t> children = childrenOf(pid);
    ASSERT_EQ(::kill(pid, signalNumber), 0);
    ASSERT_TRUE(program_.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    for (pid_t child : children) EXPECT_TRUE(processIsGone(child)) << commandOf(child).toStdString() << " runs on";
    EXPECT_NE(vantiro::core::SettingsStore().getSetting("Settings", "MainLeft", "<missing>"), "<missing>")
        << "the settings were not saved";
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

namespace {

// A stdio: DVD-R the program sees as its one drive; the file is the disc.
QString dvdDrive(const QString& disc) { return "stdio:" + disc + ",media=dvd-r"; }

// A sparse file of `bytes`: quick to make, as slow to burn as any other.
void makeSparseFile(const QString& path, qint64 bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(bytes));
}

// An audio CD in a virtual recorder's folder: `tracks` tracks of a minute.
void makeAudioCd(const QString& folder, int tracks) {
  constexpr qint64 kMinuteBytes = 60 * 75 * 2352;
  QDir().mkpath(folder);
  QFile bin(QDir(folder).filePath("disc.bin"));
  ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
  QByteArray minute(kMinuteBytes, Qt::Uninitialized);
  for (qsizetype i = 0; i < minute.size(); ++i) minute[i] = static_cast<char>((i * 31) >> 3);
  QByteArray cue = "FILE \"disc.bin\" BINARY\n";
  for (int track = 0; track < tracks; ++track) {
    ASSERT_EQ(bin.write(minute), kMinuteBytes);
    cue += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2:00:00\n")
               .arg(track + 1, 2, 10, QChar('0'))
               .arg(track, 2, 10, QChar('0'))
               .toLatin1();
  }
  QFile sheet(QDir(folder).filePath("disc.cue"));
  ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
  sheet.write(cue);
}

}  // namespace

// Idle in every project that starts the burning library, the program ends on
// a signal as by Close: it saves its settings, and the disc stays untouched.
TEST_F(ProgramEnding, ASignalEndsEveryBurningProjectCleanly) {
  struct Case {
    const char* runMode;
    bool audioRecorder;  // the project wants a drive that writes audio CDs
    int signalNumber;
  };
  const Case cases[] = {{"data_disc", false, SIGTERM},      {"video_dvd_converter", false, SIGTERM},
                        {"iso_disc", false, SIGTERM},       {"audio_cd_burner", true, SIGTERM},
                        {"audio_cd_copier", true, SIGTERM}, {"data_disc", false, SIGINT},
                        {"data_disc", false, SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.runMode) + " " + std::to_string(c.signalNumber));
    resetSandbox();
    const QString disc = folder_.filePath(QStringLiteral("%1-%2").arg(c.runMode).arg(c.signalNumber));
    QDir().mkpath(disc);
    const QString drive = c.audioRecorder ? "cuebin:" + disc : dvdDrive(disc + "/disc.iso");
    ASSERT_NO_FATAL_FAILURE(startBurning(c.runMode, drive, "idle", "-"));
    endBySignal(c.signalNumber, [] { return true; });
    EXPECT_EQ(vantiro::core::SettingsStore().getSetting("Settings", "runMode"), c.runMode);
    EXPECT_EQ(QDir(disc).entryList(QDir::Files | QDir::Hidden), QStringList()) << "the idle program wrote a disc";
  }
}

// A signal during a job ends it through its Cancel: a burn stops and leaves
// the medium as a cancelled burn leaves it (nothing recorded on the blank
// disc), a copy's ripped files go while the user's stay, and the DVD maker's
// conversion leaves its work folder as it found it, with no ffmpeg running on.
TEST_F(ProgramEnding, ASignalDuringABurnACopyOrADvdConversionEndsItAsCancelDoes) {
  const QString disc = folder_.filePath("disc.iso");
  const QString cds = folder_.filePath("cds");
  const QString work = folder_.filePath("work");
  const QString big = folder_.filePath("in/big.bin");
  ASSERT_NO_FATAL_FAILURE(makeSparseFile(big, qint64(700) << 20));
  ASSERT_NO_FATAL_FAILURE(makeAudioCd(cds + "/source", 10));
  QDir().mkpath(cds + "/target");
  QDir().mkpath(work);
  ASSERT_NO_FATAL_FAILURE(makeSource("video"));
  const auto holdsFiles = [](const QString& folder) {
    return !QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
  };
  struct Case {
    const char* job;
    QString drives, path, folder;
    std::function<bool()> started;
    std::function<void()> expectCancelled;
  };
  const Case cases[] = {
      {"data_disc", dvdDrive(disc), big, {}, [&] { return QFileInfo(disc).size() > (qint64(4) << 20); },
       [&] {
         EXPECT_LT(QFileInfo(disc).size(), qint64(700) << 20) << "the burn was not cut short";
         EXPECT_FALSE(QFile::exists(disc + ".medium")) << "the cut burn was recorded as written";
       }},
      {"audio_cd_copier", "cuebin:" + cds + "/source;cuebin:" + cds + "/target", outFolder().path(), {},
       [&] { return QFile::exists(outFolder().filePath("2.wav")); },
       [&] {
         EXPECT_EQ(outFolder().entryList(QDir::Files | QDir::Hidden), QStringList{"notes.txt"});
         EXPECT_EQ(QDir(cds + "/target").entryList(QDir::Files), QStringList()) << "the copy wrote a disc";
       }},
      {"video_dvd_converter", dvdDrive(folder_.filePath("dvd.iso")), source_, work, [&] { return holdsFiles(work); },
       [&] {
         EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
             << "the work folder keeps what the job made";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    resetSandbox();
    ASSERT_NO_FATAL_FAILURE(startBurning(c.job, c.drives, c.job, c.path, c.folder));
    endBySignal(SIGTERM, c.started);
    c.expectCancelled();
    EXPECT_EQ(partFiles(), QStringList());
    expectUserFilesUntouched();
  }
}

namespace {

// The DVD maker's programs below: each with its own DVD-R, its own clip,
// and the program's default work folder, which every instance shares.
class DvdMakers : public ProgramEnding {
 protected:
  static QString workFolder() { return QDir(qEnvironmentVariable("VANTIRO_TEMP_ROOT")).filePath("VantiroDVDBurner"); }

  void makeClip(const QString& path, int seconds) {
    QProcess make;
    make.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi",
                          "-i", "sine=frequency=440:sample_rate=44100", "-t", QString::number(seconds), "-c:v",
                          "mpeg4", "-c:a", "mp2", path});
    ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0) << make.readAllStandardError().constData();
  }

  // Starts a DVD maker making a DVD of `clip` on the DVD-R `disc`, stopped
  // (SIGSTOP) once its job reaches `stage` ("": never). A held burn waits at
  // the image's middle block until it is aborted.
  enum class Burn { Free, Held };
  void startMaker(QProcess& program, const QString& disc, const QString& clip, const QString& stage,
                  Burn burn = Burn::Free) {
    QProcessEnvironment environment;
    environment.insert("VANTIRO_VIRTUAL_DRIVES", dvdDrive(disc) + ",speeds=11080");
    QStringList arguments{"video_dvd_converter", clip, workFolder(), stage};
    if (burn == Burn::Held) arguments << "held";
    ASSERT_TRUE(startProgram(program, "program_burning", arguments, environment, QProcess::ForwardedErrorChannel));
  }
  static void setRunMode() { vantiro::core::SettingsStore().saveSetting("Settings", "runMode", "video_dvd_converter"); }

  // The next line the program prints that starts with `start`, within a minute.
  static QString lineFrom(QProcess& program, const QString& start) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
      while (program.canReadLine()) {
        const QString line = QString::fromUtf8(program.readLine()).trimmed();
        if (line.startsWith(start)) return line;
      }
      if (!program.waitForReadyRead(1000) && program.state() == QProcess::NotRunning) return {};
    }
    return {};
  }
  static bool isStopped(QProcess& program) {
    return waitUntil([&] { return processState(static_cast<pid_t>(program.processId())) == 'T'; }, 10000);
  }
  static void expectEndsCleanly(QProcess& program) {
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }

  // A disc's state as the burn recorded it: "" while nothing is recorded.
  static QString discState(const QString& disc) {
    QFile record(disc + ".medium");
    if (!record.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(record.readAll()).object().value("state").toString();
  }
  // Every file below the folder with its size.
  static QStringList filesWithSizes(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo entry(it.nextFileInfo());
      files << QDir(folder).relativeFilePath(entry.filePath()) + ' ' + QString::number(entry.isDir() ? 0 : entry.size());
    }
    files.sort();
    return files;
  }
  // Waits until the job's disc is written and its form idle (its work folder clean).
  bool finishes(const QString& disc) {
    return waitUntil(
        [&] {
          return discState(disc) == "closed" &&
                 QDir(workFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
        },
        180000);
  }
};

}  // namespace

// A logout while the DVD is authored or burned ends the job as its Cancel
// does: the program waits for the authoring call, nothing more is written to
// the disc (the burn under way stops as a cancelled burn, which is not
// recorded as written), and the finished DVD is kept for a later burn.
TEST_F(DvdMakers, ASignalWhileTheDvdIsAuthoredOrBurnedKeepsItAsCancelDoes) {
  const QString clip = folder_.filePath("in/clip.avi");
  ASSERT_NO_FATAL_FAILURE(makeClip(clip, 30));
  for (const char* stage : {"authoring", "burning"}) {
    SCOPED_TRACE(stage);
    resetSandbox();
    setRunMode();
    const QString disc = folder_.filePath(QStringLiteral("%1.iso").arg(stage));
    // The burn waits mid-data until the signal's Cancel has stopped it.
    ASSERT_NO_FATAL_FAILURE(startMaker(program_, disc, clip, stage, Burn::Held));
    ASSERT_FALSE(lineFrom(program_, "stopped").isEmpty()) << "the job did not come that far";
    ASSERT_TRUE(isStopped(program_));
    const pid_t pid = static_cast<pid_t>(program_.processId());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    expectEndsCleanly(program_);
    EXPECT_EQ(discState(disc), QString()) << "the disc was recorded as written";
    if (QString(stage) == "authoring") {
      EXPECT_FALSE(QFileInfo(disc).size() > 0) << "the disc was written";
    }
    const QString kept = workFolder() + "/DVD-1/Video_Ts";
    EXPECT_EQ(QDir(workFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"DVD-1"});
    QProcess lsdvd;
    lsdvd.start("lsdvd", {kept});
    ASSERT_TRUE(lsdvd.waitForFinished(30000));
    EXPECT_EQ(lsdvd.exitCode(), 0) << "the kept DVD is whole: " << lsdvd.readAllStandardError().constData();
    QFile log(QDir(qEnvironmentVariable("VANTIRO_TEMP_ROOT")).filePath("VantiroLog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(("The DVD was not burned - its folder is kept: " + kept).toUtf8()));
  }
}

// Two DVD makers on the one work folder: while the first job lives, the
// second refuses the folder before touching it and its end leaves it alone;
// the first job then finishes. Once a job's program is killed, the next job
// clears what it left and runs.
TEST_F(DvdMakers, TwoJobsNeverShareAWorkFolder) {
  const QString clips[] = {folder_.filePath("in/first.avi"), folder_.filePath("in/second.avi")};
  ASSERT_NO_FATAL_FAILURE(makeClip(clips[0], 6));
  ASSERT_NO_FATAL_FAILURE(makeClip(clips[1], 4));
  const QString refusal = "box: The work folder " + workFolder() +
                          " is in use by another DVD job - Please wait until it has finished or select another work "
                          "folder";
  struct Case {
    int first;  // which clip and disc the first program takes
    const char* stage;
  };
  for (const Case c : {Case{0, "converting"}, Case{1, "authoring"}, Case{0, "burning"}}) {
    SCOPED_TRACE(std::string(c.stage) + " " + std::to_string(c.first));
    resetSandbox();
    setRunMode();
    const QString discs[] = {folder_.filePath("first.iso"), folder_.filePath("second.iso")};
    for (const QString& disc : discs) {
      QFile::remove(disc);
      QFile::remove(disc + ".medium");
    }
    const int second = 1 - c.first;
    ASSERT_NO_FATAL_FAILURE(startMaker(program_, discs[c.first], clips[c.first], c.stage));
    ASSERT_FALSE(lineFrom(program_, "stopped").isEmpty()) << "the first job did not come that far";
    ASSERT_TRUE(isStopped(program_));
    // Its ffmpeg is held too, so that nothing but the second program could change the folder.
    const QList<pid_t> children = childrenOf(static_cast<pid_t>(program_.processId()));
    for (pid_t child : children) ::kill(child, SIGSTOP);
    for (pid_t child : children) EXPECT_TRUE(waitUntil([&] { return processState(child) == 'T'; }, 5000));
    const QStringList live = filesWithSizes(workFolder());
    ASSERT_FALSE(live.isEmpty());

    QProcess other;
    ASSERT_NO_FATAL_FAILURE(startMaker(other, discs[second], clips[second], {}));
    EXPECT_EQ(lineFrom(other, "box: "), refusal);
    // Its end (a Cancel routed to the idle form) leaves the folder too.
    ::kill(static_cast<pid_t>(other.processId()), SIGTERM);
    expectEndsCleanly(other);
    EXPECT_EQ(filesWithSizes(workFolder()), live) << "the second program touched the first job's files";
    EXPECT_EQ(discState(discs[second]), QString());

    for (pid_t child : children) ::kill(child, SIGCONT);
    ASSERT_EQ(::kill(static_cast<pid_t>(program_.processId()), SIGCONT), 0);
    EXPECT_TRUE(finishes(discs[c.first])) << "the first job did not finish";
    ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
    expectEndsCleanly(program_);
  }

  // Killed in the middle of its job, a program leaves its files; the next job
  // in the folder clears them and makes its DVD.
  resetSandbox();
  setRunMode();
  const QString killedDisc = folder_.filePath("killed.iso");
  const QString nextDisc = folder_.filePath("next.iso");
  ASSERT_NO_FATAL_FAILURE(startMaker(program_, killedDisc, clips[0], "converting"));
  ASSERT_FALSE(lineFrom(program_, "stopped").isEmpty());
  ASSERT_TRUE(isStopped(program_));
  ::kill(static_cast<pid_t>(program_.processId()), SIGKILL);
  ASSERT_TRUE(program_.waitForFinished(10000));
  ASSERT_FALSE(filesWithSizes(workFolder()).isEmpty()) << "the killed job left nothing to clear";
  QProcess next;
  ASSERT_NO_FATAL_FAILURE(startMaker(next, nextDisc, clips[1], {}));
  EXPECT_TRUE(finishes(nextDisc)) << "the next job did not run";
  ::kill(static_cast<pid_t>(next.processId()), SIGTERM);
  expectEndsCleanly(next);
}
