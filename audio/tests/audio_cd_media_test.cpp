// The audio CD forms end to end: the real audio component, the libburn
// engine writing to virtual audio recorders (CUE/BIN) and the libcdio
// ripper; the discs are checked by cd-info, cdrdao and cd-paranoia.
#include "vantiro/audio/form_audio_cd_copier.h"
#include "vantiro/audio/form_main_audio.h"
#include "vantiro/audio/register_audio_forms.h"
#include "vantiro/cdripperx/cd_ripper_x.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/core/notification_sound.h"
#include "vantiro/core/power_off.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/dvdenginex/burn_engine_backend.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/shell_dialogs.h"
#include "vantiro/testing/sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>


// Lets a failed comparison print the text itself. GoogleTest finds this function through the
// argument's namespace, so it has to stand in the global one, where QString lives.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantiro::audio {
namespace {

using core::DriveRegistry;
// Bytes in one CD sector: 44100 frames of 4 bytes make 176400 bytes a second, spread over 75
// sectors.
constexpr int kSector = 2352;

// Gives the program's exit code, or -1 if it did not start, crashed or ran longer than two
// minutes. Error output is merged into `output`, which stays untouched when the wait fails.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr, const QString& folder = {}) {
  QProcess process;
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(120000)) return -1;
  if (output) *output = QString::fromLocal8Bit(process.readAll());
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void writeFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A failed ASSERT leaves this helper only; the calling test runs on with the failure recorded.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(data);
}

// Everything a folder holds, hidden entries too.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A file that cannot be opened reads as empty, so a caller that needs content has to check the
// size.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The samples of a WAV file: what follows its "data" chunk header.
QByteArray samplesOf(const QByteArray& wav) {
  // The search starts past the 12 bytes of "RIFF", size and "WAVE". The chunk's name and its
  // 4-byte size are then skipped: with "data" at 36, the samples begin at 44.
  const qsizetype at = wav.indexOf("data", 12);
  return at < 0 ? QByteArray() : wav.mid(at + 8);
}

// The samples of track `track` of a CUE/BIN disc as cd-paranoia reads them.
QByteArray ripped(const QString& cue, int track, const QString& into) {
  QString out;
  const QString wav = QDir(into).filePath(QString("paranoia-%1.wav").arg(track));
  // An earlier result is removed first, so a failed run yields no samples instead of old ones that
  // might match.
  QFile::remove(wav);
  EXPECT_EQ(run("cd-paranoia", {"-c", "-d", cue, "-w", QString::number(track), wav}, &out), 0) << out.toStdString();
  return samplesOf(readAll(wav));
}

// Track lengths in sectors, from cd-info's table (start of each track and of the lead-out).
QList<int> trackStarts(const QString& cue, QString* info) {
  EXPECT_EQ(run("cd-info", {"--no-header", "--no-cddb", "--cue-file", cue}, info), 0) << info->toStdString();
  QList<int> starts;
  // Takes the sector number from rows marked audio or leadout. Data tracks are passed over, and a
  // disc with two audio tracks gives three numbers, the last being the lead-out.
  static const QRegularExpression row(R"(^\s*\d+: \d\d:\d\d:\d\d\s+(\d+)\s+(audio|leadout))", QRegularExpression::MultilineOption);
  for (auto m = row.globalMatch(*info); m.hasNext();) starts << m.next().captured(1).toInt();
  return starts;
}

// Passes the shell's Cancel on to the form that load set last. The pointer does not own the form,
// and while it is null Cancel does nothing.
class ShellForForms : public shell::FakeShellApi {
 public:
  shell::ProjectForm* form = nullptr;
  void Cancel() override {
    if (form) form->Cancel();
  }
};

