/*
 * Checks what the editor reports about a media file before any editing: duration, picture size and
 * frame rate, plus whether QuickTime output is available. Clips are generated with known
 * properties, so each answer is compared with the specification that produced the file. Unusable
 * input must give zeros, and asking again about a rewritten file must give fresh values.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "test_media.h"
#include "vantiro/videoedit/ffmpeg_video_edit.h"

using namespace vantiro::videoedit;
using namespace vantiro::videoedit::testing;

namespace {

TEST(VideoEditProbe, ReportsDurationSizeAndRate) {
  ensureApplication();
  const QDir folder(freshFolder("probe"));
  const struct {
    QString name;
    ClipSpec spec;
  } cases[] = {{"plain.mp4", {2.0, "160x120", "25"}},
               {"-leading dash.avi", {1.0, "176x144", "30000/1001"}},
               {"colon:and ünïcode 'quote\".mkv", {1.0, "160x120", "25"}}};
  FfmpegVideoEdit edit;
  // The names hold a dash, a colon, a quote and a non-ASCII letter, which command lines or
  // ffmpeg's path syntax can treat specially, so the path must arrive unaltered.
  for (const auto& c : cases) {
    const QString path = folder.filePath(c.name);
    ASSERT_TRUE(makeClip(path, c.spec)) << c.name.toStdString();
    EXPECT_NEAR(edit.VideoEditGetDuration(path), c.spec.seconds, 0.05) << c.name.toStdString();
    const QStringList size = c.spec.size.split('x');
    EXPECT_EQ(edit.VideoEditGetVideoWidth(path), size[0].toInt());
    EXPECT_EQ(edit.VideoEditGetVideoHeight(path), size[1].toInt());
    const QStringList rate = c.spec.rate.split('/');
    // A rate without a slash is divided by 1; "30000/1001" gives about 29.97, which the 0.01
    // tolerance still tells apart from 30.
    EXPECT_NEAR(edit.VideoEditGetFrameRate(path), rate[0].toDouble() / (rate.size() > 1 ? rate[1].toDouble() : 1.0), 0.01);
  }
}

TEST(VideoEditProbe, AnswersZeroForWhatItCannotOpen) {
  ensureApplication();
  const QDir folder(freshFolder("probe-bad"));
  QFile text(folder.filePath("notes.avi"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a video at all\n");
  text.close();
  const QString sound = folder.filePath("sound.wav");
  // With the picture switched off, makeClip never reads the size and rate, so they can stay empty.
  ASSERT_TRUE(makeClip(sound, {1.0, "", "", 440, false, true}));

  FfmpegVideoEdit edit;
  for (const QString& path : {folder.filePath("missing.avi"), text.fileName(), QString(), folder.path()}) {
    EXPECT_EQ(edit.VideoEditGetDuration(path), 0.0) << path.toStdString();
    EXPECT_EQ(edit.VideoEditGetVideoWidth(path), 0);
    EXPECT_EQ(edit.VideoEditGetFrameRate(path), 0.0);
  }
  // A file with sound alone does open, so it has a real duration while its width is zero.
  EXPECT_NEAR(edit.VideoEditGetDuration(sound), 1.0, 0.05);
  EXPECT_EQ(edit.VideoEditGetVideoWidth(sound), 0);
}

TEST(VideoEditProbe, SeesAFileChangedUnderTheSameName) {
  ensureApplication();
  const QString path = QDir(freshFolder("probe-change")).filePath("clip.mkv");
  FfmpegVideoEdit edit;
  ASSERT_TRUE(makeClip(path, {1.0}));
  EXPECT_NEAR(edit.VideoEditGetDuration(path), 1.0, 0.05);
  // The same editor object is asked again, so an answer remembered by path alone would still be
  // 1.0 s and 160 pixels.
  ASSERT_TRUE(makeClip(path, {2.0, "320x240"}));
  EXPECT_NEAR(edit.VideoEditGetDuration(path), 2.0, 0.05);
  EXPECT_EQ(edit.VideoEditGetVideoWidth(path), 320);
}

TEST(VideoEditCapability, AnswersTheQuickTimeQuestionWithATestOverride) {
  ensureApplication();
  FfmpegVideoEdit edit;
  EXPECT_TRUE(edit.VideoEditCanHandleQuickTime()) << "ffmpeg with libx264 is installed by the setup";
  // The variable belongs to the whole process and must be unset again, or later tests would see
  // the override; EXPECT rather than ASSERT lets a failure still reach that line.
  qputenv("VANTIRO_VIDEOEDIT_QUICKTIME", "missing");
  EXPECT_FALSE(edit.VideoEditCanHandleQuickTime());
  qunsetenv("VANTIRO_VIDEOEDIT_QUICKTIME");
}

}  // namespace
