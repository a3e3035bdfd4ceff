/*
 * Tests the control that CDRipperX::create() returns, on CUE and BIN images in temporary folders,
 * so no real drive is needed. The fixture offers two virtual recorders, a blank one as drive 0 and
 * a mixed audio and data disc as drive 1. A test selects a drive, queues tracks, starts the
 * extraction and runs the event loop until the log has seen an end event. It then compares the
 * whole list of events and the bytes of the WAV files with the image they came from.
 */
#include "vantiro/cdripperx/cd_ripper_x.h"
#include "vantiro/core/drive_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

using namespace vantiro::cdripperx;
using vantiro::core::DriveRegistry;

namespace {

constexpr int kSector = 2352;

// A disc as a virtual audio recorder leaves it: disc.cue and disc.bin with a
// 5-s audio track, a 2-s MODE1/2352 data track and a 3.3-s audio track
// (padded to whole sectors), filled with noise so any slip shows.
struct MixedDisc {
  // At 75 sectors a second, 3.3 s are 247.5 sectors, padded to 248. The tracks start at sectors 0,
  // 375 and 525 and the disc ends at 773, the numbers the events are checked against.
  static constexpr int kTrackSectors[3] = {375, 150, 248};
  QTemporaryDir dir;
  QByteArray bin;

  MixedDisc() {
    quint32 seed = 12345;
    for (int sectors : kTrackSectors) {
      for (int i = 0; i < sectors * kSector; ++i) {
        // The fixed seed gives the same disc on each run, and the unsigned arithmetic wraps at 32
        // bits. The top byte is taken because the low bits of such a generator repeat quickly.
        seed = seed * 1664525u + 1013904223u;
        bin.append(static_cast<char>(seed >> 24));
      }
    }
    QFile binFile(dir.filePath("disc.bin"));
    // EXPECT and not ASSERT, since a fatal assertion returns and cannot be used in a constructor.
    // Both files are flushed and closed when the constructor ends, before a ripper reads them.
    EXPECT_TRUE(binFile.open(QIODevice::WriteOnly));
    binFile.write(bin);
    QFile cue(dir.filePath("disc.cue"));
    EXPECT_TRUE(cue.open(QIODevice::WriteOnly));
    // The times are minutes, seconds and frames of 1/75 s, so 00:05:00 is sector 375 and 00:07:00
    // is sector 525.
    cue.write("FILE \"disc.bin\" BINARY\n"
              "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
              "  TRACK 02 MODE1/2352\n    INDEX 01 00:05:00\n"
              "  TRACK 03 AUDIO\n    INDEX 01 00:07:00\n");
  }
  // Track 3 starts after 375 + 150 = 525 sectors, so its 583296 bytes are taken from offset
  // 1234800.
  QByteArray trackBytes(int track) const {  // 1-based
    int first = 0;
    for (int t = 0; t < track - 1; ++t) first += kTrackSectors[t];
    return bin.mid(first * kSector, kTrackSectors[track - 1] * kSector);
  }
};

// Records the events as text lines; positions (Status 7) are kept apart.
struct EventLog {
  explicit EventLog(CDRipperX& ripper) {
    QObject::connect(&ripper, &CDRipperX::ExtractionStarted, &context, [this] { lines << "ExtractionStarted"; });
    QObject::connect(&ripper, &CDRipperX::ExtractionFinished, &context, [this] {
      lines << "ExtractionFinished";
      ended = true;
    });
    QObject::connect(&ripper, &CDRipperX::TrackStarted, &context, [this](const QString& file, qint32 start, qint32 end, qint32) {
      lines << QString("TrackStarted %1 %2 %3").arg(QFileInfo(file).fileName()).arg(start).arg(end);
      // Looked up inside the handler, because a check after the run could not tell whether the
      // file was there when the event came.
      existedAtStart << QFile::exists(file);
    });
    QObject::connect(&ripper, &CDRipperX::TrackFinished, &context, [this] { lines << "TrackFinished"; });
    // Either end event sets ended, the flag waitForEnd polls. Positions are left out of lines so
    // that tests can compare that list exactly.
    QObject::connect(&ripper, &CDRipperX::Status, &context, [this](qint32 code, qint32 value) {
      if (code == StatusCode::Position) {
        positions << value;
        return;
      }
      lines << QString("Status %1").arg(code);
      if (code == StatusCode::Aborted) ended = true;
    });
  }
  QObject context;  // the connections end with the log
  QStringList lines;
  QList<qint32> positions;
  QList<bool> existedAtStart;
  bool ended = false;
};

class LibcdioRipperTest : public ::testing::Test {
 protected:
  // The replaced scan and the variable must be in place before reload(), which reads both. The
  // blank folder is named first and so becomes drive 0.
  void SetUp() override {
    DriveRegistry::setRealDriveSource([] { return QList<vantiro::core::OpticalDrive>{}; });
    qputenv("VANTIRO_VIRTUAL_DRIVES", ("cuebin:" + blank.path() + ";cuebin:" + disc.dir.path()).toUtf8());
    DriveRegistry::instance().reload();
    ripper.reset(CDRipperX::create());
    log = std::make_unique<EventLog>(*ripper);
  }
  // The registry is shared by the whole process, so the real scan and the environment are put back
  // for the tests that follow.
  void TearDown() override {
    ripper.reset();
    qunsetenv("VANTIRO_VIRTUAL_DRIVES");
    DriveRegistry::setRealDriveSource({});
    DriveRegistry::instance().reload();
  }
  // AddTrack takes its arguments by non-const reference, so both must be named variables.
  bool queue(short track) {
    QString path = out.filePath(QString("%1.wav").arg(track));
    return ripper->AddTrack(track, path, track);
  }
  // qWaitFor runs the event loop, which the worker's reports need to arrive. A timeout leaves only
  // this helper, so the test still goes on to its comparisons.
  void waitForEnd() { ASSERT_TRUE(QTest::qWaitFor([&] { return log->ended; }, 20000)); }