// Sets up the process-wide services for one test and takes them down again: drive list, burn
// backend, form runtime, sound and power-off. The sound and power-off services are recorders, so
// no test can play a sound or turn the machine off.
class AudioCdMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    core::ensureTempRoot();
    ASSERT_TRUE(dir.isValid());
    // No real drive is reported, so the device lists hold just the virtual recorders named through
    // drives().
    DriveRegistry::setRealDriveSource([] { return QList<core::OpticalDrive>{}; });
    dvdenginex::DVDEngineX::setBackendFactory([] { return dvdenginex::makeBurnEngineBackend(); });
    forms::forms().reset();
    shell::registerShellDialogs(forms::forms(), shell);
    registerAudioForms(forms::forms(), shell);
    core::installNotificationSound(&sound);
    core::installPowerOffService(&powerOff);
  }
  void TearDown() override {
    for (forms::Form* form : forms::forms().loadedForms()) forms::forms().unload(form);
    // Runs pending deleteLater deletions now, while the backend factory and the services the forms
    // may use are still installed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The registered factories refer to the fixture's shell, so they must not outlast it.
    forms::forms().reset();
    dvdenginex::DVDEngineX::setBackendFactory({});
    // The variable and the drive source are put back before the reload, so that the registry no
    // longer lists this test's recorders.
    qunsetenv("VANTIRO_VIRTUAL_DRIVES");
    DriveRegistry::setRealDriveSource({});
    DriveRegistry::instance().reload();
    core::installNotificationSound(nullptr);
    core::installPowerOffService(nullptr);
  }
  void drives(const QString& entries) {
    // Set before the reload, which is what brings the new entries in. Entries are separated by
    // semicolons, and options follow a folder after a comma, as in "cuebin:folder,blocks=1000".
    qputenv("VANTIRO_VIRTUAL_DRIVES", entries.toUtf8());
    DriveRegistry::instance().reload();
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  // Makes a test file from one of ffmpeg's generated sources, so no sample music has to be stored.
  // `output` carries the channel and codec choices.
  void ffmpeg(const QString& source, const QStringList& output, const QString& file) {
    QDir().mkpath(QFileInfo(path(file)).absolutePath());
    QString out;
    ASSERT_EQ(run("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", source} + output + QStringList{path(file)}, &out), 0)
        << out.toStdString();
  }
  template <typename Form>
  Form* load(const char* name) {
    auto* form = forms::forms().loadAs<Form>(name);
    // The form just loaded becomes the one that Cancel reaches.
    shell.form = form;
    return form;
  }
  // The copier set to rip from the first recorder into `folder` and to write
  // on recorder `target`.
  FormAudioCDCopier* loadCopier(const QString& folder, int target = 1) {
    auto* form = load<FormAudioCDCopier>(FormAudioCDCopier::kFormName);
    if (!form) return nullptr;
    // The timer's handler is called directly instead of waiting for it. It comes before the device
    // choices below, because it fills the lists they index. With target 0 the source drive is also
    // the one written to.
    form->TimerInit_Timer();
    form->Text1->setText(folder);
    form->cboDevicesSource->setCurrentIndex(0);
    form->cboDevices->setCurrentIndex(target);
    return form;
  }
  // Keeps the event loop running for up to a minute; the copy and burn steps depend on its timers
  // and signals.
  static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }
  static bool dialogGone() { return !forms::forms().find("BurnStatusDialogVideo"); }

  QTemporaryDir dir;
  ShellForForms shell;
  forms::RecordingPrompts prompts;
  // Declared after `prompts`, so it is destroyed first and the recorder outlives its installation.
  forms::ScopedPrompts scopedPrompts{prompts};
  core::RecordingNotificationSound sound;
  core::RecordingPowerOff powerOff;
};

