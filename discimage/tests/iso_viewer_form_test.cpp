// The ISO viewer form on a scripted engine: drops, the listing shown as tree
// and list, the space status, the burn of the dropped file and its refusals.
// Images are made at test time by xorriso and listed by the real lister.
#include "iso_viewer_fixture.h"

#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/dvd_engine_x_globals.h"

#include <QMimeData>
#include <QUrl>

namespace vantiro::discimage::testing {
namespace {

using dvdenginex::DataWriteRequest;
namespace MediaType = dvdenginex::MediaType;

// Drives the form through drops, clicks and burns. The images are real, while the drives and
// writes belong to the fake engine, whose recorded requests the burn tests read back.
class IsoViewerFormTest : public IsoViewerTest {
 protected:
  // docs/readme.txt 8192 B, docs/sub/half.bin 512 B, 2010/a|b "q".txt 511 B, top.iso 1 MiB.
  QString firstImage() {
    // The sizes and times sit on the edges of the display rules: 512 bytes round up to 1 KB and
    // 511 down to 0 KB, 18:05:00 becomes 06:05:00 PM and 00:30:09 becomes 12:30:09 AM.
    makeFile("one/docs/readme.txt", QByteArray(8192, 'r'));
    makeFile("one/docs/sub/half.bin", QByteArray(512, 'h'),
             QDateTime(QDate(2010, 1, 2), QTime(18, 5, 0), Qt::UTC));
    makeFile("one/2010/a|b \"q\".txt", QByteArray(511, 'a'),
             QDateTime(QDate(2010, 1, 2), QTime(0, 30, 9), Qt::UTC));
    makeFile("one/top.iso", QByteArray(1048576, 't'));
    return makeImage("one", "first.iso");
  }

  // Shares no folder with the first image, so anything left over from an earlier drop shows up in
  // the keys.
  QString secondImage() {
    makeFile("two/other/only.txt", "only");
    return makeImage("two", "second.iso");
  }

