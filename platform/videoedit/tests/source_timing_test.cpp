// Where a clip's picture and sound land in the output: trims that start
// inside a file of any container, and sound that starts before or after the
// picture in its file.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <functional>

#include "conversion_waiter.h"
#include "test_media.h"
#include "vantiro/videoedit/ffmpeg_video_edit.h"

using namespace vantiro::videoedit;
using namespace vantiro::videoedit::testing;

namespace {

const QStringList kTestPicture{"-f", "lavfi", "-i", "testsrc=duration=4:size=320x240:rate=25"};
const QStringList kTestSound{"-f", "lavfi", "-i", "sine=frequency=440:duration=4:sample_rate=44100"};

void setMp4(VideoEdit& edit) {
  edit.setVideoEditOutputFormat(10);
  edit.setVideoEditOption25(qint16(7));
  edit.setVideoEditOption28("44100");
  edit.setVideoEditOutputWidth(qint16(160));
  edit.setVideoEditOutputHeight(qint16(120));
  edit.setVideoEditFrameRate(qint16(25));
}

void setDvd(VideoEdit& edit) {
  edit.setVideoEditOutputFormat(7);
  edit.setVideoEditAudioSampleRate(44100);
  edit.setVideoEditFrameRate(29.97);
  edit.setVideoEditAudioBitRate(128000);
  edit.setVideoEditVideoBitRate(4300000);
  edit.setVideoEditOutputWidth(qint16(352));
  edit.setVideoEditOutputHeight(qint16(240));
}

void setAvi(VideoEdit& edit) {
  edit.setVideoEditOutputFormat(qint16(8));
  edit.setVideoEditOption49("320");
  edit.setVideoEditOption48("44100");
  edit.setVideoEditOutputWidth(qint16(160));
  edit.setVideoEditOutputHeight(qint16(120));
  edit.setVideoEditFrameRate(qint16(25));
}

double streamSeconds(const QJsonObject& probe, const QString& type) {
  return firstStream(probe, type).value("duration").toString().toDouble();
}

// Every container the forms take, trimmed from its start, from inside the
// first second (read from the start) and from further in (read after a seek).
// MPEG program streams cut their sound frames across packs, so a seek lands
// inside a frame there.
TEST(VideoEditTrim, TakesTheSpanOfEveryContainerFromAnyStart) {
  ensureApplication();
  const QDir folder(freshFolder("trim"));
  const struct {
    const char* name;
    QStringList codecs;
  } sources[] = {
      {"program-mp2.mpg", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpeg"}},
      {"dvd-ac3.vob", {"-c:v", "mpeg2video", "-c:a", "ac3", "-ar", "48000", "-f", "dvd"}},
      {"clip.mp4", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}},
      {"clip.mkv", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "libvorbis"}},
      {"clip.avi", {"-c:v", "mpeg4", "-c:a", "libmp3lame"}},
  };
  const double starts[] = {0.0, 0.6, 2.2};
  const double span = 1.2;
  const double frame = 1.0 / 25;
  for (const auto& source : sources) {
    const QString path = folder.filePath(source.name);
    ASSERT_TRUE(makeMedia(path, kTestPicture + kTestSound + source.codecs)) << source.name;
    for (const double start : starts) {
      const std::string what = std::string(source.name) + " from " + std::to_string(start);
      FfmpegVideoEdit edit;
      setMp4(edit);
      edit.VideoEditAddVideoClip(path, start, start + span, 0);
      edit.VideoEditAddAudioClip(path, start, start + span);
      const QString output = folder.filePath("out.mp4");
      ConversionWatch watch(edit);
      ASSERT_TRUE(edit.VideoEditConvertTimeline(output)) << what;
      ASSERT_TRUE(watch.finish()) << what << ": " << watch.failure().toStdString();
      const QJsonObject probe = ffprobe(output);
      EXPECT_NEAR(streamSeconds(probe, "video"), span, frame + 0.001) << what;
      EXPECT_NEAR(streamSeconds(probe, "audio"), span, frame) << what;
      EXPECT_GT(maxVolume(output, 0.1, span - 0.2), -30.0) << what << ": the sound is there";
      QFile::remove(output);
    }
  }
}

// The moments a clip marks in its picture (the first light frame) and its
// sound (the end of the first silence), read from one decoding run so that
// both count from the same origin; -1 when not found.
struct Marks {
  double picture = -1.0;
  double sound = -1.0;
  double offset() const { return sound - picture; }
};

