#include "vantiro/forms/file_icons.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/testing/blocking_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

using namespace vantiro::forms;
using vantiro::testing::BlockingFolder;
using vantiro::testing::blockingFolderOfChild;
using vantiro::testing::ChildEnd;
using vantiro::testing::expectChildListsBlockingFolder;
using vantiro::testing::inChildRun;
using vantiro::testing::runTestInChild;

namespace {

QString comment(const QString& mimeType) { return QMimeDatabase().mimeTypeForName(mimeType).comment(); }

// The parent's side of a test whose point is that even the folder's plain
// files stall whoever opens them, which needs fanotify's permission events.
void expectChildListsGuardedFolder() {
  if (!BlockingFolder().guardsFiles()) {
    GTEST_SKIP() << "fanotify permission events cannot be armed here (they need CAP_SYS_ADMIN), so opening a "
                    "plain file would not stall; FileIcons.TypeEveryEntryByItsNameAndKindAlone checks the same "
                    "without them";
  }
  expectChildListsBlockingFolder();
}

// The parent's side of the check that needs no privilege: the folder's pipe
// and terminal stall readers as before, its plain files open freely but hold
// what their names deny, and a pipe is named like a song.
void expectChildTypesMisleadingFolder() {
  BlockingFolder folder;
  folder.release();
  const QDir dir(folder.path());
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("song.mp3")).constData(), 0600), 0);
  QFile picture(dir.filePath("picture.mp3"));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  picture.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
  picture.close();
  QProcessEnvironment environment;
  environment.insert("VANTIRO_BLOCKING_FOLDER", folder.path());
  EXPECT_EQ(runTestInChild(environment, 60000), ChildEnd::Passed);
}

struct DialogCase {
  const char* name;
  int shownRows;  // at least: "sub", and the plain files where files are shown
  std::function<void()> open;
};

// Opens each file dialog and the folder picker on `folder` in turn and hands
// each to `look` while it is shown.
void inEveryDialog(const QString& folder, int plainFiles,
                   const std::function<void(const DialogCase&, QFileDialog&)>& look) {
  FileDialogRequest request;
  request.initialFolder = folder;
  const DialogCase cases[] = {
      {"open file", 1 + plainFiles, [&] { prompts().openFile(request); }},
      {"open files", 1 + plainFiles, [&] { prompts().openFiles(request); }},
      {"save file", 1 + plainFiles, [&] { prompts().saveFile(request); }},
      {"folder picker", 1, [&] { prompts().browseForFolder("Please Select a Folder", folder); }},
  };
  for (const DialogCase& c : cases) {
    bool looked = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << c.name;
      look(c, *dialog);
      looked = true;
      dialog->reject();
    });
    c.open();
    EXPECT_TRUE(looked) << c.name;
  }
}

}  // namespace

// Types come from names and kinds: a pipe or a terminal is named by its kind,
// a plain file by its name's ending, and nothing is opened to tell them.
TEST(FileIcons, TellEveryEntryOfAFolderThatStallsReadersByNameAndKind) {
  if (!inChildRun()) return expectChildListsGuardedFolder();
  const QDir folder(blockingFolderOfChild());
  struct Case {
    const char* name;
    QString type;
  };
  const Case cases[] = {{"pipe", comment("inode/fifo")},
                        {"terminal", comment("inode/chardevice")},
                        {"notes", comment("application/octet-stream")},
                        {"clip.avi", comment("video/x-msvideo")},
                        {"sub", QFileIconProvider().type(QFileInfo(folder.filePath("sub")))}};
  for (const Case& c : cases) {
    const QFileInfo entry(folder.filePath(c.name));
    ASSERT_TRUE(entry.exists() || entry.isSymLink()) << c.name;
    EXPECT_EQ(fileIcons().type(entry), c.type) << c.name;
    EXPECT_FALSE(fileIcons().icon(entry).isNull()) << c.name;
  }
  EXPECT_FALSE(fileIcons().iconForName("VIDEO_TS.VOB").isNull());
  EXPECT_FALSE(fileIcons().icon(QFileInfo(QDir::rootPath())).isNull());
}

// Every file dialog and the folder picker list the folder, and take what the
// user types into the name field, without opening its files: Qt's stock
// dialog reads a file's first bytes for its type, which never returns on
// /proc/kmsg and the like.
TEST(FileIcons, FileDialogsListAFolderThatStallsReadersWithoutOpeningItsFiles) {
  if (!inChildRun()) return expectChildListsGuardedFolder();
  const QString folder = blockingFolderOfChild();
  inEveryDialog(folder, 2, [&](const DialogCase& c, QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr) << c.name;
    const QModelIndex shown = model->index(folder);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(shown) >= c.shownRows; }, 20000)) << c.name;
    for (int row = 0; row < model->rowCount(shown); ++row) {
      EXPECT_FALSE(model->data(model->index(row, 0, shown), Qt::DecorationRole).isNull()) << c.name;
      EXPECT_FALSE(model->data(model->index(row, 2, shown)).toString().isEmpty()) << c.name;
    }
    // The user types a path; the dialog looks up each step of it.
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr) << c.name;
    name->clear();
    QTest::keyClicks(name, folder + "/notes");
    QCoreApplication::processEvents();
  });
}

// Without any privilege: a type comes from the entry's name and kind alone,
// whatever the file holds, and nothing is opened to tell it; a pipe named
// like a song is a pipe (opening it would never return). The file dialogs
// show the same types.
TEST(FileIcons, TypeEveryEntryByItsNameAndKindAlone) {
  if (!inChildRun()) return expectChildTypesMisleadingFolder();
  const QString folder = blockingFolderOfChild();
  struct Case {
    const char* name;
    QString type;
    bool listed;  // shown by the file dialogs, which list no pipes or devices
  };
  const Case cases[] = {{"song.mp3", comment("inode/fifo"), false},
                        {"pipe", comment("inode/fifo"), false},
                        {"terminal", comment("inode/chardevice"), false},
                        {"notes", comment("application/octet-stream"), true},  // holds text
                        {"picture.mp3", comment("audio/mpeg"), true},         // holds a PNG image
                        {"clip.avi", comment("video/x-msvideo"), true}};
  for (const Case& c : cases) {
    const QFileInfo entry(QDir(folder).filePath(c.name));
    EXPECT_EQ(fileIcons().type(entry).toStdString(), c.type.toStdString()) << c.name;
    EXPECT_FALSE(fileIcons().icon(entry).isNull()) << c.name;
  }
  inEveryDialog(folder, 3, [&](const DialogCase& dialogCase, QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr) << dialogCase.name;
    const QModelIndex shown = model->index(folder);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(shown) >= dialogCase.shownRows; }, 20000))
        << dialogCase.name;
    if (dialogCase.shownRows == 1) return;  // the folder picker shows folders only
    for (const Case& c : cases) {
      if (!c.listed) continue;
      const QModelIndex entry = model->index(QDir(folder).filePath(c.name), 2);
      EXPECT_EQ(model->data(entry).toString().toStdString(), c.type.toStdString())
          << dialogCase.name << ": " << c.name;
    }
  });
}