  QTemporaryDir blank;  // drive 0: a recorder holding a blank disc
  MixedDisc disc;       // drive 1
  QTemporaryDir out;
  std::unique_ptr<CDRipperX> ripper;
  std::unique_ptr<EventLog> log;
};

TEST_F(LibcdioRipperTest, ReadsTheTableOfContentsOfTheSelectedDrive) {
  // With two drives, 2 and -1 are the nearest indexes outside the range.
  EXPECT_FALSE(ripper->SelectDrive(2));
  EXPECT_FALSE(ripper->SelectDrive(-1));

  ASSERT_TRUE(ripper->SelectDrive(0));
  EXPECT_FALSE(ripper->DiscReady());
  EXPECT_EQ(ripper->TrackCount(), 0);
  EXPECT_FALSE(queue(1));
  EXPECT_FALSE(ripper->StartExtraction());

  ASSERT_TRUE(ripper->SelectDrive(1));
  ASSERT_TRUE(ripper->DiscReady());
  EXPECT_EQ(ripper->TrackCount(), 3);
  const QList<QPair<short, bool>> usable = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
  // Tracks 0 and 4 lie just outside the disc and 2 is the data track. The pair is copied without
  // const because TrackUsable takes a reference.
  for (auto [track, expected] : usable) EXPECT_EQ(ripper->TrackUsable(track), expected) << track;
  EXPECT_FALSE(queue(2)) << "a data track is not queued";
  EXPECT_FALSE(ripper->StartExtraction()) << "nothing queued";
  EXPECT_TRUE(log->lines.isEmpty());
}

TEST_F(LibcdioRipperTest, RipsAudioTracksBitExactWithEventsInOrder) {
  ASSERT_TRUE(ripper->SelectDrive(1));
  ASSERT_TRUE(ripper->DiscReady());
  ASSERT_TRUE(queue(1));
  ASSERT_TRUE(queue(3));
  ASSERT_TRUE(ripper->StartExtraction());
  EXPECT_FALSE(ripper->StartExtraction()) << "one extraction at a time";
  waitForEnd();

  // The end in TrackStarted is one past the last sector: 0 + 375, and 525 + 248 = 773.
  EXPECT_EQ(log->lines, QStringList({"ExtractionStarted", "TrackStarted 1.wav 0 375", "TrackFinished",
                                     "TrackStarted 3.wav 525 773", "TrackFinished", "ExtractionFinished"}));
  EXPECT_EQ(log->existedAtStart, QList<bool>({true, true}));
  // Each track gives a position every 75 sectors from its start, then its end. Track 1 has sectors
  // 0 to 374, so 375 is its closing position, and 773 is that of track 3.
  EXPECT_EQ(log->positions, QList<qint32>({0, 75, 150, 225, 300, 375, 525, 600, 675, 750, 773}));

  for (short track : {1, 3}) {
    QFile wav(out.filePath(QString("%1.wav").arg(track)));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    // Stops here on a short file, as the checks below read at fixed offsets inside the 44-byte
    // header.
    ASSERT_GE(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    // The offsets checked from here are those of the channel count (22), the sample rate (24), the
    // bits per sample (34) and the data length (40).
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 22), 2);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 24), 44100u);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 34), 16);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(bytes.size() - 44));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print hundreds of thousands of bytes on a
    // mismatch.
    EXPECT_TRUE(bytes.mid(44) == disc.trackBytes(track)) << "track " << track << " differs from the source";
  }
}

