// The libav back end on real files, judged by ffprobe and ffmpeg.
#include "media_fixture.h"
#include "vantiro/nctaudiofile/audio_file.h"

#include <QFileInfo>

#include <cmath>
#include <functional>

namespace vantiro::nctaudiofile {
namespace {

using testing::ffprobe;
using testing::makeTone;
using testing::pcmOf;
using testing::runTool;

using WriterSetUp = std::function<void(AudioFile&)>;

// Gives each test a fresh temporary folder that is deleted with the fixture, so fixed file names
// cannot clash between tests.
class ReaderWriterTest : public ::testing::Test {
 protected:
  QDir dir() const { return QDir(tmp.path()); }

  // The block copy every caller runs: whole blocks of ReadBufferSize bytes.
  struct Copied {
    qint64 frames = 0;
    int blocks = 0;
  };
  // The order matters. The reader is opened first because its buffer size and format feed
  // SetInputFormat; setUp chooses the output before Create, which fails without one; and
  // SetInputFormat precedes the first WriteData, which fails without it.
  Copied copy(const QString& source, const QString& target, const WriterSetUp& setUp) {
    auto reader = AudioFile::create();
    auto writer = AudioFile::create();
    reader->OpenRead(source, 0, 1);
    setUp(*writer);
    writer->Create(target, 0);
    writer->SetInputFormat(reader->ReadBufferSize(), reader->ReaderFormat());
    Copied c;
    for (;;) {
      const QByteArray block = reader->ReadData(reader->ReadBufferSize());
      // An empty block is the end of the source; failures arrive as exceptions instead.
      if (block.isEmpty()) break;
      // EXPECT rather than ASSERT, since gtest's ASSERT macros work only in functions returning
      // void.
      EXPECT_EQ(block.size() % reader->BytesPerFrame(), 0) << "whole frames only";
      c.frames += block.size() / reader->BytesPerFrame();
      ++c.blocks;
      writer->WriteData(block);
    }
    writer->Close();
    reader->Close();
    return c;
  }