Marks marksOf(const QString& path) {
  QByteArray log;
  runProgram("ffmpeg", {"-hide_banner", "-nostats", "-i", "file:" + path, "-vf", "scale=32:24,showinfo", "-af",
                        "silencedetect=noise=-30dB:duration=0.1", "-f", "null", "-"},
             nullptr, &log);
  Marks marks;
  static const QRegularExpression frame(R"(pts_time:\s*(\S+).*\bmean:\[(\d+))");
  static const QRegularExpression silenceEnd(R"(silence_end:\s*(\S+))");
  for (const QByteArray& raw : log.split('\n')) {
    const QString line = QString::fromUtf8(raw);
    if (const auto match = frame.match(line); match.hasMatch() && marks.picture < 0 && match.captured(2).toInt() > 128) {
      marks.picture = match.captured(1).toDouble();
    }
    if (const auto match = silenceEnd.match(line); match.hasMatch() && marks.sound < 0) {
      marks.sound = match.captured(1).toDouble();
    }
  }
  return marks;
}

// A dark picture that lights up at 2.0 s of its stream, and sound that is
// silent until 2.4 s of its own stream; `soundDelay` moves the sound stream
// against the picture stream in the file (negative: the sound starts first).
bool makeMarkedClip(const QString& path, double soundDelay) {
  const QString picture =
      "color=c=0x202020:size=160x120:rate=25:duration=4,drawbox=c=white:t=fill:enable='between(t,2,2.07)'";
  const QString sound = "aevalsrc='if(gte(t,2.4),0.5*sin(2*PI*440*t),0)':sample_rate=44100:duration=4";
  const QString pictureDelay = QString::number(std::max(0.0, -soundDelay));
  const QString delay = QString::number(std::max(0.0, soundDelay));
  return makeMedia(path, {"-itsoffset", pictureDelay, "-f", "lavfi", "-i", picture, "-itsoffset", delay, "-f", "lavfi",
                          "-i", sound, "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac"});
}

// Sound that starts after, with or before the picture in its file keeps that
// distance in the output, within a frame of the output's sound.
TEST(VideoEditSync, KeepsTheFilesDistanceBetweenSoundAndPicture) {
  ensureApplication();
  const QDir folder(freshFolder("sync"));
  const QString quiet = folder.filePath("quiet.mkv");
  ASSERT_TRUE(makeMedia(quiet, {"-f", "lavfi", "-i", "color=c=black:size=160x120:rate=25:duration=1", "-f", "lavfi",
                                "-i", "anullsrc=sample_rate=44100", "-t", "1", "-c:v", "libx264", "-c:a", "flac"}));
  const struct {
    const char* name;
    std::function<void(VideoEdit&)> properties;
    const char* extension;
    double soundFrame;  // seconds of one frame of the output's sound
    bool afterAnotherClip;
  } outputs[] = {
      {"DVD", setDvd, ".mpg", 1536.0 / 48000, false},
      {"AVI", setAvi, ".avi", 1152.0 / 44100, false},
      {"DVD, second clip of two, trimmed", setDvd, ".mpg", 1536.0 / 48000, true},
  };
  for (const double soundDelay : {0.5, -0.3, 0.0}) {
    const QString source = folder.filePath(QString("marked%1.mkv").arg(soundDelay));
    ASSERT_TRUE(makeMarkedClip(source, soundDelay));
    const Marks inSource = marksOf(source);
    ASSERT_GT(inSource.picture, 0.0);
    ASSERT_NEAR(inSource.offset(), 0.4 + soundDelay, 0.05) << "the clip is made as meant";
    for (const auto& output : outputs) {
      const std::string what = std::string(output.name) + ", sound delayed by " + std::to_string(soundDelay);
      FfmpegVideoEdit edit;
      output.properties(edit);
      if (output.afterAnotherClip) {
        edit.VideoEditAddVideoClip(quiet, 0, 1, 0);
        edit.VideoEditAddAudioClip(quiet, 0, 1);
      }
      const double start = output.afterAnotherClip ? 1.5 : 0.0;
      const double stop = edit.VideoEditGetDuration(source);
      edit.VideoEditAddVideoClip(source, start, stop, 0);
      edit.VideoEditAddAudioClip(source, start, stop);
      const QString file = folder.filePath(QString("out") + output.extension);
      ConversionWatch watch(edit);
      ASSERT_TRUE(edit.VideoEditConvertTimeline(file)) << what;
      ASSERT_TRUE(watch.finish()) << what << ": " << watch.failure().toStdString();
      const Marks inOutput = marksOf(file);
      ASSERT_GT(inOutput.picture, 0.0) << what;
      ASSERT_GT(inOutput.sound, 0.0) << what;
      EXPECT_NEAR(inOutput.offset(), inSource.offset(), output.soundFrame) << what;
      EXPECT_NEAR(inOutput.picture, inSource.picture - start + (output.afterAnotherClip ? 1.0 : 0.0), 0.08)
          << what << ": the clip's place in the output";
      EXPECT_GT(maxVolume(file, inOutput.sound + 0.1, 0.3), -30.0) << what;
      QFile::remove(file);
    }
  }
}

}  // namespace
