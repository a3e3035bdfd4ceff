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

using namespace vantiro::forms;
using vantiro::testing::blockingFolderOfChild;
using vantiro::testing::expectChildListsBlockingFolder;
using vantiro::testing::inChildRun;

namespace {

QString comment(const QString& mimeType) { return QMimeDatabase().mimeTypeForName(mimeType).comment(); }

}  // namespace

// Types come from names and kinds: a pipe or a terminal is named by its kind,
// a plain file by its name's ending, and nothing is opened to tell them.
TEST(FileIcons, TellEveryEntryOfAFolderThatStallsReadersByNameAndKind) {
  if (!inChildRun()) return expectChildListsBlockingFolder();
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
  if (!inChildRun()) return expectChildListsBlockingFolder();
  const QString folder = blockingFolderOfChild();
  FileDialogRequest request;
  request.initialFolder = folder;
  struct Case {
    const char* name;
    int shownRows;  // "sub", and the two plain files where files are shown
    std::function<void()> open;
  };
  const Case cases[] = {
      {"open file", 3, [&] { prompts().openFile(request); }},
      {"open files", 3, [&] { prompts().openFiles(request); }},
      {"save file", 3, [&] { prompts().saveFile(request); }},
      {"folder picker", 1, [&] { prompts().browseForFolder("Please Select a Folder", folder); }},
  };
  for (const Case& c : cases) {
    bool listed = false;
    const auto look = [&](QFileDialog& dialog) {
      auto* model = dialog.findChild<QFileSystemModel*>();
      ASSERT_NE(model, nullptr) << c.name;
      const QModelIndex shown = model->index(folder);
      listed = QTest::qWaitFor([&] { return model->rowCount(shown) >= c.shownRows; }, 20000);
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
    };
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << c.name;
      look(*dialog);
      dialog->reject();
    });
    c.open();
    EXPECT_TRUE(listed) << c.name;
  }
}
