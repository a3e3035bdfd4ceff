// The conversion job as the forms see it: refusals, timelines, names, stop,
// failure and progress, with real ffmpeg runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "conversion_waiter.h"
#include "test_media.h"
#include "vantiro/videoedit/ffmpeg_video_edit.h"

using namespace vantiro::videoedit;
using namespace vantiro::videoedit::testing;

namespace {

// Hidden entries are included so that a leftover temporary file shows up too. The sorted order
// lets two listings be compared directly.
QStringList listing(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Shared settings for the MP4 tests. The refusal test applies them before a case's own set-up, so
// a case can override single values.
void setMp4(VideoEdit& edit) {
  edit.setVideoEditOutputFormat(10);
  edit.setVideoEditOption25(qint16(7));
  edit.setVideoEditOption28("44100");
  edit.setVideoEditOutputWidth(qint16(160));
  edit.setVideoEditOutputHeight(qint16(120));
  edit.setVideoEditFrameRate(qint16(25));
}

// Puts the same span on both tracks. The results of the two calls are not checked, so the refusal
// cases can pass bad clips and look only at what the start call says.
void addClip(VideoEdit& edit, const QString& path, double start, double stop) {
  edit.VideoEditAddVideoClip(path, start, stop, 0);
  edit.VideoEditAddAudioClip(path, start, stop);
}

// Each case must make the start call return false, raise no signal and leave the folder as it was.
// The cases differ from a valid job in their clips, settings or output path.
TEST(VideoEditConversion, RefusesAtOnceWhatCannotStart) {
  ensureApplication();
  const QString folder = freshFolder("refusals");
  const QString clip = QDir(folder).filePath("clip.mp4");
  ASSERT_TRUE(makeClip(clip, {1.0}));
  const QString out = QDir(folder).filePath("out.mp4");
  const struct {
    const char* name;
    std::function<void(VideoEdit&)> setUp;
    QString output;
  } cases[] = {
      {"empty timeline", [](VideoEdit&) {}, out},
      {"missing input", [&](VideoEdit& e) { addClip(e, QDir(folder).filePath("gone.mp4"), 0, 1); }, out},
      {"start equals stop", [&](VideoEdit& e) { addClip(e, clip, 0.5, 0.5); }, out},
      {"start after stop", [&](VideoEdit& e) { addClip(e, clip, 0.8, 0.2); }, out},
      {"negative start", [&](VideoEdit& e) { addClip(e, clip, -1, 0.5); }, out},
      {"sound clip beyond reach", [&](VideoEdit& e) {
         // The picture clip is good here, so the missing sound file is what has to cause the
         // refusal.
         e.VideoEditAddVideoClip(clip, 0, 1, 0);
         e.VideoEditAddAudioClip(QDir(folder).filePath("gone.wav"), 0, 1);
       }, out},
      {"impossible size", [&](VideoEdit& e) {
         addClip(e, clip, 0, 1);
         // 20000 still fits a qint16, whose limit is 32767, so the number arrives intact and is
         // refused for its size, not for an overflow.
         e.setVideoEditOutputWidth(qint16(20000));
       }, out},
      {"zero size", [&](VideoEdit& e) {
         addClip(e, clip, 0, 1);
         e.setVideoEditOutputHeight(qint16(0));
         e.setVideoEditOutputWidth(qint16(0));
         e.setVideoEditOutputFormat(11);
         e.setVideoEditGifWidth(qint16(1));
       }, out},
      {"preview kind", [&](VideoEdit& e) {
         addClip(e, clip, 0, 1);
         e.setVideoEditOutputFormat(5);
       }, out},
      {"output folder missing", [&](VideoEdit& e) { addClip(e, clip, 0, 1); }, QDir(folder).filePath("no/such/out.mp4")},
      {"output is a folder", [&](VideoEdit& e) { addClip(e, clip, 0, 1); }, folder},
      {"output is the input", [&](VideoEdit& e) { addClip(e, clip, 0, 1); }, clip},
  };
  // Taken once for all cases, after the source clip exists. As no case may write anything, the
  // same listing holds for each of them.
  const QStringList before = listing(folder);
  for (const auto& c : cases) {
    FfmpegVideoEdit edit;
    setMp4(edit);
    c.setUp(edit);
    ConversionWatch watch(edit);
    EXPECT_FALSE(edit.VideoEditConvertTimeline(c.output)) << c.name;
    // Runs the event loop for a moment, so that a signal queued by a refused start would still be
    // caught.
    QTest::qWait(50);
    EXPECT_EQ(watch.complete.size() + watch.failed.size() + watch.progress.size(), 0) << c.name;
    EXPECT_EQ(listing(folder), before) << c.name;
  }
  // This timeline has a picture clip but no sound clip, so both sound saves must refuse it.
  FfmpegVideoEdit edit;
  edit.VideoEditAddVideoClip(clip, 0, 1, 0);
  EXPECT_FALSE(edit.VideoEditSaveWav(out, 2, 44100, 2)) << "a sound save needs sound clips";
  EXPECT_FALSE(edit.VideoEditSaveMp3(out, 44100, 128));
}

// Three trimmed clips, the middle one silent: the output lasts the sum of the
// spans, and the silence sits exactly where the middle clip plays.
TEST(VideoEditConversion, JoinsTrimmedClipsInStep) {
  ensureApplication();
  const QDir folder(freshFolder("timeline"));
  const QString a = folder.filePath("a.mp4");
  const QString b = folder.filePath("b.mkv");
  const QString c = folder.filePath("c.avi");
  ASSERT_TRUE(makeClip(a, {2.0, "160x120", "25", 440}));
  // Clip b differs from the others in container, size and rate, and has a picture but no sound, so
  // joining has to convert it and fill in silence.
  ASSERT_TRUE(makeClip(b, {2.0, "320x240", "30", 440, true, false}));
  ASSERT_TRUE(makeClip(c, {1.0, "160x120", "25", 880}));

  FfmpegVideoEdit edit;
  setMp4(edit);
  addClip(edit, a, 0.5, 1.5);
  edit.VideoEditAddVideoClip(b, 0.0, 2.0, 2);
  // The call reports the missing sound, yet the two seconds must keep their place on the sound
  // track; otherwise clip c would be heard at 1.0 s instead of 3.0 s.
  EXPECT_FALSE(edit.VideoEditAddAudioClip(b, 0.0, 2.0)) << "b has no sound";
  addClip(edit, c, 0.2, 0.9);
  // The spans are 1.0 + 2.0 + 0.7 seconds.
  EXPECT_DOUBLE_EQ(edit.VideoEditGetTimelineDuration(), 3.7);

  const QString out = folder.filePath("joined.mp4");
  ConversionWatch watch(edit);
  ASSERT_TRUE(edit.VideoEditConvertTimeline(out));
  ASSERT_TRUE(watch.finish()) << watch.failure().toStdString();

  const QJsonObject probe = ffprobe(out);
  // One frame at 25 fps, 0.04 s, is the tolerance for both lengths and for the gap between them.
  const double frame = 1.0 / 25;
  const double video = firstStream(probe, "video").value("duration").toString().toDouble();
  const double audio = firstStream(probe, "audio").value("duration").toString().toDouble();
  EXPECT_NEAR(video, 3.7, frame);
  EXPECT_NEAR(audio, 3.7, frame);
  EXPECT_NEAR(video, audio, frame) << "picture and sound end together";
  // The windows are given as start and length: 0.1 to 0.9 lies in clip a (0 to 1), 1.1 to 2.9 in
  // clip b (1 to 3) and 3.05 to 3.55 in clip c (3 to 3.7). The margins keep sound that the codec
  // smears across a join out of the measurement.
  EXPECT_GT(maxVolume(out, 0.1, 0.8), -30.0) << "clip a sounds";
  EXPECT_LT(maxVolume(out, 1.1, 1.8), -80.0) << "clip b is silent for its whole span";
  EXPECT_GT(maxVolume(out, 3.05, 0.5), -30.0) << "clip c sounds after it";
}

TEST(VideoEditConversion, TakesAnyFileNameAndTouchesNothingElse) {
  ensureApplication();
  const QString folder = freshFolder("names");
  // The folder name carries blanks, both kinds of quote, a non-ASCII letter and protocol-like
  // text, so every path in this test contains them, whatever the file is called.
  const QString odd = QDir(folder).filePath("in -x 'q\" ü: file:http");
  ASSERT_TRUE(QDir().mkpath(odd));
  // A leading dash could pass for an option, a quote could end an argument early, and text before
  // a colon could pass for a protocol.
  const QString names[] = {"with space.mp4", "-y.mp4", "quote'and\"double.mp4", "ünïcödé.mp4", "a:b.mp4",
                           "http:a.mp4"};
  for (const auto& name : names) ASSERT_TRUE(makeClip(QDir(odd).filePath(name), {1.0}));
  const QStringList before = listing(odd);

  for (const auto& name : names) {
    FfmpegVideoEdit edit;
    edit.VideoEditAddAudioClip(QDir(odd).filePath(name), 0, 1);
    // The output name starts with a dash and holds a blank as well: "http:a.mp4" becomes "-out
    // http:a.wav".
    const QString outName = "-out " + QString(name).replace(".mp4", ".wav");
    ConversionWatch watch(edit);
    ASSERT_TRUE(edit.VideoEditSaveWav(QDir(odd).filePath(outName), 2, 44100, 2)) << name.toStdString();
    ASSERT_TRUE(watch.finish()) << name.toStdString() << watch.failure().toStdString();
    // Exactly one new name may appear, and the inputs must keep theirs. The expected list is
    // sorted again because listing returns its names in order.
    QStringList expected = before + QStringList{outName};
    expected.sort();
    EXPECT_EQ(listing(odd), expected) << name.toStdString();
    EXPECT_NEAR(ffprobe(QDir(odd).filePath(outName)).value("format").toObject().value("duration").toString().toDouble(),
                1.0, 0.03);
    // Removing the output makes the listing taken before the loop valid for the next name.
    QFile::remove(QDir(odd).filePath(outName));
  }
  // Nothing may appear beside the odd folder either, as could happen if a path were split at a
  // blank or a quote.
  EXPECT_EQ(listing(folder), QStringList{QDir(odd).dirName()});
}

TEST(VideoEditConversion, ProgressRisesToTheTotalBeforeCompletion) {
  ensureApplication();
  const QDir folder(freshFolder("progress"));
  const QString clip = folder.filePath("clip.mp4");
  ASSERT_TRUE(makeClip(clip, {2.0}));
  FfmpegVideoEdit edit;
  edit.setVideoEditOutputFormat(4);
  // Ten clips of 2 s give the total of 20 s that each progress report must name.
  for (int i = 0; i < 10; ++i) addClip(edit, clip, 0, 2);

  QVector<QPair<double, double>> seen;
  bool completedAfterProgress = false;
  QObject::connect(&edit, &VideoEdit::VideoEditProgress, [&](double position, double total) {
    seen.append({position, total});
  });
  // Records whether any progress had been seen when the completion arrived; a count taken after
  // the wait could not show the order.
  QObject::connect(&edit, &VideoEdit::VideoEditConversionComplete, [&] { completedAfterProgress = !seen.isEmpty(); });
  ConversionWatch watch(edit);
  ASSERT_TRUE(edit.VideoEditConvertTimeline(folder.filePath("dvd.mpg")));
  EXPECT_EQ(watch.complete.size(), 0) << "never from inside the start call";
  ASSERT_TRUE(watch.finish()) << watch.failure().toStdString();
  EXPECT_TRUE(completedAfterProgress);
  // With at least three reports, the comparison below has more than one pair to check.
  ASSERT_GE(seen.size(), 3);
  for (int i = 0; i < seen.size(); ++i) {
    EXPECT_DOUBLE_EQ(seen[i].second, 20.0);
    if (i > 0) {
      // The rise is strict: a report that repeats the last position fails the test.
      EXPECT_GT(seen[i].first, seen[i - 1].first);
    }
  }
  // The last report must reach the total itself, not merely come near it.
  EXPECT_DOUBLE_EQ(seen.last().first, 20.0);
  EXPECT_EQ(watch.complete.size(), 1);
}

TEST(VideoEditConversion, StopEndsTheJobWithoutCompletionOrPartialFile) {
  ensureApplication();
  const QString folder = freshFolder("stop");
  const QString clip = QDir(folder).filePath("clip.mp4");
  ASSERT_TRUE(makeClip(clip, {2.0}));
  FfmpegVideoEdit edit;
  edit.setVideoEditOutputFormat(4);
  // Sixty clips make 120 s of output, so that the job is still running when the stop comes.
  for (int i = 0; i < 60; ++i) addClip(edit, clip, 0, 2);
  const QStringList before = listing(folder);

  ConversionWatch watch(edit);
  ASSERT_TRUE(edit.VideoEditConvertTimeline(QDir(folder).filePath("long.mpg")));
  // Waiting for the first report makes sure that the stop meets a conversion at work and not one
  // that is still starting.
  ASSERT_TRUE(watch.progress.wait(30000)) << "the conversion is under way";
  EXPECT_NE(listing(folder), before) << "a partial file is being written";
  edit.VideoEditStop();
  // Gives a late completion or failure signal time to arrive. A stop must raise neither of them,
  // and the partial file must be gone by then.
  QTest::qWait(500);
  EXPECT_EQ(watch.complete.size(), 0);
  EXPECT_EQ(watch.failed.size(), 0);
  EXPECT_EQ(listing(folder), before);

  // The control takes the next job after a stop.
  edit.VideoEditClearTimeline();
  addClip(edit, clip, 0, 1);
  ConversionWatch next(edit);
  ASSERT_TRUE(edit.VideoEditConvertTimeline(QDir(folder).filePath("short.mpg")));
  EXPECT_TRUE(next.finish()) << next.failure().toStdString();
}

// The forms start the next file from the completion event.
TEST(VideoEditConversion, TheCompletionHandlerCanStartTheNextJob) {
  ensureApplication();
  const QDir folder(freshFolder("chain"));
  const QString clip = folder.filePath("clip.mkv");
  ASSERT_TRUE(makeClip(clip, {1.0}));
  FfmpegVideoEdit edit;
  int started = 0;
  // Each call writes its own file, part1.wav to part3.wav, and passes on whether the job was
  // accepted.
  auto startNext = [&] {
    edit.VideoEditClearTimeline();
    edit.VideoEditAddAudioClip(clip, 0, 1);
    ++started;
    return edit.VideoEditSaveWav(folder.filePath(QString("part%1.wav").arg(started)), 2, 44100, 2);
  };
  // The start comes from inside the completion signal, so the control must already count the old
  // job as ended when it emits. The counter ends the chain after three files.
  QObject::connect(&edit, &VideoEdit::VideoEditConversionComplete, [&] {
    if (started < 3) {
      EXPECT_TRUE(startNext());
    }
  });
  ConversionWatch watch(edit);
  ASSERT_TRUE(startNext());
  // Three completions are awaited in steps of 100 ms. A failure or 60 s without the third ends the
  // loop, and the checks after it then report what happened.
  QElapsedTimer clock;
  clock.start();
  while (watch.complete.size() < 3 && watch.failed.isEmpty() && clock.elapsed() < 60000) watch.complete.wait(100);
  EXPECT_EQ(watch.complete.size(), 3);
  EXPECT_TRUE(watch.failed.isEmpty()) << watch.failure().toStdString();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(ffprobe(folder.filePath(QString("part%1.wav").arg(i))).value("format").toObject().value("duration")
                    .toString().toDouble(),
                1.0, 0.01);
  }
}

TEST(VideoEditConversion, StopFromAProgressHandlerEndsEverything) {
  ensureApplication();
  const QString folder = freshFolder("stop-in-handler");
  const QString clip = QDir(folder).filePath("clip.mkv");
  ASSERT_TRUE(makeClip(clip, {2.0}));
  FfmpegVideoEdit edit;
  edit.setVideoEditOutputFormat(4);
  for (int i = 0; i < 30; ++i) addClip(edit, clip, 0, 2);
  const QStringList before = listing(folder);
  // The stop runs while the control is still emitting progress, so control returns into the code
  // that raised the signal. That code must then neither report again nor finish the job.
  QObject::connect(&edit, &VideoEdit::VideoEditProgress, [&] { edit.VideoEditStop(); });
  ConversionWatch watch(edit);
  ASSERT_TRUE(edit.VideoEditConvertTimeline(QDir(folder).filePath("out.mpg")));
  ASSERT_TRUE(watch.progress.wait(30000));
  QTest::qWait(500);
  // Exactly one report: the one whose handler called the stop.
  EXPECT_EQ(watch.progress.size(), 1);
  EXPECT_EQ(watch.complete.size() + watch.failed.size(), 0);
  EXPECT_EQ(listing(folder), before);
}

TEST(VideoEditConversion, ACorruptInputRaisesFailureAndKeepsTheOldOutput) {
  ensureApplication();
  const QString folder = freshFolder("corrupt");
  const QString whole = QDir(folder).filePath("whole.avi");
  ASSERT_TRUE(makeClip(whole, {2.0}));
  const QString cut = QDir(folder).filePath("cut.avi");
  {
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray data = in.readAll();
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The front half keeps the file's header, so the file still opens and the job is accepted.
    out.write(data.left(data.size() / 2));
  }
  const QString output = QDir(folder).filePath("out.avi");
  {
    // A file already stands at the output path. Its text can survive only if a failed job leaves
    // that path alone.
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous result");
  }
  // The listing includes the old output, so it proves only that no name came or went; the content
  // is compared at the end.
  const QStringList before = listing(folder);

  FfmpegVideoEdit edit;
  edit.setVideoEditOutputFormat(qint16(8));
  EXPECT_GT(edit.VideoEditGetDuration(cut), 0.5) << "it opens: the damage is only found while converting";
  addClip(edit, cut, 0, edit.VideoEditGetDuration(cut));
  ConversionWatch watch(edit);
  ASSERT_TRUE(edit.VideoEditConvertTimeline(output));
  EXPECT_FALSE(watch.finish());
  EXPECT_EQ(watch.failed.size(), 1);
  EXPECT_FALSE(watch.failure().isEmpty());
  EXPECT_EQ(watch.complete.size(), 0);
  EXPECT_EQ(listing(folder), before);
  QFile old(output);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "previous result");
}