  // Plays a drag from outside: the enter event goes first, then the drop. sendEvent returns after
  // the handling, so the mime data may live on the stack. Pass a view's viewport as the target,
  // since that is the widget drops on a view arrive at.
  static void dropOn(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }
};

TEST_F(IsoViewerFormTest, ADropListsTheFirstFileAsFoldersAndFileRows) {
  const QString first = firstImage();
  const QString second = secondImage();
  FormIsoViewer* form = openReady();
  EXPECT_EQ(form->windowTitle(), "ISO Viewer - Drag an ISO file into this window");
  EXPECT_EQ(form->TagName, "iso_viewer");
  EXPECT_EQ(folderKeys(form), QStringList{"/"});
  EXPECT_EQ(form->tvwFolders->topLevelItem(0)->text(0), "ISO");
  EXPECT_EQ(form->txtVolIdentifier->text(), "ISO");

  // Three files in one drop: the first is listed and the other two pass without a message.
  dropOn(form->lvwImageFiles->viewport(), QStringList{first, second, makeFile("notes.txt")});
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
  EXPECT_EQ(form->isoFilePath(), first);
  EXPECT_EQ(folderKeys(form), (QStringList{"/", "/2010", "/docs", "/docs/sub"}));
  EXPECT_EQ(form->tvwFolders->topLevelItem(0)->text(0), "ISO");
  EXPECT_EQ(form->dataImage()->VolumeInfo().VolumeLabel, "ISO");
  // With the root selected the list holds the files directly in it; files in subfolders appear
  // once their folder is shown.
  EXPECT_EQ(rows(form), QStringList{"top.iso|1,024 KB|07/14/2009 06:26:14 AM"});
  showFolder(form, "/docs");
  EXPECT_EQ(rows(form), QStringList{"readme.txt|8 KB|07/14/2009 06:26:14 AM"});
  // The row's key is the bare path, without the date, time and size that the model's entry
  // carries.
  EXPECT_EQ(shell::CompilationView::keyOf(form->lvwImageFiles->topLevelItem(0)), "/docs/readme.txt");
  showFolder(form, "/docs/sub");
  EXPECT_EQ(rows(form), QStringList{"half.bin|1 KB|01/02/2010 06:05:00 PM"});
  // A top-level folder named like a number and a name holding "|" and quotes.
  showFolder(form, "/2010");
  EXPECT_EQ(rows(form), QStringList{"a|b \"q\".txt|0 KB|01/02/2010 12:30:09 AM"});
  EXPECT_FALSE(form->lvwImageFiles->topLevelItem(0)->icon(0).isNull());

  EXPECT_EQ(shell.statusText(), "Ready");
  EXPECT_TRUE(form->isDiscReady());
  ASSERT_FALSE(shell.capacityCalls.empty());
  // The first value stays 0 although the listed files come to more than 1 MB: the entries are for
  // display and do not count as data to burn.
  EXPECT_EQ(shell.capacityCalls.back(), std::make_pair(0, std::uint32_t{0xC000}));
  // The path is still known after the listing, but the file behind it has been removed.
  EXPECT_FALSE(form->listFilePath().isEmpty());
  EXPECT_FALSE(QFile::exists(form->listFilePath()));

  // A second drop, on the tree, replaces the whole display and the file.
  dropOn(form->tvwFolders->viewport(), QStringList{second});
  EXPECT_EQ(form->isoFilePath(), second);
  EXPECT_EQ(folderKeys(form), (QStringList{"/", "/other"}));
  EXPECT_EQ(entries(form), (QStringList{"/other", "/other/only.txt | 2009-07-14 | 06:26:14 | 4"}));
}

TEST_F(IsoViewerFormTest, DropsWhileLoadingOrDuringAListingAreIgnored) {
  const QString first = firstImage();
  const QString second = secondImage();
  FormIsoViewer* form = open();
  // The form is open but TimerInit_Timer has not run, so the drop leaves neither a file path nor a
  // data image behind.
  form->addDroppedFiles({first});
  EXPECT_TRUE(form->isoFilePath().isEmpty());
  EXPECT_EQ(form->dataImage(), nullptr);

  form->TimerInit_Timer();
  // The tree's FolderAdded handler pumps messages: a drop or Remove All arriving then waits for nobody.
  int pumped = 0;
  // Re-enters the form from within its own listing. The handler acts on the first folder and
  // merely counts the later ones. Were the inner drop or RemoveAll obeyed, the second image or an
  // empty tree would show up in the checks below.
  QObject::connect(form->DVDEngineX1, &dvdenginex::DVDEngineX::FolderAdded, form, [&] {
    if (pumped++ > 0) return;
    EXPECT_TRUE(form->isListing());
    form->addDroppedFiles({second});
    form->RemoveAll();
  });
  form->addDroppedFiles({first});
  // Proves that the handler ran; without a FolderAdded signal the checks inside it would be passed
  // over silently.
  EXPECT_GT(pumped, 0);
  EXPECT_FALSE(form->isListing());
  EXPECT_EQ(form->isoFilePath(), first);
  EXPECT_EQ(folderKeys(form), (QStringList{"/", "/2010", "/docs", "/docs/sub"}));

  // Afterwards Remove All empties the display and keeps the file for the burn.
  form->RemoveAll();
  EXPECT_EQ(folderKeys(form), QStringList{"/"});
  EXPECT_TRUE(form->dataImage()->items().isEmpty());
  EXPECT_EQ(form->isoFilePath(), first);
}

TEST_F(IsoViewerFormTest, NoContextMenuAndNoLabelEditing) {
  FormIsoViewer* form = openReady();
  form->addDroppedFiles({firstImage()});
  // The form has to be visible for the clicks and keys below to meet laid-out items.
  form->show();
  QTest::mouseClick(form->lvwImageFiles->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseClick(form->tvwFolders->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_TRUE(shell.editMenuPopups.empty());

  QTreeWidgetItem* node = form->tvwFolders->itemByKey("/docs");
  ASSERT_NE(node, nullptr);
  form->tvwFolders->setCurrentItem(node);
  form->tvwFolders->setFocus();
  // F2 and a double click are the usual ways to start editing an item in a Qt view, so both are
  // tried on a selected, focused node.
  QTest::keyClick(form->tvwFolders, Qt::Key_F2);
  QTest::mouseDClick(form->tvwFolders->viewport(), Qt::LeftButton, {}, form->tvwFolders->visualItemRect(node).center());
  // An open item editor would be a line edit inside the viewport. The loop also passes when there
  // is none at all.
  for (QLineEdit* editor : form->tvwFolders->viewport()->findChildren<QLineEdit*>()) EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(form->lvwImageFiles->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Burns the same image under two opposite sets of options and compares the request the engine
// received. DAO and Test Burn must come through; the other three options must not.
TEST_F(IsoViewerFormTest, BurnWritesTheDroppedFileWithTheViewersSettings) {
  struct Case {
    bool dao;
    bool testBurn;
    bool otherOptions;  // AutoVerify, Cache and Finalize: no effect on the viewer
    bool removeAllFirst;
    long writeMode;
  };
  // The first case has DAO on and expects write mode 248, the second has it off and expects 2. The
  // second also empties the view before the burn.
  const Case cases[] = {
      {true, true, true, false, 248},
      {false, false, false, true, 2},
  };
  const QString image = firstImage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writeMode);
    setOption("Test Burn", c.testBurn);
    setOption("AutoVerify", c.otherOptions);
    setOption("Cache", c.otherOptions);
    setOption("Finalize", c.otherOptions);
    shell.isDao = c.dao;
    // Options and DAO are set before the form opens, and the form is unloaded at the end of the
    // round, so each case starts with a form and a fake engine of its own.
    FormIsoViewer* form = openReady();
    form->addDroppedFiles({image});
    // Remove All empties the view; the burn still writes the last dropped file.
    if (c.removeAllFirst) form->RemoveAll();
    form->burnDisc();
    ASSERT_TRUE(waitForJobEnd(form));
    // Asserted before the element is read, since index 0 of an empty list would be out of bounds.
    ASSERT_EQ(fake()->dataWrites().size(), 1);
    const DataWriteRequest write = fake()->dataWrites()[0];
    EXPECT_EQ(write.target, DataWriteRequest::Target::ImageFileToDisc);
    EXPECT_EQ(write.path, image);
    EXPECT_EQ(write.settings.ImageSettingB, 1);
    EXPECT_EQ(write.settings.WriteSpeed, form->cboWriteSpeed->currentData().toLongLong());
    // Verify and cache stay off and Finalize stays on in both cases, whatever otherOptions says.
    EXPECT_FALSE(write.settings.AutoVerify);
    EXPECT_FALSE(write.settings.UseCache);
    EXPECT_EQ(write.settings.TestWrite, c.testBurn);
    EXPECT_TRUE(write.settings.Finalize);
    EXPECT_TRUE(write.settings.OptionalWriteFeature);
    EXPECT_EQ(write.settings.WriteMode, c.writeMode);
    EXPECT_EQ(shell.statusText(), "Burning is Complete!");
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
    forms::forms().unload(form);
  }
}

// Each refusal gives exactly one message, sends no write to the engine, and leaves the main window
// visible with no status dialog behind.
TEST_F(IsoViewerFormTest, BurnRefusals) {
  struct Case {
    const char* name;
    FakeMedium medium;
    bool drop;
    QString message;
  };
  const Case cases[] = {
      // Nothing dropped: the engine refuses the empty path after the status dialog came up.
      {"no drop", FakeMedium{}, false, "Disc Write could not be started."},
      // The display model weighs nothing; the image file does not fit.
      {"too large", FakeMedium::blank(MediaType::CdR, 100), true, "Free Space on the loaded disc is 0.20 MB\nThis data image requires "},
      {"no disc", FakeMedium::none(), true, "Please wait... the disc is not loaded yet or there is no disc in the drive."},
  };
  // The image holds a file of 1 MiB, so it cannot fit the small medium of the second case.
  const QString image = firstImage();
  const QString needed = shell::FormatBytesAsMB(static_cast<double>(QFileInfo(image).size())) + " of Free Space!";
  // If both sizes read the same, the message could swap free and needed space without the test
  // noticing.
  ASSERT_NE(needed, "0.20 MB of Free Space!");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    FormIsoViewer* form = openReady([&](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("D", "Recorder", c.medium)); });
    if (c.drop) form->addDroppedFiles({image});
    form->burnDisc();
    // The result is not checked here, because a refused burn may have no job to end; the checks
    // below decide.
    waitForJobEnd(form);
    // A message ending in a space is unfinished and gets the needed size appended. In the table
    // that is the "too large" one, whose size is known only once the image exists.
    EXPECT_EQ(prompts.messages(), QStringList{c.message.endsWith(' ') ? c.message + needed : c.message});
    EXPECT_TRUE(fake()->dataWrites().isEmpty());
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
    forms::forms().unload(form);
  }
}

TEST_F(IsoViewerFormTest, ADriveChangeRefreshesTheListAndTheReadiness) {
  FormIsoViewer* form = openReady([](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::recorder("D", "Loaded"));
    f.addDrive(FakeDrive::recorder("E", "Empty", FakeMedium::none()));
  });
  form->addDroppedFiles({firstImage()});
  ASSERT_TRUE(form->isDiscReady());
  showFolder(form, "/docs");
  // Emptied by hand so that the rows found after the drive change prove a refill and are not left
  // over. The capacity calls are cleared for the same reason.
  form->lvwImageFiles->clear();
  shell.capacityCalls.clear();

