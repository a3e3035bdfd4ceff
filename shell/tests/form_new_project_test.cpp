/*
 * Opens the modal project chooser from the main window's toolbar, works it with simulated mouse
 * and key input, and checks which project form is current once it has closed. A test starts a main
 * window, hands its steps to withChooser, and can check the outcome directly afterwards because
 * opening the chooser blocks until it is gone. Inside the steps the chooser's own widgets are
 * checked; outside them the main form's current form, the log, or the recorded prompts show what
 * was handed back. Message boxes go to a recorder shared through the fixture, so a refusal is
 * counted and does not wait for a user.
 */
#include "switch_fixture.h"

#include "vantiro/core/os_version.h"
#include "vantiro/core/url_opener.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/form_new_project.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

using namespace vantiro;
using namespace vantiro::shell;
using namespace vantiro::shell::testing;

namespace {

const char* const kConvertVideoSummary = "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP, MOV to other formats";
const char* const kConvertAudioSummary = "Convert audio files to MP3, MP2, WMA, OGG, and WAV format";

class ChooserTest : public SwitchTest {
 protected:
  void SetUp() override {
    SwitchTest::SetUp();
    forms::setPrompts(&prompts_);
    // Stored before a test starts its main window, because the Browser flag is read during
    // start-up and a later change would miss it.
    store("Settings", "Browser", "False");
  }
  void TearDown() override {
    // The recorder is a member of the fixture, so it is detached here, before the fixture's
    // destruction would leave the global pointer dangling.
    forms::setPrompts(nullptr);
    SwitchTest::TearDown();
  }

  // Presses "Start" and runs `steps` on the open chooser as a user would;
  // the chooser is closed afterwards if the steps left it open.
  void withChooser(MainForm& main, const std::function<void(FormNewProject&)>& steps) {
    main.show();
    bool ran = false;
    // Queued before the action is triggered: trigger() does not return while the modal chooser is
    // open, so the steps have to run from the chooser's own event loop.
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<FormNewProject*>(QApplication::activeModalWidget());
      // A failed ASSERT leaves just this lambda, not the test. `ran` then stays false and the
      // check after the trigger reports that the steps were never carried out.
      ASSERT_NE(chooser, nullptr);
      ran = true;
      // The steps may press OK or Cancel, after which the form can be hidden or destroyed. The
      // guard turns null on destruction, and the visibility check avoids closing a chooser that
      // has already ended.
      QPointer<FormNewProject> guard(chooser);
      steps(*chooser);
      if (guard && guard->isVisible()) guard->close();
    });
    toolbarButton(main, 1)->trigger();
    EXPECT_TRUE(ran);
  }

  // Clicks the viewport and not the list itself, since visualItemRect gives viewport coordinates.
  // A missing or duplicate caption fails the test here, but the caller's remaining steps still
  // run.
  static void clickItem(FormNewProject& chooser, const QString& text) {
    QListWidget* list = chooser.listView();
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
  }

  forms::RecordingPrompts prompts_;
};

}  // namespace