// Inputs cut short: ffmpeg goes on to the end of what is there and pads the
// rest, so the control has to see the cut itself. It fails the job with
// ffmpeg's words for the cut (or the length the file fell short by) and
// leaves no file. A program stream is cut inside a pack, where a cut shows;
// the Flash video is cut between two whole packets, so that only its length
// in its header tells.
qint64 half(const QByteArray& data) { return data.size() / 2; }
// Rounds the middle down to a 2048-byte pack and goes 1000 bytes into it: 100000 bytes give 50000,
// then 49152, then 50152.
qint64 halfInsideAPack(const QByteArray& data) { return data.size() / 2 / 2048 * 2048 + 1000; }
// Steps from tag to tag and returns the first boundary whose next tag header would reach past the
// middle. The loop condition also keeps the size bytes it reads inside the data.
qint64 halfAtAFlvTag(const QByteArray& data) {
  qint64 at = 9 + 4;  // file header, first tag size
  while (at + 11 <= data.size() / 2) {
    // The cast to unsigned char comes first because char may be signed: a byte of 0xF0 would turn
    // negative and spoil the combined size.
    const auto u8 = [&](qint64 i) { return static_cast<qint64>(static_cast<unsigned char>(data[i])); };
    // A tag is an 11-byte header with a big-endian 24-bit data size at offset 1, the data, and a
    // 4-byte trailing size. Size bytes 00 01 02 mean 258 bytes of data, so the step is 273.
    at += 11 + (u8(at + 1) << 16 | u8(at + 2) << 8 | u8(at + 3)) + 4;
  }
  return at;
}

