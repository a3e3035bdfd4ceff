// The video to audio converter on the scripted control.
#include "fake_form_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace vantiro::video::testing {
namespace {

class Video2AudioTest : public FakeFormTest {
 protected:
  FormVideo2AudioConverter* ready(const QStringList& names, const QString& type, QStringList* paths = nullptr) {
    FormVideo2AudioConverter* form = audioConverter();
    const QStringList listed = listFiles(form, names);
    // The scripted 12.5 is what later shows up as a stop time of 12.0 in the expected audio clips,
    // by the rounding checked in the first test.
    for (const QString& path : listed) fake(form).media[path] = {12.5, 320, 240, 25.0, true};
    form->ComboOutputType->setCurrentText(type);
    if (paths) *paths = listed;
    // The folder answer is queued here because Convert() asks for it; call Convert() only after
    // ready().
    prompts.chooseNextFolder(folder("out"));
    return form;
  }
};

// Rounding happens twice, and halves go to the even second. 12.5001 first becomes 12.50 and then
// 12, where rounding straight to seconds would give 13. 59.5 and 60.5 both end at 60. The result
// must fit a qint16: 32767.4 gives 32767, but 32767.5 would round to 32768, so no value is
// returned.
TEST_F(Video2AudioTest, StopTimeRoundsToTwoDecimalsThenToEvenSeconds) {
  struct Case {
    double duration;
    std::optional<qint16> stop;
  };
  const Case cases[] = {{12.5, 12},   {13.5, 14},  {59.5, 60},    {60.5, 60},       {12.499, 12},
                        {12.495, 12}, {12.5001, 12}, {0.0, 0},    {32767.4, 32767}, {32767.5, std::nullopt},
                        {-3.5, -4}};
  for (const Case& c : cases) {
    EXPECT_EQ(FormVideo2AudioConverter::stopTimeOf(c.duration), c.stop) << c.duration;
  }
}

TEST_F(Video2AudioTest, EachTypeSavesEveryRowWhole) {
  struct Case {
    const char* type;
    const char* method;
    QVariantList extra;  // the arguments after the output path
    const char* extension;
  };
  const Case cases[] = {
      {"MP3", "VideoEditSaveMp3", {44100, QVariant::fromValue<qint16>(128)}, ".mp3"},
      {"WMA", "VideoEditSaveWma", {}, ".wma"},
      {"Wave", "VideoEditSaveWav", {QVariant::fromValue<qint16>(2), 44100, QVariant::fromValue<qint16>(2)}, ".wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    prompts.clear();
    QStringList paths;
    // The second name has two extensions to show that only the last is replaced: clip.mov.mp4 is
    // saved as clip.mov.mp3, not clip.mp3.
    FormVideo2AudioConverter* form = ready({"clip.avi", "clip.mov.mp4"}, c.type, &paths);
    form->Convert();
    // One completion per file: the first lets the job go on to the second row, the second ends it.
    fake(form).fireCompletion();
    fake(form).fireCompletion();
    const QString out = folder("out");
    QVector<QVariantList> expected{{out + "/clip" + c.extension}, {out + "/clip.mov" + c.extension}};
    // Appends the type's own arguments after the output path, so the whole call is compared; WMA
    // adds none and is saved with the path alone.
    for (auto& call : expected) call += c.extra;
    EXPECT_EQ(callsOf(fake(form), c.method), expected);
    EXPECT_EQ(callsOf(fake(form), "VideoEditAddAudioClip"),
              QVector<QVariantList>({{paths[0], 0.0, 12.0}, {paths[1], 0.0, 12.0}}));
    EXPECT_TRUE(callsOf(fake(form), "VideoEditAddVideoClip").isEmpty());
    // Option 30 only for MP3, before each file's save.
    const bool mp3 = QLatin1String(c.type) == "MP3";
    // Two writes for two files, so the option is set again for each save rather than once per job.
    EXPECT_EQ(fake(form).propertyWrites.size(), mp3 ? 2 : 0);
    if (mp3) {
      EXPECT_EQ(fake(form).propertyWrites[0].dispid, 30);
      EXPECT_EQ(fake(form).propertyWrites[0].type, "VT_I2");
      EXPECT_EQ(fake(form).propertyWrites[0].value.toInt(), 2);
    }
    EXPECT_EQ(shell.status[1], "Conversion Complete: " + out);
    EXPECT_TRUE(shown().isEmpty());
    forms::forms().unload(form);
    // Objects released with deleteLater() are destroyed here, without waiting for an event loop,
    // so the next pass does not meet the old form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Each case stops a one-file job in a different way, yet all must end alike: status cancelled, no
// longer converting, and no power-off. A refused save is the one case that opens the codec help,
// and it shows no message.
TEST_F(Video2AudioTest, TroubleAtARowEndsTheJob) {
  auto watcher = answerCodecHelp();
  struct Case {
    const char* name;
    std::function<void(FakeVideoEdit&, const QStringList&)> script;
    QStringList messages;
    int codecHelps;
  };
  const Case cases[] = {
      {"no sound", [](FakeVideoEdit& edit, const QStringList& p) { edit.media[p[0]].hasSound = false; },
       {"audio format failed"}, 0},
      {"empty timeline", [](FakeVideoEdit& edit, const QStringList&) { edit.timelineDurationAnswer = 0.0; },
       {"Timeline empty,cannot process"}, 0},
      {"save refused", [](FakeVideoEdit& edit, const QStringList&) { edit.saveAnswer = false; }, {}, 1},
      {"output exists, No", [](FakeVideoEdit&, const QStringList&) {},
       {"clip.wav already exists in the output folder - Do you want to replace it?"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    codecHelpShown.clear();
    QStringList paths;
    FormVideo2AudioConverter* form = ready({"clip.avi"}, "Wave", &paths);
    c.script(fake(form), paths);
    // The case is picked by its name, so renaming it in the table also means changing this prefix.
    if (QString(c.name).startsWith("output exists")) {
      writeFile(folder("out") + "/clip.wav", "keep");
      prompts.answerNext(forms::MsgAnswer::No);
    } else {
      // Clears any clip.wav so that the replace question cannot come up in the other cases.
      QFile::remove(folder("out") + "/clip.wav");
    }
    // Asks for a shutdown after the job, which makes the zero power-off count below meaningful: a
    // cancelled job must not switch the machine off.
    shell.shutDown = true;
    form->Convert();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), c.messages);
    EXPECT_EQ(codecHelpShown.size(), c.codecHelps);
    if (c.codecHelps) {
      EXPECT_EQ(codecHelpShown.first(), "");  // this form marks no line
    }
    EXPECT_EQ(shell.status[1], "Conversion Cancelled");
    EXPECT_FALSE(form->isConverting());
    EXPECT_EQ(powerOff.requests, 0);
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Relies on the "output exists" case being last, since every other case deletes clip.wav before
  // converting. Answering No must leave the old contents in place.
  EXPECT_EQ(readFile(folder("out") + "/clip.wav"), "keep");
}

// The failure comes on the second file, after one has completed, so an earlier success does not
// save the job from ending as cancelled. The help must appear exactly once.
TEST_F(Video2AudioTest, FailureEventShowsTheUnmarkedCodecHelp) {
  auto watcher = answerCodecHelp();
  FormVideo2AudioConverter* form = ready({"a.avi", "b.avi"}, "MP3");
  form->Convert();
  fake(form).fireCompletion();
  fake(form).fireFailure("broken");
  QCoreApplication::processEvents();
  EXPECT_EQ(codecHelpShown, QStringList{""});
  EXPECT_EQ(shell.status[1], "Conversion Cancelled");
}

TEST_F(Video2AudioTest, LoadAndTheSystemRequirementsLink) {
  auto watcher = answerCodecHelp();
  FormVideo2AudioConverter* form = audioConverter();
  EXPECT_EQ(form->windowTitle(), "Video to Audio Converter");
  EXPECT_EQ(form->TagName, "video_2_audio_converter");
  EXPECT_EQ(shell.status[1], "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP, and MOV files to Audio");
  EXPECT_EQ(form->ListView1->rowCount(), 5);
  EXPECT_EQ(form->ComboOutputType->currentText(), "MP3");
  EXPECT_EQ(form->ComboOutputType->count(), 3);
  QTest::mouseClick(form->LabelMoreInfo, Qt::LeftButton);
  EXPECT_EQ(codecHelpShown, QStringList{""});
  // The instruction rows pass the empty-list check; their empty path is refused as sound.
  prompts.chooseNextFolder(folder("out"));
  form->Convert();
  // One message for five instruction rows: the job ends at the first refused row instead of trying
  // the rest.
  EXPECT_EQ(shown(), QStringList{"audio format failed"});
}

}  // namespace
}  // namespace vantiro::video::testing