// The five sources differ in codec, sample rate and channel count, so each needs its own way to CD
// audio. Two are shorter than four seconds, to show the padding.
TEST_F(AudioCdMedia, BurnsMusicFilesAsAnAudioCdWithPausesAndShortTracksPadded) {
  drives("cuebin:" + path("recorder"));
  ffmpeg("sine=frequency=440:sample_rate=48000:duration=5", {"-ac", "2", "-c:a", "libvorbis"}, "music/song.ogg");
  ffmpeg("anoisesrc=d=3.3:c=pink:r=44100:a=0.3", {"-ac", "2", "-c:a", "pcm_s16le"}, "music/short.wav");
  ffmpeg("anoisesrc=d=2:c=white:r=44100:a=0.2", {"-ac", "2", "-c:a", "pcm_s16le"}, "music/two.wav");
  // Two sources share the name a.mp3 in different folders, so a job that named its temporary files
  // after the source alone would mix them up.
  ffmpeg("sine=frequency=330:sample_rate=44100:duration=6", {"-ac", "2", "-c:a", "libmp3lame"}, "one/a.mp3");
  ffmpeg("sine=frequency=550:sample_rate=22050:duration=4.5", {"-ac", "1", "-c:a", "libmp3lame"}, "two/a.mp3");
  const QStringList sources = {path("music/song.ogg"), path("music/short.wav"), path("music/two.wav"), path("one/a.mp3"),
                               path("two/a.mp3")};

  auto* form = load<FormMainAudio>(FormMainAudio::kFormName);
  ASSERT_NE(form, nullptr);
  form->TimerInit_Timer();
  ASSERT_EQ(form->cboDevices->count(), 1);
  form->dropFiles(sources);
  form->burnDisc();
  // The dialog's end and the engine's end are separate events; the results are looked at once both
  // have come.
  ASSERT_TRUE(waitFor([&] { return dialogGone() && !form->DVDEngineX1->isJobRunning(); }));
  EXPECT_EQ(shell.statusText(), "Burning Completed!");
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('|').toStdString();
  EXPECT_TRUE(QDir(QDir(core::tempRootPath()).filePath("VantiroAudio")).isEmpty()) << "the job's folder is gone";

  // Eject After Burn is on: the written disc is in the recorder's ejected folder.
  const QString cue = path("recorder/ejected/1/disc.cue");
  ASSERT_TRUE(QFile::exists(cue));
  QString info;
  const QList<int> starts = trackStarts(cue, &info);
  ASSERT_EQ(starts.size(), 6) << "five audio tracks and the lead-out: " << info.toStdString();
  // 150 sectors at 75 a second are the two seconds.
  EXPECT_EQ(starts[0], 150) << "a two-second pause before the first track";

  // cdrdao: every track after a two-second pause; its length in sectors.
  QString toc;
  ASSERT_EQ(run("cdrdao", {"show-toc", "disc.cue"}, &toc, QFileInfo(cue).path()), 0) << toc.toStdString();
  // Captures the track number and the sector counts in brackets for pregap, start and end. The dot
  // has to match line breaks too, because one track's entry runs over several lines.
  static const QRegularExpression track(
      R"(TRACK\s+(\d+)\s+Mode AUDIO:.*?PREGAP\s+\S+\(\s*(\d+)\).*?START\s+\S+\(\s*(\d+)\).*?END\s+\S+\(\s*(\d+)\))",
      QRegularExpression::DotMatchesEverythingOption);
  QList<int> pauses, lengths;
  for (auto m = track.globalMatch(toc); m.hasNext();) {
    const auto found = m.next();
    pauses << found.captured(2).toInt();
    lengths << found.captured(4).toInt() - found.captured(3).toInt();
  }
  EXPECT_EQ(pauses, QList<int>(5, 150)) << toc.toStdString();
  ASSERT_EQ(lengths.size(), 5) << toc.toStdString();
  const double seconds[] = {5.0, 4.0, 4.0, 6.0, 4.5};  // 3.3 s and 2 s become four
  // At 75 sectors a second, 5.0 s must give at least 375 sectors and 4.5 s at least 337, the half
  // sector being cut off. The ten sectors on top, about 0.13 s, leave room for what encoding and
  // resampling add.
  for (int t = 0; t < 5; ++t) {
    EXPECT_GE(lengths[t], int(seconds[t] * 75)) << "track " << t + 1;
    EXPECT_LE(lengths[t], int(seconds[t] * 75) + 10) << "track " << t + 1;
  }
  // The two padded WAV tracks get no such margin: four seconds are exactly 300 sectors.
  EXPECT_EQ(lengths[1], 300);
  EXPECT_EQ(lengths[2], 300);

  // The WAV sources come back bit-exact, followed by silence only.
  for (int t : {2, 3}) {
    // Tracks count from 1, the source list from 0.
    const QByteArray source = samplesOf(readAll(sources[t - 1]));
    // Two seconds of stereo 16-bit sound are 352800 bytes. Without this lower bound an unreadable
    // source would pass, since any data starts with an empty array.
    ASSERT_GT(source.size(), 2 * 44100 * 4 - 8);
    const QByteArray back = ripped(cue, t, dir.path());
    ASSERT_GE(back.size(), source.size());
    EXPECT_TRUE(back.startsWith(source)) << "track " << t;
    // What follows the source is silence if its count of zero bytes equals its length.
    EXPECT_EQ(back.mid(source.size()).count('\0'), back.size() - source.size());
  }
}

