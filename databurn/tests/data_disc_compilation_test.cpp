// The compilation of the data disc form: tree and list from the engine's
// events, drops with unique names, editing, the space status and the meter.
#include "data_burner_fixture.h"

#include "vantiro/dvdenginex/engine_codes.h"

#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantiro::databurn::testing {
namespace {

using shell::CompilationView;
using shell::DataBurnerForm;

class DataDiscCompilationTest : public DataBurnerTest {
 protected:
  // The keys are image paths in the order of the tree, a parent before its children, so one
  // comparison checks both the nesting and the names.
  QStringList folderKeys(const FormDataDvdBurner* form) const {
    QStringList keys;
    for (QTreeWidgetItem* node : form->tvwFolders->allItems()) keys.append(CompilationView::keyOf(node));
    return keys;
  }

  void select(FormDataDvdBurner* form, const QString& key) {
    form->tvwFolders->setCurrentItem(form->tvwFolders->itemByKey(key));
  }

  // Sends the events straight to the widget. sendEvent returns only after they are handled, so the
  // mime data can live on the stack. An empty path list still makes a drop, just one without
  // files.
  void dropOn(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    // A drop goes where the drag entered.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }
};

TEST_F(DataDiscCompilationTest, TreeIsKeyedByImagePathsAndItsRootShowsTheLabel) {
  FormDataDvdBurner* form = openReady();
  EXPECT_EQ(folderKeys(form), QStringList{"/"});
  EXPECT_EQ(form->tvwFolders->topLevelItem(0)->text(0), "New Disc");
  EXPECT_EQ(form->txtVolIdentifier->text(), "New Disc");
  EXPECT_EQ(form->txtVolIdentifier->maxLength(), 32);

  makeFile("photos/2009/a.jpg");
  makeFile("photos/b.jpg");
  form->addDroppedFiles({QDir(work).filePath("photos")});
  EXPECT_EQ(folderKeys(form), (QStringList{"/", "/photos", "/photos/2009"}));

  form->txtVolIdentifier->setText("Holiday");
  EXPECT_EQ(form->tvwFolders->topLevelItem(0)->text(0), "Holiday");
  EXPECT_EQ(form->dataImage()->VolumeInfo().VolumeLabel, "New Disc") << "the label goes to the image when written";

  // A rename of a folder re-keys its node and those below it.
  select(form, "/photos");
  form->tvwFolders->startLabelEdit(form->tvwFolders->itemByKey("/photos"));
  // Emits the signal the view gives at the end of an edit, so the form's handler runs without any
  // typing into the editor.
  emit form->tvwFolders->labelEdited(form->tvwFolders->itemByKey("/photos"), "Pictures");
  EXPECT_EQ(folderKeys(form), (QStringList{"/", "/Pictures", "/Pictures/2009"}));
  EXPECT_EQ(form->tvwFolders->itemByKey("/Pictures")->text(0), "Pictures");

  form->RemoveAll();
  EXPECT_EQ(folderKeys(form), QStringList{"/"});
  EXPECT_EQ(form->tvwFolders->topLevelItem(0)->text(0), "New Disc");
  // The first call on record dates from before any file was dropped: an empty compilation shows 0
  // percent.
  EXPECT_EQ(shell.capacityCalls.front(), std::make_pair(0, std::uint32_t{0xC000}));
}

TEST_F(DataDiscCompilationTest, FileListShowsNameSizeAndDateOfTheSelectedFolder) {
  FormDataDvdBurner* form = openReady();
  // 1536 * 1024 + 512 bytes are 1536.5 KB, which the list shows as 1,537 KB, while the 10 bytes of
  // the other file show as 0 KB. Sizes are thus rounded to the nearest KB, not up, and this half
  // goes upwards.
  const QString big = makeFile("big.bin", QByteArray(1536 * 1024 + 512, 'x'));
  const QString small = makeFile("small.txt", "0123456789");
  for (const auto& [path, when] : {std::pair{big, QDateTime(QDate(2009, 5, 17), QTime(14, 3, 59))},
                                   std::pair{small, QDateTime(QDate(2010, 1, 2), QTime(0, 5, 6))}}) {
    QFile file(path);
    // Setting a file's time needs an open file, and ReadWrite keeps the contents where WriteOnly
    // would cut the file to nothing and spoil the sizes.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
  }
  form->addDroppedFiles({big, small});
  ASSERT_EQ(form->lvwImageFiles->topLevelItemCount(), 2);
  EXPECT_EQ(rowTexts(form->lvwImageFiles, 0), (QStringList{"big.bin", "small.txt"}));
  EXPECT_EQ(rowTexts(form->lvwImageFiles, 1), (QStringList{"1,537 KB", "0 KB"}));
  // Covers both sides of the twelve-hour clock: 14:03:59 becomes 02:03:59 PM, and 00:05:06 becomes
  // 12:05:06 AM.
  EXPECT_EQ(rowTexts(form->lvwImageFiles, 2), (QStringList{"05/17/2009 02:03:59 PM", "01/02/2010 12:05:06 AM"}));
  EXPECT_EQ(CompilationView::keyOf(form->lvwImageFiles->topLevelItem(0)), "/big.bin");
  EXPECT_FALSE(form->lvwImageFiles->topLevelItem(0)->icon(0).isNull());
  QStringList headers;
  for (int c = 0; c < 3; ++c) headers.append(form->lvwImageFiles->headerItem()->text(c));
  EXPECT_EQ(headers, (QStringList{"Name", "Size", "Date Modified"}));
}

// Names clash when they differ only in letter case. The newcomer keeps its own spelling and gets
// the time after its extension; if that name is taken as well, a counter follows, here -2. The
// fixed clock puts all drops into the same second, which forces the counter.
TEST_F(DataDiscCompilationTest, ClashingNamesGetTheTimeSuffixWithinTheTargetFolderOnly) {
  FormDataDvdBurner* form = openReady();
  const QString lower = makeFile("one/report.doc");
  const QString upper = makeFile("two/REPORT.DOC");
  const QString third = makeFile("three/Report.doc");
  makeFile("docs/a.txt");
  makeFile("other/docs/b.txt");

  form->addDroppedFiles({lower});
  form->addDroppedFiles({upper});
  form->addDroppedFiles({third});  // the same second: the suffixed name clashes too
  EXPECT_EQ(entries(form), (QStringList{"/report.doc 4", "/REPORT.DOC-05-17-2009-14-03-59 4",
                                        "/Report.doc-05-17-2009-14-03-59-2 4"}));

  // A folder under the root and a folder of that name dropped into a subfolder.
  form->addDroppedFiles({QDir(work).filePath("docs")});
  form->newFolder();
  select(form, "/New Folder");
  // Drops go into the selected folder, so this docs is compared with the contents of /New Folder
  // and not with the /docs under the root.
  form->addDroppedFiles({QDir(work).filePath("other/docs")});
  EXPECT_TRUE(form->tvwFolders->itemByKey("/New Folder/docs") != nullptr) << "no clash inside the target";

  // A folder of an existing folder's name in the same target.
  select(form, "/");
  form->addDroppedFiles({QDir(work).filePath("other/docs")});
  EXPECT_TRUE(form->tvwFolders->itemByKey("/docs-05-17-2009-14-03-59") != nullptr);
}

// Before the drive initialisation there is no data image, and a drop is ignored rather than kept
// for later. The same file dropped again afterwards arrives as /a.txt without a time suffix, which
// shows that the first drop left nothing behind.
TEST_F(DataDiscCompilationTest, DropsReachBothViewsOnlyOnceTheDrivesAreKnown) {
  FormDataDvdBurner* form = open();
  const QString a = makeFile("a.txt");
  dropOn(form->tvwFolders->viewport(), {a});
  EXPECT_EQ(form->dataImage(), nullptr);
  form->TimerInit_Timer();
  dropOn(form->tvwFolders->viewport(), {a});
  dropOn(form->lvwImageFiles->viewport(), {makeFile("b.txt")});
  EXPECT_EQ(entries(form), (QStringList{"/a.txt 4", "/b.txt 4"}));
  dropOn(form->lvwImageFiles->viewport(), {});
  EXPECT_EQ(entries(form).size(), 2);
}

// Refused items do not stop the rest of the drop: the plain file and the tree still go in, and the
// tree loses only the FIFO inside it. One information message covers all the refusals, including
// the one found below a dropped folder.
TEST_F(DataDiscCompilationTest, DevicesFifosSocketsLinkLoopsAndTheRootAreNeverAddedAndAreNamedOnce) {
  FormDataDvdBurner* form = openReady();
  const QString fifo = QDir(work).filePath("pipe");
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString loop = QDir(work).filePath("loop");
  // A link that points to itself can never be resolved to a file.
  ASSERT_EQ(symlink(loop.toLocal8Bit().constData(), loop.toLocal8Bit().constData()), 0);
  makeFile("tree/keep.txt");
  const QString innerFifo = QDir(work).filePath("tree/inner-pipe");
  ASSERT_EQ(mkfifo(innerFifo.toLocal8Bit().constData(), 0600), 0);
  const QString ok = makeFile("ok.txt");

  form->addDroppedFiles({fifo, "/dev/null", loop, "/", ok, QDir(work).filePath("tree")});
  EXPECT_EQ(entries(form), (QStringList{"/ok.txt 4", "/tree", "/tree/keep.txt 4"}));
  ASSERT_EQ(prompts.messages().size(), 1);
  const QString message = prompts.messages().first();
  for (const QString& named : {fifo, QString("/dev/null"), loop, QString("/"), innerFifo}) {
    EXPECT_TRUE(message.contains("\n" + named)) << named.toStdString();
  }
  EXPECT_FALSE(message.contains(ok));
  EXPECT_EQ(prompts.records().front().message.icon, forms::MsgIcon::Information);
}

// The result is used / free * 100 as a short. Halves go to the even neighbour: 0.5 gives 0, while
// 1.5 and 2.5 both give 2. 32767 is the largest short, so 32768 percent gives no value, and
// neither does a free space of 0, which cannot be divided by.
TEST_F(DataDiscCompilationTest, CapacityPercentRoundsHalvesToEvenAndKeepsWhatDoesNotFit) {
  struct Case {
    double used, free;
    std::optional<short> percent;
  };
  for (const Case& c : {Case{0.5, 100, 0}, Case{1.5, 100, 2}, Case{2.5, 100, 2}, Case{50, 100, 50},
                        Case{327.67 * 100, 100, 32767}, Case{327.68 * 100, 100, std::nullopt},
                        Case{10, 0, std::nullopt}}) {
    SCOPED_TRACE(c.used);
    EXPECT_EQ(DataBurnerForm::capacityPercentOf(c.used, c.free), c.percent);
  }
}

TEST_F(DataDiscCompilationTest, MeterTurnsRedPastTheFreeSpaceAndKeepsItsValueWithoutADisc) {
  FormDataDvdBurner* form = openReady([](FakeEngineBackend& f) {
    // The disc holds 100 blocks. One file of 60 * 2048 bytes fills 60 of them and, with the file
    // system's own blocks, stays within the disc; the second brings the files alone to 120 and
    // passes the end.
    f.addDrive(FakeDrive::recorder("D", "Small Disc", FakeMedium::blank(dvdenginex::MediaType::CdR, 100)));
  });
  form->addDroppedFiles({makeFile("half.bin", QByteArray(60 * 2048, 'h'))});
  EXPECT_EQ(shell.capacityCalls.back().second, 0xC000u);
  const short half = form->capacityPercent();
  EXPECT_GT(half, 50);
  EXPECT_LE(half, 100);
  EXPECT_TRUE(form->isDiscReady());

  form->addDroppedFiles({makeFile("more.bin", QByteArray(60 * 2048, 'm'))});
  // Past the free space the shell is given 100 and the other colour, and the status shows 0.00 MB
  // free, not a negative amount.
  EXPECT_EQ(shell.capacityCalls.back(), std::make_pair(100, std::uint32_t{0xFF}));
  EXPECT_TRUE(shell.statusText().endsWith("   Free Space: 0.00 MB")) << shell.statusText().toStdString();

  const short over = form->capacityPercent();
  // Takes the disc out under the open form. UpdateImage then finds no free space to measure
  // against, so the percentage stays at its last value while the status asks for a disc.
  fake()->setMedium(0, FakeMedium::none());
  form->UpdateImage();
  EXPECT_FALSE(form->isDiscReady());
  EXPECT_EQ(form->capacityPercent(), over);
  EXPECT_TRUE(shell.statusText().endsWith(" - Load an Empty Disc"));
}

TEST_F(DataDiscCompilationTest, TheLargeFileWarningComesOnlyInTheDataDiscProjectAndOnlyAboveTheLimit) {
  struct Case {
    QString runMode;
    qint64 bytes;
    bool warns;
  };
  // 4404019 * 1024 is 4,509,715,456 bytes. A file of exactly that size brings no warning, and one
  // byte more does.
  const qint64 limit = 4404019LL * 1024;
  for (const Case& c : {Case{"data_disc", limit, false}, Case{"data_disc", limit + 1, true},
                        Case{"udf_data_disc", limit + 1, false}, Case{"mp3_disc", limit + 1, false}}) {
    SCOPED_TRACE(c.runMode.toStdString() + " " + std::to_string(c.bytes));
    prompts.clear();
    // Set before the form is opened, so that the whole life of each form falls in one project. The
    // unload at the end of the round makes the next one start with a new form and an empty
    // compilation.
    shell.runMode = c.runMode;
    FormDataDvdBurner* form = openReady();
    const QString path = QDir(work).filePath("huge.bin");
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(c.bytes));  // sparse
    huge.close();
    form->addDroppedFiles({path});
    const QStringList expected =
        c.warns ? QStringList{"Files larger than 4.2GB (4404019.2 KB) have to be burned as a UDF Data Disc"} : QStringList{};
    EXPECT_EQ(prompts.messages(), expected);
    if (c.warns) {
      EXPECT_EQ(prompts.records().front().message.title, "Warning");
    }
    forms::forms().unload(form);
  }
}

// Both views can hold a selection at once, so Remove goes by the last gotFocus signal, emitted
// here by hand. Rows 0 and 2 of the list are a.txt and c.txt; with the list in focus only these
// go. With the tree in focus the selected folder goes, together with the file below it.
TEST_F(DataDiscCompilationTest, RemoveActsOnTheViewThatHadTheFocusLast) {
  FormDataDvdBurner* form = openReady();
  makeFile("f/x.txt");
  form->addDroppedFiles({makeFile("a.txt"), makeFile("b.txt"), makeFile("c.txt"), QDir(work).filePath("f")});

  form->lvwImageFiles->topLevelItem(0)->setSelected(true);
  form->lvwImageFiles->topLevelItem(2)->setSelected(true);
  emit form->lvwImageFiles->gotFocus();
  form->Remove();
  EXPECT_EQ(entries(form), (QStringList{"/b.txt 4", "/f", "/f/x.txt 4"}));

  emit form->tvwFolders->gotFocus();
  select(form, "/f");
  form->Remove();
  EXPECT_EQ(entries(form), QStringList{"/b.txt 4"});
  EXPECT_EQ(folderKeys(form), QStringList{"/"});
}

TEST_F(DataDiscCompilationTest, RenamingAFileTheCompilationRefusesTellsTheUser) {
  FormDataDvdBurner* form = openReady();
  form->addDroppedFiles({makeFile("a.txt"), makeFile("b.txt")});
  QTreeWidgetItem* first = form->lvwImageFiles->topLevelItem(0);
  // B.TXT differs from the existing b.txt only in letter case, so the compilation refuses it. The
  // entry stays a.txt, and the next rename can still turn it into c.txt.
  emit form->lvwImageFiles->labelEdited(first, "B.TXT");
  EXPECT_EQ(prompts.messages(), QStringList{"File could not be renamed."});
  emit form->lvwImageFiles->labelEdited(form->lvwImageFiles->topLevelItem(0), "c.txt");
  EXPECT_EQ(entries(form), (QStringList{"/b.txt 4", "/c.txt 4"}));
  EXPECT_EQ(rowTexts(form->lvwImageFiles), (QStringList{"b.txt", "c.txt"}));

  // The root keeps its name: it follows the label box.
  emit form->tvwFolders->gotFocus();
  select(form, "/");
  form->rename();
  EXPECT_FALSE(form->tvwFolders->isPersistentEditorOpen(form->tvwFolders->currentItem()));
  EXPECT_EQ(form->tvwFolders->findChildren<QLineEdit*>().size(), 0) << "no editor was opened";
}

TEST_F(DataDiscCompilationTest, RightClickPopsUpTheEditMenu) {
  FormDataDvdBurner* form = openReady();
  form->show();
  QTest::mouseClick(form->lvwImageFiles->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseClick(form->tvwFolders->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  // One popup for each view, two in all.
  EXPECT_EQ(shell.editMenuPopups.size(), 2u);
  EXPECT_TRUE(shell.menuEnabled.value("mnuEdit"));
}

TEST_F(DataDiscCompilationTest, NewFolderGoesUnderTheSelectedFolderAndIsSelected) {
  FormDataDvdBurner* form = openReady();
  form->newFolder();
  EXPECT_EQ(CompilationView::keyOf(form->tvwFolders->currentItem()), "/New Folder");
  // The first new folder is selected by now, so the second goes inside it. It can have the same
  // name because the two lie in different folders.
  form->newFolder();
  EXPECT_EQ(folderKeys(form), (QStringList{"/", "/New Folder", "/New Folder/New Folder"}));
  // A new folder is also made as a real directory below the program's temporary folder.
  EXPECT_TRUE(QFileInfo(core::tempFilePath("vantiro") + "/New Folder").isDir());
}

}  // namespace
}  // namespace vantiro::databurn::testing