TEST_F(LibcdioRipperTest, ATrackEndsWhereThePauseBeforeTheNextBegins) {
  // Drive 0 now holds a disc as the recorder writes one: a 2-s pause (index 0) before each 4-s track.
  QByteArray bin;
  quint32 seed = 99;
  // Even parts are pauses of 150 zero-filled sectors, odd parts are tracks of 300 noisy ones. They
  // start at sectors 0, 150, 450 and 600, so a pause ripped by mistake shows both in the events
  // and in the samples.
  for (int part = 0; part < 4; ++part) {
    const int sectors = part % 2 == 0 ? 150 : 300;
    for (int i = 0; i < sectors * kSector; ++i) {
      seed = seed * 1664525u + 1013904223u;
      bin.append(part % 2 == 0 ? '\0' : static_cast<char>(seed >> 24));
    }
  }
  QFile binFile(blank.filePath("disc.bin"));
  ASSERT_TRUE(binFile.open(QIODevice::WriteOnly));
  binFile.write(bin);
  // Closed by hand because the object lives until the test ends, while the ripper needs the bytes
  // on disk now.
  binFile.close();
  QFile cue(blank.filePath("disc.cue"));
  ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
  cue.write("FILE \"disc.bin\" BINARY\n"
            "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n"
            "  TRACK 02 AUDIO\n    INDEX 00 00:06:00\n    INDEX 01 00:08:00\n");
  cue.close();

  ASSERT_TRUE(ripper->SelectDrive(0));
  ASSERT_TRUE(ripper->DiscReady());
  ASSERT_TRUE(queue(1));
  ASSERT_TRUE(queue(2));
  ASSERT_TRUE(ripper->StartExtraction());
  waitForEnd();
  // Track 1 ends at 450, where the second pause starts, and not at 600, where track 2's music
  // does.
  EXPECT_EQ(log->lines, QStringList({"ExtractionStarted", "TrackStarted 1.wav 150 450", "TrackFinished",
                                     "TrackStarted 2.wav 600 900", "TrackFinished", "ExtractionFinished"}));
  for (short track : {1, 2}) {
    QFile wav(out.filePath(QString("%1.wav").arg(track)));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    EXPECT_TRUE(wav.readAll().mid(44) == bin.mid((track == 1 ? 150 : 600) * kSector, 300 * kSector)) << track;
  }
}

TEST_F(LibcdioRipperTest, AnExistingFileIsNeverOverwritten) {
  QFile existing(out.filePath("1.wav"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("keep me");
  existing.close();

  ASSERT_TRUE(ripper->SelectDrive(1));
  ASSERT_TRUE(ripper->DiscReady());
  ASSERT_TRUE(queue(1));
  ASSERT_TRUE(queue(3));
  ASSERT_TRUE(ripper->StartExtraction());
  waitForEnd();

  // The refused track gives Status 10 and no TrackStarted, and the queue goes on with track 3.
  EXPECT_EQ(log->lines, QStringList({"ExtractionStarted", "Status 10", "TrackStarted 3.wav 525 773", "TrackFinished",
                                     "ExtractionFinished"}));
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), "keep me");
}