TEST_F(ChooserTest, OffersFourProjectsAndOkAtOnceOpensTheVideoConverter) {
  MainForm& main = startMain();
  // Makes FormErase current first, so that the switch to the video converter can be told apart
  // from the form shown at start-up.
  main.showEraseDisc();
  // Must follow start-up and the erase form: the startsWith check below needs the chooser's own
  // lines to be the first in the log.
  deleteLogFile();
  withChooser(main, [](FormNewProject& chooser) {
    EXPECT_EQ(chooser.windowTitle(), "New Project");
    QStringList texts;
    for (int i = 0; i < chooser.listView()->count(); ++i) texts.append(chooser.listView()->item(i)->text());
    EXPECT_EQ(texts, (QStringList{"Convert Video", "Video to Audio", "Convert Audio", "Audio to CD"}));
    EXPECT_EQ(chooser.summaryLabel()->text(), kConvertVideoSummary);
    EXPECT_TRUE(chooser.moreInfoLabel()->isVisible());
    QTest::mouseClick(chooser.okButton(), Qt::LeftButton);
  });
  EXPECT_EQ(currentFormName(main), "FormVideoConverter");
  const QByteArray log = logBytes();
  // The selectProject lines stand before "Before FormNewProject.Show 1", so the first project is
  // already chosen while the form loads. That is why OK works without a click. What is logged
  // between this beginning and the ending checked below is left open.
  EXPECT_TRUE(log.startsWith("Load FormNewProject\r\n" + QByteArray(48, '-') +
                             "\r\n                 FormNewProject\r\n" + QByteArray(48, '-') +
                             "\r\n\r\nFormNewProject.Form_Load\r\nFormNewProject.loadListView\r\n"
                             "FormNewProject.DetectOsType\r\nFormNewProject - Loaded\r\n"
                             "Begin FormNewProject.selectProject\r\nListView1.SelectedItem.Text Convert Video\r\n"
                             "FormNewProject.selectProject - Convert Video\r\nEnd FormNewProject.selectProject\r\n"
                             "Before FormNewProject.Show 1\r\n"))
      << log.constData();
  EXPECT_TRUE(log.endsWith("After FormNewProject.Show 1\r\nAfter FormNewProject.Show 1\r\n"));
  // The chooser has to be unloaded from the form registry, not merely hidden.
  EXPECT_EQ(forms::forms().find("FormNewProject"), nullptr);
}

TEST_F(ChooserTest, ClickingConvertAudioAndOkSwitchesToTheAudioConverter) {
  MainForm& main = startMain();
  withChooser(main, [](FormNewProject& chooser) {
    clickItem(chooser, "Convert Audio");
    EXPECT_EQ(chooser.summaryLabel()->text(), kConvertAudioSummary);
    QTest::mouseClick(chooser.okButton(), Qt::LeftButton);
  });
  EXPECT_EQ(currentFormName(main), "MainConverter");
  EXPECT_EQ(main.runMode, "audio_converter");
}

