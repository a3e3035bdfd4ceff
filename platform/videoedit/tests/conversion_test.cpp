// Real conversions through ffmpeg, checked with ffprobe.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonArray>

#include <functional>
#include <tuple>
#include <vector>
#include <numeric>

#include "conversion_waiter.h"
#include "test_media.h"
#include "vantiro/videoedit/ffmpeg_video_edit.h"

using namespace vantiro::videoedit;
using namespace vantiro::videoedit::testing;

namespace {

// What ffprobe must report for one case. A rate or sampleRate of 0 leaves that check out, while an
// empty audioCodec is still compared and holds for a file without an audio stream. Width and
// height also decide the expected aspect ratio.
struct Expected {
  QString format;  // ffprobe format_name
  QString videoCodec;
  QString audioCodec;
  int width = 0;
  int height = 0;
  double rate = 0.0;
  int sampleRate = 0;
};

// One row of the parameterised suite. The name becomes part of the gtest name and the name of the
// working folder, so it must be unique and made of letters, digits and underscores. The extension
// includes its dot and selects the format's own checks in WritesTheRealFormat.
struct OutputCase {
  const char* name;
  QString extension;
  std::function<void(VideoEdit&)> properties;  // as the forms write them
  Expected expected;
};

// Property sets of the video forms; sizes stay small so the suite stays fast.
const OutputCase kVideoCases[] = {
    {"DvdNtscAsTheDvdMakerSetsIt", ".mpg",
     [](VideoEdit& e) {
       e.setVideoEditOutputFormat(7);
       // The case writes 44100 but expects 48000, because the sound of a DVD stream runs at 48 kHz
       // whatever rate is asked for here.
       e.setVideoEditAudioSampleRate(44100);
       // 29.97 must come out as the exact NTSC rate 30000/1001, about 29.97003; the check allows a
       // difference of 0.01.
       e.setVideoEditFrameRate(29.97);
       e.setVideoEditAudioBitRate(128000);
       e.setVideoEditOption31(qint16(2));
       e.setVideoEditVideoBitRate(4300000);
       e.setVideoEditOption41(true);
       e.setVideoEditOption13(qint16(24));
       e.setVideoEditOutputWidth(qint16(720));
       e.setVideoEditOutputHeight(qint16(480));
     },
     {"mpeg", "mpeg2video", "ac3", 720, 480, 30000.0 / 1001, 48000}},
    {"DvdPalAsTheDvdMakerSetsIt", ".mpg",
     [](VideoEdit& e) {
       // No size or frame rate is written in this case, so the expected 720x576 at 25 has to
       // follow from the output kind.
       e.setVideoEditOutputFormat(4);
       e.setVideoEditOption33(qint16(0));
       e.setVideoEditOption29(false);
       e.setVideoEditOption13(qint16(24));
     },
     {"mpeg", "mpeg2video", "ac3", 720, 576, 25.0, 48000}},
    {"Mpeg2Iphone", ".mpg",
     [](VideoEdit& e) {
       e.setVideoEditOutputFormat(7);
       e.setVideoEditAudioSampleRate(44100);
       e.setVideoEditFrameRate(29.97);
       e.setVideoEditAudioBitRate(128000);
       e.setVideoEditVideoBitRate(4300000);
       e.setVideoEditOutputWidth(qint16(480));
       e.setVideoEditOutputHeight(qint16(320));
       // Written a second time on purpose of the case: the later value replaces 29.97, so 25 is
       // expected.
       e.setVideoEditFrameRate(qint16(25));
     },
     {"mpeg", "mpeg2video", "ac3", 480, 320, 25.0, 48000}},
    {"AviCustomSize", ".avi",
     [](VideoEdit& e) {
       e.setVideoEditOutputFormat(qint16(8));
       e.setVideoEditOption3(qint16(3));
       e.setVideoEditOption6(qint16(14));
       e.setVideoEditOption49("320");
       e.setVideoEditOption48("44100");
       e.setVideoEditOutputWidth(qint16(320));
       e.setVideoEditOutputHeight(qint16(240));
       e.setVideoEditFrameRate(29.97);
     },
     {"avi", "mpeg4", "mp3", 320, 240, 30000.0 / 1001, 44100}},
    {"Wmv320x240", ".wmv",
     [](VideoEdit& e) {
       // Neither size, frame rate nor sample rate is written here, yet all three are checked, so
       // they must come out right without being named.
       e.setVideoEditOutputFormat(9);
       e.setVideoEditOption2(qint16(12));
     },
     {"asf", "wmv2", "wmav2", 320, 240, 25.0, 44100}},
    {"QuickTimeSameAsInput", ".mov",
     [](VideoEdit& e) {
       e.setVideoEditOutputWidth(qint16(160));
       e.setVideoEditOutputHeight(qint16(120));
       // The .mov and .mp4 cases share output kind 10 and the same ffprobe format_name. They
       // differ in Option25 and the extension, and the major_brand checks tell the two containers
       // apart.
       e.setVideoEditOutputFormat(10);
       e.setVideoEditOption25(qint16(5));
       e.setVideoEditOption26(qint16(0));
       e.setVideoEditOption27(qint16(1));
       e.setVideoEditOption28("44100");
       e.setVideoEditFrameRate(29.97);
     },
     {"mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 160, 120, 30000.0 / 1001, 44100}},
    {"Mp4Psp", ".mp4",
     [](VideoEdit& e) {
       e.setVideoEditOutputFormat(10);
       e.setVideoEditOption25(qint16(7));
       e.setVideoEditOption26(qint16(0));
       e.setVideoEditOption27(qint16(1));
       e.setVideoEditOption28("44100");
       e.setVideoEditOutputWidth(qint16(480));
       e.setVideoEditOutputHeight(qint16(272));
       e.setVideoEditFrameRate(qint16(25));
     },
     {"mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 480, 272, 25.0, 44100}},
    {"AnimatedGif", ".gif",
     [](VideoEdit& e) {
       e.setVideoEditOutputFormat(11);
       e.setVideoEditOption35(qint16(-1));
       e.setVideoEditOption36(qint16(256));
       e.setVideoEditOption37(qint16(1));
       e.setVideoEditOption40(qint16(0));
       e.setVideoEditOption39(true);
       // The expected rate is 0.0, so the 8 frames a second are not compared directly. They
       // reappear as the 0.125 s frame length in the duration check.
       e.setVideoEditFrameRate(qint16(8));
       e.setVideoEditGifWidth(qint16(160));
       e.setVideoEditGifHeight(qint16(120));
     },
     {"gif", "gif", "", 160, 120, 0.0, 0}},
};

// gtest finds this by argument-dependent lookup and prints the name instead of the object's bytes,
// so it has to stay in the namespace of OutputCase.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class VideoOutputKinds : public ::testing::TestWithParam<OutputCase> {};

// A DVD program stream: whole 2048-byte packs, and a navigation pack (pack
// header, system header, PCI and DSI in private stream 2) first.
void expectDvdPacks(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  ASSERT_GT(data.size(), 2048);
  EXPECT_EQ(data.size() % 2048, 0);
  // The bound keeps the header reads inside the data; an incomplete last pack has already been
  // reported by the remainder check. Every full pack must begin with the pack start code.
  for (qsizetype pack = 0; pack + 2048 <= data.size(); pack += 2048) {
    ASSERT_TRUE(data.mid(pack, 4) == QByteArray::fromHex("000001ba")) << "pack at " << pack;
    // The two bits after the start code are 01 in an MPEG-2 pack header, which sets it apart from
    // an MPEG-1 one.
    ASSERT_EQ(static_cast<unsigned char>(data[pack + 4]) & 0xC0, 0x40) << "MPEG-2 pack header at " << pack;
  }
  const auto u8 = [&](qsizetype at) { return static_cast<unsigned char>(data[at]); };
  // An MPEG-2 pack header has 14 bytes plus the stuffing bytes counted in the low three bits of
  // byte 13. Without stuffing the system header starts at 14.
  qsizetype at = 14 + (u8(13) & 7);
  ASSERT_TRUE(data.mid(at, 4) == QByteArray::fromHex("000001bb"));
  // Skips the start code (4 bytes), the big-endian length field (2 bytes) and the bytes that
  // length counts. With the usual DVD lengths of 18, 980 and 1018 the walk goes from 14 to 38,
  // then 1024, then 2048.
  at += 6 + (u8(at + 4) << 8 | u8(at + 5));
  ASSERT_TRUE(data.mid(at, 4) == QByteArray::fromHex("000001bf")) << "PCI";
  // Private stream 2 has no further PES header fields, so the substream number follows the length
  // field directly.
  EXPECT_EQ(u8(at + 6), 0x00) << "PCI substream";
  at += 6 + (u8(at + 4) << 8 | u8(at + 5));
  ASSERT_TRUE(data.mid(at, 4) == QByteArray::fromHex("000001bf")) << "DSI";
  EXPECT_EQ(u8(at + 6), 0x01) << "DSI substream";
  EXPECT_EQ(at + 6 + (u8(at + 4) << 8 | u8(at + 5)), 2048) << "the navigation pack fills its sector";
}

// Until our authoring engine reads streams, an outside DVD authoring program
// stands in: it must take the stream as a title without a warning.
void expectDvdAuthoringAccepts(const QString& stream, const QString& standard) {
  const QString dvd = QFileInfo(stream).dir().filePath("dvd");
  QProcess author;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // dvdauthor takes the video standard from this variable, as the command line names none. The
  // rest of the inherited environment is kept.
  environment.insert("VIDEO_FORMAT", standard);
  author.setProcessEnvironment(environment);
  // dvdauthor writes its messages to standard error; merged channels bring them into the one log
  // searched below.
  author.setProcessChannelMode(QProcess::MergedChannels);
  author.start("dvdauthor", {"-o", dvd, "-t", stream});
  // Also false when the program cannot be started, so a machine without dvdauthor fails here
  // rather than passing unnoticed.
  ASSERT_TRUE(author.waitForFinished(60000));
  const QString log = QString::fromLocal8Bit(author.readAll());
  EXPECT_EQ(author.exitCode(), 0) << log.toStdString();
  EXPECT_FALSE(log.contains("ERR:") || log.contains("WARN:")) << log.toStdString();
  EXPECT_TRUE(log.contains("48khz")) << log.toStdString();
  // QFileInfo gives size 0 for a file that does not exist, so this covers a missing VOB as well as
  // an empty one.
  EXPECT_TRUE(QFileInfo(dvd + "/VIDEO_TS/VTS_01_1.VOB").size() > 0);
}

// Runs one case from settings to finished file, then checks the container, codecs, size and timing
// for each kind and the format's own marks by extension.
TEST_P(VideoOutputKinds, WritesTheRealFormat) {
  ensureApplication();
  const OutputCase& c = GetParam();
  const QDir folder(freshFolder(c.name));
  const QString source = folder.filePath("source.mp4");
  ASSERT_TRUE(makeClip(source, {2.0}));

  FfmpegVideoEdit edit;
  c.properties(edit);
  // Cleared after the properties are written: the expectations hold only if this empties the
  // timeline and leaves the output settings alone.
  edit.VideoEditClearTimeline();
  edit.VideoEditAddVideoClip(source, 0.0, edit.VideoEditGetDuration(source), 0);
  edit.VideoEditAddAudioClip(source, 0.0, edit.VideoEditGetDuration(source));
  const QString output = folder.filePath("out" + c.extension);
  // The spies have to be connected before the start, or an event raised during the call itself
  // would be lost and finish() would run into its timeout.
  ConversionWatch watch(edit);
  ASSERT_TRUE(edit.VideoEditConvertTimeline(output));
  ASSERT_TRUE(watch.finish()) << watch.failure().toStdString();

  const QJsonObject probe = ffprobe(output);
  const QJsonObject format = probe.value("format").toObject();
  EXPECT_EQ(format.value("format_name").toString(), c.expected.format);
  const QJsonObject video = firstStream(probe, "video");
  EXPECT_EQ(video.value("codec_name").toString(), c.expected.videoCodec);
  EXPECT_EQ(video.value("width").toInt(), c.expected.width);
  EXPECT_EQ(video.value("height").toInt(), c.expected.height);
  if (c.expected.rate > 0) {
    EXPECT_NEAR(rateOf(video), c.expected.rate, 0.01);
  }
  const QJsonObject audio = firstStream(probe, "audio");
  EXPECT_EQ(audio.value("codec_name").toString(), c.expected.audioCodec);
  if (c.expected.sampleRate) {
    // ffprobe writes the sample rate and duration as JSON strings but width and height as numbers.
    // toInt() directly on a string value would give 0, hence the detour through toString().
    EXPECT_EQ(audio.value("sample_rate").toString().toInt(), c.expected.sampleRate);
  }
  const double frame = c.expected.rate > 0 ? 1.0 / c.expected.rate : 0.125;
  // Allows two frames plus 30 ms: 0.11 s at 25 frames a second, 0.28 s for the GIF.
  EXPECT_NEAR(format.value("duration").toString().toDouble(), 2.0, 2 * frame + 0.03);

  if (c.extension == ".mpg") expectDvdPacks(output);
  // Of the .mpg cases, those 720 wide have a full DVD picture size; the 480x320 one is checked for
  // its packs but not authored.
  if (c.extension == ".mpg" && c.expected.width == 720) {
    expectDvdAuthoringAccepts(output, c.expected.height == 576 ? "PAL" : "NTSC");
  }
  // DVD frames are shown 4:3; every other output keeps square pixels.
  const int w = c.expected.width, h = c.expected.height, g = std::gcd(w, h);
  // Dividing by the greatest common divisor gives the reduced form that ffprobe prints: 480x272
  // has 16 in common and becomes 30:17.
  const QString squareAspect = QString("%1:%2").arg(w / g).arg(h / g);
  if (c.extension != ".gif") {
    EXPECT_EQ(video.value("display_aspect_ratio").toString(), w == 720 ? QString("4:3") : squareAspect);
  }
  if (c.extension == ".mov") {
    // Brands are four characters long, so "qt" is padded with two spaces.
    EXPECT_EQ(format.value("tags").toObject().value("major_brand").toString(), "qt  ");
  }
  if (c.extension == ".mp4") {
    EXPECT_NE(format.value("tags").toObject().value("major_brand").toString(), "qt  ");
  }
  if (c.extension == ".gif") {
    QFile gif(output);
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    // The length is given because the literal contains zero bytes. 11 characters and 4 escapes
    // make 15; the sixteenth is the literal's own terminating zero, which matches the block
    // terminator of the GIF extension. The two zero bytes before it are the loop count, where 0
    // means no end.
    EXPECT_TRUE(gif.readAll().contains(QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 16))) << "loops for ever";
  }
  // Only files are listed, so the dvd folder made by the authoring check does not count here.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "only the source and the output";
  QDir(folder.filePath("dvd")).removeRecursively();
}

// A disk that fills up while the output is written: full but for a few
// blocks from the start, or full but for the output's last block, where
// ffmpeg fails only to write the output's trailer or to close it, and still
// ends well. The latter also under names that ffmpeg shows otherwise in its
// messages (a line break breaks the line, ESC and 0x01 show as '?'), and in a
// folder so named. Either way the job fails, the user's file of the output's
// name stays as it was, and no part file stays behind.
using StartJob = std::function<bool(VideoEdit&, const QString&)>;

// Calls start once on a fresh control to learn the output's size, then once for each row under a
// size limit. The callback must therefore set up the whole job itself, clips included, and return
// whether it was accepted.
void expectAFullDiskFailsTheJob(const QDir& folder, const QString& extension, const StartJob& start) {
  qint64 whole = 0;  // the output's size, from a job with room to spare
  {
    FfmpegVideoEdit edit;
    const QString output = folder.filePath("whole" + extension);
    ConversionWatch watch(edit);
    ASSERT_TRUE(start(edit, output));
    ASSERT_TRUE(watch.finish()) << watch.failure().toStdString();
    whole = QFileInfo(output).size();
    QFile::remove(output);
  }
  constexpr qint64 kBlock = 4096;
  // Keeps the rows distinct: with more than 16384 bytes in all, the 8192 bytes of the first row
  // stop the job well before the last block, which the other rows leave out.
  ASSERT_GT(whole, 4 * kBlock);
  const struct {
    const char* label;
    // Names with control characters are written as two adjacent literals, because a hex escape
    // takes in all hex digits after it: without the split, the "f" after \x1b would belong to the
    // escape.
    QString name;  // below the folder
    qint64 room;
  } rows[] = {
      {"a few blocks", "out", 2 * kBlock},
      {"all but the last block", "out", whole - kBlock},
      {"line break in the name", "a\nb", whole - kBlock},
      {"ESC in the name", "e\x1b" "f", whole - kBlock},
      {"0x01 in the name", "c\x01" "d", whole - kBlock},
      {"line break in the folder's name", "g\nh/out", whole - kBlock},
  };
  const QByteArray mine = "the user's own file of that name";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const QString output = folder.filePath(row.name + extension);
    const QDir outputFolder = QFileInfo(output).dir();
    // Creates the folder for the row whose name holds a slash; for the others it exists already
    // and the call still succeeds.
    ASSERT_TRUE(outputFolder.mkpath("."));
    {
      QFile file(output);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(mine);
    }
    // Taken after the user's file is written and before the job starts, so an equal list
    // afterwards shows that nothing was added or removed.
    const QStringList before = outputFolder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    FfmpegVideoEdit edit;
    ConversionWatch watch(edit);
    {
      // The limit object lives just for the start call. Child processes inherit resource limits at
      // their launch and keep them, so the job stays limited while this process goes on to read
      // and write its own files.
      const FileSizeLimit fullDisk(static_cast<rlim_t>(row.room));
      ASSERT_TRUE(start(edit, output));
    }
    // finish() is false on a timeout too, so the two counts below are needed to show one reported
    // failure and no completion.
    EXPECT_FALSE(watch.finish());
    EXPECT_EQ(watch.failed.size(), 1);
    EXPECT_EQ(watch.complete.size(), 0);
    // This is the system's text for EFBIG, the error of a write beyond the file size limit.
    // Finding it shows that the message passes on the real cause.
    EXPECT_TRUE(watch.failure().contains("File too large")) << watch.failure().toStdString();
    EXPECT_EQ(outputFolder.entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), mine);
  }
}

TEST_P(VideoOutputKinds, FailsWhenTheOutputCannotBeWrittenWhole) {
  ensureApplication();
  const OutputCase& c = GetParam();
  const QDir folder(freshFolder(QString(c.name) + "-full"));
  const QString source = folder.filePath("source.mp4");
  ASSERT_TRUE(makeClip(source, {2.0, "320x240"}));
  expectAFullDiskFailsTheJob(folder, c.extension, [&](VideoEdit& edit, const QString& output) {
    // Set inside the callback because each run gets a new control without any settings or clips.
    c.properties(edit);
    edit.VideoEditAddVideoClip(source, 0.0, edit.VideoEditGetDuration(source), 0);
    edit.VideoEditAddAudioClip(source, 0.0, edit.VideoEditGetDuration(source));
    return edit.VideoEditConvertTimeline(output);
  });
}

INSTANTIATE_TEST_SUITE_P(Conversions, VideoOutputKinds, ::testing::ValuesIn(kVideoCases),
                         [](const auto& test) { return std::string(test.param.name); });

// How each stretch mode fits a white picture into a 320x120 frame, seen at a
// few points of the first output frame: true white, false black.
TEST(StretchModes, FitThePictureAsTheModeSays) {
  ensureApplication();
  const QDir folder(freshFolder("stretch"));
  const QString wide = folder.filePath("4to3.mkv");
  const QString small = folder.filePath("small.mkv");
  // White throughout, so any dark point in the output must be a bar. This source has twice the
  // frame's height; the small one below has half its width and half its height.
  ASSERT_TRUE(makeClip(wide, {1.0, "320x240", "25", 440, true, true, "color=c=white"}));
  ASSERT_TRUE(makeClip(small, {1.0, "160x60", "25", 440, true, true, "color=c=white"}));
  const struct {
    qint16 mode;
    QString source;
    // Points are x, y and whether white is expected. In mode 2 the 320x240 picture shrinks to
    // 160x120 and covers x 80 to 239, so x 4 and 316 are black. In mode 1 the 160x60 picture keeps
    // its size in the centre, y 30 to 89, so y 10 and 110 are black. Modes 0 and 3 leave no bars.
    std::vector<std::tuple<int, int, bool>> points;
  } cases[] = {
      {0, wide, {{4, 60, true}, {316, 60, true}, {160, 4, true}}},
      {1, small, {{4, 60, false}, {160, 60, true}, {160, 10, false}, {160, 110, false}}},
      {2, wide, {{4, 60, false}, {316, 60, false}, {160, 60, true}, {160, 4, true}}},
      {3, wide, {{4, 60, true}, {316, 60, true}, {160, 4, true}}},
  };
  for (const auto& c : cases) {
    FfmpegVideoEdit edit;
    edit.setVideoEditOutputFormat(10);
    edit.setVideoEditOption25(qint16(7));
    edit.setVideoEditOutputWidth(qint16(320));
    edit.setVideoEditOutputHeight(qint16(120));
    edit.VideoEditAddVideoClip(c.source, 0, 1, c.mode);
    const QString output = folder.filePath(QString("mode%1.mp4").arg(c.mode));
    ConversionWatch watch(edit);
    ASSERT_TRUE(edit.VideoEditConvertTimeline(output));
    ASSERT_TRUE(watch.finish()) << watch.failure().toStdString();
    QByteArray gray;
    // Decodes one frame to raw gray, one byte per pixel, on standard output. The "file:" prefix
    // keeps ffmpeg from taking part of the path for a protocol.
    ASSERT_EQ(runProgram("ffmpeg", {"-v", "error", "-i", "file:" + output, "-frames:v", "1", "-f", "rawvideo",
                                    "-pix_fmt", "gray", "pipe:1"},
                         &gray),
              0);
    ASSERT_EQ(gray.size(), 320 * 120);
    for (const auto& [x, y, white] : c.points) {
      // Rows follow each other without padding, so point 4,60 is byte 60 * 320 + 4 = 19204. The
      // cast matters because char may be signed and white would then read as negative.
      const int level = static_cast<unsigned char>(gray[y * 320 + x]);
      EXPECT_EQ(level > 128, white) << "mode " << c.mode << " at " << x << "," << y << ": " << level;
    }
  }
}

// Output names up to the longest a folder takes, in bytes of their UTF-8
// form: each is written under its own name and no part file stays behind.
TEST(LongOutputNames, AreWrittenWholeUpToTheLimit) {
  ensureApplication();
  const QString eAcute = QString::fromUtf8("\xc3\xa9");
  const QString han = QString::fromUtf8("\xe6\xbc\xa2");
  const QDir folder(freshFolder("LongOutputNames"));
  const QString source = folder.filePath(QString(239, 'y') + ".mp4");
  ASSERT_TRUE(makeClip(source, {1.0}));
  const OutputCase& avi = kVideoCases[3];
  // Guards the fixed index above: a case inserted earlier in the table would otherwise quietly
  // change the format under test.
  ASSERT_EQ(avi.extension, ".avi");
  // The names take 240, 243, 255, 255 and 255 bytes. The last two reach the limit with far fewer
  // characters: 125 * 2 + 5 and 83 * 3 + 6.
  for (const QString& name : {QString(236, 'y') + ".avi", QString(239, 'y') + ".avi", QString(251, 'y') + ".avi",
                              eAcute.repeated(125) + "x.avi", han.repeated(83) + "xy.avi"}) {
    const QByteArray bytes = QFile::encodeName(name);
    SCOPED_TRACE(bytes.size());
    ASSERT_LE(bytes.size(), 255);
    FfmpegVideoEdit edit;
    avi.properties(edit);
    edit.VideoEditAddVideoClip(source, 0.0, edit.VideoEditGetDuration(source), 0);
    edit.VideoEditAddAudioClip(source, 0.0, edit.VideoEditGetDuration(source));
    const QString output = folder.filePath(name);
    ConversionWatch watch(edit);
    ASSERT_TRUE(edit.VideoEditConvertTimeline(output));
    ASSERT_TRUE(watch.finish()) << watch.failure().toStdString();
    EXPECT_EQ(ffprobe(output).value("format").toObject().value("format_name").toString(), "avi");
    QStringList expected{QFileInfo(source).fileName(), name};
    // entryList returns names in sorted order, and whether the source or the output comes first
    // depends on the name, so the expected list is sorted as well.
    expected.sort();
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    // Leaves only the source for the next round, whose folder listing must hold exactly two files.
    QFile::remove(output);
  }
}

// Here save is the start call itself, since each sound format has its own method and arguments; it
// returns whether the job was accepted.
struct AudioCase {
  const char* name;
  QString extension;
  std::function<bool(VideoEdit&, const QString&)> save;
  QString format;
  QString codec;
  int sampleRate;
  int bitRate;  // 0: not checked
};

// The WAV bit rate follows from its samples: 44100 a second * 2 channels * 16 bits = 1411200.
const AudioCase kAudioCases[] = {
    {"Mp3", ".mp3",
     [](VideoEdit& e, const QString& out) {
       e.setVideoEditOption30(qint16(2));
       return e.VideoEditSaveMp3(out, 44100, 128);
     },
     "mp3", "mp3", 44100, 128000},
    {"Wma", ".wma", [](VideoEdit& e, const QString& out) { return e.VideoEditSaveWma(out); }, "asf", "wmav2", 44100, 0},
    {"Wav", ".wav", [](VideoEdit& e, const QString& out) { return e.VideoEditSaveWav(out, 2, 44100, 2); }, "wav",
     "pcm_s16le", 44100, 1411200},
};

void PrintTo(const AudioCase& c, std::ostream* os) { *os << c.name; }

class AudioOutputKinds : public ::testing::TestWithParam<AudioCase> {};

TEST_P(AudioOutputKinds, WritesTheSoundOfTheTimeline) {
  ensureApplication();
  const AudioCase& c = GetParam();
  const QDir folder(freshFolder(c.name));
  const QString source = folder.filePath("source.avi");
  ASSERT_TRUE(makeClip(source, {2.0}));
  FfmpegVideoEdit edit;
  ASSERT_TRUE(edit.VideoEditAddAudioClip(source, 0, 2));
  EXPECT_DOUBLE_EQ(edit.VideoEditGetTimelineDuration(), 2.0);
  const QString output = folder.filePath("out" + c.extension);
  ConversionWatch watch(edit);
  ASSERT_TRUE(c.save(edit, output));
  ASSERT_TRUE(watch.finish()) << watch.failure().toStdString();

  const QJsonObject probe = ffprobe(output);
  EXPECT_EQ(probe.value("format").toObject().value("format_name").toString(), c.format);
  // An empty object means that no such stream was found: a sound file must not carry a picture.
  EXPECT_TRUE(firstStream(probe, "video").isEmpty());
  const QJsonObject audio = firstStream(probe, "audio");
  EXPECT_EQ(audio.value("codec_name").toString(), c.codec);
  EXPECT_EQ(audio.value("sample_rate").toString().toInt(), c.sampleRate);
  EXPECT_EQ(audio.value("channels").toInt(), 2);
  if (c.bitRate) {
    EXPECT_EQ(audio.value("bit_rate").toString().toInt(), c.bitRate);
  }
  // 60 ms leaves room for padding by the encoder; an MP3 frame of 1152 samples at 44100 Hz alone
  // lasts about 26 ms.
  EXPECT_NEAR(probe.value("format").toObject().value("duration").toString().toDouble(), 2.0, 0.06);
}

TEST_P(AudioOutputKinds, FailsWhenTheSoundCannotBeWrittenWhole) {
  ensureApplication();
  const AudioCase& c = GetParam();
  const QDir folder(freshFolder(QString(c.name) + "-full"));
  const QString source = folder.filePath("source.avi");
  ASSERT_TRUE(makeClip(source, {2.0}));
  expectAFullDiskFailsTheJob(folder, c.extension, [&](VideoEdit& edit, const QString& output) {
    edit.VideoEditAddAudioClip(source, 0, 2);
    return c.save(edit, output);
  });
}

INSTANTIATE_TEST_SUITE_P(Saves, AudioOutputKinds, ::testing::ValuesIn(kAudioCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