  QTemporaryDir tmp;
};

TEST_F(ReaderWriterTest, ReaderDecodesEveryKindOfSourceInWholeFramesAtItsOwnFormat) {
  struct Case {
    const char* name;
    QStringList options;
    int rate;
    int channels;
  };
  const QList<Case> cases = {
      {"a.wav", {"-c:a", "pcm_s16le"}, 44100, 2},
      {"b.mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}, 22050, 1},
      {"c.ogg", {"-c:a", "libvorbis"}, 48000, 2},
      {"d.aifc", {"-c:a", "pcm_s16be", "-f", "aiff"}, 32000, 2},
      {"e.wma", {"-c:a", "wmav2", "-b:a", "64k"}, 44100, 2},
      {"f.mp2", {"-c:a", "mp2", "-b:a", "128k"}, 48000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tone is generated at the rate and channel count of the case, so the counts below can be
    // compared directly with c.rate.
    const QString path = makeTone(dir(), c.name, QStringList{"-ar", QString::number(c.rate)} + c.options, 1.0,
                                  c.rate, c.channels);
    auto reader = AudioFile::create();
    reader->OpenRead(path, 0, 1);
    EXPECT_EQ(reader->LastStatus(), 0);
    EXPECT_EQ(sampleRateOf(reader->ReaderFormat()), c.rate);
    EXPECT_EQ(channelsOf(reader->ReaderFormat()), c.channels);
    // Samples are delivered as 16 bits whatever the source codec: 4 bytes a frame for stereo, 2
    // for mono.
    EXPECT_EQ(reader->BytesPerFrame(), c.channels * 2);
    // The total known on opening may be an estimate, so a tenth is allowed: 4410 frames at 44100
    // Hz. The frames really read are held to a tighter limit below.
    EXPECT_NEAR(reader->TotalFrames(), c.rate, c.rate * 0.1);
    qint64 frames = 0;
    // The condition reads the next block and ends the loop on the first empty one.
    for (QByteArray block; !(block = reader->ReadData(reader->ReadBufferSize())).isEmpty();) {
      ASSERT_EQ(block.size() % reader->BytesPerFrame(), 0);
      frames += block.size() / reader->BytesPerFrame();
    }
    EXPECT_TRUE(reader->ReadData(reader->ReadBufferSize()).isEmpty()) << "the end stays the end";
    // Lossy codecs add their delay; within 60 ms of the source either way.
    EXPECT_NEAR(static_cast<double>(frames) / c.rate, 1.0, 0.06);
    reader->Close();
  }
}

TEST_F(ReaderWriterTest, HeaderlessSourcesAndAviTakeTheirFixedFormats) {
  // VOX: 8 kHz mono OKI ADPCM made by sox; RAW: s16le 44 100 Hz stereo.
  const QString wav8k = makeTone(dir(), "8k.wav", {"-ar", "8000"}, 1.0, 8000, 1);
  const QString vox = dir().filePath("speech.vox");
  runTool("sox", {wav8k, "-t", "vox", "-r", "8000", vox});
  // The file holds bare samples with no header, so rate and channels can only come from the
  // reader's fixed choice for this kind.
  const QString raw = makeTone(dir(), "pcm.raw", {"-f", "s16le", "-c:a", "pcm_s16le", "-ar", "44100"}, 0.5);
  const QString avi = dir().filePath("clip.avi");
  // A clip with a video stream as well; the reader has to pick out the sound, which the sine
  // source makes in mono.
  runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-f", "lavfi",
                     "-i", "sine=sample_rate=22050:duration=1", "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-shortest", avi});
  struct Case {
    QString path;
    int rate, channels;
    double seconds;
  };
  for (const Case& c : {Case{vox, 8000, 1, 1.0}, Case{raw, 44100, 2, 0.5}, Case{avi, 22050, 1, 1.0}}) {
    SCOPED_TRACE(c.path.toStdString());
    auto reader = AudioFile::create();
    reader->OpenRead(c.path, 0, 1);
    EXPECT_EQ(sampleRateOf(reader->ReaderFormat()), c.rate);
    EXPECT_EQ(channelsOf(reader->ReaderFormat()), c.channels);
    EXPECT_GT(reader->TotalFrames(), 0);
    qint64 frames = 0;
    for (QByteArray block; !(block = reader->ReadData(reader->ReadBufferSize())).isEmpty();) {
      frames += block.size() / reader->BytesPerFrame();
    }
    // 50 ms either way, which is 400 frames for the 8000 Hz source.
    EXPECT_NEAR(static_cast<double>(frames) / c.rate, c.seconds, 0.05);
  }
}

TEST_F(ReaderWriterTest, UnreadableSourcesThrowAndLeaveANegativeStatus) {
  QFile text(dir().filePath("notes.mp3"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("this is not audio at all, just some text in a file named like music\n");
  text.close();
  // Expected to be told apart from ordinary unreadable files: the status is Protected, not
  // OpenFailed.
  QFile book(dir().filePath("book.aa"));
  ASSERT_TRUE(book.open(QIODevice::WriteOnly));
  book.write(QByteArray(4096, '\x57'));
  book.close();
  struct Case {
    QString path;
    int status;
  };
  for (const Case& c : {Case{dir().filePath("missing.wav"), AudioStatus::OpenFailed},
                        Case{text.fileName(), AudioStatus::OpenFailed}, Case{book.fileName(), AudioStatus::Protected}}) {
    SCOPED_TRACE(c.path.toStdString());
    auto reader = AudioFile::create();
    try {
      reader->OpenRead(c.path, 0, 1);
      // Reached only when OpenRead did not throw. ADD_FAILURE itself throws nothing here, so the
      // handler below does not see it.
      ADD_FAILURE() << "opened";
    } catch (const AudioFileError& e) {
      EXPECT_EQ(e.status(), c.status);
    }
    // Checked before the next call, which fails as well and could set a status of its own.
    EXPECT_EQ(reader->LastStatus(), c.status);
    EXPECT_THROW(reader->ReadData(100), AudioFileError) << "nothing is open";
  }
}

// One row of the conversion table: how to set up the writer and what ffprobe and the writer's note
// must then say. The label becomes part of the gtest name, so it must be unique and made of
// letters, digits and underscores.
struct Conversion {
  const char* label;
  WriterSetUp setUp;
  const char* extension;
  const char* codec;
  int rate;
  int channels;
  int frameSize;        // the codec's frame: the last one is filled up with silence
  const char* noteHas;  // a part of the "requested -> used" note
};

// Lets gtest print the label of a failing row instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Conversion& c) { return out << c.label; }

// The setters do not share one argument order. SetOutputMp2 and SetOutputMp3 take rate, kbit,
// channels, while SetOutputOgg takes rate, channels, kbit and SetOutputWav rate, channels, bits.
// The Ogg row at 8000 Hz expects quality 9 in place of its 320 kbit.
const Conversion kConversions[] = {
    {"wav", [](AudioFile& w) { w.SetOutputWav(22050, 1, 16); }, "wav", "pcm_s16le", 22050, 1, 0,
     "used WAV 22050 Hz 1 ch"},
    {"mp2", [](AudioFile& w) { w.SetOutputMp2(48000, 192, 2); }, "mp2", "mp2", 48000, 2, 1152,
     "used MP2 48000 Hz 2 ch 192 kbit"},
    {"mp3", [](AudioFile& w) { w.SetOutputMp3(22050, 64, 1); }, "mp3", "mp3", 22050, 1, 1152,
     "used MP3 22050 Hz 1 ch 64 kbit"},
    {"ogg", [](AudioFile& w) { w.SetOutputOgg(48000, 2, 320, 0, 0, 500); }, "ogg", "vorbis", 48000, 2, 0,
     "used OGG 48000 Hz 2 ch 320 kbit"},
    {"wma", [](AudioFile& w) { w.SetOutputWma(46); }, "wma", "wmav2", 44100, 2, 2048,
     "used WMA 44100 Hz 2 ch 128 kbit"},
    // Snapped: each plays with the table's values.
    {"mp2_8kHz", [](AudioFile& w) { w.SetOutputMp2(8000, 64, 1); }, "mp2", "mp2", 16000, 1, 1152,
     "requested MP2 8000 Hz 1 ch 64 kbit -> used MP2 16000 Hz 1 ch 64 kbit"},
    {"mp2_320_at_22kHz", [](AudioFile& w) { w.SetOutputMp2(22050, 320, 2); }, "mp2", "mp2", 22050, 2, 1152,
     "used MP2 22050 Hz 2 ch 160 kbit"},
    {"mp2_16_at_44kHz", [](AudioFile& w) { w.SetOutputMp2(44100, 16, 2); }, "mp2", "mp2", 44100, 2, 1152,
     "used MP2 44100 Hz 2 ch 32 kbit"},
    {"ogg_320_at_8kHz", [](AudioFile& w) { w.SetOutputOgg(8000, 2, 320, 0, 0, 500); }, "ogg", "vorbis", 8000, 2, 0,
     "used OGG 8000 Hz 2 ch quality 9"},
    {"wma_profile_19", [](AudioFile& w) { w.SetOutputWma(19); }, "wma", "wmav2", 22050, 2, 2048,
     "requested WMA profile 19 -> used WMA 22050 Hz 2 ch 48 kbit"},
    {"wma_profile_6", [](AudioFile& w) { w.SetOutputWma(6); }, "wma", "wmav2", 8000, 1, 2048,
     "used WMA 8000 Hz 1 ch 24 kbit"},
};

// Adds the table row as a parameter to the folder and helpers of the fixture.
class ConversionTest : public ReaderWriterTest, public ::testing::WithParamInterface<Conversion> {};

// Each output plays with the documented values; a whole source and a
// 0.3-second one keep their length (nothing lost in the resampler or the
// encoder's queue; at most the codec's last frame filled up).
TEST_P(ConversionTest, PlaysWithTheDocumentedValuesAndKeepsTheLength) {
  const Conversion& c = GetParam();
  int n = 0;
  for (const double seconds : {0.8, 0.3}) {
    SCOPED_TRACE(std::to_string(seconds) + " s");
    const QString source = makeTone(dir(), QStringLiteral("source%1.wav").arg(n), {"-c:a", "pcm_s16le"}, seconds);
    // n goes up here, after the source was named: the first pass turns source0 into out1, the
    // second source1 into out2.
    const QString target = dir().filePath(QStringLiteral("out%1.%2").arg(++n).arg(c.extension));
    auto writer = AudioFile::create();
    auto reader = AudioFile::create();
    reader->OpenRead(source, 0, 1);
    c.setUp(*writer);
    writer->Create(target, 0);
    // The note is complete once Create has returned, before any sample is written.
    EXPECT_TRUE(writer->settingsNote().contains(c.noteHas)) << writer->settingsNote().toStdString();
    writer->SetInputFormat(reader->ReadBufferSize(), reader->ReaderFormat());
    // The source is 44100 Hz stereo in every row, so rows with another rate or channel count also
    // go through conversion.
    for (QByteArray b; !(b = reader->ReadData(reader->ReadBufferSize())).isEmpty();) writer->WriteData(b);
    writer->Close();
    EXPECT_EQ(writer->LastStatus(), 0);
    // Probed only after Close(), because until then the target does not exist under its own name.
    const testing::Probe p = ffprobe(target);
    EXPECT_EQ(p.codec, c.codec);
    EXPECT_EQ(p.sampleRate, c.rate);
    EXPECT_EQ(p.channels, c.channels);
    EXPECT_GE(p.played(), seconds - 0.01) << "nothing of the end is lost";
    // Allows 50 ms plus one codec frame. For mp2_8kHz that frame is 1152 / 16000 = 0.072 s, so the
    // 0.8 s source may play 0.922 s at most; with a frame size of 0 the limit is 0.85 s.
    EXPECT_LE(p.played(), seconds + 0.05 + static_cast<double>(c.frameSize) / c.rate);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ConversionTest, ::testing::ValuesIn(kConversions),
                         [](const ::testing::TestParamInfo<Conversion>& param) { return std::string(param.param.label); });

TEST_F(ReaderWriterTest, WavToWavAtTheSameFormatKeepsEverySample) {
  const QString source = makeTone(dir(), "cd.wav", {"-c:a", "pcm_s16le"}, 0.7);
  const QString target = dir().filePath("copy.wav");
  copy(source, target, [](AudioFile& w) { w.SetOutputWav(44100, 2, 16); });
  const QByteArray before = pcmOf(source);
  // 0.7 s at 44100 Hz is 30870 frames of 4 bytes, or 123480 bytes. Checking the size first keeps
  // two empty results from passing as equal below.
  EXPECT_EQ(before.size(), 30870 * 4);
  // Compared inside EXPECT_TRUE so that a mismatch does not print both sample arrays.
  EXPECT_TRUE(before == pcmOf(target));
}

TEST_F(ReaderWriterTest, OutputIsAHiddenPartialUntilCloseAndDiscardLeavesTheTargetAsItWas) {
  const QString source = makeTone(dir(), "s.wav", {"-c:a", "pcm_s16le"}, 0.5);
  const QString target = dir().filePath("song.mp3");
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("the earlier file");
  old.close();

  // Discarding comes first because it must leave the earlier file in place for the second pass,
  // which then replaces it.
  for (bool finish : {false, true}) {
    SCOPED_TRACE(finish ? "closed" : "discarded");
    auto reader = AudioFile::create();
    auto writer = AudioFile::create();
    reader->OpenRead(source, 0, 1);
    writer->SetOutputMp3(44100, 128, 2);
    writer->Create(target, 0);
    writer->SetInputFormat(reader->ReadBufferSize(), reader->ReaderFormat());
    writer->WriteData(reader->ReadData(reader->ReadBufferSize()));
    // The partial file's name starts with a dot, so QDir lists it only with the Hidden filter.
    const QStringList hidden = dir().entryList({".song.mp3.*"}, QDir::Hidden | QDir::Files);
    ASSERT_EQ(hidden.size(), 1) << "one partial file beside the target";
    QFile current(target);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    EXPECT_EQ(current.readAll(), "the earlier file") << "untouched while the output is written";
    // Closed so that the writer can replace the file and the discard branch can open it again from
    // the start.
    current.close();
    if (finish) {
      for (QByteArray b; !(b = reader->ReadData(reader->ReadBufferSize())).isEmpty();) writer->WriteData(b);
      writer->Close();
      EXPECT_EQ(ffprobe(target).codec, "mp3");
    } else {
      writer->Discard();
      ASSERT_TRUE(current.open(QIODevice::ReadOnly));
      EXPECT_EQ(current.readAll(), "the earlier file");
    }
    // Holds for both endings: the partial file became the target or was deleted.
    EXPECT_TRUE(dir().entryList({".song.mp3.*"}, QDir::Hidden | QDir::Files).isEmpty());
  }
}

// Output names up to the longest a folder takes, in bytes of their UTF-8
// form: each is written under its own name and no part file stays behind.
TEST_F(ReaderWriterTest, LongOutputNamesAreWrittenWholeUpToTheLimit) {
  // Two bytes in UTF-8, and the note below takes four, so the byte limit is reached with far fewer
  // characters than with plain letters.
  const QString eAcute = QString::fromUtf8("\xc3\xa9");
  const QString note = QString::fromUtf8("\xf0\x9d\x84\x9e");
  const QString source = makeTone(dir(), QString(235, 's') + ".wav", {"-c:a", "pcm_s16le"}, 0.3);
  // In bytes the names are 239, 244, 255, 125 * 2 + 5 = 255 and 62 * 4 + 5 = 253. The longest
  // leave no room for anything added to the name, so a partial file cannot just extend it.
  for (const QString& name : {QString(235, 's') + ".mp3", QString(240, 's') + ".mp3", QString(251, 's') + ".mp3",
                              eAcute.repeated(125) + "x.mp3", note.repeated(62) + "a.mp3"}) {
    const QByteArray bytes = QFile::encodeName(name);
    SCOPED_TRACE(bytes.size());
    ASSERT_LE(bytes.size(), 255);
    const QString target = dir().filePath(name);
    copy(source, target, [](AudioFile& w) { w.SetOutputMp3(44100, 128, 2); });
    EXPECT_EQ(ffprobe(target).codec, "mp3");
    QStringList expected{QFileInfo(source).fileName(), name};
    expected.sort();
    // Comparing the whole listing, hidden files included, catches a leftover partial file under
    // any name.
    EXPECT_EQ(dir().entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    // Removed so that the next round's listing again holds just the source and one output.
    QFile::remove(target);
  }
}

TEST_F(ReaderWriterTest, WriterFailuresThrowAndLeaveANegativeStatus) {
  auto writer = AudioFile::create();
  const QString target = dir().filePath("x.wav");
  // Checks both ways a failure is reported, the status in the exception and the one LastStatus()
  // keeps, and expects them to agree.
  const auto expectFailure = [&](const std::function<void()>& call, int status) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const AudioFileError& e) {
      EXPECT_EQ(e.status(), status);
    }
    EXPECT_EQ(writer->LastStatus(), status);
  };
  // No SetOutput call has been made yet, so there is no format to create the file with.
  expectFailure([&] { writer->Create(target, 0); }, AudioStatus::NoOutputFormat);
  writer->SetOutputWav(44100, 2, 16);
  expectFailure([&] { writer->Create(dir().filePath("no/such/folder/x.wav"), 0); }, AudioStatus::CreateFailed);
  writer->Create(target, 0);
  // A successful Create clears the negative status left by the two failures before it.
  EXPECT_EQ(writer->LastStatus(), 0);
  // The size is valid, 100 frames of 16-bit stereo; the call fails because SetInputFormat was not
  // called.
  expectFailure([&] { writer->WriteData(QByteArray(400, '\0')); }, AudioStatus::BadInputFormat);
  writer->Discard();
  EXPECT_FALSE(QFileInfo::exists(target));
}

}  // namespace
}  // namespace vantiro::nctaudiofile
