#include "vantiro/forms/prompts.h"

#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/form_widget.h"
#include "vantiro/forms/recording_prompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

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

// A text quoting long names (a path has no blank to wrap at) still gives a
// box no wider than the screen, and all of the text can be read in it.
TEST(Prompts, ABoxQuotingLongNamesFitsTheScreen) {
  const QString path = "/home/user/Music/" + QString(235, 'y') + ".wav";
  const QString unbroken = QString(1200, 'z');
  for (const QString& text : {"These files were not converted:\n" + path + " - " + path + " cannot be written\n" + path +
                                  " - the job was cancelled",
                              unbroken, QString::fromUtf8("\xe6\xbc\xa2").repeated(300)}) {
    int width = -1;
    int available = 0;
    QString shown;
    bool clipped = true;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      width = box->frameGeometry().width();
      available = box->screen()->availableGeometry().width();
      const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
      ASSERT_NE(label, nullptr);
      shown = label->text();
      clipped = label->minimumSizeHint().width() > label->width();
      box->button(QMessageBox::Ok)->click();
    });
    prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Information);
    EXPECT_GT(width, 0);
    EXPECT_LE(width, available);
    EXPECT_FALSE(clipped) << "the text is cut off at the box's edge";
    EXPECT_EQ(shown.remove(QChar(0x200b)), text) << "nothing of the text is left out";
  }
}

namespace {

// Shows `text` in a real box and, while the box's own event loop runs, lets
// `act` work on the box through its window as the window system would.
// Returns the text the box showed.
QString showBox(const QString& text, const std::function<void(QMessageBox*, QLabel*)>& act) {
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    shown = label->text();
    act(box, label);
    // Closed once what was sent has been handled.
    QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
  });
  prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Information, "Information");
  return shown;
}

void pressCtrlC(QMessageBox* box) { QTest::keyClick(box->windowHandle(), Qt::Key_C, Qt::ControlModifier); }

const QString kLongPath = "/home/user/Videos/" + QString(300, 'v') + "/work";

}  // namespace

// The program's texts ask the user to press Ctrl+C to copy a message: the box
// copies its text exactly as given, without the marks it wraps long names at.
TEST(Prompts, CtrlCCopiesTheBoxTextWithoutItsBreakMarks) {
  struct Case {
    const char* name;
    QString text;
    bool marked;  // the box wraps it at marks of its own
  };
  const Case cases[] = {
      {"short", "Please add a Video file first - Thank you", false},
      {"long path",
       "Cannot write to " + kLongPath +
           " - Please check the free space on your hard drive - To copy this message press Ctrl - C",
       true},
      {"lines", "These files were not converted:\n/m/a.wav - cannot be written\n/m/b.wav - the job was cancelled",
       false},
  };
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (const Case& c : cases) {
    clipboard->setText("nothing copied");
    const QString shown = showBox(c.text, [](QMessageBox* box, QLabel*) { pressCtrlC(box); });
    EXPECT_EQ(shown.contains(QChar(0x200b)), c.marked) << c.name;
    EXPECT_EQ(clipboard->text(), c.text) << c.name;
  }
}

// Where the style lets the user select in the box's text, Ctrl+C copies the
// selection, also without the marks.
TEST(Prompts, CtrlCCopiesASelectionInTheBoxTextWithoutItsBreakMarks) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText("nothing copied");
  showBox("Cannot write to " + kLongPath + " - the disk is full", [](QMessageBox* box, QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QString shown = label->text();
    const qsizetype from = shown.indexOf('/');
    const qsizetype to = shown.indexOf(" - ");
    label->setSelection(static_cast<int>(from), static_cast<int>(to - from));
    label->setFocus();
    ASSERT_TRUE(label->hasSelectedText());
    pressCtrlC(box);
  });
  EXPECT_EQ(clipboard->text(), kLongPath);
}

namespace {

// Answers the prompt the program is waiting in, but only once the window that
// was active when it opened has really been deleted, so the prompt's own event
// loop is the one that ran the deferred delete.
void answerOnceGone(QPointer<QWidget> goingAway, std::function<void(QWidget*)> answer) {
  QTimer::singleShot(0, [goingAway, answer] {
    QWidget* prompt = QApplication::activeModalWidget();
    if (goingAway || !prompt) {
      answerOnceGone(goingAway, answer);
      return;
    }
    answer(prompt);
  });
}

void acceptFileDialog(QWidget* prompt, const QString& path) {
  auto* dialog = qobject_cast<QFileDialog*>(prompt);
  ASSERT_NE(dialog, nullptr);
  dialog->selectFile(path);
  static_cast<QDialog*>(dialog)->accept();  // through the dialog: validates as the Open button does
}

}  // namespace

