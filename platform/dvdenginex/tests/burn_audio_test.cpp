// Audio CDs on the libburn back end: the virtual CUE/BIN recorder, read back
// by cd-info, bchunk and cd-paranoia.
#include "burn_backend_support.h"
#include "vantiro/dvdenginex/audio_disc_image.h"

#include <QFileInfo>
#include <QtEndian>

namespace vantiro::dvdenginex {
namespace {

using namespace testing;

// A CD-format WAV of `bytes` bytes of sound (a multiple of 4), every sample different.
QByteArray wav(qint64 bytes, int seed) {
  QByteArray data(bytes, Qt::Uninitialized);
  for (qint64 i = 0; i < bytes; ++i) data[i] = char((i * 7 + seed * 13 + i / 4096) & 0xff);
  QByteArray header("RIFF....WAVEfmt ");
  const auto le32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
  const auto le16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
  header = "RIFF" + le32(quint32(36 + bytes)) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(44100) +
           le32(44100 * 4) + le16(4) + le16(16) + "data" + le32(quint32(bytes));
  return header + data;
}

QByteArray soundOf(const QByteArray& wavFile) { return wavFile.mid(44); }

class BurnAudio : public BurnEngineTest {
 protected:
  AudioDiscImage* compile(const QList<qint64>& sizes) {
    AudioDiscImage* image = engine->CreateAudioImage();
    for (qsizetype i = 0; i < sizes.size(); ++i) {
      const QString file = path(QString("t%1.wav").arg(i + 1));
      sources.append(wav(sizes[i], int(i)));
      writeFile(file, sources.last());
      EXPECT_TRUE(image->AddTrack(file, 0));
    }
    image->setAudioSettingA(1);
    return image;
  }
  QString finalStatus() const { return log->starting("Progress ").value(log->starting("Progress ").size() - 1).section(' ', 4, 4); }
  QList<QByteArray> sources;
};

TEST_F(BurnAudio, CueBinDiscsHoldEveryTrackBitExactWithItsPause) {
  // A second and a half (under four seconds), an odd length of 5.3 s, and a
  // track of whole blocks.
  const QList<qint64> sizes = {44100 * 4 * 3 / 2, 44100 * 4 * 53 / 10, 2352 * 400};
  for (long mode : {WriteMode::TrackAtOnce, WriteMode::DiscAtOnceAudio}) {
    SCOPED_TRACE(mode);
    const QString folder = path(QString("recorder-%1").arg(mode));
    start(QString("cuebin:%1").arg(folder));
    sources.clear();
    AudioDiscImage* image = compile(sizes);
    image->setWriteMode(mode);
    const long total = image->TotalBlocks();
    EXPECT_EQ(total, (150 + 300) + (150 + 398) + (150 + 400));
    // The sources may go as soon as the write has started.
    ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
    for (int i = 1; i <= 3; ++i) QFile::remove(path(QString("t%1.wav").arg(i)));
    ASSERT_TRUE(waitForJobEnd(*engine, 30000));
    ASSERT_EQ(finalStatus(), "9") << log->lines.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(folder + "/disc.bin").size(), qint64(total) * 2352);

    QString out;
    ASSERT_EQ(run("cd-info", {"--no-header", "--cue-file", folder + "/disc.cue"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("  1: 00:04:00  000150 audio"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("  2: 00:\\d\\d:\\d\\d  000600 audio"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("  3: 00:\\d\\d:\\d\\d  001148 audio"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QString("%1 leadout").arg(total, 6, 10, QChar('0')))) << out.toStdString();

    // Each reader gives back the source's sound, followed by silence only.
    const auto expectTrack = [&](const QByteArray& got, int track, const char* reader) {
      const QByteArray& sound = sources[track];
      EXPECT_EQ(got.left(sound.size() - 44), soundOf(sound)) << reader << " track " << track + 1;
      EXPECT_EQ(got.mid(sound.size() - 44), QByteArray(got.size() - (sound.size() - 44), 0))
          << reader << " track " << track + 1;
    };
    const QString bchunk = path(QString("bchunk-%1").arg(mode));
    QDir().mkpath(bchunk);
    ASSERT_EQ(run("bchunk", {"-w", folder + "/disc.bin", folder + "/disc.cue", bchunk + "/track"}, &out), 0)
        << out.toStdString();
    for (int t = 0; t < 3; ++t) expectTrack(readAll(bchunk + QString("/track%1.wav").arg(t + 1, 2, 10, QChar('0'))).mid(44), t, "bchunk");
    for (int t = 0; t < 3; ++t) {
      const QString ripped = path(QString("paranoia-%1-%2.raw").arg(mode).arg(t + 1));
      ASSERT_EQ(run("cd-paranoia", {"-c", "-r", "-d", folder + "/disc.cue", QString::number(t + 1), ripped}, &out), 0)
          << out.toStdString();
      expectTrack(readAll(ripped), t, "cd-paranoia");
    }

    // The written disc reads as closed; Eject puts it aside and leaves a blank.
    DiscDevice* recorder = engine->Device(0);
    recorder->RefreshDisc(false);
    EXPECT_EQ(recorder->MediaInfo().DiscStatus, DiscStatus::Closed);
    recorder->Eject();
    recorder->RefreshDisc(false);
    EXPECT_EQ(recorder->MediaInfo().DiscStatus, DiscStatus::Blank);
    EXPECT_TRUE(QFileInfo::exists(folder + "/ejected/1/disc.cue"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/disc.bin"));
  }
}

// A test write reads every track and reports as a write does, but the
// recorder keeps what it held; one its medium does not allow is refused.
TEST_F(BurnAudio, ATestWriteLeavesTheCueBinRecorderAsItWas) {
  struct Case {
    const char* name;
    const char* options;
    QList<int> statuses;
    QStringList errors;
  };
  const Case cases[] = {
      {"allowed", "",
       {ProgressStatus::PreparingImage, ProgressStatus::WritingLeadIn, ProgressStatus::Writing,
        ProgressStatus::ClosingTrack, ProgressStatus::Writing, ProgressStatus::ClosingTrack,
        ProgressStatus::WritingLeadOut, ProgressStatus::Complete},
       {}},
      {"not on this medium", ",testwrite=no", {ProgressStatus::PreparingImage, ProgressStatus::Failed},
       {QString("ErrorOccurred %1 %2").arg(ErrorKind::Settings).arg("The drive cannot simulate a write on this medium (test write).")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = path(QString("recorder-%1").arg(c.name));
    writeFile(folder + "/notes.txt", "mine");
    start(QString("cuebin:%1%2").arg(folder, c.options));
    sources.clear();
    AudioDiscImage* image = compile({2352 * 200, 44100 * 4 * 3});
    image->setTestWrite(true);
    ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
    ASSERT_TRUE(waitForJobEnd(*engine, 30000));
    EXPECT_EQ(statuses(), c.statuses) << log->lines.join('\n').toStdString();
    EXPECT_EQ(log->starting("ErrorOccurred"), c.errors);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"notes.txt"});
    engine->Device(0)->RefreshDisc(false);
    EXPECT_EQ(engine->Device(0)->MediaInfo().DiscStatus, DiscStatus::Blank);
  }
}

// A track cut after the write measured it fails the write with its name;
// no silence stands in for the sound it lost, and the recorder stays blank.
TEST_F(BurnAudio, ATrackCutWhileTheDiscIsWrittenFailsTheWrite) {
  struct Case {
    const char* name;
    int track;      // the file cut, 0-based
    qint64 cutTo;   // its sound bytes left
  };
  const Case cases[] = {
      {"the track being written", 0, 2352 * 75 * 2},
      {"a later track", 1, 2352 * 10 + 4},
      {"a later track emptied", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = path(QString("recorder-%1").arg(c.name));
    BurnBackendHooks hooks;
    const QString cut = path(QString("t%1.wav").arg(c.track + 1));
    hooks.whileWriting = [&] { QFile::resize(cut, 44 + c.cutTo); };
    start(QString("cuebin:%1").arg(folder), hooks);
    sources.clear();
    AudioDiscImage* image = compile({2352 * 75 * 4, 2352 * 75 * 4});
    ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
    ASSERT_TRUE(waitForJobEnd(*engine, 30000));
    EXPECT_EQ(finalStatus(), "11") << log->lines.join('\n').toStdString();
    EXPECT_EQ(log->starting("ErrorOccurred"),
              QStringList{QString("ErrorOccurred %1 The file became shorter while it was written").arg(ErrorKind::SourceFile)});
    EXPECT_FALSE(QFileInfo::exists(folder + "/disc.bin"));
    engine->Device(0)->RefreshDisc(false);
    EXPECT_EQ(engine->Device(0)->MediaInfo().DiscStatus, DiscStatus::Blank);
  }
}

TEST_F(BurnAudio, AbortEndsTenAndAStdioDriveEndsEleven) {
  start(QString("cuebin:%1").arg(path("recorder")));
  AudioDiscImage* image = compile({2352 * 75 * 60});  // a minute
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  image->Abort();  // at once: the write itself is quick
  ASSERT_TRUE(waitForJobEnd(*engine, 30000));
  EXPECT_EQ(finalStatus(), "10");
  EXPECT_FALSE(QFileInfo::exists(path("recorder/disc.bin")));

  start(QString("stdio:%1,media=cd-r").arg(path("disc.iso")));
  image = compile({2352 * 10});
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(waitForJobEnd(*engine, 30000));
  EXPECT_EQ(finalStatus(), "11");
  EXPECT_EQ(log->starting("ErrorOccurred 4").size(), 1);
}

}  // namespace
}  // namespace vantiro::dvdenginex