  form->cboDevices->setCurrentIndex(1);
  // setCurrentIndex alone does not emit activated, which Qt sends for a choice by the user, so the
  // test emits it.
  emit form->cboDevices->activated(1);
  EXPECT_FALSE(form->isDiscReady());
  // The empty drive changes the readiness of the disc, not the status text, and the listing stays
  // on show.
  EXPECT_EQ(shell.statusText(), "Ready");
  EXPECT_EQ(rows(form), QStringList{"readme.txt|8 KB|07/14/2009 06:26:14 AM"});
  ASSERT_FALSE(shell.capacityCalls.empty());
  EXPECT_EQ(shell.capacityCalls.back(), std::make_pair(0, std::uint32_t{0xC000}));

  form->cboDevices->setCurrentIndex(0);
  emit form->cboDevices->activated(0);
  EXPECT_TRUE(form->isDiscReady());
}

TEST_F(IsoViewerFormTest, OnlyTheBootOptionsArePendingAndTheIsoTestLooksAtTheEnding) {
  // Opened without the timer step so that both flags are set before TimerInit_Timer runs.
  FormIsoViewer* form = open();
  form->setShowOpenIso(true);
  form->setShowBurnIso(true);
  form->TimerInit_Timer();
  EXPECT_EQ(prompts.records().size(), 0u);  // no file dialog came up
  // The test looks at the last letters, ignoring case: "iso" passes without a dot, while a.iso.txt
  // fails.
  const std::pair<const char*, bool> names[] = {{"a.iso", true}, {"B.ISO", true}, {"iso", true},
                                                {"a.img", false}, {"", false}, {"a.iso.txt", false}};
  for (const auto& [name, iso] : names) EXPECT_EQ(FormIsoViewer::isIsoFile(name), iso) << name;
}

}  // namespace
}  // namespace vantiro::discimage::testing