// A prompt opened while the active window is being unloaded (the status dialog
// a Cancel has just sent away) must outlive that window and give its answer.
TEST(Prompts, RealPromptsOutliveTheActiveWindowUnloadedUnderThem) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString existing = folder.filePath("song.wav");
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString saved = folder.filePath("out.iso");

  struct Case {
    const char* name;
    std::function<void(QWidget*)> answer;
    std::function<QString()> ask;
    QString expected;
  };
  const Case cases[] = {
      {"message box",
       [](QWidget* prompt) { qobject_cast<QMessageBox*>(prompt)->button(QMessageBox::Retry)->click(); },
       [] {
         return QString::number(static_cast<int>(
             prompts().messageBox("These files were not converted:", MsgButtons::RetryCancel)));
       },
       QString::number(static_cast<int>(MsgAnswer::Retry))},
      {"open file", [&](QWidget* prompt) { acceptFileDialog(prompt, existing); },
       [&] { return prompts().openFile({"Open", "Audio (*.wav)|*.wav", 1, folder.path(), {}}).value_or("none"); },
       existing},
      {"open files", [&](QWidget* prompt) { acceptFileDialog(prompt, existing); },
       [&] { return prompts().openFiles({"Add", "Audio (*.wav)|*.wav", 1, folder.path(), {}}).join(','); },
       existing},
      {"save file", [&](QWidget* prompt) { acceptFileDialog(prompt, saved); },
       [&] { return prompts().saveFile({"Save", "ISO file (*.iso)|*.iso", 1, folder.path(), {}}).value_or("none"); },
       saved},
      {"folder", [&](QWidget* prompt) { acceptFileDialog(prompt, folder.path()); },
       [&] { return prompts().browseForFolder("Select a Folder", folder.path()).value_or("none"); },
       folder.path()},
  };

  forms().reset();
  forms().registerForm("Main", [] { return new FormWidget; });
  forms().registerForm("Status", [] { return new FormDialog; });
  QWidget* mainWindow = forms().load("Main")->widget();
  mainWindow->show();
  for (const Case& c : cases) {
    Form* status = forms().load("Status");
    ASSERT_NE(status, nullptr);
    status->widget()->show();
    QApplication::setActiveWindow(status->widget());
    ASSERT_EQ(QApplication::activeWindow(), status->widget()) << c.name;

    QPointer<QWidget> goingAway = status->widget();
    ASSERT_TRUE(forms().unload(status));
    // Under X the focus moves only when the server says so: the hidden
    // window is still the active one when the prompt opens.
    QApplication::setActiveWindow(goingAway);
    QWindow* openedOver = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    answerOnceGone(goingAway, [&](QWidget* prompt) {
      openedOver = prompt->windowHandle()->transientParent();
      modality = prompt->windowModality();
      c.answer(prompt);
    });
    EXPECT_EQ(c.ask(), c.expected) << c.name;
    // It opened over the window that stays, and kept every other window out.
    EXPECT_EQ(openedOver, mainWindow->windowHandle()) << c.name;
    EXPECT_EQ(modality, Qt::ApplicationModal) << c.name;
    EXPECT_TRUE(goingAway.isNull()) << c.name;
  }
  delete mainWindow;
  forms().reset();
}

// A dialog that names no folder opens in the user's home folder, not in the
// folder the program was started from.
TEST(Prompts, FileDialogsWithoutAFolderStartAtHome) {
  EXPECT_EQ(startFolder(QString()), QDir::homePath());
  EXPECT_EQ(startFolder("/srv/media"), "/srv/media");

  QTemporaryDir working;
  const QString before = QDir::currentPath();
  QDir::setCurrent(working.path());
  QString opened;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    opened = dialog->directory().absolutePath();
    dialog->reject();
  });
  FileDialogRequest request;
  request.filter = "Bin/Cue Files(*.cue)|*.cue";
  EXPECT_EQ(prompts().openFile(request), std::nullopt);
  QDir::setCurrent(before);
  EXPECT_EQ(QDir(opened).canonicalPath(), QDir(QDir::homePath()).canonicalPath());
}
