/*
 * Checks that the scripted FakeCDRipperX, which needs no disc or image, refuses, writes files,
 * raises events and aborts as its users expect. Each test selects a drive, queues tracks, starts,
 * and runs the event loop until an end event is among the recorded lines.
 */
#include "vantiro/cdripperx/fake_cd_ripper_x.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantiro::cdripperx;

namespace {

class FakeRipper : public ::testing::Test {
 protected:
  void SetUp() override {
    ripper.addDrive({false, {}});
    // Two audio tracks of 150 and 75 sectors stand around a data track, which AddTrack must
    // refuse.
    ripper.addDrive({true, {{true, 150}, {false, 150}, {true, 75}}});
    QObject::connect(&ripper, &CDRipperX::ExtractionStarted, [this] { lines << "ExtractionStarted"; });
    QObject::connect(&ripper, &CDRipperX::ExtractionFinished, [this] { lines << "ExtractionFinished"; });
    QObject::connect(&ripper, &CDRipperX::TrackStarted, [this](const QString& file, qint32, qint32, qint32) {
      lines << "TrackStarted " + QFileInfo(file).fileName();
    });
    QObject::connect(&ripper, &CDRipperX::TrackFinished, [this] { lines << "TrackFinished"; });
    QObject::connect(&ripper, &CDRipperX::Status, [this](qint32 code, qint32) { lines << QString("Status %1").arg(code); });
  }
  bool queue(short track) {
    QString path = dir.filePath(QString("%1.wav").arg(track));
    return ripper.AddTrack(track, path, track);
  }
  bool ended() const { return lines.contains("ExtractionFinished") || lines.contains("Status 14"); }

  FakeCDRipperX ripper;
  QTemporaryDir dir;
  QStringList lines;
};

TEST_F(FakeRipper, ScriptedExtractionWritesFilesAndRaisesEventsInOrder) {
  ASSERT_TRUE(ripper.SelectDrive(0));
  EXPECT_FALSE(ripper.DiscReady());
  ASSERT_TRUE(ripper.SelectDrive(1));
  ASSERT_TRUE(ripper.DiscReady());
  EXPECT_EQ(ripper.TrackCount(), 3);
  EXPECT_FALSE(queue(2));
  EXPECT_FALSE(ripper.StartExtraction());
  // The scripted status is raised once in each track, so Status 5 appears twice below.
  ripper.setStatusScript({{StatusCode::RetryingRead, 10}});
  ASSERT_TRUE(queue(1));
  ASSERT_TRUE(queue(3));
  ASSERT_TRUE(ripper.StartExtraction());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended(); }, 5000));
  EXPECT_EQ(lines, QStringList({"ExtractionStarted", "TrackStarted 1.wav", "Status 5", "Status 7", "TrackFinished",
                                "TrackStarted 3.wav", "Status 5", "Status 7", "TrackFinished", "ExtractionFinished"}));
  // A 44-byte header and 2352 bytes a sector: 150 sectors make 352844 bytes.
  EXPECT_EQ(QFileInfo(dir.filePath("1.wav")).size(), 44 + 150 * 2352);
  EXPECT_EQ(QFileInfo(dir.filePath("3.wav")).size(), 44 + 75 * 2352);
}

TEST_F(FakeRipper, AbortWhileHeldRemovesTheFileAndEndsWithStatus14) {
  ASSERT_TRUE(ripper.SelectDrive(1));
  // The index counts from 0 in the queue, so track 1 is held after its start and the Abort surely
  // comes before its end.
  ripper.setHoldAtTrack(0);
  ASSERT_TRUE(queue(1));
  ASSERT_TRUE(queue(3));
  ASSERT_TRUE(ripper.StartExtraction());
  ASSERT_TRUE(QTest::qWaitFor([&] { return lines.contains("TrackStarted 1.wav"); }, 5000));
  ripper.Abort();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended(); }, 5000));
  // Leaves time for a stray event after the end, which would show in the list below.
  QTest::qWait(20);
  EXPECT_EQ(lines, QStringList({"ExtractionStarted", "TrackStarted 1.wav", "Status 7", "Status 14"}));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

}  // namespace
