#include "engine_test_support.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/fake_engine_backend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vantiro::dvdenginex;
using vantiro::dvdenginex::testing::EventLog;

namespace {

void writeFile(const QString& path, qint64 bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(bytes, 'x'));
}

// A source tree on disk:
//   music/ a.mp3 (3000)  B.mp3 (10)  live/ c.mp3 (5000)  live/extra/ (empty)
class DataCompilation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    music = dir.filePath("music");
    writeFile(music + "/a.mp3", 3000);
    writeFile(music + "/B.mp3", 10);
    writeFile(music + "/live/c.mp3", 5000);
    QDir().mkpath(music + "/live/extra");
    image = engine.CreateDataImage();
    root = image->RootFolder();
  }

  QTemporaryDir dir;
  QString music;
  DVDEngineX engine{std::make_unique<FakeEngineBackend>()};
  EventLog log{engine};
  DataDiscImage* image = nullptr;
  ImageFolder* root = nullptr;
};

// The name an entry took when its own was taken: own, or own with the
// date-and-time suffix (and a number behind it).
QRegularExpression uniqueFrom(const QString& own) {
  return QRegularExpression("^" + QRegularExpression::escape(own) + R"(-\d\d-\d\d-\d{4}-\d\d-\d\d-\d\d(-\d+)?$)");
}

// Every file of the compilation by its size (sizes are unique in these tests).
QMap<double, QString> filesBySize(const DataDiscImage& image) {
  QMap<double, QString> files;
  for (const ImageItem& item : image.items()) {
    if (!item.IsFolder) files.insert(item.Size, item.ImagePath);
  }
  return files;
}

}  // namespace