// An Abort at any moment before the end leaves no file of an unfinished
// track, and ends with Status 14 alone.
TEST_F(LibcdioRipperTest, AbortLeavesNoFileAndNeverFinishes) {
  struct Case {
    const char* name;
    bool abortInFirstTrackStarted;
    QStringList events;
  };
  const QList<Case> cases = {
      {"right after the start", false, {"Status 14"}},
      {"in the first track", true, {"ExtractionStarted", "TrackStarted 1.wav 0 375", "Status 14"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log of the previous case is destroyed here and its connections with it. The new one
    // connects before the aborting handler below, so TrackStarted is noted before Abort runs.
    log = std::make_unique<EventLog>(*ripper);
    QMetaObject::Connection abortOnStart;
    if (c.abortInFirstTrackStarted) {
      abortOnStart = QObject::connect(ripper.get(), &CDRipperX::TrackStarted, [&] { ripper->Abort(); });
    }
    ASSERT_TRUE(ripper->SelectDrive(1));
    ASSERT_TRUE(ripper->DiscReady());
    // The queue keeps its tracks after a run, so those of the previous case must go first.
    ripper->ClearTracks();
    ASSERT_TRUE(queue(1));
    ASSERT_TRUE(queue(3));
    ASSERT_TRUE(ripper->StartExtraction());
    // The event loop has not run since the start, so even ExtractionStarted comes after the Abort
    // and is dropped.
    if (!c.abortInFirstTrackStarted) ripper->Abort();
    waitForEnd();
    QTest::qWait(50);  // nothing may follow the end
    // Otherwise the handler would also abort the rip at the end of this test. In the first case
    // the connection is empty and this does nothing.
    QObject::disconnect(abortOnStart);

    EXPECT_EQ(log->lines, c.events);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList());
  }
  // The control rips again after an Abort.
  log = std::make_unique<EventLog>(*ripper);
  ripper->ClearTracks();
  ASSERT_TRUE(queue(3));
  ASSERT_TRUE(ripper->StartExtraction());
  waitForEnd();
  EXPECT_EQ(log->lines.last(), "ExtractionFinished");
  EXPECT_TRUE(QFile::exists(out.filePath("3.wav")));
}

// Has cd-paranoia rip track 3 from the same CUE sheet and compares the samples. The test is
// skipped where that program is not installed.
TEST_F(LibcdioRipperTest, ReadableByAnOutsideRipperAsTheSameSamples) {
  const QString paranoia = QStandardPaths::findExecutable("cd-paranoia");
  if (paranoia.isEmpty()) GTEST_SKIP() << "cd-paranoia is not installed";
  ASSERT_TRUE(ripper->SelectDrive(1));
  ASSERT_TRUE(ripper->DiscReady());
  ASSERT_TRUE(queue(3));
  ASSERT_TRUE(ripper->StartExtraction());
  waitForEnd();

  QProcess checker;
  checker.setWorkingDirectory(out.path());
  checker.start(paranoia, {"-d", disc.dir.filePath("disc.cue"), "-w", "3", "checked.wav"});
  ASSERT_TRUE(checker.waitForFinished(20000));
  ASSERT_EQ(checker.exitCode(), 0) << checker.readAllStandardError().toStdString();
  QFile ours(out.filePath("3.wav")), theirs(out.filePath("checked.wav"));
  ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
  ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
  // The first 44 bytes are left out, so only the samples have to agree and not the two headers.
  EXPECT_TRUE(ours.readAll().mid(44) == theirs.readAll().mid(44));
}

// 75 sectors make a second and a part of one is dropped, so 74 sectors still give 0:00. Sector
// 335324 is 4470 s and 74 sectors, shown as 74:30. Minutes run past 59 without hours, and a
// negative count gives 0:00.
TEST(CDRipperXFormat, FormatTimeGivesMinutesAndSeconds) {
  const QList<QPair<qint32, QString>> cases = {
      {0, "0:00"}, {74, "0:00"}, {75, "0:01"}, {75 * 59, "0:59"}, {75 * 60, "1:00"},
      {75 * (74 * 60 + 30) + 74, "74:30"}, {-75, "0:00"},
  };
  std::unique_ptr<CDRipperX> ripper(CDRipperX::create());
  for (const auto& [sectors, text] : cases) EXPECT_EQ(ripper->FormatTime(sectors), text) << sectors;
}

}  // namespace
