/*
 * Runs the file browser pane inside a real main window and checks its layout, splitter, view
 * styles, stored settings, closing rules and drag data. Starting the main window also loads the
 * pane, which openPane() then looks up by its form name. Switching to the ISO disc unloads the
 * pane and makes it save its folder and view style, and switching to the audio converter loads a
 * new one that reads them back. Stored values must therefore be set before the pane is loaded and
 * checked after the switch. Layout rules are in twips, while mouse positions and widget geometry
 * are in pixels.
 */
#include "switch_fixture.h"

#include "vantiro/core/twips.h"
#include "vantiro/forms/dropped_files.h"
#include "vantiro/shell/form_file_browser.h"
#include "vantiro/testing/blocking_folder.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace vantiro;
using namespace vantiro::shell;
using namespace vantiro::shell::testing;
using core::twipsToPixels;

namespace {

class BrowserTest : public SwitchTest {
 protected:
  // The main window with the video converter and the pane beside it.
  FormFileBrowser& openPane() {
    // main() dereferences this pointer, so a test must call openPane() before it uses main().
    main_ = &startMain();
    main_->show();
    auto* pane = forms::forms().findAs<FormFileBrowser>("FormFileBrowser");
    EXPECT_NE(pane, nullptr);
    return *pane;
  }
  MainForm& main() { return *main_; }

  // Buttons are found by the key in their action data and not by their caption. An unknown key
  // gives null.
  static QAction* paneButton(FormFileBrowser& pane, const char* key) {
    for (QAction* action : pane.toolbar()->actions()) {
      if (action->data().toString() == key) return action;
    }
    return nullptr;
  }

