// Real files through the form and the real audio component, judged by
// ffprobe, ffmpeg and mutagen-inspect.
#include "converter_fixture.h"
#include "vantiro/nctaudiofile/audio_tag_info.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vantiro::audio {
namespace {

// Uses EXPECT because ASSERT can't be used in a function that returns a value. After a failing
// exit code the test is marked as failed but goes on with whatever the program printed.
QByteArray run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << "\n"
                             << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

// Makes a 330 Hz sine file with ffmpeg. The options stand between the input and the output path,
// so they apply to the output, as ffmpeg's argument order requires.
QString tone(const QDir& dir, const QString& name, const QStringList& options, int rate, int channels, double seconds) {
  const QString path = dir.filePath(name);
  run("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                            QStringLiteral("sine=frequency=330:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                            "-ac", QString::number(channels)} +
                    options + QStringList{path});
  return path;
}

struct Probe {
  QString codec;
  int rate = 0, channels = 0;
  double played = 0;
  QJsonObject tags;
};

// Reads the first audio stream and the container's tags from ffprobe's JSON. A missing stream or
// field turns into an empty string or 0 rather than an error, so a bad file shows up in the
// caller's comparisons.
Probe probe(const QString& path) {
  const QJsonObject root =
      QJsonDocument::fromJson(run("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                              "stream=codec_name,sample_rate,channels:format=duration,start_time:format_tags",
                                              "-of", "json", path}))
          .object();
  Probe p;
  const QJsonObject s = root["streams"].toArray().at(0).toObject();
  p.codec = s["codec_name"].toString();
  // ffprobe writes the sample rate and the times as JSON strings but the channel count as a
  // number. Calling toInt directly on a string value would give 0.
  p.rate = s["sample_rate"].toString().toInt();
  p.channels = s["channels"].toInt();
  const QJsonObject f = root["format"].toObject();
  // The container's duration is lessened by its start time. A duration of 0.55 that starts at
  // 0.025 counts as 0.525 seconds played.
  p.played = f["duration"].toString().toDouble() - f["start_time"].toString().toDouble();
  p.tags = f["tags"].toObject();
  return p;
}

// What ffmpeg's decoder gives of a file, in seconds (a WMA source decodes a
// little shorter than it was made: the codec's delay). ffmpeg has no VOX
// demuxer; the VOX source is made from half a second.
double decodedSeconds(const QString& path) {
  if (path.endsWith(".vox")) return 0.5;
  // Decodes to mono 16-bit samples at 8000 Hz, so the length follows from the byte count: 8000
  // bytes are 4000 samples, or 0.5 seconds.
  return run("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "8000", "-"}).size() / 2.0 / 8000;
}

// Installs no scripted component, so the form works on files that ffmpeg and sox have made. The
// prompts and the shell still come from the fixture.
class ConverterMediaTest : public testing::ConverterFixture {
 protected:
  void SetUp() override {
    ConverterFixture::SetUp();
    in = QDir(inDir.path());
    out = QDir(outDir.path());
  }

  // Sources of every kind the list takes, half a second each.
  QStringList makeSources() {
    // The base names all differ, because the outputs share one folder and one extension and would
    // otherwise collide.
    QStringList paths;
    paths << tone(in, "cd.wav", {"-c:a", "pcm_s16le"}, 44100, 2, 0.5);
    paths << tone(in, "Ünïcode.mp3", {"-c:a", "libmp3lame", "-b:a", "64k", "-metadata", "title=Tïtle ☂"}, 22050, 1, 0.5);
    paths << tone(in, "high.ogg", {"-c:a", "libvorbis"}, 48000, 2, 0.5);
    paths << tone(in, "pcm.aifc", {"-c:a", "pcm_s16be", "-f", "aiff"}, 32000, 2, 0.5);
    paths << tone(in, "media.wma", {"-c:a", "wmav2", "-b:a", "64k"}, 44100, 2, 0.5);
    // Just the raw material for the VOX file: it stays in the input folder but is not added to the
    // list.
    const QString eight = tone(in, "eight.wav", {"-c:a", "pcm_s16le"}, 8000, 1, 0.5);
    paths << in.filePath("speech.vox");
    run("sox", {eight, "-t", "vox", "-r", "8000", paths.last()});
    paths << in.filePath("clip.avi");
    // A clip with a video stream beside its sound, so the converter has to pick out the audio.
    run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=0.5", "-f", "lavfi",
                   "-i", "sine=sample_rate=22050:duration=0.5", "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-shortest",
                   paths.last()});
    return paths;
  }

  // Takes full paths and fixes rate, channels and bit rate, which is why the tests can expect
  // 44100 Hz and 2 channels whatever the source had.
  MainConverter* formWith(const QStringList& paths, int format) {
    MainConverter* form = load();
    form->dropFiles(paths);
    form->ComboAudioFormat->setCurrentIndex(format);
    form->ComboFrequency->setCurrentIndex(7);  // 44 100 Hz
    form->cboChannels->setCurrentIndex(1);
    form->cboBitRate->setCurrentIndex(9);      // 128 kbit
    prompts.chooseNextFolder(out.path());
    return form;
  }

  QTemporaryDir inDir, outDir;
  QDir in, out;
};