TEST_F(DataCompilation, AddFolderRaisesFolderAddedParentsFirstAndAcceptsAWildcardPattern) {
  ASSERT_TRUE(root->AddFolder(music + "/*.*", "/Music"));
  EXPECT_EQ(log.take(), QStringList({"FolderAdded /Music", "FolderAdded /Music/live", "FolderAdded /Music/live/extra"}));

  root->ListFolder("/Music");
  EXPECT_EQ(log.take(), QStringList({"FileListed /Music/a.mp3 3000", "FileListed /Music/B.mp3 10"}));
  root->ListFolder("/Music/live");
  EXPECT_EQ(log.take(), QStringList({"FileListed /Music/live/c.mp3 5000"}));
  root->ListFolder("/Nowhere");
  EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(DataCompilation, EventItemsCarryNamesParentsSourcesAndDates) {
  QList<ImageItem> added, listed;
  QObject::connect(&engine, &DVDEngineX::FolderAdded, [&](const ImageItem& i) { added << i; });
  QObject::connect(&engine, &DVDEngineX::FileListed, [&](const ImageItem& i) { listed << i; });
  ASSERT_TRUE(root->AddFolder(music, "/Music"));
  root->ListFolder("/Music/live");
  ASSERT_EQ(added.size(), 3);
  EXPECT_TRUE(added[1].IsFolder);
  EXPECT_EQ(added[1].Name, "live");
  EXPECT_EQ(added[1].ParentFolder().ImagePath, "/Music");
  EXPECT_EQ(added[0].ParentFolder().ImagePath, "/");
  ASSERT_EQ(listed.size(), 1);
  EXPECT_FALSE(listed[0].IsFolder);
  EXPECT_EQ(listed[0].SourcePath, QFileInfo(music + "/live/c.mp3").absoluteFilePath());
  EXPECT_EQ(listed[0].FileDate, QFileInfo(music + "/live/c.mp3").lastModified());
  // Dates read from the disk are local time, as the file dialogs show them;
  // a folder of the disk carries its own.
  EXPECT_EQ(listed[0].FileDate.timeSpec(), Qt::LocalTime);
  EXPECT_EQ(added[1].FileDate, QFileInfo(music + "/live").lastModified());
  for (const ImageItem& item : image->items()) {
    EXPECT_TRUE(item.FileDate.isValid()) << item.ImagePath.toStdString();
  }
}

TEST_F(DataCompilation, AddFileCreatesMissingFoldersAndRefusesWhatCannotBeAdded) {
  EXPECT_TRUE(root->AddFile(music + "/a.mp3", "/x/y/a.mp3"));
  EXPECT_EQ(log.take(), QStringList({"FolderAdded /x", "FolderAdded /x/y"}));

  struct Case { QString source; QString target; };
  const Case refused[] = {
      {music + "/missing.mp3", "/m.mp3"},  // no such source
      {music, "/folder-as-file"},          // a folder is not a file
      {music + "/a.mp3", "/x/y/a.mp3/z"},  // a file is in the way
      {music + "/a.mp3", "/"},
  };
  for (const auto& c : refused) EXPECT_FALSE(root->AddFile(c.source, c.target)) << c.target.toStdString();
  EXPECT_FALSE(root->AddFolder(music + "/a.mp3", "/notafolder"));
  EXPECT_FALSE(root->AddFolder(dir.filePath("missing"), "/m"));
  EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(DataCompilation, AddingAnExistingFileAsksAndReplacesOnlyWhenConfirmed) {
  ASSERT_TRUE(root->AddFile(music + "/a.mp3", "/song.mp3"));
  log.confirmAnswer = false;
  EXPECT_FALSE(root->AddFile(music + "/B.mp3", "/song.mp3"));
  log.confirmAnswer = true;
  EXPECT_TRUE(root->AddFile(music + "/B.mp3", "/song.mp3"));
  root->ListFolder("/");
  EXPECT_EQ(log.take(), QStringList({"ConfirmRequest", "ConfirmRequest", "FileListed /song.mp3 10"}));
}

// The discs' names ignore letter case, Linux folders do not: an entry whose
// name is taken in another case, or by an entry of the other kind, takes a
// unique name; nothing is replaced, dropped or merged into a file.
TEST_F(DataCompilation, NamesTakenInAnotherLetterCaseOrByTheOtherKindGetUniqueNames) {
  const QString twins = dir.filePath("twins");
  writeFile(twins + "/CASE.TXT", 1);
  writeFile(twins + "/Case.txt", 2);
  writeFile(twins + "/case.txt", 3);
  writeFile(twins + "/Docs/inner.txt", 4);
  writeFile(twins + "/docs", 5);
  writeFile(twins + "/Photos/a.jpg", 6);
  writeFile(twins + "/Photos/b.jpg", 7);
  writeFile(twins + "/photos/a.jpg", 8);
  writeFile(twins + "/deep/er/Same", 9);
  writeFile(twins + "/deep/er/same", 10);

  ASSERT_TRUE(root->AddFolder(twins, "/t"));
  QMap<double, QString> files = filesBySize(*image);
  ASSERT_EQ(files.size(), 10) << QStringList(files.values()).join(' ').toStdString();
  // Byte order: the first of each group keeps its name, the others give way.
  EXPECT_EQ(files[1], "/t/CASE.TXT");
  EXPECT_TRUE(uniqueFrom("/t/Case.txt").match(files[2]).hasMatch()) << files[2].toStdString();
  EXPECT_TRUE(uniqueFrom("/t/case.txt").match(files[3]).hasMatch()) << files[3].toStdString();
  EXPECT_NE(files[2], files[3]);
  EXPECT_EQ(files[4], "/t/Docs/inner.txt");
  EXPECT_TRUE(uniqueFrom("/t/docs").match(files[5]).hasMatch()) << files[5].toStdString();
  EXPECT_EQ(files[6], "/t/Photos/a.jpg");
  EXPECT_EQ(files[7], "/t/Photos/b.jpg");
  // A folder is a folder of its own, not merged into its twin.
  const QString photos = imageParentPath(files[8]);
  EXPECT_TRUE(uniqueFrom("/t/photos").match(photos).hasMatch()) << files[8].toStdString();
  EXPECT_EQ(imageName(files[8]), "a.jpg");
  EXPECT_EQ(files[9], "/t/deep/er/Same");
  EXPECT_TRUE(uniqueFrom("/t/deep/er/same").match(files[10]).hasMatch()) << files[10].toStdString();
  EXPECT_EQ(log.starting("FolderAdded").size(), 6);  // t, Docs, Photos, deep, er and photos' twin
  EXPECT_TRUE(log.starting("ConfirmRequest").isEmpty());

  // The same folder again merges into what it made: its files are brought up
  // to date, not doubled.
  ASSERT_TRUE(root->AddFolder(twins, "/t"));
  EXPECT_EQ(filesBySize(*image), files);

  // Single adds where the name is taken in another case or by a folder.
  ASSERT_TRUE(root->AddFile(music + "/a.mp3", "/t/DOCS"));
  ASSERT_TRUE(root->AddFolder(music + "/live", "/t/case.TXT"));
  files = filesBySize(*image);
  EXPECT_TRUE(uniqueFrom("/t/DOCS").match(files[3000]).hasMatch()) << files[3000].toStdString();
  EXPECT_TRUE(uniqueFrom("/t/case.TXT").match(imageParentPath(files[5000])).hasMatch()) << files[5000].toStdString();
  EXPECT_EQ(files.size(), 12);
  EXPECT_TRUE(log.starting("ConfirmRequest").isEmpty());

  // An opened image (a session written with Rock Ridge may hold such names) too.
  root->Clear();
  auto* fake = static_cast<FakeEngineBackend*>(&engine.backend());
  ImageContents contents;
  const auto entry = [](const char* path, bool folder, double size) {
    ImageItem item;
    item.ImagePath = path;
    item.IsFolder = folder;
    item.Size = size;
    return item;
  };
  contents.entries = {entry("/r", true, 0),        entry("/r/readme.txt", false, 21), entry("/r/README.txt", false, 22),
                      entry("/r/Docs", false, 23), entry("/r/docs", true, 0),         entry("/r/docs/in.txt", false, 24)};
  fake->setImageFile("/images/twins.iso", contents);
  ASSERT_TRUE(image->OpenImageFile("/images/twins.iso", 0));
  files = filesBySize(*image);
  ASSERT_EQ(files.size(), 4);
  EXPECT_EQ(files[21], "/r/readme.txt");
  EXPECT_TRUE(uniqueFrom("/r/README.txt").match(files[22]).hasMatch()) << files[22].toStdString();
  EXPECT_EQ(files[23], "/r/Docs");
  EXPECT_TRUE(uniqueFrom("/r/docs").match(imageParentPath(files[24])).hasMatch()) << files[24].toStdString();
}

TEST_F(DataCompilation, RenameFolderReportsTheFolderAndEveryFolderBelowIt) {
  ASSERT_TRUE(root->AddFolder(music, "/Music"));
  log.take();
  EXPECT_TRUE(root->RenameFolder("/Music", "Songs"));
  EXPECT_EQ(log.take(), QStringList({"ItemRenamed /Music -> /Songs", "ItemRenamed /Music/live -> /Songs/live",
                                     "ItemRenamed /Music/live/extra -> /Songs/live/extra"}));
  root->ListFolder("/Songs/live");
  EXPECT_EQ(log.take(), QStringList({"FileListed /Songs/live/c.mp3 5000"}));
}

TEST_F(DataCompilation, RenamesThatMustFail) {
  ASSERT_TRUE(root->AddFolder(music, "/Music"));
  ASSERT_TRUE(root->AddFile(music + "/a.mp3", "/top.mp3"));
  log.take();
  EXPECT_FALSE(root->RenameFile("/Music/a.mp3", "b.MP3"));   // clashes with B.mp3
  EXPECT_FALSE(root->RenameFile("/Music/a.mp3", ""));
  EXPECT_FALSE(root->RenameFile("/Music/a.mp3", "x/y"));
  EXPECT_FALSE(root->RenameFile("/Music", "Songs"));        // a folder, not a file
  EXPECT_FALSE(root->RenameFolder("/top.mp3", "x"));        // a file, not a folder
  EXPECT_FALSE(root->RenameFolder("/", "Root"));
  EXPECT_FALSE(root->RenameFile("/missing", "x"));
  EXPECT_TRUE(log.take().isEmpty());
  EXPECT_TRUE(root->RenameFile("/Music/a.mp3", "A.mp3"));  // only the letter case changes
  EXPECT_EQ(log.take(), QStringList({"ItemRenamed /Music/a.mp3 -> /Music/A.mp3"}));
}

TEST_F(DataCompilation, ChildrenAddedInAnyOrderComeOutInNameOrderAndAreFoundWithoutLetterCase) {
  // Added out of order, as a listing of an image adds them.
  const QString source = music + "/B.mp3";
  for (const char* name : {"zeta", "Beta", "alpha", "\u00c9t\u00e9", "gamma", "ALPHA2", "delta"}) {
    ASSERT_TRUE(root->AddFile(source, QString("/f/") + QString::fromUtf8(name)));
  }
  root->ListFolder("/F");
  EXPECT_EQ(log.take(), QStringList({"FolderAdded /f", "FileListed /f/alpha 10", "FileListed /f/ALPHA2 10",
                                     "FileListed /f/Beta 10", "FileListed /f/delta 10", "FileListed /f/gamma 10",
                                     "FileListed /f/zeta 10", QString::fromUtf8("FileListed /f/\u00c9t\u00e9 10")}));

  // The index follows renames and removals: old names are gone, new ones found in any case.
  ASSERT_TRUE(root->RenameFile("/f/zeta", "Aardvark"));
  EXPECT_FALSE(root->RemoveItem("/f/zeta"));
  EXPECT_FALSE(root->RenameFile("/f/alpha", "AARDVARK"));  // now a clash
  EXPECT_TRUE(root->RemoveItem("/F/\u00e9T\u00c9"));
  log.take();
  ASSERT_TRUE(root->AddFile(source, "/f/Beta"));  // replaces Beta after the question
  EXPECT_EQ(log.take(), QStringList({"ConfirmRequest"}));
  root->ListFolder("/f");
  EXPECT_EQ(log.take(), QStringList({"FileListed /f/Aardvark 10", "FileListed /f/alpha 10", "FileListed /f/ALPHA2 10",
                                     "FileListed /f/Beta 10", "FileListed /f/delta 10", "FileListed /f/gamma 10"}));
  QStringList paths;
  for (const ImageItem& item : image->items()) paths << item.ImagePath;
  EXPECT_EQ(paths, QStringList({"/f", "/f/Aardvark", "/f/alpha", "/f/ALPHA2", "/f/Beta", "/f/delta", "/f/gamma"}));
}

TEST_F(DataCompilation, RemoveItemReportsDeepestFirstAndClearEmptiesEverything) {
  ASSERT_TRUE(root->AddFolder(music, "/Music"));
  log.take();
  EXPECT_TRUE(root->RemoveItem("/Music/live"));
  EXPECT_EQ(log.take(), QStringList({"ItemRemoved /Music/live/c.mp3", "ItemRemoved /Music/live/extra",
                                     "ItemRemoved /Music/live"}));
  EXPECT_FALSE(root->RemoveItem("/Music/live"));
  EXPECT_FALSE(root->RemoveItem("/"));
  EXPECT_TRUE(root->RemoveItem("/music/A.MP3"));  // found without regard to letter case
  EXPECT_EQ(log.take(), QStringList({"ItemRemoved /Music/a.mp3"}));

  root->Clear();
  EXPECT_EQ(log.take(), QStringList({"ImageCleared"}));
  EXPECT_TRUE(image->items().isEmpty());
}

TEST_F(DataCompilation, AHandlerMayClearTheCompilationWhileFoldersAreBeingReported) {
  // The data form pumps window messages in its FolderAdded handler; a click
  // on "Remove All" may then empty the compilation in the middle of an add.
  QObject::connect(&engine, &DVDEngineX::FolderAdded, [&](const ImageItem& item) {
    if (item.ImagePath == "/Music") root->Clear();
  });
  EXPECT_TRUE(root->AddFolder(music, "/Music"));
  EXPECT_EQ(log.take(), QStringList({"FolderAdded /Music", "ImageCleared"}));
  EXPECT_TRUE(image->items().isEmpty());
}

TEST_F(DataCompilation, RequiredBytesGrowWithTheFilesInWholeBlocks) {
  const double empty = image->RequiredBytes();
  EXPECT_EQ(image->BlockSize(), 2048);
  ASSERT_TRUE(root->AddFile(music + "/a.mp3", "/a.mp3"));  // 3000 bytes: two blocks
  const double one = image->RequiredBytes();
  EXPECT_GE(one - empty, 2 * 2048);
  EXPECT_EQ(static_cast<long long>(one) % 2048, 0);
  image->setFileSystem(FileSystem::Iso9660 | FileSystem::Joliet | FileSystem::Udf);
  EXPECT_GT(image->RequiredBytes(), one);
}

TEST_F(DataCompilation, OpenedImagesAndImportedSessionsJoinTheCompilation) {
  auto* fake = static_cast<FakeEngineBackend*>(&engine.backend());
  fake->addDrive(FakeDrive::recorder("D", "FAKE RW"));
  ImageContents contents;
  contents.volumeLabel = "OLD_DISC";
  ImageItem folder;
  folder.IsFolder = true;
  folder.ImagePath = "/docs/old";
  ImageItem file;
  file.ImagePath = "/docs/old/letter.txt";
  file.Size = 1234;
  contents.entries = {folder, file};
  fake->setImageFile("/images/old.iso", contents);
  fake->setLastSession(0, contents);

  EXPECT_FALSE(image->OpenImageFile("/images/missing.iso", 0));
  EXPECT_TRUE(image->OpenImageFile("/images/old.iso", 3));
  EXPECT_EQ(log.take(), QStringList({"FolderAdded /docs", "FolderAdded /docs/old"}));
  root->ListFolder("/docs/old");
  EXPECT_EQ(log.take(), QStringList({"FileListed /docs/old/letter.txt 1234"}));

  root->Clear();
  log.take();
  engine.Initialize(false);
  EXPECT_TRUE(image->ImportLastSession(engine.Device(0), 0, 0));
  EXPECT_EQ(image->VolumeInfo().VolumeLabel, "OLD_DISC");
  EXPECT_EQ(log.take(), QStringList({"FolderAdded /docs", "FolderAdded /docs/old"}));
  EXPECT_TRUE(image->items().last().SourcePath.isEmpty());
}

TEST_F(DataCompilation, EnableBootChecksTheOptions) {
  const QString noEmulation = dir.filePath("boot.img");
  const QString floppy = dir.filePath("floppy144.img");
  writeFile(noEmulation, 2048);
  writeFile(floppy, 1474560);
  struct Case { QString file; long platform; long emulation; short sectors; bool ok; };
  const Case cases[] = {
      {noEmulation, 0, 0, 4, true},   {noEmulation, 0, 0, 0, false},  {floppy, 0, 2, 4, true},
      {noEmulation, 0, 2, 4, false},  {floppy, 0, 1, 4, false},       {noEmulation, 2, 4, 4, true},
      {noEmulation, 3, 0, 4, false},  {noEmulation, 0, 5, 4, false},  {dir.filePath("missing.img"), 0, 0, 4, false},
  };
  for (const auto& c : cases) {
    image->EnableBoot(false);
    image->BootOptions().BootImageFile = c.file;
    image->BootOptions().Platform = c.platform;
    image->BootOptions().Emulation = c.emulation;
    image->BootOptions().SectorCount = c.sectors;
    EXPECT_EQ(image->EnableBoot(true), c.ok) << c.file.toStdString() << " " << c.platform << " " << c.emulation;
    EXPECT_EQ(image->isBootEnabled(), c.ok);
    EXPECT_EQ(image->BootOptions().Emulation, c.emulation);  // the values stay either way
  }
}