  // Gives the pane this inner size through its MDI frame, as a user would.
  static void resizePane(FormFileBrowser& pane, double widthTwips, double heightTwips) {
    const QSize wanted(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
    QWidget* frame = pane.parentWidget();
    // The frame grows by the difference between the wanted and the current pane size, so its
    // borders and title bar need not be known. If the pane is 80 pixels too narrow, the frame
    // becomes 80 wider.
    frame->resize(frame->size() + (wanted - pane.size()));
    ASSERT_EQ(pane.size(), wanted);
  }

  // Creates the folder in the sandbox if needed and returns its path with links resolved, so that
  // it can be compared with paths from the pane. It must be created first, because canonicalPath()
  // is empty for a folder that does not exist.
  static QString folder(const QString& name) {
    const QString path = QDir(vantiro::testing::sandboxPath()).filePath(name);
    QDir().mkpath(path);
    return QDir(path).canonicalPath();
  }

  MainForm* main_ = nullptr;
};

// Here x is relative to the widget and may lie far outside it, as in a real drag. sendEvent()
// delivers at once, so the effect can be checked on the next line.
void sendMouse(QWidget* widget, QEvent::Type type, int x) {
  QMouseEvent event(type, QPointF(x, 5), widget->mapToGlobal(QPointF(x, 5)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

TEST_F(BrowserTest, SizeControlsClampsTheSplitterAndLaysOutTreeAndList) {
  FormFileBrowser& pane = openPane();
  EXPECT_EQ(pane.windowTitle(), "Explorer");
  EXPECT_EQ(pane.toolbar()->actions().at(0)->text(), "Up One Level");
  EXPECT_EQ(pane.toolbar()->actions().at(1)->text(), "Change View");
  struct Case {
    double paneWidth;
    float x;
    float clamped;
  };
  // The splitter stays at least 1500 twips from either side: in a pane of 6000, 1000 becomes 1500
  // and 5000 becomes 4500. A pane of 2400 has no room for both limits and the right one wins, so
  // 2000 and 100 both end at 2400 - 1500 = 900.
  const Case cases[] = {{6000, 1000, 1500}, {6000, 3000, 3000}, {6000, 5000, 4500}, {2400, 2000, 900},
                        {2400, 100, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.paneWidth) + " / " + std::to_string(c.x));
    resizePane(pane, c.paneWidth, 4500);
    float x = c.x;
    // SizeControls() takes its argument by reference and writes the clamped position back, so the
    // checks below use the corrected x.
    pane.SizeControls(x);
    EXPECT_EQ(x, c.clamped);
    EXPECT_EQ(pane.tree()->geometry(), QRect(0, 30, twipsToPixels(x), twipsToPixels(4500 - 450)));
    // The list starts 40 twips after the splitter position and ends 100 before the pane's right
    // edge. With a width of 6000 and x = 3000 it starts at 3040 and is 2860 wide.
    EXPECT_EQ(pane.list()->geometry(), QRect(twipsToPixels(x + 40), 30, twipsToPixels(c.paneWidth - (x + 140)),
                                             twipsToPixels(4500 - 450)));
    EXPECT_EQ(pane.splitter()->x(), twipsToPixels(x));
  }
  // A resize puts the splitter back in the middle.
  resizePane(pane, 7200, 4500);
  // The previous row left the splitter at 900 twips, so 3600, half of 7200, shows that the resize
  // recentred it.
  EXPECT_EQ(pane.tree()->width(), twipsToPixels(3600));
}

TEST_F(BrowserTest, DraggingTheSplitterMovesTheGreyBarThenTheViews) {
  FormFileBrowser& pane = openPane();
  resizePane(pane, 6000, 4500);
  QWidget* splitter = pane.splitter();
  sendMouse(splitter, QEvent::MouseButtonPress, 0);
  EXPECT_TRUE(pane.splitterBar()->isVisibleTo(&pane));
  // Mouse positions are relative to the splitter, so subtracting its own x and another 50 points
  // to 50 pixels left of the pane. The bar stops at 500 twips, a wider range than the 1500 allowed
  // for the views.
  sendMouse(splitter, QEvent::MouseMove, -splitter->x() - 50);
  EXPECT_EQ(pane.splitterBar()->x(), twipsToPixels(500));
  EXPECT_EQ(pane.tree()->width(), twipsToPixels(3000));  // only the bar moves
  sendMouse(splitter, QEvent::MouseButtonRelease, -splitter->x() - 50);
  EXPECT_FALSE(pane.splitterBar()->isVisibleTo(&pane));
  // Releasing applies the stricter limit: the bar stood at 500 twips, but the tree becomes 1500
  // wide.
  EXPECT_EQ(pane.tree()->width(), twipsToPixels(1500));

  sendMouse(pane.splitter(), QEvent::MouseButtonPress, 0);
  // The second drag tests the right side. The bar stops at 6000 - 500 = 5500 twips, and after the
  // release the tree is 6000 - 1500 = 4500 wide.
  sendMouse(pane.splitter(), QEvent::MouseMove, 10000);
  EXPECT_EQ(pane.splitterBar()->x(), twipsToPixels(5500));
  sendMouse(pane.splitter(), QEvent::MouseButtonRelease, 10000);
  EXPECT_EQ(pane.tree()->width(), twipsToPixels(4500));
}

TEST_F(BrowserTest, ChangeViewStepsThroughTheStyles) {
  FormFileBrowser& pane = openPane();
  EXPECT_EQ(pane.listViewStyle(), 3);
  EXPECT_EQ(pane.viewStyleCode(), 3);
  // Each pair is the list's style and the code used for storing it. They differ only for style 4,
  // whose code is 1, and the fourth press returns to the starting style 3.
  const std::pair<int, int> steps[] = {{4, 1}, {0, 0}, {2, 2}, {3, 3}};
  for (const auto& [style, code] : steps) {
    paneButton(pane, "btnViews")->trigger();
    EXPECT_EQ(pane.listViewStyle(), style);
    EXPECT_EQ(pane.viewStyleCode(), code);
  }
  EXPECT_EQ(pane.list()->viewMode(), QListView::ListMode);
  paneButton(pane, "btnViews")->trigger();
  EXPECT_EQ(pane.list()->viewMode(), QListView::IconMode);
}

TEST_F(BrowserTest, StoredViewStyleIsMappedAndWrittenBack) {
  struct Case {
    const char* stored;
    int style;
    int code;
  };
  // A stored "7" shows that style and code are kept separately: the view falls back to style 3,
  // but 7 is written back unchanged. Text that is no number counts as 0, and a missing value as 3.
  const Case cases[] = {{"0", 0, 0}, {"1", 4, 1}, {"2", 2, 2}, {"3", 3, 3}, {"7", 3, 7}, {"abc", 0, 0}, {nullptr, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    // Both resets are needed for each row: the first removes the value the previous row wrote
    // back, the second its forms, so that a new pane reads the setting.
    vantiro::testing::resetSandbox();
    forms::forms().reset();
    // The value must be stored before openPane(), because the pane takes its style from the
    // settings when it loads.
    if (c.stored) store("Settings", "BrowserListViewStyle", c.stored);
    FormFileBrowser& pane = openPane();
    EXPECT_EQ(pane.listViewStyle(), c.style);
    EXPECT_EQ(pane.viewStyleCode(), c.code);
    main().showIsoDisc();  // no pane: it is unloaded
    EXPECT_EQ(stored("Settings", "BrowserListViewStyle"), QString::number(c.code));
  }
}

TEST_F(BrowserTest, LastFolderIsStoredAndReopened) {
  FormFileBrowser& pane = openPane();
  // Nothing is stored in the fresh sandbox, so the pane starts in the home folder.
  EXPECT_EQ(pane.currentFolder(), QDir::homePath());
  const QString music = folder("Music/Albums");
  pane.setCurrentFolder(music);
  EXPECT_EQ(pane.currentFolder(), music);
  paneButton(pane, "btnUpOneLevel")->trigger();
  EXPECT_EQ(pane.currentFolder(), folder("Music"));
  main().showIsoDisc();
  EXPECT_EQ(stored("Settings", "BrowserLastPath"), folder("Music"));

  main().showAudioConverter();
  // The switch to the ISO disc unloaded the first pane, so the old reference may not be used and
  // the new pane is looked up by name.
  auto* reopened = forms::forms().findAs<FormFileBrowser>("FormFileBrowser");
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->currentFolder(), folder("Music"));

  // A stored folder that is gone leaves the pane at the home folder.
  main().showIsoDisc();
  // folder() creates "gone" so that its real path can be resolved, and the next line removes it
  // again. The stored path therefore does not exist when the pane reads it.
  store("Settings", "BrowserLastPath", folder("gone") + "/deeper");
  QDir(folder("gone")).removeRecursively();
  main().showAudioConverter();
  EXPECT_EQ(forms::forms().findAs<FormFileBrowser>("FormFileBrowser")->currentFolder(), QDir::homePath());
}

TEST_F(BrowserTest, CloseIsRefusedWhileTheProjectMustStayButSettingsAreSaved) {
  FormFileBrowser& pane = openPane();
  pane.setCurrentFolder(folder("Videos"));
  // The current project form refuses to be unloaded, and the pane must then stay as well. It also
  // clears mdiUnloading, which ends the closing of the main window that the next line pretends is
  // under way.
  main().formShowing->mblnUnloadOk = false;
  main().mdiUnloading = true;
  EXPECT_FALSE(forms::forms().unload(&pane));
  EXPECT_EQ(forms::forms().find("FormFileBrowser"), &pane);
  EXPECT_FALSE(main().mdiUnloading);
  // The settings are written although the close was refused, so saving does not wait for the
  // outcome.
  EXPECT_EQ(stored("Settings", "BrowserLastPath"), folder("Videos"));
  EXPECT_EQ(stored("Settings", "BrowserListViewStyle"), "3");

  // No current project form: the pane closes and saves nothing.
  vantiro::testing::resetSandbox();
  // The flag is set back through the pointer before the pointer is cleared on the next line, so
  // the project form can be unloaded later.
  main().formShowing->mblnUnloadOk = true;
  main().formShowing = nullptr;
  main().mdiUnloading = true;
  EXPECT_TRUE(forms::forms().unload(&pane));
  // With no project form to object, the flag stays set and the main window may go on closing.
  EXPECT_TRUE(main().mdiUnloading);
  // The sandbox was emptied after the refused close, so a value found here could only come from
  // this second one.
  EXPECT_EQ(stored("Settings", "BrowserLastPath"), "<missing>");
}

// Files and folders leave the pane as a URI list the project forms decode
// back to the same paths; the pane itself never edits what it shows.
TEST_F(BrowserTest, DraggedFilesLeaveAsAUriListAndStayWhereTheyAre) {
  FormFileBrowser& pane = openPane();
  const QString dir = folder("drag");
  // In a URI "#" would start a fragment and "%" an escape, and the space and the accented letter
  // need encoding too. The path survives only if both sides encode and decode it properly.
  const QString file = dir + "/clip #1 été 100%.avi";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  folder("drag/sub folder");
  pane.setCurrentFolder(dir);
  auto* model = qobject_cast<QFileSystemModel*>(pane.list()->model());
  ASSERT_NE(model, nullptr);
  const QModelIndex fileIndex = model->index(file);
  const QModelIndex folderIndex = model->index(dir + "/sub folder");
  ASSERT_TRUE(fileIndex.isValid());
  EXPECT_TRUE(model->isReadOnly());
  EXPECT_TRUE(model->flags(fileIndex) & Qt::ItemIsDragEnabled);
  EXPECT_FALSE(model->flags(fileIndex) & Qt::ItemIsEditable);
  // Folders refuse drops, so dragging one entry onto another inside the pane cannot move files.
  EXPECT_FALSE(model->flags(folderIndex) & Qt::ItemIsDropEnabled);
  EXPECT_EQ(pane.list()->dragDropMode(), QAbstractItemView::DragOnly);
  EXPECT_EQ(pane.tree()->dragDropMode(), QAbstractItemView::DragOnly);

  // mimeData() returns a new object that belongs to the caller, hence the unique_ptr.
  std::unique_ptr<QMimeData> data(model->mimeData({fileIndex, folderIndex}));
  ASSERT_TRUE(data->hasFormat("text/uri-list"));
  EXPECT_EQ(forms::droppedFilePaths(*data), (QStringList{file, dir + "/sub folder"}));
  EXPECT_TRUE(QFile::exists(file));
}

// The pane shows a folder whose files stall whoever reads them (as /proc/kmsg
// does), with an icon and a type for each entry, without opening them.
TEST_F(BrowserTest, ListsAFolderThatStallsReadersWithoutOpeningItsFiles) {
  // The normal run hands over to a helper that repeats this test in a child process, and returns.
  // The lines below run only in that child, where a stalled read cannot hang the whole test
  // program.
  if (!vantiro::testing::inChildRun()) return vantiro::testing::expectChildListsBlockingFolder();
  const QString folder = QDir(vantiro::testing::blockingFolderOfChild()).canonicalPath();
  FormFileBrowser& pane = openPane();
  pane.setCurrentFolder(folder);
  ASSERT_EQ(pane.currentFolder(), folder);
  auto* model = qobject_cast<QFileSystemModel*>(pane.list()->model());
  ASSERT_NE(model, nullptr);
  // QFileSystemModel fills a folder in the background, so the row count is polled for up to 20
  // seconds. The loop below would otherwise pass without checking a single entry.
  const QModelIndex shown = pane.list()->rootIndex();
  // "sub", "notes" and "clip.avi"; the pipe and the terminal are not listed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(shown) == 3; }, 20000));
  for (int row = 0; row < model->rowCount(shown); ++row) {
    const QModelIndex entry = model->index(row, 0, shown);
    // Icon and type have to come from the name and the file's attributes, since looking into the
    // contents would stall.
    EXPECT_FALSE(model->data(entry, Qt::DecorationRole).isNull()) << model->fileName(entry).toStdString();
    EXPECT_FALSE(model->type(entry).isEmpty()) << model->fileName(entry).toStdString();
  }
  // The tree beside it holds the folder's sub-folder.
  EXPECT_TRUE(pane.tree()->model()->hasChildren(pane.tree()->currentIndex()));
}