// frameSize is in samples and widens the upper limit for the output's length; 0 adds nothing. The
// codec is kept apart from the extension since they can differ, as with ogg and vorbis.
struct Target {
  int format;
  const char* ext;
  const char* codec;
  int frameSize;
};

// GoogleTest prints the parameter through this operator, so a failure names the format instead of
// dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const Target& t) { return out << t.ext; }

class ConverterFormatTest : public ConverterMediaTest, public ::testing::WithParamInterface<Target> {};

TEST_P(ConverterFormatTest, EverySourceKindBecomesAPlayableFileOfTheChosenFormat) {
  const Target t = GetParam();
  const QStringList sources = makeSources();
  MainConverter* form = formWith(sources, t.format);
  form->ConvertIt();
  EXPECT_EQ(shell.statusText(1), "The Audio Conversion is Complete");
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
  for (const QString& source : sources) {
    const QString name = MainConverter::outputNameOf(QFileInfo(source).fileName(), t.ext);
    SCOPED_TRACE(name.toStdString());
    const Probe p = probe(out.filePath(name));
    EXPECT_EQ(p.codec, t.codec);
    EXPECT_EQ(p.rate, 44100);
    EXPECT_EQ(p.channels, 2);
    const double seconds = decodedSeconds(source);
    EXPECT_GE(p.played, seconds - 0.01);
    // A codec that works in whole frames pads the last one, so an output may run longer by a
    // frame. For MP3 that is 1152 / 44100, about 0.026, so a source of 0.5 seconds may give up to
    // about 0.576.
    EXPECT_LE(p.played, seconds + 0.05 + static_cast<double>(t.frameSize) / 44100);
  }
  // The listing contains ordinary files too; the filter keeps the names that begin with a dot.
  EXPECT_TRUE(out.entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression("^\\.")).isEmpty())
      << "no partial file left";
}

// The extension becomes the end of each test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, ConverterFormatTest,
                         ::testing::Values(Target{0, "wav", "pcm_s16le", 0}, Target{1, "mp2", "mp2", 1152},
                                           Target{2, "mp3", "mp3", 1152}, Target{3, "ogg", "vorbis", 0},
                                           Target{4, "wma", "wmav2", 2048}),
                         [](const ::testing::TestParamInfo<Target>& param) { return std::string(param.param.ext); });

// Sources whose outputs take names up to the longest a folder allows (in
// bytes of UTF-8) are converted under those names, with no part file left.
TEST_F(ConverterMediaTest, OutputNamesUpToTheLimitAreConverted) {
  // The names take 239, 255 and 255 bytes. The third has just 130 characters, but its 125 accented
  // letters take two bytes each: 250 + 1 + 4 = 255. The new extension is as long as the old one,
  // so the outputs are equally long, and a temporary name made by adding to them would not fit for
  // the last two.
  const QStringList sources = {tone(in, QString(235, 's') + ".wav", {"-c:a", "pcm_s16le"}, 44100, 2, 0.3),
                               tone(in, QString(251, 't') + ".ogg", {"-c:a", "libvorbis"}, 44100, 2, 0.3),
                               tone(in, QString::fromUtf8("\xc3\xa9").repeated(125) + "x.wav", {"-c:a", "pcm_s16le"},
                                    44100, 2, 0.3)};
  MainConverter* form = formWith(sources, 2);
  form->ConvertIt();
  EXPECT_EQ(shell.statusText(1), "The Audio Conversion is Complete");
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
  QStringList expected;
  for (const QString& source : sources) {
    expected << MainConverter::outputNameOf(QFileInfo(source).fileName(), "mp3");
    // Measured after encoding, because the limit is in bytes and QString counts UTF-16 units.
    EXPECT_LE(QFile::encodeName(expected.last()).size(), 255);
    EXPECT_EQ(probe(out.filePath(expected.last())).codec, "mp3");
  }
  expected.sort();
  // Comparing the complete listing, hidden files included, shows both that each output is there
  // and that nothing else is. The listing is sorted by name, hence the sort of the expected names.
  EXPECT_EQ(out.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected) << "no part file left";
}

