// The video converter on the scripted control: what it writes into the
// control, how a job walks its rows, and how every way out of a job ends.
#include "fake_form_fixture.h"

#include "vantiro/forms/float_progress_bar.h"

#include <QComboBox>

namespace vantiro::video::testing {
namespace {

using forms::MsgAnswer;

// ready() leaves a form one Convert() away from a running job: files listed, their media scripted
// and a folder answer queued. The tests then step the job by firing the control's events
// themselves, which lets them look at the state between two rows.
class ConverterJobTest : public FakeFormTest {
 public:
  // "dispid type value" of every property write, in order.
  static QStringList writesOf(const FakeVideoEdit& edit) {
    QStringList writes;
    for (const auto& write : edit.propertyWrites) {
      // The first arg() fills %1; the two-argument arg() fills %2 and %3 in one pass, so a percent
      // sign inside a value is not taken for a marker. One write reads like "15 VT_I4 7".
      writes.append(QStringLiteral("%1 %2 %3").arg(write.dispid).arg(write.type, write.value.toString()));
    }
    return writes;
  }
  // Qt emits activated only when the user picks an entry, not on setCurrentText, so it is emitted
  // here by hand.
  static void choose(QComboBox* box, const QString& text) {
    box->setCurrentText(text);
    emit box->activated(box->currentIndex());
  }
  // A converter listing `names` in folder "in" (each 10 s, 320x240 at 25 fps) with `out` picked.
  FormVideoConverter* ready(const QStringList& names, QStringList* paths = nullptr) {
    FormVideoConverter* form = converter();
    const QStringList listed = listFiles(form, names);
    for (const QString& path : listed) fake(form).media[path] = {10.0, 320, 240, 25.0, true};
    if (paths) *paths = listed;
    // Queued ahead of Convert(), which asks for the folder. A test that clears the prompts after
    // ready() loses this answer and has to queue its own.
    prompts.chooseNextFolder(folder("out"));
    return form;
  }
};

// The defaults checked at the end matter to other tests here: those that choose no type expect
// .mpg outputs because MPEG2 is preselected.
TEST_F(ConverterJobTest, LoadFillsTheListsAndTheStatusText) {
  FormVideoConverter* form = converter();
  EXPECT_EQ(form->windowTitle(), "Video Converter");
  EXPECT_EQ(form->TagName, "video_converter");
  EXPECT_EQ(shell.status[1], "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP and MOV files");
  QStringList types, sizes, rows;
  for (int i = 0; i < form->ComboOutputType->count(); ++i) types << form->ComboOutputType->itemText(i);
  for (int i = 0; i < form->ComboSize->count(); ++i) sizes << form->ComboSize->itemText(i);
  // List rows count from 1, unlike the combo box entries above. Row 1 must read "Instructions", as
  // dropFiles looks for that text before it clears the list.
  for (int row = 1; row <= form->ListView1->rowCount(); ++row) rows << form->ListView1->rowText(row);
  EXPECT_EQ(types, QStringList({"MPEG2", "AVI", "MP4", "QuickTime H264", "Animated-GIF", "WMV 320x240"}));
  EXPECT_EQ(sizes, QStringList({"Same as Input", "Custom Size", "480x320 iPhone", "480x272 PSP", "720x480 NTSC DVD",
                                "720x576 PAL DVD"}));
  EXPECT_EQ(rows, QStringList({"Instructions", "", "To add files, drag them into this window",
                               "from the file browser on the right     <----", "",
                               "Double click the video to edit its length"}));
  EXPECT_EQ(form->ComboOutputType->currentText(), "MPEG2");
  EXPECT_EQ(form->ComboSize->currentText(), "Same as Input");
}

// One form goes through all the steps, so their order is part of the test: GIF comes once after
// WMV, where the size list is off, and once after AVI, where it is on.
TEST_F(ConverterJobTest, OutputTypeSwitchesTheSizeList) {
  FormVideoConverter* form = converter();
  struct Step {
    const char* type;
    bool sizeEnabled;
  };
  // GIF leaves the size list as it was.
  const Step steps[] = {{"WMV 320x240", false}, {"Animated-GIF", false}, {"AVI", true},
                        {"Animated-GIF", true}, {"WMV 320x240", false}, {"MP4", true}};
  for (const Step& step : steps) {
    choose(form->ComboOutputType, step.type);
    EXPECT_EQ(form->ComboSize->isEnabled(), step.sizeEnabled) << step.type;
  }
}

// Each case compares the whole run of writes as one string, so a changed order or variant type
// fails as surely as a changed value. The MPEG2 cases write 16 twice, once in the fixed part and
// once with the size, and both writes have to show.
TEST_F(ConverterJobTest, PropertyWritesFollowTypeAndSize) {
  // These three prefixes end in a bar so that a case can append its size part directly.
  const QString mpeg2 = "15 VT_I4 7|21 VT_I4 44100|16 VT_R8 29.97|17 VT_I4 128000|31 VT_I2 2|32 VT_I4 4300000|"
                        "41 VT_BOOL true|13 VT_I2 24|";
  const QString avi = "15 VT_I2 8|3 VT_I2 3|6 VT_I2 14|49 VT_BSTR 320|48 VT_BSTR 44100|";
  const QString gif = "15 VT_I4 11|35 VT_I2 -1|36 VT_I2 256|37 VT_I2 1|40 VT_I2 0|39 VT_BOOL true|16 VT_I2 8|";
  // Has no bar at either end, since "Same as Input" for MP4 puts writes in front of it as well as
  // behind. The option is 7 for MP4 and 5 for QuickTime; the rest is shared.
  auto qt = [](int option) {
    return QStringLiteral("15 VT_I4 10|25 VT_I2 %1|26 VT_I2 0|27 VT_I2 1|28 VT_BSTR 44100").arg(option);
  };
  struct Case {
    const char* type;
    const char* size;
    QString writes;
  };
  // The two WMV cases expect the same writes for different sizes, because that type does not take
  // its size from the list.
  const Case cases[] = {
      {"MPEG2", "Same as Input", mpeg2 + "16 VT_R8 25|12 VT_I2 320|11 VT_I2 240"},
      {"MPEG2", "Custom Size", mpeg2 + "12 VT_I2 640|11 VT_I2 360|16 VT_R8 29.97"},
      {"MPEG2", "720x576 PAL DVD", mpeg2 + "12 VT_I2 720|11 VT_I2 576|16 VT_I2 25"},
      {"AVI", "720x480 NTSC DVD", avi + "12 VT_I2 720|11 VT_I2 480|16 VT_R8 29.97"},
      {"AVI", "480x272 PSP", avi + "12 VT_I2 480|11 VT_I2 272|16 VT_I2 25"},
      {"WMV 320x240", "Same as Input", "15 VT_I4 9|2 VT_I2 12"},
      {"WMV 320x240", "720x576 PAL DVD", "15 VT_I4 9|2 VT_I2 12"},
      // QuickTime and MP4: the width and height come before the format only for "Same as Input".
      {"MP4", "Same as Input", "12 VT_I2 320|11 VT_I2 240|" + qt(7) + "|16 VT_R8 29.97"},
      {"MP4", "480x320 iPhone", qt(7) + "|12 VT_I2 480|11 VT_I2 320|16 VT_I2 25"},
      {"QuickTime H264", "Custom Size", qt(5) + "|16 VT_R8 25|12 VT_I2 640|11 VT_I2 360"},
      {"QuickTime H264", "720x480 NTSC DVD", qt(5) + "|12 VT_I2 720|11 VT_I2 480|16 VT_R8 29.97"},
      {"Animated-GIF", "Same as Input", gif + "38 VT_I2 320|34 VT_I2 240"},
      {"Animated-GIF", "Custom Size", gif + "38 VT_I2 640|34 VT_I2 360"},
      {"Animated-GIF", "480x272 PSP", gif + "38 VT_I2 480|34 VT_I2 272"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " / " + c.size);
    FormVideoConverter* form = ready({"first.avi", "second.avi"});
    // The second file is smaller: the first file's size stands for both.
    fake(form).media[form->ListView1->rowPath(2)] = {5.0, 160, 120, 15.0, false};
    // Set in every case, though only the "Custom Size" expectations contain 640 and 360, so a
    // custom size leaking into another choice would show up.
    form->m_CustomVideoWidth = 640;
    form->m_CustomVideoHeight = 360;
    form->ComboOutputType->setCurrentText(c.type);
    // setCurrentText does not emit activated, so choosing "Custom Size" here does not open its
    // modal dialog.
    form->ComboSize->setCurrentText(c.size);
    form->Convert();
    EXPECT_EQ(writesOf(fake(form)).join('|'), c.writes);
    // Convert() left the job running, so this also takes the mid-job branch of onUnload. The
    // deferred delete is delivered by hand because no event loop runs between cases, and the next
    // case needs a new form with an empty write log.
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Follows one job from start to end: the three completions fired by hand move it from row to row,
// and the last one has to restore everything the start changed.
TEST_F(ConverterJobTest, ThreeFilesRunOneAfterAnother) {
  QStringList paths;
  FormVideoConverter* form = ready({"a.avi", "b.mpg", "c.flv"}, &paths);
  // The tag holds start and stop in seconds. "1,2.5" comes back below as the clip arguments 1.0
  // and 2.5, while the untagged rows run from 0 to their full 10 seconds.
  form->ListView1->row(2)->setData(0, Qt::UserRole, "1,2.5");  // a trimmed row
  // Expected as the last argument of every video clip, as a 16-bit value; the audio clips carry no
  // such argument.
  form->m_StretchMode = 2;
  form->Convert();
  ASSERT_TRUE(form->isConverting());
  EXPECT_FALSE(shell.mainVisible);
  EXPECT_FALSE(form->ListView1->isEnabled());
  shell::BurnStatusDialog* status = statusDialog();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->TotalProgress()->maximum(), 3.0);

  // The total bar counts finished files: 0 before the first completion, 1 after it, 2 after the
  // second.
  QList<double> totals{status->TotalProgress()->value()};
  fake(form).fireProgress(4.0, 10.0);
  EXPECT_EQ(status->ProgressBarVideoDecoder()->value(), 4.0);
  EXPECT_EQ(status->ProgressBarVideoDecoder()->maximum(), 10.0);
  fake(form).fireCompletion();
  totals.append(status->TotalProgress()->value());
  fake(form).fireCompletion();
  totals.append(status->TotalProgress()->value());
  fake(form).fireCompletion();  // the last one ends the job without a fourth update
  EXPECT_EQ(totals, QList<double>({0, 1, 2}));

  const QString out = folder("out");
  // The mpg source keeps its name and is still no clash, because the output goes to a different
  // folder.
  EXPECT_EQ(callsOf(fake(form), "VideoEditConvertTimeline"),
            QVector<QVariantList>({{out + "/a.mpg"}, {out + "/b.mpg"}, {out + "/c.mpg"}}));
  EXPECT_EQ(callsOf(fake(form), "VideoEditAddVideoClip"),
            QVector<QVariantList>({{paths[0], 0.0, 10.0, QVariant::fromValue<qint16>(2)},
                                   {paths[1], 1.0, 2.5, QVariant::fromValue<qint16>(2)},
                                   {paths[2], 0.0, 10.0, QVariant::fromValue<qint16>(2)}}));
  EXPECT_EQ(callsOf(fake(form), "VideoEditAddAudioClip"),
            QVector<QVariantList>({{paths[0], 0.0, 10.0}, {paths[1], 1.0, 2.5}, {paths[2], 0.0, 10.0}}));
  EXPECT_FALSE(form->isConverting());
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_TRUE(form->ListView1->isEnabled());
  EXPECT_EQ(shell.status[1], "Conversion Complete: " + out);
  // finishConversion plays the sound when the system name reads XP or Vista, and once for the job,
  // not once for each file.
  EXPECT_EQ(sound.plays, 1);
  EXPECT_EQ(powerOff.requests, 0);
  // The status dialog is deleted through a posted event, so it can still be found until that event
  // is delivered.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(statusDialog(), nullptr);
  EXPECT_TRUE(shown().isEmpty()) << shown().join('\n').toStdString();
}

// Two rows are listed so that a late completion would have a second file to start. The count is
// taken after Cancel and must not grow, and the late failure must not bring up the codec help.
TEST_F(ConverterJobTest, CancelStopsTheJobAndLaterEventsDoNothing) {
  FormVideoConverter* form = ready({"a.avi", "b.avi"});
  form->Convert();
  form->Cancel();
  EXPECT_EQ(shell.status[1], "Conversion Cancelled");
  EXPECT_TRUE(fake(form).methodNames().contains("VideoEditStop"));
  const int conversions = callsOf(fake(form), "VideoEditConvertTimeline").size();
  fake(form).fireCompletion();
  fake(form).fireFailure("late");
  EXPECT_EQ(callsOf(fake(form), "VideoEditConvertTimeline").size(), conversions);
  EXPECT_EQ(shell.status[1], "Conversion Cancelled");
  EXPECT_TRUE(codecHelpShown.isEmpty());
}

// How a job ends when a row cannot be converted. `rows` lists the files; the
// setup scripts the trouble; the end is checked on calls, texts and files.
TEST_F(ConverterJobTest, RowsThatCannotBeConvertedEndTheJob) {
  // Held in a variable for the whole test, because the help can open during Convert() as well as
  // during the failure fired later.
  auto watcher = answerCodecHelp();
  // setup runs before Convert(), and during, where given, after it. conversionsStarted counts the
  // calls made to the control, so a start that the control refuses still counts as one.
  struct Case {
    const char* name;
    std::function<void(ConverterJobTest&, FormVideoConverter*, const QStringList&)> setup;
    std::function<void(ConverterJobTest&, FormVideoConverter*)> during;  // after Convert
    int conversionsStarted;
    QStringList messages;
    QStringList codecHelp;
    const char* status;
  };
  const QString clash = "The file source and destination folders are the same. The file was not converted";
  // The help text follows the file that failed: the refused start stops at a.avi and shows the AVI
  // line, while the failure after one completion has reached b.flv and shows the FLV line.
  const Case cases[] = {
      {"output is another row's source",
       [](ConverterJobTest& t, FormVideoConverter* form, const QStringList&) {
         // "a.avi" to MPEG2 into its own folder would overwrite the listed "A.MPG".
         (void)form;
         // Drops the "out" answer that ready() queued; otherwise the job would get that folder
         // first and meet no clash.
         t.prompts.clear();
         t.prompts.chooseNextFolder(t.folder("in"));
       },
       nullptr, 0, {clash}, {}, "Conversion Cancelled"},
      {"refused start",
       [](ConverterJobTest&, FormVideoConverter* form, const QStringList&) { fake(form).convertAnswer = false; },
       nullptr, 1, {}, {"AVI - Camera and Flip video - only the DivX Codec is required"}, "Conversion Cancelled"},
      {"failure at row 2",
       [](ConverterJobTest&, FormVideoConverter*, const QStringList&) {},
       [](ConverterJobTest&, FormVideoConverter* form) {
         fake(form).fireCompletion();
         fake(form).fireFailure("ffmpeg: Invalid data found when processing input");
       },
       2, {}, {"FLV - Flash and You Tube"}, "Conversion Cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through all the cases, so what one case recorded must go before the next
    // is compared.
    codecHelpShown.clear();
    prompts.clear();
    QStringList paths;
    FormVideoConverter* form = ready({"a.avi", "b.flv", "A.MPG"}, &paths);
    c.setup(*this, form, paths);
    form->Convert();
    if (c.during) c.during(*this, form);
    QCoreApplication::processEvents();
    EXPECT_EQ(callsOf(fake(form), "VideoEditConvertTimeline").size(), c.conversionsStarted);
    EXPECT_EQ(shown(), c.messages);
    EXPECT_EQ(codecHelpShown, c.codecHelp);
    EXPECT_EQ(shell.status[1], c.status);
    EXPECT_FALSE(form->isConverting());
    EXPECT_TRUE(shell.mainVisible);
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ConverterJobTest, SameFolderClashIgnoresCaseAndFindsLinkedPaths) {
  // The output "in/clip.avi" is the listed "in/CLIP.avi" by name, and the
  // listed "link/x.avi" by its canonical path.
  FormVideoConverter* form = converter();
  // CLIP.avi and clip.avi are meant as two separate files, which takes a file system that tells
  // upper and lower case apart.
  const QString in = folder("in");
  writeFile(in + "/CLIP.avi");
  writeFile(in + "/clip.avi");
  writeFile(in + "/clip.mpg");
  ASSERT_TRUE(QFile::link(in, folder("") + "/link"));
  // The first round is caught by the comparison that ignores case. In the second the texts differ
  // by folder, and only the canonical paths agree.
  for (const QString& listed : {in + "/CLIP.avi", folder("") + "/link/clip.avi"}) {
    SCOPED_TRACE(listed.toStdString());
    form->RemoveAll();
    // The mpg comes first, so the output "in/clip.avi" belongs to row 1 and clashes with the
    // source in row 2.
    form->dropFiles({in + "/clip.mpg", listed});
    form->ComboOutputType->setCurrentText("AVI");
    prompts.clear();
    prompts.chooseNextFolder(in);
    form->Convert();
    // The output file exists as well, yet there is no question about replacing it: the clash is
    // tested first and ends the job.
    EXPECT_EQ(shown(),
              QStringList{"The file source and destination folders are the same. The file was not converted"});
    EXPECT_TRUE(callsOf(fake(form), "VideoEditConvertTimeline").isEmpty());
  }
}

TEST_F(ConverterJobTest, ExistingOutputIsReplacedOnlyWhenTheUserSaysYes) {
  for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
    SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
    prompts.clear();
    FormVideoConverter* form = ready({"a.avi", "b.avi"});
    const QString existing = writeFile(folder("out") + "/b.mpg", "the user's own file");
    // The earlier round leaves this file behind, and it would raise a question of its own as soon
    // as Convert() reaches the first row.
    QFile::remove(folder("out") + "/a.mpg");
    form->Convert();
    // Written after the first row passed its check, to stand for that row's finished result. It
    // must survive whichever answer follows.
    writeFile(folder("out") + "/a.mpg", "finished earlier");
    // Queued before the completion is fired, because the question comes up inside that call, when
    // the job moves on to b.avi.
    prompts.answerNext(answer);
    fake(form).fireCompletion();
    EXPECT_EQ(shown(), QStringList{"b.mpg already exists in the output folder - Do you want to replace it?"});
    ASSERT_FALSE(prompts.records().empty());
    EXPECT_EQ(prompts.records().back().message.buttons, forms::MsgButtons::YesNo);
    EXPECT_EQ(prompts.records().back().message.icon, forms::MsgIcon::Question);
    const bool yes = answer == MsgAnswer::Yes;
    // Yes lets the second conversion start, so two calls were made and the job is still open. No
    // leaves it at one call and closes the job.
    EXPECT_EQ(callsOf(fake(form), "VideoEditConvertTimeline").size(), yes ? 2 : 1);
    EXPECT_EQ(form->isConverting(), yes);
    EXPECT_EQ(readFile(existing), "the user's own file");  // the control has not written yet, or never will
    EXPECT_EQ(readFile(folder("out") + "/a.mpg"), "finished earlier");
    if (!yes) {
      EXPECT_EQ(shell.status[1], "Conversion Cancelled");
    }
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ConverterJobTest, PowerOffOnlyForAJobThatRan) {
  // A case without a run function is the one whose start the control refuses; the loop uses that
  // null both to script the refusal and to skip the step after Convert().
  struct Case {
    const char* name;
    bool pickFolder;
    bool quickTime;
    std::function<void(FormVideoConverter*)> run;
    int requests;
  };
  auto watcher = answerCodecHelp();
  // Cancelling mid-job still powers off, since a conversion had started. The other three end
  // before one has, so the set flag has to be ignored.
  const Case cases[] = {
      {"finished", true, true, [](FormVideoConverter* form) { fake(form).fireCompletion(); }, 1},
      {"cancelled mid-job", true, true, [](FormVideoConverter* form) { form->Cancel(); }, 1},
      {"folder picker cancelled", false, true, [](FormVideoConverter*) {}, 0},
      {"QuickTime missing", true, false, [](FormVideoConverter*) {}, 0},
      {"refused at the first row", true, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    powerOff.requests = 0;
    prompts.clear();
    FormVideoConverter* form = ready({"a.avi"});
    if (!c.pickFolder) {
      prompts.clear();
      prompts.cancelNextFolder();
    }
    // Set after the files were dropped, which is in time: an avi is listed without asking about
    // QuickTime, and the MP4 output chosen next is what asks.
    fake(form).quickTimeAnswer = c.quickTime;
    form->ComboOutputType->setCurrentText("MP4");
    if (!c.run) fake(form).convertAnswer = false;
    shell.shutDown = true;  // ticked in this job's dialog, or left from an earlier job
    form->Convert();
    if (c.run) c.run(form);
    QCoreApplication::processEvents();
    EXPECT_EQ(powerOff.requests, c.requests);
    EXPECT_FALSE(form->isConverting());
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The source is an avi, so the drop succeeds and the missing QuickTime is met only in Convert().
// The help line follows the output type, not the source, and the empty write log shows that the
// check comes before the format is set.
TEST_F(ConverterJobTest, QuickTimeMissingAtConvertEndsAsCancelled) {
  auto watcher = answerCodecHelp();
  FormVideoConverter* form = ready({"a.avi"});
  fake(form).quickTimeAnswer = false;
  form->ComboOutputType->setCurrentText("QuickTime H264");
  form->Convert();
  EXPECT_EQ(codecHelpShown, QStringList{"MP4, MOV - IPod, IPhone, Video Camera"});
  EXPECT_EQ(shell.status[1], "Conversion Cancelled");
  EXPECT_TRUE(fake(form).propertyWrites.isEmpty());
  EXPECT_TRUE(callsOf(fake(form), "VideoEditConvertTimeline").isEmpty());
}

// The two refusals have different texts: the first call finds only instruction rows, the second an
// empty list. Neither opens a job, so the main window stays visible and no status dialog is
// loaded.
TEST_F(ConverterJobTest, ConvertRefusesAnEmptyListAndTheInstructions) {
  FormVideoConverter* form = converter();
  form->Convert();  // the instruction rows only
  form->RemoveAll();
  form->Convert();
  EXPECT_EQ(prompts.messages(), QStringList({"Please add a video... Thank you", "Please add a Video file first - Thank you"}));
  EXPECT_EQ(prompts.records().back().message.title, "Information");
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(statusDialog(), nullptr);
}

// "12" lacks the comma between start and stop that a tag such as "1,2.5" has. The job ends through
// the error message rather than the codec help.
TEST_F(ConverterJobTest, AMalformedTrimTagIsAnError) {
  FormVideoConverter* form = ready({"a.avi"});
  form->ListView1->row(1)->setData(0, Qt::UserRole, "12");
  form->Convert();
  EXPECT_EQ(shown(), QStringList{"An Error has occurred while decoding the File. - Converter"});
  EXPECT_EQ(prompts.records().back().message.icon, forms::MsgIcon::Critical);
  EXPECT_FALSE(form->isConverting());
}

}  // namespace
}  // namespace vantiro::video::testing