TEST_F(ChooserTest, DoubleClickAndKeysChooseToo) {
  MainForm& main = startMain();
  withChooser(main, [](FormNewProject& chooser) {
    QListWidget* list = chooser.listView();
    const QRect rect = list->visualItemRect(list->item(3));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    // No OK press follows, so the form change shows that the double click itself accepts the item
    // selected by the click before it.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  });
  EXPECT_EQ(currentFormName(main), "FormMainAudio");  // "Audio to CD" hands back "Audio CD"

  withChooser(main, [](FormNewProject& chooser) {
    chooser.listView()->setFocus();
    // The chooser starts again at the first item although "Audio to CD" was taken last time: one
    // step right from index 0 reaches index 1, "Video to Audio".
    QTest::keyClick(chooser.listView(), Qt::Key_Right);
    EXPECT_EQ(chooser.listView()->currentItem()->text(), "Video to Audio");
    EXPECT_EQ(chooser.summaryLabel()->text(), "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP, MOV to Audio");
    QTest::keyClick(chooser.listView(), Qt::Key_Return);
  });
  EXPECT_EQ(currentFormName(main), "FormVideo2AudioConverter");
}

TEST_F(ChooserTest, CancelAndEscapeSwitchNothingButTheCloseBoxDoes) {
  MainForm& main = startMain();
  main.showEraseDisc();
  withChooser(main, [](FormNewProject& chooser) {
    clickItem(chooser, "Convert Audio");
    // Two valid choices are made before Cancel, so the unchanged FormErase shows that Cancel drops
    // a selection that OK would have handed back.
    clickItem(chooser, "Audio to CD");
    QTest::mouseClick(chooser.cancelButton(), Qt::LeftButton);
  });
  EXPECT_EQ(currentFormName(main), "FormErase");

  withChooser(main, [](FormNewProject& chooser) {
    clickItem(chooser, "Convert Audio");
    QTest::keyClick(&chooser, Qt::Key_Escape);
  });
  EXPECT_EQ(currentFormName(main), "FormErase");

  withChooser(main, [](FormNewProject& chooser) {
    clickItem(chooser, "Convert Audio");
    // Closing the window keeps the selection, unlike Escape. withChooser closes a chooser left
    // open in the same way, so steps that should switch nothing have to cancel explicitly.
    chooser.close();
  });
  EXPECT_EQ(currentFormName(main), "MainConverter");
}

// On Windows 98 the video projects are refused each time they are evaluated,
// the first one already when the chooser opens; the audio ones are accepted.
TEST_F(ChooserTest, Windows98RefusesTheVideoProjects) {
  // The version source is replaced for the whole test and has to be in place before the chooser
  // opens, since opening it already evaluates the first project.
  core::ScopedOsVersionSource windows98([] { return core::OsVersion{1, 4, 10, " "}; });
  MainForm& main = startMain();
  main.showEraseDisc();
  // Drops whatever was recorded up to now, so the counts below cover the chooser alone.
  prompts_.clear();
  withChooser(main, [&](FormNewProject& chooser) {
    EXPECT_EQ(prompts_.messages(), QStringList{"System Requirements - Windows 2000/XP/Vista"});
    EXPECT_EQ(chooser.summaryLabel()->text(), "");
    QTest::mouseClick(chooser.okButton(), Qt::LeftButton);
  });
  EXPECT_EQ(currentFormName(main), "FormErase");  // nothing was handed back
  // One prompt came from opening and one from OK, which evaluates the selected video project
  // again. The size is asserted because the next lines index record 1.
  ASSERT_EQ(prompts_.records().size(), 2u);
  EXPECT_EQ(prompts_.records()[1].message.title, "System Requirements");
  EXPECT_EQ(prompts_.records()[1].message.icon, forms::MsgIcon::Information);

  prompts_.clear();
  withChooser(main, [&](FormNewProject& chooser) {
    clickItem(chooser, "Convert Audio");
    EXPECT_EQ(chooser.summaryLabel()->text(), kConvertAudioSummary);
    clickItem(chooser, "Video to Audio");
    // A refused click leaves the summary of the last accepted project in place, although the list
    // selection has moved on.
    EXPECT_EQ(chooser.summaryLabel()->text(), kConvertAudioSummary);
    QTest::mouseClick(chooser.okButton(), Qt::LeftButton);
  });
  // Opening on "Convert Video", clicking "Video to Audio" and pressing OK on it give one refusal
  // each; "Convert Audio" adds none.
  EXPECT_EQ(prompts_.messages().size(), 3);
  EXPECT_EQ(currentFormName(main), "MainConverter");  // the last accepted caption
}

TEST_F(ChooserTest, MoreInfoOpensTheReferencePage) {
  core::RecordingUrlOpener opener;
  // The opener is a local object, so the previous one is put back before the test returns and the
  // global pointer never outlives it.
  core::UrlOpener* previous = core::installUrlOpener(&opener);
  MainForm& main = startMain();
  withChooser(main, [](FormNewProject& chooser) {
    // The first click uses the project preselected on opening, the second the one clicked in
    // between, so the order of the two addresses shows that the link follows the selection.
    QTest::mouseClick(chooser.moreInfoLabel(), Qt::LeftButton);
    clickItem(chooser, "Audio to CD");
    QTest::mouseClick(chooser.moreInfoLabel(), Qt::LeftButton);
    QTest::mouseClick(chooser.cancelButton(), Qt::LeftButton);
  });
  core::installUrlOpener(previous);
  EXPECT_EQ(opener.opened,
            (QList<QUrl>{QUrl("https://en.wikipedia.org/wiki/Video"), QUrl("https://en.wikipedia.org/wiki/Compact_disc")}));
}