TEST_F(ConverterMediaTest, Mp3AndWmaOutputsCarryTheSourcesTags) {
  const QString source = tone(in, "tagged.mp3", {"-c:a", "libmp3lame"}, 22050, 1, 0.4);
  {
    // The source gets its tags from the same component that the form uses, so the outputs are
    // judged by two outside programs: ffprobe for the common fields, mutagen-inspect for the link
    // and the original artist.
    auto tags = nctaudiofile::AudioTagInfo::create();
    tags->setTitle("Tïtle ☂");
    tags->setArtist("Ärtist");
    tags->setAlbum("Album");
    tags->setGenreName("Jazz");
    tags->setYear(2001);
    tags->setTrack(4);
    tags->setURL("https://music.example/t");
    tags->setOriginalArtist("Orïginal");
    tags->setComposer("Composer");
    tags->WriteTags(source);
  }
  // The two formats store these fields under different names, so each row carries the exact lines
  // to look for. The outputs differ in extension, so the second pass meets no existing file.
  for (const auto& [format, ext, urlLine, originalLine] :
       {std::tuple{2, "mp3", "WXXX=https://music.example/t", "TOPE=Orïginal"},
        std::tuple{4, "wma", "WM/AuthorURL=https://music.example/t", "WM/OriginalArtist=Orïginal"}}) {
    SCOPED_TRACE(ext);
    MainConverter* form = formWith({source}, format);
    form->ConvertIt();
    const QString output = out.filePath(QStringLiteral("tagged.%1").arg(ext));
    const Probe p = probe(output);
    EXPECT_EQ(p.tags["title"].toString(), "Tïtle ☂");
    EXPECT_EQ(p.tags["artist"].toString(), "Ärtist");
    EXPECT_EQ(p.tags["genre"].toString(), "Jazz");
    const QString inspected = QString::fromUtf8(run("mutagen-inspect", {output}));
    EXPECT_TRUE(inspected.contains(urlLine)) << inspected.toStdString();
    EXPECT_TRUE(inspected.contains(originalLine)) << inspected.toStdString();
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ConverterMediaTest, WavAtCdFormatToWavKeepsEverySample) {
  const QString source = tone(in, "cd.wav", {"-c:a", "pcm_s16le"}, 44100, 2, 0.6);
  MainConverter* form = formWith({source}, 0);
  form->ConvertIt();
  const QStringList pcm = {"-v", "error", "-f", "s16le", "-acodec", "pcm_s16le", "-"};
  const QByteArray before = run("ffmpeg", QStringList{"-i", source} + pcm);
  // 0.6 seconds at 44100 Hz are 26460 frames of 4 bytes, two channels of 16 bits. Checking the
  // source's size first keeps two empty decodes from passing as equal.
  EXPECT_EQ(before.size(), 26460 * 4);
  // Compared inside EXPECT_TRUE, so a mismatch doesn't print some hundred kilobytes of samples.
  EXPECT_TRUE(before == run("ffmpeg", QStringList{"-i", out.filePath("cd.wav")} + pcm));
}

TEST_F(ConverterMediaTest, ACancelMidFileLeavesNoOutputAndAnExistingOneUnchanged) {
  // Four seconds of sound leave plenty to copy after the first block, so the cancel falls in the
  // middle of the file.
  const QString source = tone(in, "long.wav", {"-c:a", "pcm_s16le"}, 44100, 2, 4.0);
  const QString existing = out.filePath("long.mp3");
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
  }
  prompts.answerNext(forms::MsgAnswer::Yes);  // replace it
  MainConverter* form = formWith({source}, 2);
  // Cancel is pressed as soon as the job pumps messages after its first block.
  int blocksSeen = 0;
  QObject::connect(form, &MainConverter::barValueSet, form, [&](const QString& bar, double value) {
    // The order of the conditions matters: the counter goes up just for values of the file bar
    // above the start value. The first of those passes, and later ones find the counter above 0
    // and return.
    if (bar != "ProgressBarVideoDecoder" || value <= 0.001 || blocksSeen++ != 0) return;
    // Queued and not clicked at once, because this slot runs inside the job's own bar update. The
    // click then comes while the job pumps messages.
    QTimer::singleShot(0, [] {
      if (auto* d = forms::forms().findAs<shell::BurnStatusDialog>(MainConverter::kStatusDialog)) d->btnCancel->click();
    });
  });
  form->ConvertIt();
  EXPECT_EQ(shell.cancelCalls, 1);
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The user had agreed to the replacement, yet the old content must survive, so the new data may
  // not go into this file before the conversion is finished.
  EXPECT_EQ(f.readAll(), "keep me");
  EXPECT_EQ(out.entryList(QDir::Files | QDir::Hidden), QStringList({"long.mp3"})) << "no partial file left";
}