TEST(VideoEditConversion, AnInputCutShortFailsWithoutAFile) {
  ensureApplication();
  const QString folder = freshFolder("cut-short");
  const QStringList sources{"-f", "lavfi", "-i", "testsrc=duration=4:size=320x240:rate=25", "-f", "lavfi", "-i",
                            "sine=duration=4:sample_rate=44100"};
  // Each row pairs a format with a way to cut it and words that the failure must contain. The MP4
  // row needs +faststart, which moves the index to the front; at the end it would be lost with the
  // cut, and the file would not open.
  const struct {
    const char* name;
    QStringList codecs;
    qint64 (*cutAt)(const QByteArray&);
    QString reasonSays;
  } cases[] = {
      {"cut.mkv", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}, half, "File ended prematurely"},
      {"cut.mp4", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-movflags", "+faststart"}, half,
       "corrupt"},
      {"cut.mpg", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpeg"}, halfInsideAPack, "corrupt"},
      {"cut.flv", {"-c:v", "flv", "-c:a", "libmp3lame"}, halfAtAFlvTag, "ended after"},
  };
  for (const auto& c : cases) {
    const QString whole = QDir(folder).filePath(QString("whole-") + c.name);
    ASSERT_TRUE(makeMedia(whole, sources + c.codecs)) << c.name;
    const QString cut = QDir(folder).filePath(c.name);
    {
      QFile in(whole);
      ASSERT_TRUE(in.open(QIODevice::ReadOnly));
      const QByteArray data = in.readAll();
      QFile out(cut);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(data.left(c.cutAt(data)));
    }
    const QStringList before = listing(folder);

    FfmpegVideoEdit edit;
    setMp4(edit);
    // The clip runs to the length the control itself reports for the cut file, so the request is
    // within range and the failure has to come from the conversion.
    const double duration = edit.VideoEditGetDuration(cut);
    ASSERT_GT(duration, 1.0) << c.name << " opens";
    addClip(edit, cut, 0, duration);
    ConversionWatch watch(edit);
    ASSERT_TRUE(edit.VideoEditConvertTimeline(QDir(folder).filePath("out.mp4"))) << c.name;
    EXPECT_FALSE(watch.finish()) << c.name;
    EXPECT_EQ(watch.failed.size(), 1) << c.name;
    EXPECT_EQ(watch.complete.size(), 0) << c.name;
    EXPECT_TRUE(watch.failure().contains(c.reasonSays)) << c.name << ": " << watch.failure().toStdString();
    QTest::qWait(100);
    EXPECT_EQ(listing(folder), before) << c.name;

    // The whole file converts.
    FfmpegVideoEdit again;
    // The same settings and codecs must work on the uncut file, which shows that the failure above
    // comes from the cut alone.
    setMp4(again);
    addClip(again, whole, 0, again.VideoEditGetDuration(whole));
    ConversionWatch wholeWatch(again);
    ASSERT_TRUE(again.VideoEditConvertTimeline(QDir(folder).filePath("out.mp4")));
    EXPECT_TRUE(wholeWatch.finish()) << c.name << ": " << wholeWatch.failure().toStdString();
    // If this output stayed, the next case would count it in its first listing, and a failed job
    // that left the same file would go unnoticed.
    QFile::remove(QDir(folder).filePath("out.mp4"));
  }
}

}  // namespace
