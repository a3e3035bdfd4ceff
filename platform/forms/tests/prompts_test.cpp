#include "vantiro/forms/prompts.h"
#include "vantiro/forms/recording_prompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using namespace vantiro::forms;

TEST(Prompts, RecordingFakeAnswersFromItsScriptAndRecordsEveryRequest) {
  RecordingPrompts fake;
  {
    ScopedPrompts scoped(fake);
    EXPECT_EQ(&prompts(), &fake);
    fake.answerNext(MsgAnswer::No);
    EXPECT_EQ(prompts().messageBox("Overwrite?", MsgButtons::YesNo, MsgIcon::Question), MsgAnswer::No);
    // Unscripted boxes answer with their first button.
    EXPECT_EQ(prompts().messageBox("Done"), MsgAnswer::Ok);
    EXPECT_EQ(prompts().messageBox("Retry?", MsgButtons::AbortRetryIgnore), MsgAnswer::Abort);
    EXPECT_EQ(prompts().messageBox("Go on?", MsgButtons::YesNoCancel), MsgAnswer::Yes);

    fake.chooseNextFile("/media/a.iso");
    fake.cancelNextFile();
    fake.chooseNextFiles({"/m/1.avi", "/m/2.avi"});
    const FileDialogRequest open{"Open ISO File", "ISO file (*.iso)|*.iso", 1, "/media", "MyIso.iso"};
    EXPECT_EQ(prompts().openFile(open), QString("/media/a.iso"));
    EXPECT_EQ(prompts().saveFile(open), std::nullopt);
    EXPECT_EQ(prompts().openFiles(open), (QStringList{"/m/1.avi", "/m/2.avi"}));
    EXPECT_TRUE(prompts().openFiles(open).isEmpty());  // unscripted: cancelled

    fake.chooseNextFolder("/out");
    EXPECT_EQ(prompts().browseForFolder("Select Folder", "/home"), QString("/out"));
    EXPECT_EQ(prompts().browseForFolder("Select Folder", "/home"), std::nullopt);
  }
  EXPECT_NE(&prompts(), &fake);

  EXPECT_EQ(fake.messages(), (QStringList{"Overwrite?", "Done", "Retry?", "Go on?"}));
  ASSERT_EQ(fake.records().size(), 10u);
  EXPECT_EQ(fake.records()[0].message.icon, MsgIcon::Question);
  EXPECT_EQ(fake.records()[4].kind, RecordingPrompts::Kind::OpenFile);
  EXPECT_EQ(fake.records()[4].file.fileName, "MyIso.iso");
  EXPECT_EQ(fake.records()[5].kind, RecordingPrompts::Kind::SaveFile);
  EXPECT_EQ(fake.records()[8].kind, RecordingPrompts::Kind::Folder);
  EXPECT_EQ(fake.records()[8].file.initialFolder, "/home");
}

TEST(Prompts, PipeFiltersBecomeQtFilters) {
  struct Case { const char* pipe; QStringList qt; };
  const Case cases[] = {
      {"ISO file (*.iso)|*.iso", {"ISO file (*.iso)"}},
      {"Video Files|*.avi;*.mpg|All Files (*.*)|*.*", {"Video Files (*.avi *.mpg)", "All Files (*.*)"}},
      {"Images|*.img|dangling", {"Images (*.img)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(qtFileFilters(c.pipe), c.qt) << c.pipe;
}

TEST(Prompts, RealMessageBoxShowsTheTextAndReturnsThePressedButton) {
  QString seenText, seenTitle;
  int buttons = 0;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seenText = box->text();
    seenTitle = box->windowTitle();
    buttons = static_cast<int>(box->buttons().size());
    box->button(QMessageBox::No)->click();
  });
  QApplication::setApplicationName("Vantiro Video Converter");
  EXPECT_EQ(prompts().messageBox("Keep going?", MsgButtons::YesNoCancel, MsgIcon::Question), MsgAnswer::No);
  EXPECT_EQ(seenText, "Keep going?");
  EXPECT_EQ(seenTitle, "Vantiro Video Converter");
  EXPECT_EQ(buttons, 3);
}