// The real message boxes over the real status dialog, shown the way X shows
// them: the status dialog that Cancel has just unloaded is still the active
// window when the box opens (the window system's focus notice comes later).
// Every box is answered with its first button once it is on screen and the
// dialog has been deleted under it (or after a good many rounds, when it was not).
class RealBoxesOverAnUnloadedDialog : public forms::RecordingPrompts {
 public:
  explicit RealBoxesOverAnUnloadedDialog(forms::Prompts& real) : real_(real) {}
  // A QPointer turns null when the dialog is deleted, which is how answerWhenShown notices the
  // deletion.
  QPointer<QWidget> stillActive;
  QStringList shownTexts;

  forms::MsgAnswer messageBox(const forms::MessageBoxRequest& request) override {
    // Called for its recording; the answer it returns is dropped, and the caller gets that of the
    // real box.
    RecordingPrompts::messageBox(request);
    if (stillActive) QApplication::setActiveWindow(stillActive);
    // Has to be queued before the real box opens, since that call blocks in its own event loop
    // until a button is pressed.
    QTimer::singleShot(0, [this] { answerWhenShown(); });
    return real_.messageBox(request);
  }

 private:
  void answerWhenShown() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Tries again while no box is visible or while the dialog still exists. The rounds count only
    // once a box is visible and the dialog is alive; at the 200th the wait ends, so a dialog that
    // is never deleted can't hang the test.
    if (!box || !box->isVisible() || (stillActive && ++rounds_ < kPatience)) {
      QTimer::singleShot(0, [this] { answerWhenShown(); });
      return;
    }
    shownTexts << box->text();
    box->buttons().first()->click();
  }

  static constexpr int kPatience = 200;
  forms::Prompts& real_;
  int rounds_ = 0;
};

// Here the cancelled file is the last one, and the job does show its summary, unlike the cancel in
// the second of three files. The box opens while the unloaded dialog is still waiting for
// deletion, and the form has to come through that in a usable state.
TEST_F(ConverterMediaTest, CancelDuringTheLastFileShowsTheSummaryOverTheUnloadedDialogAndLeavesNothing) {
  const QString source = tone(in, "long.wav", {"-c:a", "pcm_s16le"}, 44100, 2, 4.0);
  // Takes out the fixture's recording prompts first, so that forms::prompts() on the next line
  // yields the real ones for the wrapper to pass its boxes to.
  forms::setPrompts(nullptr);
  RealBoxesOverAnUnloadedDialog boxes(forms::prompts());
  forms::ScopedPrompts scoped(boxes);
  MainConverter* form = formWith({source}, 3);  // OGG
  // formWith queued its folder with the fixture's prompts, which are not installed now, so the
  // folder is queued again with the ones that the job will ask.
  boxes.chooseNextFolder(out.path());
  int blocksSeen = 0;
  QObject::connect(form, &MainConverter::barValueSet, form, [&](const QString& bar, double value) {
    if (bar != "ProgressBarVideoDecoder" || value <= 0.001 || blocksSeen++ != 0) return;
    QTimer::singleShot(0, [&] {
      auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>(MainConverter::kStatusDialog);
      ASSERT_NE(dialog, nullptr);
      QApplication::setActiveWindow(dialog);
      // Remembered so that messageBox can make the dialog the active window again just before the
      // box opens.
      boxes.stillActive = dialog;
      // Through the dialog's window, as a user's click arrives: the job's
      // last message pump ends right after it.
      const QPointF at = dialog->btnCancel->mapTo(dialog, dialog->btnCancel->rect().center());
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons held after the event: the left one for a press, none for its
        // release.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent click(type, at, dialog->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog->windowHandle(), &click);
      }
    });
  });
  // Convert is pressed from the program's event loop, as on the toolbar.
  QEventLoop program;
  QTimer::singleShot(0, [&] {
    form->ConvertIt();
    // Reached after ConvertIt has returned, with its message pumps and the box's event loop
    // finished, so the program loop lasts for the whole job.
    program.quit();
  });
  program.exec();
  // The box ran its own event loop, where the dialog's deferred delete happened.
  EXPECT_TRUE(boxes.stillActive.isNull());
  // Stops the test here if no box was shown, because first() on an empty list is not allowed.
  ASSERT_EQ(boxes.shownTexts.size(), 1);
  EXPECT_TRUE(boxes.shownTexts.first().startsWith("These files were not converted:\n"))
      << boxes.shownTexts.first().toStdString();
  EXPECT_TRUE(boxes.shownTexts.first().contains("the job was cancelled"));
  // The program goes on: the form is idle and ready for the next job.
  EXPECT_FALSE(form->flgConvert);
  EXPECT_TRUE(form->ListView1->isEnabled());
  EXPECT_TRUE(shell.isMainWindowVisible());
  // Hidden entries are listed too, so a partial file under a dotted name would be found, and so
  // would a leftover folder.
  EXPECT_TRUE(out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
      << out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
  EXPECT_TRUE(QFile::exists(source));
}

}  // namespace
}  // namespace vantiro::audio