// "Test Burn" on: the recorder simulates the write as a drive does, and
// keeps what it held; a recorder whose medium takes no test write refuses it.
TEST_F(AudioCdMedia, ATestBurnLeavesTheCueBinRecorderAsItWas) {
  struct Case {
    const char* name;
    const char* options;
    QString status;
    int messages;  // the engine's error and "Burning Error!"
  };
  const Case cases[] = {
      {"simulated", "", "Burning Completed!", 0},
      {"refused", ",testwrite=no", "Burning Error!", 2},
  };
  ffmpeg("anoisesrc=d=5:c=pink:r=44100:a=0.3", {"-ac", "2", "-c:a", "pcm_s16le"}, "music/five.wav");
  core::SettingsStore().saveBool(shell::kSettingsSection, "Test Burn", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share the fixture's recorder, so its messages are cleared for the count to be
    // that of one case.
    prompts.clear();
    const QString recorder = path(QString("recorder-%1").arg(c.name));
    // A file that was there before; the listing at the end must show it and nothing else, hidden
    // entries included.
    writeFile(recorder + "/notes.txt", "mine");
    drives("cuebin:" + recorder + c.options);
    auto* form = load<FormMainAudio>(FormMainAudio::kFormName);
    ASSERT_NE(form, nullptr);
    form->TimerInit_Timer();
    form->dropFiles({path("music/five.wav")});
    form->burnDisc();
    ASSERT_TRUE(waitFor([&] { return dialogGone() && !form->DVDEngineX1->isJobRunning(); }));
    EXPECT_EQ(shell.statusText(), c.status);
    EXPECT_EQ(prompts.messages().size(), c.messages) << prompts.messages().join('|').toStdString();
    EXPECT_EQ(entries(recorder), QStringList{"notes.txt"}) << "no disc, nothing ejected, no part file";
    EXPECT_TRUE(QDir(QDir(core::tempRootPath()).filePath("VantiroAudio")).isEmpty());
    // The form is unloaded and deleted before the next case changes the drives.
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// 1000 sectors are 13.3 s, shown as 0:13. The 20 s of music plus the two-second pause before it
// need 0:22, so the pause counts towards the space.
TEST_F(AudioCdMedia, MusicLongerThanTheDiscIsNotWritten) {
  drives("cuebin:" + path("small") + ",blocks=1000");
  ffmpeg("sine=frequency=440:sample_rate=44100:duration=20", {"-ac", "2", "-c:a", "pcm_s16le"}, "long.wav");
  auto* form = load<FormMainAudio>(FormMainAudio::kFormName);
  form->TimerInit_Timer();
  form->dropFiles({path("long.wav")});
  form->burnDisc();
  // Read straight after burnDisc without waiting, since the refusal comes before any job is
  // started.
  EXPECT_EQ(prompts.messages(),
            QStringList{"Free Space on the loaded disc is 0:13\r\nThis audio image requires 0:22 of Free Space!"});
  EXPECT_TRUE(dialogGone());
  // The disc's file would lie in the recorder's folder, or under "ejected" once it is out, so both
  // places are checked.
  EXPECT_FALSE(QFile::exists(path("small/disc.bin")));
  EXPECT_FALSE(QDir(path("small/ejected")).exists());
  EXPECT_TRUE(QDir(QDir(core::tempRootPath()).filePath("VantiroAudio")).isEmpty());
}

// A disc as a recorder leaves it: audio 5 s, MODE1/2352 data 2 s, audio 3.3 s
// (padded to whole sectors), filled with noise so any slip shows.
struct MixedDisc {
  // Seconds times 75: 5 s are 375 sectors, 2 s are 150, and 3.3 s are 247.5, rounded up to 248.
  // The times in the CUE sheet below must agree with these.
  static constexpr int kTrackSectors[3] = {375, 150, 248};
  QByteArray bin;
  explicit MixedDisc(const QString& folder) {
    quint32 seed = 4242;
    for (int sectors : kTrackSectors) {
      for (int i = 0; i < sectors * kSector; ++i) {
        // A generator with a fixed seed, so each run gets the same bytes. The multiplication wraps
        // at 32 bits as intended, and the top byte is used because the low bits of such a
        // generator repeat after a few steps.
        seed = seed * 1664525u + 1013904223u;
        bin.append(static_cast<char>(seed >> 24));
      }
    }
    QDir().mkpath(folder);
    QFile binFile(QDir(folder).filePath("disc.bin"));
    // EXPECT and not ASSERT, because a fatal assertion returns from the function, which GoogleTest
    // does not allow in a constructor.
    EXPECT_TRUE(binFile.open(QIODevice::WriteOnly));
    binFile.write(bin);
    QFile cue(QDir(folder).filePath("disc.cue"));
    EXPECT_TRUE(cue.open(QIODevice::WriteOnly));
    // Index times are minutes, seconds and sectors: 00:05:00 is sector 375, where the data track
    // starts, and 00:07:00 is 525, which is 375 + 150.
    cue.write("FILE \"disc.bin\" BINARY\n"
              "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
              "  TRACK 02 MODE1/2352\n    INDEX 01 00:05:00\n"
              "  TRACK 03 AUDIO\n    INDEX 01 00:07:00\n");
  }
  // Counts tracks from 1. Track 3 starts after 525 sectors, at byte 1234800, and is 583296 bytes
  // long.
  QByteArray trackBytes(int track) const {
    int first = 0;
    for (int t = 0; t < track - 1; ++t) first += kTrackSectors[t];
    return bin.mid(first * kSector, kTrackSectors[track - 1] * kSector);
  }
};

TEST_F(AudioCdMedia, CopiesTheAudioTracksOfAMixedDiscWithTwoDrivesAndWithOne) {
  struct Case {
    const char* name;
    bool oneDrive;
  };
  for (const Case c : {Case{"two drives", false}, Case{"one drive", true}}) {
    SCOPED_TRACE(c.name);
    const QString root = path(c.name);
    const MixedDisc disc(root + "/source");
    // With one drive the source folder is the only recorder, and the copy goes to that same drive
    // after the source has been ejected.
    drives(c.oneDrive ? "cuebin:" + root + "/source" : "cuebin:" + root + "/source;cuebin:" + root + "/target");
    const QString folder = root + "/rips";
    QDir().mkpath(folder);
    QFile mine(folder + "/2.wav");  // the data track's number: never the copy's
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();

    auto* form = loadCopier(folder, c.oneDrive ? 0 : 1);
    ASSERT_NE(form, nullptr);
    form->burnDisc();
    // A copy passes from the rip through a pending start timer to the write, and at a change of
    // stage one of these conditions alone can already hold. Together they mean that it has ended.
    ASSERT_TRUE(waitFor([&] { return dialogGone() && !form->isRipping() && !form->TimerStartBurn->isActive() &&
                                     !form->DVDEngineX1->isJobRunning(); }));
    EXPECT_EQ(shell.statusText(), "Burning Completed!");
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('|').toStdString();
    // The ripped 1.wav and 3.wav are gone after the write, while the user's own file stays.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"2.wav"});

    // One drive: the source came out first (ejected/1), the copy after it.
    const QString copy = c.oneDrive ? root + "/source/ejected/2/disc.cue" : root + "/target/ejected/1/disc.cue";
    ASSERT_TRUE(QFile::exists(copy));
    if (c.oneDrive) {
      EXPECT_TRUE(QFile::exists(root + "/source/ejected/1/disc.bin"));
    }
    QString info;
    // Two audio tracks and the lead-out: the data track was not copied.
    EXPECT_EQ(trackStarts(copy, &info).size(), 3) << info.toStdString();
    const QList<QPair<int, int>> pairs = {{1, 1}, {3, 2}};  // source track, copy track
    for (const auto& [from, to] : pairs) {
      // In the one-drive case the source has been ejected by now, so it is read from its ejected
      // folder.
      const QByteArray source = ripped(root + "/source" + (c.oneDrive ? "/ejected/1" : "") + "/disc.cue", from, root);
      ASSERT_EQ(source, disc.trackBytes(from)) << "the checker reads the source";
      // The copied track may be followed by padding, so only its beginning has to match.
      EXPECT_TRUE(ripped(copy, to, root).startsWith(source)) << "copy track " << to;
    }
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Cancel while ripping, between the rip and the write, and while writing:
// the copy ends with the destination blank and the rip folder as it was.
TEST_F(AudioCdMedia, CancelAtEveryStageOfACopyWritesNothingAndLeavesNoRippedFile) {
  enum class Stage { Ripping, BeforeTheWrite, Writing };
  struct Case {
    const char* name;
    Stage stage;
    QString status;
  };
  const Case cases[] = {
      {"ripping", Stage::Ripping, "Cancelled!"},
      {"before the write", Stage::BeforeTheWrite, "Burning Cancelled..."},
      {"writing", Stage::Writing, "Burning Cancelled..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    const QString root = path(c.name);
    const MixedDisc disc(root + "/source");
    // Made beforehand, so that the recorder's folder exists and is empty from the start.
    QDir().mkpath(root + "/target");
    drives("cuebin:" + root + "/source;cuebin:" + root + "/target");
    const QString folder = root + "/rips";
    writeFile(folder + "/2.wav", "mine");  // the data track's number: never the copy's
    writeFile(folder + "/notes.txt", "notes");

    bool cancelled = false;
    const auto cancel = [&] {
      // The signals and the hook can come more than once in a copy, but Cancel is to be pressed
      // once.
      if (std::exchange(cancelled, true)) return;
      auto* status = forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialogVideo");
      ASSERT_NE(status, nullptr);
      status->btnCancel->click();
    };
    // While writing, the write waits on its thread until Cancel has been pressed.
    dvdenginex::BurnBackendHooks hooks;
    if (c.stage == Stage::Writing) {
      // The hook runs on the writing thread, and the click has to happen on the main one. The
      // blocking call holds the write until the click has been handled, so the cancel lands in
      // mid-write without depending on timing. Called from the main thread it would deadlock.
      hooks.whileWriting = [&] { QMetaObject::invokeMethod(qApp, cancel, Qt::BlockingQueuedConnection); };
    }
    // The hook refers to locals of this pass, so each pass installs its own factory; TearDown
    // removes the last one.
    dvdenginex::DVDEngineX::setBackendFactory([hooks] { return dvdenginex::makeBurnEngineBackend(hooks); });
    auto* form = loadCopier(folder);
    ASSERT_NE(form, nullptr);
    // Connected after the form's own handlers: they run first.
    if (c.stage == Stage::Ripping) {
      QObject::connect(form->CDRipperX1, &cdripperx::CDRipperX::TrackStarted, form, cancel);
    } else if (c.stage == Stage::BeforeTheWrite) {
      QObject::connect(form->CDRipperX1, &cdripperx::CDRipperX::ExtractionFinished, form, [&] {
        EXPECT_TRUE(form->TimerStartBurn->isActive()) << "the write's start is pending";
        cancel();
      });
    }
    form->burnDisc();
    ASSERT_TRUE(waitFor([&] { return dialogGone() && !form->isRipping() && !form->TimerStartBurn->isActive() &&
                                     !form->DVDEngineX1->isJobRunning(); }));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(shell.statusText(), c.status);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('|').toStdString();
    EXPECT_EQ(entries(root + "/target"), QStringList()) << "the destination is blank";
    EXPECT_EQ(entries(folder), QStringList({"2.wav", "notes.txt"}));
    EXPECT_EQ(readAll(folder + "/2.wav"), "mine");
    // No "ejected" folder beside the two disc files shows that the source was not put out.
    EXPECT_EQ(entries(root + "/source"), QStringList({"disc.bin", "disc.cue"})) << "the source stays in its drive";
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The form goes during a copy (the main window closed, the program ended):
// the copy ends as Cancel ends it, so the rip folder keeps only the user's
// files and the next copy into it starts.
TEST_F(AudioCdMedia, AFormClosedDuringACopyLeavesNoRippedFileAndTheNextCopyStarts) {
  struct Case {
    const char* name;
    bool whileRipping;  // else between the rip and the write
  };
  for (const Case c : {Case{"ripping", true}, Case{"before the write", false}}) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    const QString root = path(c.name);
    const MixedDisc disc(root + "/source");
    QDir().mkpath(root + "/target");
    drives("cuebin:" + root + "/source;cuebin:" + root + "/target");
    const QString folder = root + "/rips";
    writeFile(folder + "/2.wav", "mine");
    writeFile(folder + "/notes.txt", "notes");

    auto* form = loadCopier(folder);
    ASSERT_NE(form, nullptr);
    bool unloaded = false;
    const auto unload = [&] {
      // TrackStarted comes again for later tracks, and the form can be unloaded just once.
      if (std::exchange(unloaded, true)) return;
      // Shows that there was a file to clean up; without it an empty rip folder would prove
      // nothing.
      EXPECT_TRUE(QFile::exists(folder + "/1.wav")) << "the rip has made its first file";
      EXPECT_TRUE(forms::forms().unload(form));
    };
    if (c.whileRipping) {
      QObject::connect(form->CDRipperX1, &cdripperx::CDRipperX::TrackStarted, form,
                       [&] { QTimer::singleShot(0, qApp, unload); });
    } else {
      // Here the form is unloaded directly from the ripper's signal, before the start timer has
      // had a chance to fire.
      QObject::connect(form->CDRipperX1, &cdripperx::CDRipperX::ExtractionFinished, form, unload);
    }
    form->burnDisc();
    ASSERT_TRUE(waitFor([&] { return unloaded; }));
    // The form is really deleted before the folders are inspected, so they show the state after
    // its end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(entries(folder), QStringList({"2.wav", "notes.txt"}));
    EXPECT_EQ(readAll(folder + "/2.wav"), "mine");
    EXPECT_EQ(entries(root + "/target"), QStringList()) << "the destination is blank";

    // The second copy uses the same folder, where a leftover 1.wav would make it refuse to start.
    form = loadCopier(folder);
    ASSERT_NE(form, nullptr);
    form->burnDisc();
    ASSERT_TRUE(waitFor([&] { return dialogGone() && !form->isJobRunning() && !form->TimerStartBurn->isActive(); }));
    EXPECT_EQ(shell.statusText(), "Burning Completed!");
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('|').toStdString();
    EXPECT_EQ(entries(folder), QStringList({"2.wav", "notes.txt"}));
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Unlike 2.wav in the tests above, which carries the data track's number, 1.wav is a name the copy
// needs. The refusal comes within burnDisc, so there is nothing to wait for.
TEST_F(AudioCdMedia, ACopyIntoAFolderHoldingTrackOnesFileDoesNotStart) {
  const MixedDisc disc(path("source"));
  drives("cuebin:" + path("source") + ";cuebin:" + path("target"));
  QDir().mkpath(path("rips"));
  QFile mine(path("rips/1.wav"));
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("mine");
  mine.close();
  auto* form = load<FormAudioCDCopier>(FormAudioCDCopier::kFormName);
  form->TimerInit_Timer();
  form->Text1->setText(path("rips"));
  form->cboDevices->setCurrentIndex(1);
  form->burnDisc();
  EXPECT_EQ(prompts.messages(), QStringList{path("rips/1.wav") + " already exists. Please choose another folder."});
  // The content is checked as well as the name, since an overwritten file would still be listed.
  EXPECT_EQ(readAll(path("rips/1.wav")), "mine");
  EXPECT_EQ(QDir(path("rips")).entryList(QDir::Files), QStringList{"1.wav"});
  EXPECT_TRUE(dialogGone());
}

}  // namespace
}  // namespace vantiro::audio
