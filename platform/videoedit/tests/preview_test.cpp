/*
 * Exercises the ffmpeg-backed editor's preview on clips generated for each test and judges it by
 * the position signal. Each test adds a span of a clip, attaches a QSignalSpy before playback
 * starts, then waits with QTest::qWait, which keeps the event loop running so that timers and
 * signals are delivered. The recorded positions, in seconds, then serve as evidence for order,
 * pausing and stopping.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include "test_media.h"
#include "vantiro/videoedit/ffmpeg_video_edit.h"

using namespace vantiro::videoedit;
using namespace vantiro::videoedit::testing;

namespace {

std::vector<double> positions(const QSignalSpy& spy) {
  std::vector<double> out;
  for (const auto& args : spy) out.push_back(args[0].toDouble());
  return out;
}

// Samples every fourth pixel both ways; the grey threshold of 40 keeps near-black from counting,
// and a null image gives false because its size is zero.
bool nonBlack(const QImage& image) {
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) {
      if (qGray(image.pixel(x, y)) > 40) return true;
    }
  }
  return false;
}

TEST(VideoEditPreview, PlaysTheClipSpanPaintsAndReportsFilePositions) {
  ensureApplication();
  const QString path = QDir(freshFolder("preview")).filePath("clip.mp4");
  ASSERT_TRUE(makeClip(path, {2.0}));
  FfmpegVideoEdit edit;
  edit.resize(160, 120);
  edit.setVideoEditOutputFormat(5);
  edit.VideoEditAddVideoClip(path, 0.5, 1.5, 1);
  QSignalSpy spy(&edit, &VideoEdit::VideoEditPreviewPosition);
  edit.VideoEditPlayPreview();
  QTest::qWait(2000);

  const auto seen = positions(spy);
  ASSERT_GE(seen.size(), 10u);
  EXPECT_NEAR(seen.front(), 0.5, 0.05);
  // A position marks the start of a frame, so at 25 frames per second the last one before 1.5 is
  // 1.46.
  EXPECT_NEAR(seen.back(), 1.5 - 0.04, 0.05);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_TRUE(nonBlack(edit.grab().toImage()));
}

TEST(VideoEditPreview, PauseHoldsThePositionAndResumeGoesOn) {
  ensureApplication();
  const QString path = QDir(freshFolder("preview-pause")).filePath("clip.mp4");
  ASSERT_TRUE(makeClip(path, {2.0}));
  FfmpegVideoEdit edit;
  edit.VideoEditAddVideoClip(path, 0.0, 2.0, 1);
  QSignalSpy spy(&edit, &VideoEdit::VideoEditPreviewPosition);
  edit.VideoEditPlayPreview();
  QTest::qWait(400);
  edit.VideoEditPausePreview();
  const qsizetype atPause = spy.size();
  ASSERT_GT(atPause, 0);
  const double pausedAt = spy.last()[0].toDouble();
  QTest::qWait(600);
  EXPECT_EQ(spy.size(), atPause);
  edit.VideoEditResumePreview();
  QTest::qWait(300);
  ASSERT_GT(spy.size(), atPause);
  // Paused at 0.36, the next position should be near 0.40; a clock that ran on through the wait
  // would give about 0.96, well outside the tolerance.
  EXPECT_NEAR(spy[atPause][0].toDouble(), pausedAt + 0.04, 0.2) << "resumes where it paused, not 0.6 s on";
  edit.VideoEditStop();
  const qsizetype atStop = spy.size();
  QTest::qWait(200);
  EXPECT_EQ(spy.size(), atStop);
}

}  // namespace

namespace {

TEST(VideoEditPreview, AHandlerMayStopThePreview) {
  ensureApplication();
  const QString path = QDir(freshFolder("preview-stop")).filePath("clip.mkv");
  ASSERT_TRUE(makeClip(path, {1.0}));
  FfmpegVideoEdit edit;
  edit.VideoEditAddVideoClip(path, 0.0, 1.0, 1);
  QSignalSpy spy(&edit, &VideoEdit::VideoEditPreviewPosition);
  QObject::connect(&edit, &VideoEdit::VideoEditPreviewPosition, &edit, [&](double seconds) {
    // Positions come 0.04 s apart, so after the stop at 0.2 the limit of 0.3 below tolerates at
    // most two more, 0.24 and 0.28.
    if (seconds >= 0.2) edit.VideoEditStop();
  });
  edit.VideoEditPlayPreview();
  QTest::qWait(600);
  ASSERT_FALSE(spy.isEmpty());
  EXPECT_LT(spy.last()[0].toDouble(), 0.3);
}

}  // namespace
