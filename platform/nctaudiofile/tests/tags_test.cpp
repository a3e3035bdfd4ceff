// Tags written through TagLib, read back by ours, ffprobe and mutagen; format values from the decoder.
#include "media_fixture.h"
#include "vantiro/nctaudiofile/audio_file.h"
#include "vantiro/nctaudiofile/audio_tag_info.h"

namespace vantiro::nctaudiofile {
namespace {

using testing::ffprobe;
using testing::makeTone;
using testing::mutagenInspect;
using testing::runTool;

// Genre 17 goes in without a name, so the "Rock" the readers must see has to come from the number.
// The text fields carry letters outside ASCII, some outside Latin-1 such as 歌 and Ω, so a
// narrowing of the text on the way to or from the file shows up as a mismatch.
TagValues allThirteen() {
  TagValues t;
  t.Title = QStringLiteral("Ünïcödé Sång – 歌");
  t.Artist = QStringLiteral("Zoë Artist");
  t.Album = QStringLiteral("Album Ω");
  t.Genre = 17;  // Rock in the ID3v1 list
  t.GenreName = QString();
  t.Copyright = QStringLiteral("© 2024 Maker");
  t.Comments = QStringLiteral("a comment");
  t.Year = 1999;
  t.Track = 7;
  t.Composer = QStringLiteral("Composer Ž");
  t.URL = QStringLiteral("https://music.example/track?id=7");
  t.EncodedBy = QStringLiteral("Encoder É");
  t.OriginalArtist = QStringLiteral("Original Ø");
  return t;
}

// googletest builds a new fixture for each test, so every test works in its own temporary
// directory, deleted with the fixture.
class TagsTest : public ::testing::Test {
 protected:
  QDir dir() const { return QDir(tmp.path()); }
  QTemporaryDir tmp;
};

TEST_F(TagsTest, AllThirteenFieldsRoundTripInMp3AndWmaAndOutsideReadersSeeThem) {
  struct Case {
    const char* name;
    QStringList options;
    QStringList mutagenLines;  // what mutagen-inspect prints for the fields TagLib's interface lacks
  };
  // The third character of each name must differ: the codec check at the end of the loop tells the
  // cases apart by it.
  const QList<Case> cases = {
      {"t.mp3",
       {"-c:a", "libmp3lame"},
       {"WXXX=https://music.example/track?id=7", "TOPE=Original Ø", "TCOM=Composer Ž", "TENC=Encoder É",
        "TCOP=© 2024 Maker", "TCON=Rock"}},
      {"t.wma",
       {"-c:a", "wmav2"},
       {"WM/AuthorURL=https://music.example/track?id=7", "WM/OriginalArtist=Original Ø", "WM/Composer=Composer Ž",
        "WM/EncodedBy=Encoder É", "WM/Genre=Rock"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = makeTone(dir(), c.name, c.options, 0.3);
    auto writer = AudioTagInfo::create();
    writer->tags = allThirteen();
    writer->WriteTags(path);

    // A second object reads the file back, so the values compared cannot be ones the writer still
    // holds in memory.
    auto reader = AudioTagInfo::create();
    reader->ReadTags(path);
    TagValues expected = allThirteen();
    expected.GenreName = "Rock";
    EXPECT_EQ(reader->Title(), expected.Title);
    EXPECT_EQ(reader->Artist(), expected.Artist);
    EXPECT_EQ(reader->Album(), expected.Album);
    EXPECT_EQ(reader->Genre(), 17);
    EXPECT_EQ(reader->GenreName(), "Rock");
    EXPECT_EQ(reader->Copyright(), expected.Copyright);
    EXPECT_EQ(reader->Comments(), expected.Comments);
    EXPECT_EQ(reader->Year(), 1999);
    EXPECT_EQ(reader->Track(), 7);
    EXPECT_EQ(reader->Composer(), expected.Composer);
    EXPECT_EQ(reader->URL(), expected.URL);
    EXPECT_EQ(reader->EncodedBy(), expected.EncodedBy);
    EXPECT_EQ(reader->OriginalArtist(), expected.OriginalArtist);

    const testing::Probe probe = ffprobe(path);
    EXPECT_EQ(probe.tags.value("title"), expected.Title);
    EXPECT_EQ(probe.tags.value("artist"), expected.Artist);
    EXPECT_EQ(probe.tags.value("album"), expected.Album);
    EXPECT_EQ(probe.tags.value("genre"), "Rock");
    const QString inspected = mutagenInspect(path);
    for (const QString& line : c.mutagenLines) EXPECT_TRUE(inspected.contains(line)) << line.toStdString() << "\n" << inspected.toStdString();
    // name[2] is 'm' in "t.mp3" and 'w' in "t.wma". The codec must still be the one the tone was
    // encoded with after the tags were written.
    EXPECT_EQ(probe.codec, c.name[2] == 'm' ? QString("mp3") : QString("wmav2")) << "the audio is untouched";
  }
}

// One object reads three paths in turn: a tagged file, an untagged one and a missing one. Values
// left over from an earlier read would show in the later checks.
TEST_F(TagsTest, ReadTagsStartsFromNothingForEveryFile) {
  const QString tagged = makeTone(dir(), "tagged.mp3", {"-c:a", "libmp3lame"}, 0.3);
  const QString bare = makeTone(dir(), "bare.mp3", {"-c:a", "libmp3lame", "-write_id3v2", "0"}, 0.3);
  auto tags = AudioTagInfo::create();
  tags->tags = allThirteen();
  tags->WriteTags(tagged);
  tags->ReadTags(tagged);
  // An ASSERT, since the empty values expected below would prove nothing if the first read had
  // never filled the object.
  ASSERT_EQ(tags->Artist(), "Zoë Artist");
  tags->ReadTags(bare);
  EXPECT_EQ(tags->Title(), "");
  EXPECT_EQ(tags->Artist(), "");
  EXPECT_EQ(tags->URL(), "");
  EXPECT_EQ(tags->OriginalArtist(), "");
  EXPECT_EQ(tags->Year(), 0);
  EXPECT_EQ(tags->Track(), 0);
  // No genre is 255 and not 0, because 0 is a real entry in the ID3v1 list.
  EXPECT_EQ(tags->Genre(), 255);
  // Returning without a throw is reported by ADD_FAILURE. An exception of another type passes the
  // catch and fails the test as well.
  try {
    tags->ReadTags(dir().filePath("missing.mp3"));
    ADD_FAILURE() << "read a missing file";
  } catch (const AudioFileError&) {
  }
  EXPECT_EQ(tags->Frequency(), 0) << "a failed read leaves nothing of the last file";
}

TEST_F(TagsTest, FormatValuesComeFromTheDecoderForEveryReadableSource) {
  const QString wav = makeTone(dir(), "a.wav", {"-c:a", "pcm_s16le", "-ar", "22050"}, 1.0, 22050, 1);
  // Raw s16le has no header, so the 44100 Hz and two channels expected below cannot be read from
  // the file itself.
  const QString raw = makeTone(dir(), "a.raw", {"-f", "s16le", "-c:a", "pcm_s16le"}, 0.5);
  const QString avi = dir().filePath("a.avi");
  // The AVI holds a video stream beside the sound, so the reader has to pick out the audio. The
  // sine source is mono; -ac 2 makes it the stereo expected below.
  runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-f", "lavfi",
                     "-i", "sine=sample_rate=44100:duration=1", "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-ac", "2", avi});
  struct Case {
    QString path;
    int frequency, channels, durationMs, bitsPerSample, formatTag;
  };
  for (const Case& c : {Case{wav, 22050, 1, 1000, 16, 1}, Case{raw, 44100, 2, 500, 16, 1}, Case{avi, 44100, 2, 1000, 16, 1}}) {
    SCOPED_TRACE(c.path.toStdString());
    auto tags = AudioTagInfo::create();
    tags->ReadTags(c.path);
    EXPECT_FALSE(tags->FormatString().isEmpty());
    EXPECT_EQ(tags->Frequency(), c.frequency);
    EXPECT_EQ(tags->Channels(), c.channels);
    EXPECT_NEAR(tags->Duration(), c.durationMs, 50);
    EXPECT_EQ(tags->BitsPerSample(), c.bitsPerSample);
    EXPECT_EQ(tags->FormatTag(), c.formatTag);
    EXPECT_EQ(tags->Size(), QFileInfo(c.path).size());
    // Samples count per channel: the stereo raw file expects 44100 * 500 / 1000 = 22050, not twice
    // that, give or take 5% of one second's samples (2205).
    EXPECT_NEAR(tags->Samples(), c.frequency * c.durationMs / 1000, c.frequency * 0.05);
  }
}

}  // namespace
}  // namespace vantiro::nctaudiofile
