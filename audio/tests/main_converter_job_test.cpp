// The conversion job over the scripted audio component.
#include "converter_fixture.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/nctaudiofile/fake_audio_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace vantiro::audio {
namespace {

using forms::MsgAnswer;
using nctaudiofile::FakeAudioComponent;
using nctaudiofile::FakeResult;
using nctaudiofile::FakeSource;
using nctaudiofile::ScopedFakeAudioComponent;

// Compared as a whole string by the test of an unreadable source and by the WMA row of the
// copy-error test, so a change to the question's wording has to be made here as well.
const char* const kDownloadQuestion =
    "This may be an Encrypted File or Windows Media Components are not installed. Would you like to download them now?";

// Gives an empty array when the file can't be opened. An existing empty file still gives a 32-byte
// hash, so an empty result tells the overwrite test that there was no source file to compare.
QByteArray checksum(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The ASSERT needs a function returning void and leaves just this helper, so a test goes on after
// a failed open. The data is flushed when f is destroyed at the end.
void writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// Runs the form against a scripted component, so the source names in the tests mostly have no file
// behind them. A test scripts a path through component.sources or component.outputs; other source
// paths get defaultSource. Outputs do appear on disk in outDir, which is why the tests can check
// for them with QFile::exists.
class MainConverterJobTest : public testing::ConverterFixture {
 protected:
  void SetUp() override {
    ConverterFixture::SetUp();
    out = QDir(outDir.path());
    in = QDir(inDir.path());
    // Makes each source path readable unless a test scripts it otherwise. Resetting this default
    // is how a test gets a source that can't be opened.
    component.defaultSource = FakeSource{};
  }

  // A form with these files in its list, the output folder chosen.
  MainConverter* formWith(const QStringList& names, int format = 0) {
    MainConverter* form = load();
    QStringList paths;
    for (const QString& name : names) paths << in.filePath(name);
    form->dropFiles(paths);
    form->ComboAudioFormat->setCurrentIndex(format);
    // The folder is queued here and taken by the picker that ConvertIt opens later. A test that
    // clears the prompts does so before calling formWith, or queues another picker answer
    // afterwards.
    prompts.chooseNextFolder(out.path());
    return form;
  }

  QStringList messages() const { return prompts.messages(); }

  // The first message box shown.
  forms::MessageBoxRequest firstMessage() const {
    // The records hold folder pickers as well as message boxes, and the picker comes first in a
    // job, so the kind has to be checked. With no box shown the result is a default request.
    for (const auto& record : prompts.records()) {
      if (record.kind == forms::RecordingPrompts::Kind::MessageBox) return record.message;
    }
    return {};
  }

  FakeAudioComponent component;
  // Declared after component so that it is destroyed first: members go in reverse order, and the
  // installed component must outlive its installation.
  ScopedFakeAudioComponent installed{component};
  QTemporaryDir inDir, outDir;
  QDir in, out;
};

TEST_F(MainConverterJobTest, WriterIsSetUpFromTheOptionListsBeforeItIsCreated) {
  // The four numbers are list positions, not values, and -1 is a combo box with no selection.
  // setUp is the complete call expected for them.
  struct Case {
    int format, frequency, channels, bitRate;
    const char* setUp;
  };
  // Position 8 in the frequency list is 48000, position 1 in the channel list is 2 and position 14
  // in the bit rate list is 320, which gives the first OGG row. The argument order differs by
  // format: MP2 and MP3 take the bit rate before the channels, OGG after them. WMA takes one
  // number, and two frequencies can lead to the same one, as positions 4 and 5 both give 19.
  const Case cases[] = {
      {0, 7, 1, 9, "SetOutputWav(44100,2,16)"},
      {2, 4, 0, 6, "SetOutputMp3(22050,64,1)"},
      {3, 8, 1, 14, "SetOutputOgg(48000,2,320,0,0,500)"},
      {1, 0, 0, 0, "SetOutputMp2(8000,8,1)"},
      {4, 3, 0, 0, "SetOutputWma(34)"},
      {4, 4, 1, 3, "SetOutputWma(19)"},
      {4, 5, 1, 3, "SetOutputWma(19)"},
      {4, 8, 0, 3, "SetOutputWma(48)"},
      {4, 0, 1, 3, "SetOutputWma(6)"},
      {2, -1, -1, -1, "SetOutputMp3(44100,128,2)"},  // nothing selected
      {3, 1, 1, 8, "SetOutputOgg(11025,2,112,0,0,500)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setUp);
    // The component keeps its calls from one pass to the next, so they are emptied here or the
    // exact list below would include those of earlier rows.
    component.calls.clear();
    MainConverter* form = formWith({"a.mp3"}, c.format);
    form->ComboFrequency->setCurrentIndex(c.frequency);
    form->cboChannels->setCurrentIndex(c.channels);
    form->cboBitRate->setCurrentIndex(c.bitRate);
    form->ConvertIt();
    static const char* const ext[] = {"wav", "mp2", "mp3", "ogg", "wma"};
    const QString dest = out.filePath(QStringLiteral("a.%1").arg(ext[c.format]));
    const QStringList writer = component.callsOf({"SetOutputWav", "SetOutputMp2", "SetOutputMp3", "SetOutputOgg",
                                                  "SetOutputWma", "Create", "SetInputFormat"});
    // Comparing the complete list also fixes the order: the output set-up, then Create, then the
    // input format. A set-up call made after Create would fail here even with the right arguments.
    EXPECT_EQ(writer, QStringList({c.setUp, "Create(" + dest + ",0)", "SetInputFormat(120,33598532)"}));
    EXPECT_EQ(shell.statusText(1), "The Audio Conversion is Complete");
    forms::forms().unload(form);
    // No event loop runs between the rows, so a deferred delete would stay pending. Sending those
    // events by hand destroys the unloaded form before the next row loads its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Several rows share a format and so the name of the output. A file left here would bring up
    // the replace question in the next of them.
    QFile::remove(dest);
  }
}

// The 10-byte block tells the rounding rules apart: 2.5 frames become 2, or 20 percent of 10,
// where rounding up would show 30. In the second row 6 bytes are 1.5 frames and become 2, while 2
// bytes are 0.5 and become 0, which ends the copy before the 8-byte block is reached.
TEST_F(MainConverterJobTest, BarsFollowTheBlocksAndFramesRoundHalfToEven) {
  struct Case {
    std::vector<int> blocks;
    int bytesPerFrame, totalFrames;
    // Percentages of totalFrames, in the order they are set and with repeats kept. The leading
    // 0.001 is the start value, set before the first block.
    std::vector<double> fileBar;
    QStringList writes;
  };
  const Case cases[] = {
      // 100 frames in blocks of 30: the fourth block is clamped.
      {{120, 120, 120, 120}, 4, 100, {0.001, 30, 60, 90, 100, 100, 0.001, 100}, {"WriteData(120)", "WriteData(120)", "WriteData(120)", "WriteData(120)"}},
      // 6 bytes at 4 a frame are 2 frames; 2 bytes are none and end the copy unwritten.
      {{6, 2, 8}, 4, 10, {0.001, 20, 100, 0.001, 100}, {"WriteData(6)"}},
      // 10 bytes at 4 a frame: 2.5 rounds to 2.
      {{10}, 4, 10, {0.001, 20, 100, 0.001, 100}, {"WriteData(10)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writes.join(' ').toStdString());
    FakeSource source;
    source.blocks = c.blocks;
    source.bytesPerFrame = c.bytesPerFrame;
    source.totalFrames = c.totalFrames;
    component.sources[in.filePath("a.mp3")] = source;
    component.calls.clear();
    // Emptied before the form is loaded, since the recorded values outlast a form and are compared
    // as complete lists.
    bars.clear();
    MainConverter* form = formWith({"a.mp3"});
    form->ConvertIt();
    // Per block, then full after the loop, 0.001 after the copy, full at the job's end.
    EXPECT_EQ(barValues("ProgressBarVideoDecoder"), c.fileBar);
    EXPECT_EQ(component.callsOf({"WriteData"}), c.writes);
    // This bar counts files, not percent: 0 at the start, 1 after the single file, and 1 again
    // when the job ends.
    EXPECT_EQ(barValues("TotalProgress"), std::vector<double>({0, 1, 1}));
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFile::remove(out.filePath("a.wav"));
  }
}

TEST_F(MainConverterJobTest, CancelInTheSecondOfThreeFilesDiscardsItAndStops) {
  MainConverter* form = formWith({"1.mp3", "2.mp3", "3.mp3"}, 2);
  const QString second = in.filePath("2.mp3");
  bool cancelled = false;
  // Called from inside the job after a block is read. Blocks count from 0 in each file, so block 1
  // of the second file is a point where its output has already been started.
  component.afterBlock = [&](const QString& path, int block) {
    if (path == in.filePath("1.mp3") && block == 0) {
      // The user ticks "Turn Off Computer when done" while the job runs.
      forms::forms().findAs<shell::BurnStatusDialog>(MainConverter::kStatusDialog)->CheckShutDown->setChecked(true);
    }
    // The flag keeps a further callback for the same block from queuing a second click, which
    // would upset the exact counts of cancels, sounds and power-off requests below.
    if (path != second || block != 1 || cancelled) return;
    cancelled = true;
    // The user presses Cancel while the form pumps the messages after this block.
    QTimer::singleShot(0, [] {
      auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>(MainConverter::kStatusDialog);
      ASSERT_NE(dialog, nullptr);
      QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
  };
  form->ConvertIt();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(shell.cancelCalls, 1);
  EXPECT_TRUE(QFile::exists(out.filePath("1.mp3")));
  EXPECT_FALSE(QFile::exists(out.filePath("2.mp3"))) << "no half file";
  EXPECT_FALSE(QFile::exists(out.filePath("3.mp3")));
  // Looks at the calls as well as the folder: the third source must not even be opened, which a
  // missing output alone would not show.
  EXPECT_FALSE(component.calls.contains("OpenRead(" + in.filePath("3.mp3") + ",0,1)"));
  // One Discard for three files: the first was finished normally, the second is thrown away, the
  // third never began.
  EXPECT_EQ(component.callsOf({"Close", "Discard"}).count("Discard()"), 1);
  EXPECT_FALSE(component.writtenTags.count(out.filePath("2.mp3"))) << "no tags for what was not converted";
  EXPECT_NE(shell.statusText(1), "The Audio Conversion is Complete");
  EXPECT_FALSE(form->flgConvert);
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(forms::forms().find(MainConverter::kStatusDialog), nullptr);
  EXPECT_TRUE(messages().isEmpty()) << "no summary after a cancel";
  // The end-of-job steps run in Cancel and again when the job returns.
  EXPECT_EQ(sound.plays, 2);
  // The requests depend on the box ticked during the first file, and there are two because the end
  // steps run twice.
  EXPECT_EQ(powerOff.requests, 2);
  EXPECT_TRUE(form->ComboAudioFormat->isEnabled());
}

TEST_F(MainConverterJobTest, AnUnreadableSourceAmongThreeIsAskedAboutOnceAndNamedInTheSummary) {
  // Without a default source the unscripted 2.wav can't be opened, while its two neighbours are
  // scripted and can.
  component.defaultSource.reset();
  component.sources[in.filePath("1.wav")] = FakeSource{};
  component.sources[in.filePath("3.wav")] = FakeSource{};
  MainConverter* form = formWith({"1.wav", "2.wav", "3.wav"}, 1);
  // Answers the download question, the first of the two boxes. The second is the summary.
  prompts.answerNext(MsgAnswer::Cancel);
  form->ConvertIt();
  EXPECT_EQ(messages().count(kDownloadQuestion), 1);
  EXPECT_TRUE(opener.opened.isEmpty()) << "Cancel: nothing opened";
  EXPECT_TRUE(component.closed[out.filePath("1.mp2")]);
  EXPECT_TRUE(component.closed[out.filePath("3.mp2")]);
  EXPECT_FALSE(QFile::exists(out.filePath("2.mp2")));
  EXPECT_EQ(shell.statusText(1), "2 of 3 files converted");
  ASSERT_EQ(messages().size(), 2);
  EXPECT_TRUE(messages().last().startsWith("These files were not converted:\n" + in.filePath("2.wav") + " - "))
      << messages().last().toStdString();
  // One line break means a heading and a single file line; a second failed file would add another.
  EXPECT_EQ(messages().last().count('\n'), 1);
  // The bar counts rows handled, not files converted, so it reaches 3 although the status says 2
  // of 3.
  EXPECT_EQ(barValues("TotalProgress").back(), 3) << "the overall bar ends full";
}

// The order of the sources matters. The file without tags follows the fully tagged one, so values
// carried over from it would show up in 2.wma. The third can't have its tags read: it gets none
// written, yet still counts as converted.
TEST_F(MainConverterJobTest, EachFileGetsOnlyItsOwnTags) {
  FakeSource tagged;
  tagged.tags.Title = "One";
  tagged.tags.Artist = "First Artist";
  tagged.tags.Year = 1990;
  tagged.tags.Track = 3;
  FakeSource bare;  // no tags at all
  FakeSource failing;
  failing.tagsThrow = true;
  component.sources[in.filePath("1.wav")] = tagged;
  component.sources[in.filePath("2.wav")] = bare;
  component.sources[in.filePath("3.wav")] = failing;
  MainConverter* form = formWith({"1.wav", "2.wav", "3.wav"}, 4);
  form->ConvertIt();
  ASSERT_TRUE(component.writtenTags.count(out.filePath("1.wma")));
  EXPECT_EQ(component.writtenTags[out.filePath("1.wma")].Title, "One");
  EXPECT_EQ(component.writtenTags[out.filePath("1.wma")].Track, 3);
  // The entry has to be there before it is read: looking up a missing one would give blank tags,
  // and the checks for empty values would then pass without proof.
  ASSERT_TRUE(component.writtenTags.count(out.filePath("2.wma")));
  EXPECT_EQ(component.writtenTags[out.filePath("2.wma")].Title, "");
  EXPECT_EQ(component.writtenTags[out.filePath("2.wma")].Artist, "");
  EXPECT_EQ(component.writtenTags[out.filePath("2.wma")].Year, 0);
  EXPECT_FALSE(component.writtenTags.count(out.filePath("3.wma"))) << "unread tags are not written";
  EXPECT_EQ(shell.statusText(1), "The Audio Conversion is Complete");
  EXPECT_EQ(component.callsOf({"ReadTags", "WriteTags", "Create"}).first(), "ReadTags(" + in.filePath("1.wav") + ")");
}

// Covers four ways for an output to land on a source: the same path, a symbolic link, a hard link
// and the source of a different row. The hard link has its own path and resolves to itself, so
// comparing paths, even resolved ones, is not enough to refuse it.
TEST_F(MainConverterJobTest, NoOutputOverwritesASourceOfTheJob) {
  struct Case {
    const char* label;
    // Runs inside the loop, after the output folder has been emptied, because the links and files
    // it makes must exist when the job starts.
    std::function<QStringList()> arrange;  // the rows' source paths
  };
  const QString a = in.filePath("a.wav");
  writeFile(a, "source a");
  const Case cases[] = {
      {"its own path", [&] { return QStringList{in.filePath("a.wav")}; }},
      {"symbolic link",
       [&] {
         // On Unix QFile::link makes a symbolic link, so the next case calls the system's link
         // function to get a hard one.
         QFile::link(a, out.filePath("a.wav"));
         return QStringList{a};
       }},
      {"hard link",
       [&] {
         ::link(QFile::encodeName(a).constData(), QFile::encodeName(out.filePath("a.wav")).constData());
         return QStringList{a};
       }},
      {"another row's source",
       [&] {
         writeFile(out.filePath("b.wav"), "source b");
         return QStringList{in.filePath("b.mp3"), out.filePath("b.wav")};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Removing a link takes away the name in the output folder and leaves a.wav in the input
    // folder untouched for the next case.
    for (const QString& f : QDir(out.path()).entryList(QDir::Files | QDir::System)) out.remove(f);
    prompts.clear();
    MainConverter* form = load();
    const QStringList sources = c.arrange();
    std::map<QString, QByteArray> before;
    for (const QString& s : sources) before[s] = checksum(s);
    form->dropFiles(sources);
    form->ComboAudioFormat->setCurrentIndex(0);
    // The label is turned into a std::string because == on two char pointers would compare
    // addresses. Choosing the input folder makes a.wav its own output.
    prompts.chooseNextFolder(std::string(c.label) == "its own path" ? in.path() : out.path());
    form->ConvertIt();
    for (const QString& s : sources) {
      // b.mp3 is a row without a file on disk, so it has no earlier content to compare.
      if (!before[s].isEmpty()) {
        EXPECT_EQ(checksum(s), before[s]) << s.toStdString();
      }
    }
    ASSERT_FALSE(form->notConverted().empty());
    EXPECT_TRUE(form->notConverted().front().second.contains("would overwrite"));
    EXPECT_FALSE(prompts.messages().join('\n').contains("already exists")) << "refused before any question";
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(MainConverterJobTest, AnExistingOutputIsReplacedOnlyWhenTheUserSaysYes) {
  for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
    SCOPED_TRACE(static_cast<int>(answer));
    // Written again in each pass, so both answers start from the same older content.
    writeFile(out.filePath("1.wav"), "older");
    prompts.clear();
    component.calls.clear();
    MainConverter* form = formWith({"1.mp3", "2.mp3"}, 0);
    prompts.answerNext(answer);
    form->ConvertIt();
    EXPECT_EQ(prompts.messages().first(), "1.wav already exists in the output folder - Do you want to replace it?");
    EXPECT_EQ(firstMessage().buttons, forms::MsgButtons::YesNo);
    if (answer == MsgAnswer::No) {
      EXPECT_EQ(checksum(out.filePath("1.wav")), QCryptographicHash::hash("older", QCryptographicHash::Sha256));
      // No stops the whole job instead of skipping one file, so 2.mp3 is not converted even though
      // nothing stands in its way.
      EXPECT_FALSE(QFile::exists(out.filePath("2.wav"))) << "No ends the job";
      EXPECT_FALSE(form->flgConvert);
    } else {
      EXPECT_NE(checksum(out.filePath("1.wav")), QCryptographicHash::hash("older", QCryptographicHash::Sha256));
      EXPECT_TRUE(QFile::exists(out.filePath("2.wav")));
      EXPECT_EQ(shell.statusText(1), "The Audio Conversion is Complete");
    }
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Left in place, it would raise a replace question of its own in a later pass. 1.wav needs no
    // removal, as each pass starts by rewriting it.
    QFile::remove(out.filePath("2.wav"));
  }
}

// The same read error gives a plain message for WAV output and the download question for WMA.
// Either way that is the one box shown: no summary follows, and the second file is not started.
TEST_F(MainConverterJobTest, ACopyErrorAsksOrTellsThenStopsTheJobLeavingNoOutput) {
  struct Case {
    int format;
    const char* ext;
    const char* message;
  };
  for (const Case& c : {Case{0, "wav", "An Error occurred while converting the Audio File"},
                        Case{4, "wma", kDownloadQuestion}}) {
    SCOPED_TRACE(c.ext);
    FakeSource broken;
    // Blocks count from 0, so the first is copied and the second throws, when an output already
    // exists to be discarded.
    broken.readThrowsAtBlock = 1;
    component.sources[in.filePath("1.mp3")] = broken;
    prompts.clear();
    component.calls.clear();
    MainConverter* form = formWith({"1.mp3", "2.mp3"}, c.format);
    prompts.answerNext(MsgAnswer::Cancel);
    form->ConvertIt();
    EXPECT_EQ(prompts.messages(), QStringList({c.message}));
    if (c.format == 0) {
      EXPECT_EQ(firstMessage().title, "Unable to read file information");
    }
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("1.%1").arg(c.ext))));
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("2.%1").arg(c.ext)))) << "the job stops after the error";
    EXPECT_EQ(component.callsOf({"Discard"}).size(), 1);
    EXPECT_EQ(component.calls.last(), "Close()") << "the reader is closed too";
    EXPECT_TRUE(shell.mainVisible);
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A negative status is a different failure from a source that can't be opened: no question is
// asked and the job moves on. The first file fails in the reader and the second in the writer, so
// 1 of 3 is converted and the summary is the single box.
TEST_F(MainConverterJobTest, ReaderOrWriterWithANegativeStatusSkipsTheFileWithoutAMessage) {
  FakeSource negative;
  negative.open = FakeResult::NegativeStatus;
  component.sources[in.filePath("1.wav")] = negative;
  component.outputs[out.filePath("2.mp3")].create = FakeResult::NegativeStatus;
  MainConverter* form = formWith({"1.wav", "2.wav", "3.wav"}, 2);
  form->ConvertIt();
  EXPECT_FALSE(QFile::exists(out.filePath("1.mp3")));
  EXPECT_FALSE(QFile::exists(out.filePath("2.mp3")));
  EXPECT_TRUE(QFile::exists(out.filePath("3.mp3")));
  EXPECT_EQ(shell.statusText(1), "1 of 3 files converted");
  ASSERT_EQ(prompts.messages().size(), 1);
  EXPECT_TRUE(prompts.messages().first().startsWith("These files were not converted:"));
  EXPECT_FALSE(component.writtenTags.count(out.filePath("1.mp3")));
}

TEST_F(MainConverterJobTest, CancelledFolderPickerRunsTheEndStepsButNeverPowersOff) {
  MainConverter* form = formWith({"1.wav"});
  // Empties the records so that the first one below is the folder picker.
  prompts.clear();
  prompts.cancelNextFolder();
  // Asks for the power-off beforehand, so that the zero requests below come from the cancelled
  // picker and not from an unset option.
  shell.shutDown = true;
  form->ConvertIt();
  EXPECT_EQ(prompts.records().front().file.title, "Please Select an Output Destination for the Converted Files");
  EXPECT_EQ(prompts.records().front().file.initialFolder,
            QDir::cleanPath(QDir(vantiro::testing::sandboxPath()).filePath("home/Documents")));
  EXPECT_EQ(powerOff.requests, 0);
  EXPECT_EQ(sound.plays, 1);
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_FALSE(form->flgConvert);
  EXPECT_TRUE(component.callsOf({"OpenRead"}).isEmpty());
}

TEST_F(MainConverterJobTest, RowsWithoutAPathAndAnEmptyListConvertNothing) {
  MainConverter* form = load();  // the instruction rows
  prompts.chooseNextFolder(out.path());
  form->ConvertIt();
  EXPECT_TRUE(component.callsOf({"OpenRead", "Create"}).isEmpty());
  // The five instruction rows have no path, but each still moves the overall bar on by one.
  EXPECT_EQ(barValues("TotalProgress").back(), 5);
  form->RemoveAll();
  // The first run has left a status text, which would hide whether the empty list writes one.
  shell.status.clear();
  prompts.chooseNextFolder(out.path());
  form->ConvertIt();
  EXPECT_EQ(shell.statusText(1), "") << "an empty list writes no status";
  EXPECT_EQ(forms::forms().find(MainConverter::kStatusDialog), nullptr);
  EXPECT_TRUE(shell.mainVisible);
}

TEST_F(MainConverterJobTest, StatusDialogShowsTheFileBarWithItsHeadingsHidden) {
  // The expectations sit in a callback, so this flag proves that it ran; otherwise the test could
  // pass without checking anything.
  bool checked = false;
  component.afterBlock = [&](const QString& path, int block) {
    if (block != 0 || path != in.filePath("1.wav")) return;
    auto* dialog = forms::forms().findAs<shell::BurnStatusDialog>(MainConverter::kStatusDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->label("LabelTotalWritten")->isHidden());
    EXPECT_TRUE(dialog->label("LabelTrackWritten")->isHidden());
    EXPECT_EQ(dialog->TotalProgress()->maximum(), 2);
    // Still the start value, since the callback comes before the form moves the bar for this
    // block.
    EXPECT_EQ(dialog->ProgressBarVideoDecoder()->value(), 0.001);
    EXPECT_FALSE(shell.mainVisible);
    EXPECT_EQ(shell.statusText(1), "Converting Track 1     " + in.filePath("1.wav"));
    checked = true;
  };
  MainConverter* form = formWith({"1.wav", "2.wav"});
  form->ConvertIt();
  EXPECT_TRUE(checked);
}

TEST_F(MainConverterJobTest, DownloadOpensOnlyAWebAddressFromItsSetting) {
  MainConverter* form = load();
  const std::pair<const char*, bool> cases[] = {
      {"", true},  // the default
      {"https://downloads.example/wma/WMAInstaller.exe", true},
      {"http://downloads.example/wma/WMAInstaller.exe", true},
      {"file:///usr/bin/xterm", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"ftp://downloads.example/wma/WMAInstaller.exe", false},
  };
  for (const auto& [address, opens] : cases) {
    SCOPED_TRACE(address);
    core::SettingsStore settings;
    // The row marked as the default saves nothing and has to stay first, because the rows after it
    // leave a saved setting behind.
    if (*address) {
      settings.saveSetting("Settings", MainConverter::kDownloadSettingKey, address);
    }
    opener.opened.clear();
    form->downloadWMV();
    ASSERT_EQ(opener.opened.size(), opens ? 1 : 0);
    if (opens) {
      EXPECT_TRUE(opener.opened.front().path().endsWith("/wma/WMAInstaller.exe"));
    }
  }
}

// Only the part after the last dot goes, so a.b.c.ogg keeps its inner dots. A name without a dot
// has nothing to replace and gets the extension added: mp3 becomes mp3.ogg.
TEST_F(MainConverterJobTest, OutputNamesReplaceTheExtensionAfterTheLastDot) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"Song.mp3", "wav", "Song.wav"}, {"book.aa", "wav", "book.wav"}, {"song.aifc", "mp3", "song.mp3"},
      {"a.b.c.ogg", "wma", "a.b.c.wma"}, {"mp3", "ogg", "mp3.ogg"},
  };
  for (const auto& [row, ext, name] : cases) EXPECT_EQ(MainConverter::outputNameOf(row, ext), name);
}

}  // namespace
}  // namespace vantiro::audio
