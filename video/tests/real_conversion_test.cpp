// The forms on the real control: files converted through the form, judged
// by ffprobe; sources left as they were; the trim dialog's live preview.
#include "form_fixture.h"

#include "test_media.h"
#include "vantiro/video/edit_video_length_dialog.h"
#include "vantiro/video/form_video2audio_converter.h"
#include "vantiro/video/form_video_converter.h"
#include "vantiro/videoedit/video_edit.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QMap>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace vantiro::video::testing {
namespace {

namespace media = videoedit::testing;

// Each test here follows one path: make clips with ffmpeg, drop them on a form, queue the answer
// for the folder picker, call Convert(), wait for the end, then probe the files written.
class RealConversionTest : public VideoFormTest {
 protected:
  VideoEditFactory factory() override { return realVideoEditFactory(); }

  template <class Form>
  Form* load(const char* name) {
    auto* form = forms::forms().loadAs<Form>(name);
    form->show();
    return form;
  }
  // Runs the event loop until the form's job has ended.
  static bool waitForEnd(const VideoListForm* form, int timeoutMs = 120000) {
    // qWait keeps the event loop running, which the job needs to advance. On a timeout, two
    // minutes by default, the result is false and the caller's ASSERT stops the test.
    QElapsedTimer clock;
    clock.start();
    while (form->isConverting() && clock.elapsed() < timeoutMs) QTest::qWait(20);
    return !form->isConverting();
  }
  // ffprobe writes the duration as a string in its JSON. A missing value turns into 0.0, which the
  // comparisons then reject.
  static double durationOf(const QJsonObject& probe) {
    return probe.value("format").toObject().value("duration").toString().toDouble();
  }
  static QByteArray hashOf(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty array, which can't equal the hash of a file that was read.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  }
  // Every file below a folder, hidden ones included.
  static QStringList filesIn(const QString& path) {
    // The iterator has no Subdirectories flag, so only files directly in the folder are listed.
    // Hidden ones matter because a leftover part file must not go unseen. The names are sorted
    // since a folder is read in no fixed order.
    QStringList names;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) names << QFileInfo(it.next()).fileName();
    names.sort();
    return names;
  }
  // The ffmpeg processes this test has started and that still run.
  static int runningChildren() {
    int count = 0;
    // Linux lists a child process under the thread that started it, so the lists of all threads
    // are added up. A list is process ids with spaces between and after them, hence the empty
    // parts are skipped: "4711 4712 " counts 2. A thread that ends meanwhile can't be opened and
    // adds nothing.
    QDirIterator tasks("/proc/self/task", QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
      QFile children(tasks.next() + "/children");
      if (children.open(QIODevice::ReadOnly)) count += QString(children.readAll()).split(' ', Qt::SkipEmptyParts).size();
    }
    return count;
  }
};

TEST_F(RealConversionTest, EveryOutputTypeConvertsBothFilesAtTheFirstFilesSize) {
  const QString in = folder("in");
  // The first clip has sound; the second is smaller, slower and silent.
  ASSERT_TRUE(media::makeClip(in + "/big.avi", {2.0, "320x240", "25", 440, true, true}));
  ASSERT_TRUE(media::makeClip(in + "/small.flv", {2.0, "160x120", "15", 440, true, false}));
  // One row for each output type, with the names ffprobe gives to the container and the codecs.
  struct Case {
    const char* type;
    const char* extension;
    const char* format;
    const char* videoCodec;
    const char* audioCodec;  // "" no sound track
    double rate;  // 0: each file's own (no rate is written)
  };
  const Case cases[] = {
      {"MPEG2", ".mpg", "mpeg", "mpeg2video", "ac3", 25.0},
      {"AVI", ".avi", "avi", "mpeg4", "mp3", 25.0},
      {"MP4", ".mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 29.97},
      {"QuickTime H264", ".mov", "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 29.97},
      {"Animated-GIF", ".gif", "gif", "gif", "", 8.0},
      {"WMV 320x240", ".wmv", "asf", "wmv2", "wmav2", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Adding 1 steps over the dot, so ".mpg" gives "out-mpg". The extensions all differ, so no
    // type finds the files of another.
    const QString out = folder(QString("out-") + (c.extension + 1));
    auto* form = load<FormVideoConverter>(FormVideoConverter::kFormName);
    form->dropFiles({in + "/big.avi", in + "/small.flv"});
    // The tag holds the start and stop times of the part to keep, here seconds 1 to 2 of the first
    // file. That is why "big" is expected to last 1.0 s while the untouched "small" keeps its 2.0
    // s.
    VideoFileList::setTagOf(form->ListView1->row(1), "1,2");  // the first second is cut
    form->ComboOutputType->setCurrentText(c.type);
    // Queued before Convert(), which asks for the output folder as it starts.
    prompts.chooseNextFolder(out);
    form->Convert();
    ASSERT_TRUE(waitForEnd(form));
    EXPECT_EQ(shell.status[1], "Conversion Complete: " + out) << shown().join('\n').toStdString();
    EXPECT_EQ(filesIn(out), QStringList({QString("big") + c.extension, QString("small") + c.extension}));
    struct Output {
      const char* name;
      double seconds;
      double ownRate;
    };
    // Both outputs are held to 320x240 although the second source is 160x120: the first file's
    // size applies to the whole list. The own rates, 25 and 15, are used only for the type whose
    // rate is 0.
    for (const auto& [name, seconds, ownRate] : {Output{"big", 1.0, 25.0}, Output{"small", 2.0, 15.0}}) {
      SCOPED_TRACE(name);
      const QJsonObject probe = media::ffprobe(out + "/" + name + c.extension);
      EXPECT_EQ(probe.value("format").toObject().value("format_name").toString(), c.format);
      const QJsonObject video = media::firstStream(probe, "video");
      EXPECT_EQ(video.value("codec_name").toString(), c.videoCodec);
      EXPECT_EQ(video.value("width").toInt(), 320);
      EXPECT_EQ(video.value("height").toInt(), 240);
      EXPECT_NEAR(media::rateOf(video), c.rate > 0.0 ? c.rate : ownRate, 0.01);
      EXPECT_NEAR(durationOf(probe), seconds, 0.2);
      // The second source is silent, yet its output is expected to carry the same sound codec as
      // the first. For the GIF the empty name matches a probe without a sound stream, since a
      // missing value reads as an empty string.
      EXPECT_EQ(media::firstStream(probe, "audio").value("codec_name").toString(), c.audioCodec);
    }
    // Each type gets a new form; the pending deletion is delivered here so that the old one is
    // gone before the next load.
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(RealConversionTest, AudioSavesWriteTheSoundOfEveryFile) {
  const QString in = folder("in");
  ASSERT_TRUE(media::makeClip(in + "/first.avi", {2.0, "320x240", "25", 440, true, true}));
  // The double extension shows that only the last one is replaced: the output is named
  // "second.mkv.mp3", not "second.mp3".
  ASSERT_TRUE(media::makeClip(in + "/second.mkv.mp4", {2.0, "160x120", "15", 880, true, true}));
  struct Case {
    const char* type;
    const char* extension;
    const char* format;
    const char* codec;
  };
  const Case cases[] = {{"MP3", ".mp3", "mp3", "mp3"}, {"WMA", ".wma", "asf", "wmav2"}, {"Wave", ".wav", "wav", "pcm_s16le"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const QString out = folder(QString("out-") + (c.extension + 1));
    auto* form = load<FormVideo2AudioConverter>(FormVideo2AudioConverter::kFormName);
    form->dropFiles({in + "/first.avi", in + "/second.mkv.mp4"});
    form->ComboOutputType->setCurrentText(c.type);
    prompts.chooseNextFolder(out);
    form->Convert();
    ASSERT_TRUE(waitForEnd(form));
    EXPECT_EQ(shell.status[1], "Conversion Complete: " + out) << shown().join('\n').toStdString();
    EXPECT_EQ(filesIn(out), QStringList({QString("first") + c.extension, QString("second.mkv") + c.extension}));
    for (const QString& name : {QString("first"), QString("second.mkv")}) {
      const QJsonObject probe = media::ffprobe(out + "/" + name + c.extension);
      EXPECT_EQ(probe.value("format").toObject().value("format_name").toString(), c.format);
      const QJsonObject audio = media::firstStream(probe, "audio");
      EXPECT_EQ(audio.value("codec_name").toString(), c.codec);
      // The sound is expected at 44100 Hz in two channels for all three types, and without a video
      // stream beside it.
      EXPECT_EQ(audio.value("sample_rate").toString(), "44100");
      EXPECT_EQ(audio.value("channels").toInt(), 2);
      EXPECT_TRUE(media::firstStream(probe, "video").isEmpty());
      EXPECT_NEAR(durationOf(probe), 2.0, 0.15);
    }
    // Wrapped in QLatin1String because comparing two plain C strings with == would compare their
    // addresses.
    if (QLatin1String(c.type) == "MP3") {
      EXPECT_EQ(media::firstStream(media::ffprobe(out + "/first.mp3"), "audio").value("bit_rate").toString(), "128000");
    }
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// What ffprobe says of an output: the picture's codec, size and rate, or the
// sound's codec, rate and channels when there is no picture.
QString signatureOf(const QString& path) {
  // Gives one short line that two outputs can be compared by, such as "h264 320x240 29.97". A file
  // that can't be probed has neither stream and falls through to the sound's form with an empty
  // codec, so its line begins with a space.
  const QJsonObject probe = media::ffprobe(path);
  const QJsonObject video = media::firstStream(probe, "video");
  if (!video.isEmpty()) {
    return QStringLiteral("%1 %2x%3 %4")
        .arg(video.value("codec_name").toString())
        .arg(video.value("width").toInt())
        .arg(video.value("height").toInt())
        .arg(media::rateOf(video), 0, 'f', 2);
  }
  const QJsonObject audio = media::firstStream(probe, "audio");
  return QStringLiteral("%1 %2 Hz %3 ch")
      .arg(audio.value("codec_name").toString(), audio.value("sample_rate").toString())
      .arg(audio.value("channels").toInt());
}

// The displayed aspect of a file's picture: its size and its pixels' shape.
double displayAspectOf(const QString& path) {
  const QJsonObject video = media::firstStream(media::ffprobe(path), "video");
  const QStringList sar = video.value("sample_aspect_ratio").toString().split(':');
  // A ratio that is missing or has a zero in it counts as square pixels. With 32:27 a 320x240
  // picture is shown at 320 / 240 x 32 / 27, about 1.58.
  double pixel = sar.size() == 2 && sar[0].toDouble() > 0.0 && sar[1].toDouble() > 0.0
                     ? sar[0].toDouble() / sar[1].toDouble()
                     : 1.0;
  const int height = video.value("height").toInt();
  // A file without a picture has height 0 and gives 0.0 instead of a division by zero.
  return height > 0 ? pixel * video.value("width").toInt() / height : 0.0;
}

// The output kinds of the two forms that convert listed files.
struct OutputKinds {
  // `types` and `extensions` run in parallel: one index picks both the entry of the form's list
  // and the ending of the file it writes.
  const char* form;
  QStringList types;
  QStringList extensions;
};
const OutputKinds kConverterKinds{FormVideoConverter::kFormName,
                                  {"MPEG2", "AVI", "MP4", "QuickTime H264", "Animated-GIF", "WMV 320x240"},
                                  {".mpg", ".avi", ".mp4", ".mov", ".gif", ".wmv"}};
const OutputKinds kAudioKinds{FormVideo2AudioConverter::kFormName, {"MP3", "WMA", "Wave"}, {".mp3", ".wma", ".wav"}};

// Names one output kind by its table and its index there. The tables are constants at namespace
// scope, so the pointer stays valid for as long as the tests run.
struct KindCase {
  const OutputKinds* kinds;
  int kind;
};

// googletest finds this by its name and argument type, and prints the kind's name in its reports
// in place of the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kinds->types[c.kind].toStdString(); }

// WithParamInterface adds the parameter to a fixture that already exists, which keeps the helpers
// of RealConversionTest at hand.
class OutputKindSequenceTest : public RealConversionTest, public ::testing::WithParamInterface<KindCase> {
 protected:
  // Converts the listed clip to `kind` in `form`; ffprobe's word on the output.
  QString convert(VideoListForm* form, int kind) {
    const OutputKinds& kinds = *GetParam().kinds;
    // The counter gives each job a folder of its own. In a shared one, the second conversion to a
    // kind would meet the first one's file and ask whether to replace it.
    const QString out = folder(QStringLiteral("out-%1").arg(++job_));
    // Looked up by object name, because the form is held here as the base of two forms.
    form->findChild<QComboBox*>("ComboOutputType")->setCurrentText(kinds.types[kind]);
    prompts.chooseNextFolder(out);
    form->Convert();
    // EXPECT and not ASSERT, as a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(waitForEnd(form));
    return signatureOf(out + "/clip" + kinds.extensions[kind]);
  }
  VideoListForm* freshForm(const QString& clip) {
    auto* form = load<VideoListForm>(GetParam().kinds->form);
    form->dropFiles({clip});
    return form;
  }
  // Ends a form completely before the next is made, so that a fresh form really starts without the
  // settings of the last one.
  static void drop(VideoListForm* form) {
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private:
  int job_ = 0;
};

// The same choice gives the same output whatever the form converted before:
// a kind once in a fresh form, and again in a form that converted each other
// kind just before.
TEST_P(OutputKindSequenceTest, IsTheSameWhateverTheFormConvertedBefore) {
  const OutputKinds& kinds = *GetParam().kinds;
  const int kind = GetParam().kind;
  const QString clip = folder("in") + "/clip.avi";
  // A rate no kind writes of its own, so one left behind shows.
  ASSERT_TRUE(media::makeClip(clip, {0.6, "176x144", "15", 440, true, true}));
  VideoListForm* form = freshForm(clip);
  const QString fresh = convert(form, kind);
  // Two failed conversions would have equal signatures and pass as "the same", so the first is
  // checked for a real codec name.
  ASSERT_FALSE(fresh.startsWith(' ')) << "no output";
  drop(form);
  // Each round starts from a new form, so just one earlier conversion can have left something
  // behind, and the message names it. For one of the six video kinds this makes five pairs.
  for (int before = 0; before < kinds.types.size(); ++before) {
    if (before == kind) continue;
    form = freshForm(clip);
    convert(form, before);
    EXPECT_EQ(convert(form, kind), fresh) << "after " << kinds.types[before].toStdString();
    drop(form);
  }
  EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
}

// Gives 6 video kinds and 3 sound kinds, nine cases in all, each of which becomes a test of its
// own.
std::vector<KindCase> everyKind() {
  std::vector<KindCase> cases;
  for (const OutputKinds* kinds : {&kConverterKinds, &kAudioKinds}) {
    for (int kind = 0; kind < kinds->types.size(); ++kind) cases.push_back({kinds, kind});
  }
  return cases;
}

std::string kindName(const ::testing::TestParamInfo<KindCase>& param) {
  QString name = param.param.kinds->types[param.param.kind];
  // Test names may hold only letters, digits and underscores, and must differ from each other.
  // "QuickTime H264" becomes "QuickTimeH264" and "WMV 320x240" becomes "WMV320x240".
  name.remove(QRegularExpression("[^A-Za-z0-9]"));
  return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, OutputKindSequenceTest, ::testing::ValuesIn(everyKind()), kindName);

// A disk that fills up just before the output is whole: ffmpeg fails only
// to write the output's trailer or to close it, and still ends well. The job
// ends as any failed conversion does, with the codec help and "Conversion
// Cancelled", and the user's file of the output's name stays as it was, with
// no part file beside it; so too for sources (and so outputs) named with
// bytes that ffmpeg shows otherwise in its messages: a line break, ESC, 0x01.
class FullDiskTest : public RealConversionTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(FullDiskTest, AnOutputThatCannotBeWrittenWholeFailsTheJob) {
  const OutputKinds& kinds = *GetParam().kinds;
  const int kind = GetParam().kind;
  const QString in = folder("in");
  ASSERT_TRUE(media::makeClip(in + "/clip.avi", {2.0, "320x240", "25", 440, true, true}));
  // Makes a new form with one source and the kind chosen. It is used for the measuring job and for
  // each failing one, so both run with the same settings.
  const auto convertingForm = [&](const QString& source) {
    auto* form = load<VideoListForm>(kinds.form);
    form->dropFiles({source});
    form->findChild<QComboBox*>("ComboOutputType")->setCurrentText(kinds.types[kind]);
    return form;
  };

  // The output's whole size, from a job with room to spare.
  const QString roomy = folder("roomy");
  VideoListForm* form = convertingForm(in + "/clip.avi");
  prompts.chooseNextFolder(roomy);
  form->Convert();
  ASSERT_TRUE(waitForEnd(form));
  const qint64 whole = QFileInfo(roomy + "/clip" + kinds.extensions[kind]).size();
  // The limit below is this size less 4096 bytes, so an output over 8192 leaves more than 4096 to
  // write before the disk counts as full. A size of 100000, for instance, gives a limit of 95904.
  ASSERT_GT(whole, 8192);
  forms::forms().unload(form);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The literals are split after the escapes because f and d are hex digits as well: written in
  // one piece, "\x1bf" would be read as a single longer escape.
  const QStringList stems{"clip", "a\nb", "e\x1b" "f", "c\x01" "d"};
  for (int row = 0; row < stems.size(); ++row) {
    const QString& stem = stems[row];
    SCOPED_TRACE(row);
    const QString source = in + "/" + stem + ".avi";
    // The first stem is the source itself and needs no copy; QFile::copy would fail on it because
    // the target exists.
    ASSERT_TRUE(source == in + "/clip.avi" || QFile::copy(in + "/clip.avi", source));
    const QString name = stem + kinds.extensions[kind];
    const QString out = folder(QStringLiteral("out-%1").arg(row));
    {
      // The braces close the file before it is hashed below, so its text has reached the disk.
      QFile mine(out + "/" + name);
      ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
      mine.write("the user's own file of that name");
    }
    const QByteArray mine = hashOf(out + "/" + name);
    form = convertingForm(source);
    prompts.clear();
    codecHelpShown.clear();
    // Clears what the row before left, so that the "Conversion Cancelled" checked below has to
    // come from this job.
    shell.status[1].clear();
    prompts.chooseNextFolder(out);
    prompts.answerNext(forms::MsgAnswer::Yes);  // replace it
    // Held to the end of the round, because the help dialog opens while the test waits for the job
    // and nobody else would close it.
    const auto help = answerCodecHelp();
    {
      // ffmpeg keeps the limit for its life; a file may grow to all of the
      // output but its last block.
      const media::FileSizeLimit fullDisk(static_cast<rlim_t>(whole - 4096));
      // Only the start of the job lies inside the braces; the wait and the test's own file work
      // come after them.
      form->Convert();
    }
    ASSERT_TRUE(waitForEnd(form));
    EXPECT_EQ(codecHelpShown.size(), 1);
    EXPECT_EQ(shell.status[1], "Conversion Cancelled");
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_EQ(statusDialog(), nullptr);
    // Exactly one name: a part file left beside the user's file, hidden or not, would show up
    // here.
    EXPECT_EQ(filesIn(out), QStringList{name});
    EXPECT_EQ(hashOf(out + "/" + name), mine);
    // The question about replacing the file is the only message box; the failure itself is told by
    // the codec help and the status line.
    EXPECT_EQ(shown(), QStringList{name + " already exists in the output folder - Do you want to replace it?"});
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FullDiskTest, ::testing::ValuesIn(everyKind()), kindName);

// "Same as Input" keeps the picture's shape as shown: anamorphic sources
// come out at their display aspect, with their pixel shape carried or the
// frame redrawn in square pixels.
TEST_F(RealConversionTest, SameAsInputKeepsTheDisplayAspectOfAnamorphicSources) {
  const QString in = folder("in");
  struct Source {
    QString name;
    QStringList arguments;
  };
  // The two sources of a job have the same frame size but different pixel shapes, so an aspect
  // taken from the first file and used for both would show in the second.
  const QList<Source> small = {
      {"wide.avi", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25,setsar=32/27", "-t", "0.6", "-c:v", "mpeg4"}},
      {"narrow.avi", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25,setsar=8/9", "-t", "0.6", "-c:v", "mpeg4"}}};
  const QList<Source> dvd = {
      {"wide.vob",
       {"-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001", "-t", "0.6", "-c:v", "mpeg2video",
        "-aspect", "16:9", "-f", "vob"}},
      {"narrow.vob",
       {"-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001", "-t", "0.6", "-c:v", "mpeg2video",
        "-aspect", "4:3", "-f", "vob"}}};
  QMap<QString, double> sourceAspect;
  for (const QList<Source>& sources : {small, dvd}) {
    for (const Source& source : sources) {
      ASSERT_TRUE(media::makeMedia(in + "/" + source.name, source.arguments)) << source.name.toStdString();
      sourceAspect[source.name] = displayAspectOf(in + "/" + source.name);
    }
  }
  // Checks that ffmpeg really made the sources anamorphic, at about 1.580, 1.778 and 1.333. With
  // square pixels the comparison further down would prove little.
  ASSERT_NEAR(sourceAspect["wide.avi"], 320.0 * 32 / 27 / 240, 0.001);
  ASSERT_NEAR(sourceAspect["wide.vob"], 16.0 / 9.0, 0.001);
  ASSERT_NEAR(sourceAspect["narrow.vob"], 4.0 / 3.0, 0.001);

  const QStringList types{"MPEG2", "AVI", "MP4", "QuickTime H264", "Animated-GIF"};
  const QStringList extensions{".mpg", ".avi", ".mp4", ".mov", ".gif"};
  int job = 0;
  for (qsizetype t = 0; t < types.size(); ++t) {
    for (const QList<Source>& sources : {small, dvd}) {
      const QString out = folder(QStringLiteral("out-%1").arg(++job));
      auto* form = load<FormVideoConverter>(FormVideoConverter::kFormName);
      form->dropFiles({in + "/" + sources[0].name, in + "/" + sources[1].name});
      form->ComboOutputType->setCurrentText(types[t]);
      // The test relies on this being the choice a new form starts with; it never sets the size
      // itself.
      ASSERT_EQ(form->ComboSize->currentText(), "Same as Input");
      prompts.chooseNextFolder(out);
      form->Convert();
      ASSERT_TRUE(waitForEnd(form));
      for (const Source& source : sources) {
        // Takes off the four characters of ".avi" or ".vob", so "wide.vob" becomes "wide" before
        // the new ending is added.
        const QString output = out + "/" + source.name.chopped(4) + extensions[t];
        const double aspect = displayAspectOf(output);
        // The quotient makes the tolerance relative: for a 16:9 source, results from about 1.760
        // to 1.796 pass. The aspect may come from the pixel shape, the frame size or both.
        EXPECT_NEAR(aspect / sourceAspect[source.name], 1.0, 0.01)
            << types[t].toStdString() << " from " << source.name.toStdString() << ": " << aspect << " for "
            << sourceAspect[source.name];
      }
      forms::forms().unload(form);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
}

TEST_F(RealConversionTest, MovSourcesKeepTheirNamesAndBytes) {
  const QString in = folder("in");
  ASSERT_TRUE(media::makeClip(in + "/clip.mov", {2.0, "160x120", "25", 440, true, true}));
  // Has .mov in the middle of its name, where it is not the extension, and must keep it there: the
  // output is "holiday.mov.avi".
  ASSERT_TRUE(media::makeClip(in + "/holiday.mov.mp4", {2.0, "160x120", "25", 440, true, true}));
  const QStringList before = filesIn(in);
  const QByteArray clipHash = hashOf(in + "/clip.mov");
  const QByteArray holidayHash = hashOf(in + "/holiday.mov.mp4");

  auto* form = load<FormVideoConverter>(FormVideoConverter::kFormName);
  form->dropFiles({in + "/clip.mov", in + "/holiday.mov.mp4"});
  ASSERT_EQ(form->ListView1->rowCount(), 2);
  form->ComboOutputType->setCurrentText("AVI");
  int checks = 0;
  // Runs in the middle of the job, so it would also catch a source that is renamed or changed for
  // the conversion and put back at the end, which the checks after the wait can't see.
  QObject::connect(form->VideoEdit1, &videoedit::VideoEdit::VideoEditProgress, form, [&](double, double) {
    ++checks;
    EXPECT_EQ(filesIn(in), before);
    EXPECT_EQ(hashOf(in + "/clip.mov"), clipHash);
    EXPECT_EQ(hashOf(in + "/holiday.mov.mp4"), holidayHash);
  });
  const QString out = folder("out");
  prompts.chooseNextFolder(out);
  form->Convert();
  ASSERT_TRUE(waitForEnd(form));
  // Without a single progress event the checks in the handler would never have run.
  EXPECT_GT(checks, 0);
  EXPECT_EQ(filesIn(out), QStringList({"clip.avi", "holiday.mov.avi"}));
  EXPECT_EQ(filesIn(in), before);
  EXPECT_EQ(hashOf(in + "/clip.mov"), clipHash);
  EXPECT_EQ(hashOf(in + "/holiday.mov.mp4"), holidayHash);
}

TEST_F(RealConversionTest, ClosingTheFormMidJobLeavesNoFfmpegAndNoPartialFile) {
  const QString in = folder("in");
  ASSERT_TRUE(media::makeClip(in + "/long.avi", {3.0, "320x240", "25", 440, true, true}));
  auto* form = load<FormVideoConverter>(FormVideoConverter::kFormName);
  form->dropFiles({in + "/long.avi"});
  form->ComboOutputType->setCurrentText("MP4");
  bool unloaded = false;
  QObject::connect(form->VideoEdit1, &videoedit::VideoEdit::VideoEditProgress, form, [&](double, double) {
    // More progress events may arrive once the form has been unloaded, and they must do nothing.
    // If unload() refuses, the flag stays false and the next event tries again.
    if (unloaded) return;
    // Proves that ffmpeg was at work just before the unload, so the zero further down means it was
    // stopped.
    EXPECT_GT(runningChildren(), 0);
    unloaded = forms::forms().unload(form, forms::UnloadMode::MdiForm);
  });
  const QString out = folder("out");
  prompts.chooseNextFolder(out);
  form->Convert();
  QElapsedTimer clock;
  // The wait below has to test `unloaded` first: once that is true the form may be deleted, and
  // the short circuit keeps isConverting() from being called on it.
  clock.start();
  while (!unloaded && form->isConverting() && clock.elapsed() < 60000) QTest::qWait(5);
  ASSERT_TRUE(unloaded) << "the job ended before a progress event";
  // Leaves a moment for the process to end and for pending events to run before both are checked.
  QTest::qWait(200);
  EXPECT_EQ(runningChildren(), 0);
  EXPECT_EQ(filesIn(out), QStringList());
  EXPECT_TRUE(shell.mainVisible);
}

TEST_F(RealConversionTest, TrimDialogPreviewShowsTheVideo) {
  const QString in = folder("in");
  ASSERT_TRUE(media::makeClip(in + "/look.avi", {2.0, "320x240", "25", 440, true, true}));
  auto* form = load<FormVideoConverter>(FormVideoConverter::kFormName);
  form->dropFiles({in + "/look.avi"});
  form->ListView1->setCurrentItem(form->ListView1->row(1));
  form->ListView1->row(1)->setSelected(true);
  // Calls the handler of the double click directly. It returns with the dialog still open, so the
  // test can go on to find the dialog and work its buttons.
  form->ListView1_DblClick();
  auto* dialog = forms::forms().findAs<EditVideoLengthDialog>(EditVideoLengthDialog::kFormName);
  ASSERT_NE(dialog, nullptr);
  // The stop time starts out as the clip's whole length.
  EXPECT_NEAR(dialog->TextBoxStopTime->text().toDouble(), 2.0, 0.1);
  QList<double> positions;
  QObject::connect(dialog->VideoEdit1, &videoedit::VideoEdit::VideoEditPreviewPosition, dialog,
                   [&](double seconds) { positions.append(seconds); });
  dialog->btnPlay->click();
  QElapsedTimer clock;
  // Waits up to ten seconds for the preview to pass 0.6 s, which takes several position reports
  // from a running video and not just a first still.
  clock.start();
  while ((positions.isEmpty() || positions.last() < 0.6) && clock.elapsed() < 10000) QTest::qWait(20);
  ASSERT_GE(positions.size(), 2);
  EXPECT_GT(positions.last(), positions.first());
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  // No event is handled between the last wait and this line, so the label must still show the
  // position that was reported last.
  EXPECT_EQ(dialog->LabelTime->text().toDouble(), positions.last());
  const QImage shot = dialog->VideoEdit1->grab().toImage();
  int lit = 0;
  // Samples every fourth pixel both ways; an area of 320x240 would give 80 x 60 = 4800 samples. A
  // pixel counts as lit above 40 on the 0 to 255 grey scale, so a nearly black picture doesn't
  // pass.
  for (int y = 0; y < shot.height(); y += 4) {
    for (int x = 0; x < shot.width(); x += 4) lit += qGray(shot.pixel(x, y)) > 40 ? 1 : 0;
  }
  EXPECT_GT(lit, 50) << "the preview is black";
  dialog->btnStop->click();
}

}  // namespace
}  // namespace vantiro::video::testing
