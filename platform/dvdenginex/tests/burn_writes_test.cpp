// Data writes of the libburn back end to stdio: drives, judged by outside
// readers of the written file.
#include "burn_backend_support.h"

#include "vantiro/core/temp_root.h"

#include <QDirIterator>
#include <QFileInfo>
#include <ctime>
#include <functional>

namespace vantiro::dvdenginex {
namespace {

using namespace testing;

// Writes small compilations through the libburn back end to drives that are plain files, then
// checks those files with outside programs, the logged events and the reread disc state. Most
// tests make a source tree, call start for a drive of a given medium, build a compilation with
// compile and run it with writeAndWait. That only says the job ran to its end, so success or
// failure is read from finalLine, whose last number is the status. The image belongs to the engine
// that start sets up, so start has to come before compile.
class BurnWrites : public BurnEngineTest {
 protected:
  DataDiscImage* compile(const QString& tree, long fileSystem, long level) {
    DataDiscImage* image = engine->CreateDataImage();
    image->setFileSystem(fileSystem);
    image->setIsoLevel(level);
    image->setIsoDelimiters(true);
    image->setImageSettingB(1);
    image->VolumeInfo().VolumeLabel = "VANTIRO_TEST";
    // A non-fatal check, because the fatal ASSERT macros return without a value and so do not
    // compile in a function that returns the image.
    EXPECT_TRUE(image->RootFolder()->AddFolder(tree + "/*.*", "/"));
    return image;
  }
  // False when WriteDisc refuses to start the job or the wait reports failure. A job that starts
  // and then fails still gives true, as the refused test write on DVD+RW and the refused UDF
  // sessions show.
  bool writeAndWait(DataDiscImage* image, int device = 0) {
    if (!image->WriteDisc(engine->Device(static_cast<short>(device)))) return false;
    return waitForJobEnd(*engine, 60000);
  }
  // Empty when no progress was logged, so a comparison with an expected line fails instead of
  // last() being called on an empty list. In "Progress 100 1 100 9" the field at index 4 is the
  // status: 9 for complete, 10 after an abort, 11 after a failure.
  QString finalLine() const {
    const QStringList progress = log->starting("Progress ");
    return progress.isEmpty() ? QString() : progress.last();
  }
};

TEST_F(BurnWrites, EveryFileSystemAndLevelIsReadBackByOutsideReaders) {
  makeAwkwardTree(path("tree"));
  struct Case {
    long fileSystem;
    long level;
  };
  // The rows cover single file systems and mixtures. Row {4, 1} has UDF alone, so the isoinfo
  // block is skipped; {5, 3} adds UDF to ISO 9660 without Joliet; {1, 1} and {1, 3} skip the
  // extraction checks, since long names are not expected to survive there.
  const Case cases[] = {{1, 1}, {3, 1}, {3, 2}, {4, 1}, {5, 3}, {7, 2}, {1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("file system %1, level %2").arg(c.fileSystem).arg(c.level).toStdString());
    const QString disc = path(QString("disc-%1-%2.iso").arg(c.fileSystem).arg(c.level));
    start(QString("stdio:%1,media=dvd+r").arg(disc));
    DataDiscImage* image = compile(path("tree"), c.fileSystem, c.level);
    // Asked before the write, so the size is a forecast that the finished file then has to match
    // to the byte.
    const double required = image->RequiredBytes();
    ASSERT_TRUE(writeAndWait(image));
    ASSERT_EQ(finalLine(), "Progress 100 1 100 9") << log->lines.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(disc).size(), qint64(required));  // RequiredBytes is exact

    QString out;
    ASSERT_EQ(run("xorriso", {"-indev", "stdio:" + disc, "-toc"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("1 session")) << out.toStdString();
    if (c.fileSystem & FileSystem::Iso9660) {
      ASSERT_EQ(run("isoinfo", {"-d", "-i", disc}, &out), 0) << out.toStdString();
      EXPECT_TRUE(out.contains("Volume id: VANTIRO_TEST")) << out.toStdString();
      // Checks both directions: the Joliet line must appear for 3 and 7 and must be missing for 1
      // and 5.
      EXPECT_EQ(out.contains("Joliet with UCS level"), bool(c.fileSystem & FileSystem::Joliet)) << out.toStdString();
      ASSERT_EQ(run("isoinfo", {"-l", "-i", disc}, &out), 0) << out.toStdString();
      // bottom.bin lies in the deepest folder of the tree, so finding it shows that the whole
      // folder chain was written. Case is ignored because plain ISO 9660 names may be stored in
      // capitals.
      EXPECT_TRUE(out.contains("BOTTOM.BIN", Qt::CaseInsensitive)) << out.toStdString();
    }
    if (c.fileSystem & FileSystem::Udf) {
      ASSERT_EQ(run("udfinfo", {disc}, &out), 0) << out.toStdString();
      EXPECT_TRUE(out.contains("label=VANTIRO_TEST")) << out.toStdString();
    }
    // Readers that see the long names give back the whole tree.
    if (c.fileSystem & (FileSystem::Joliet | FileSystem::Udf)) {
      const QString into = path(QString("x-%1-%2").arg(c.fileSystem).arg(c.level));
      ASSERT_EQ(run("7z", {"x", "-y", "-o" + into, disc}, &out), 0) << out.toStdString();
      // diff -r exits with 0 only when both trees hold the same names and contents, so a missing,
      // extra or altered file fails here.
      ASSERT_EQ(run("diff", {"-r", path("tree"), into}, &out), 0) << out.toStdString();
    }
    if (c.fileSystem & FileSystem::Joliet) {
      const QString into = path(QString("b-%1-%2").arg(c.fileSystem).arg(c.level));
      // bsdtar changes into the -C folder and does not create it, unlike 7z with its -o folder.
      QDir().mkpath(into);
      ASSERT_EQ(run("bsdtar", {"-xf", disc, "-C", into}, &out), 0) << out.toStdString();
      ASSERT_EQ(run("diff", {"-r", path("tree"), into}, &out), 0) << out.toStdString();
    }
  }
}

// The write to a blank disc streams the layout made for its free-space check;
// saving an ISO file lays the compilation out afresh. Made within one second
// (the volume's and the new folders' dates), both hold the same bytes.
TEST_F(BurnWrites, AWrittenDiscHoldsTheBytesOfTheSavedImage) {
  makeAwkwardTree(path("tree"));
  for (const long fileSystem : {3L, 7L}) {
    SCOPED_TRACE(QString("file system %1").arg(fileSystem).toStdString());
    QByteArray written, saved;
    // Each attempt uses new file names, so a repeat writes to a new disc instead of one filled by
    // the attempt before.
    for (int attempt = 0; attempt < 5; ++attempt) {
      const QString disc = path(QString("disc-%1-%2.iso").arg(fileSystem).arg(attempt));
      const QString iso = path(QString("saved-%1-%2.iso").arg(fileSystem).arg(attempt));
      start(QString("stdio:%1,media=dvd+r").arg(disc));
      DataDiscImage* image = compile(path("tree"), fileSystem, 2);
      const std::time_t before = std::time(nullptr);
      ASSERT_TRUE(writeAndWait(image));
      ASSERT_TRUE(image->SaveIsoFile(iso));
      ASSERT_TRUE(waitForJobEnd(*engine, 60000));
      if (std::time(nullptr) != before) continue;  // a second began between them: dates differ
      written = readAll(disc);
      saved = readAll(iso);
      break;
    }
    // saved is filled only by an attempt that stayed within one second, so it is still empty if
    // all five crossed into another.
    ASSERT_FALSE(saved.isEmpty()) << "no attempt fell within one second";
    // Comparing to a bool makes a mismatch print the two sizes instead of the contents of both
    // images.
    EXPECT_TRUE(written == saved) << "sizes " << written.size() << " and " << saved.size();
  }
}

TEST_F(BurnWrites, ProgressRunsThroughTheWriteToOneFinalStatus) {
  writeFile(path("tree/big.bin"), QByteArray(6 << 20, 'x'));
  start(QString("stdio:%1,media=cd-r").arg(path("disc.iso")));
  ASSERT_TRUE(writeAndWait(compile(path("tree"), 3, 1)));
  // The whole list is compared, so order counts and extra stages fail too. With no cache requested
  // and no earlier session on the disc, neither CachingImage nor UpdatingVolume may appear.
  EXPECT_EQ(statuses(), QList<int>({ProgressStatus::PreparingImage, ProgressStatus::WritingLeadIn,
                                    ProgressStatus::Writing, ProgressStatus::ClosingTrack,
                                    ProgressStatus::WritingLeadOut, ProgressStatus::Complete}))
      << log->lines.join('\n').toStdString();
  int finals = 0;
  // Counts over every progress line, not just the last, so a second final status sent earlier or
  // later would make the sum 2.
  for (const QString& line : log->starting("Progress ")) finals += isFinalStatus(line.section(' ', 4, 4).toInt());
  EXPECT_EQ(finals, 1);
}

TEST_F(BurnWrites, FinalizeClosesWriteOnceMediaAndATestWriteChangesNothing) {
  writeFile(path("tree/a.txt"), "a\n");
  struct Case {
    const char* media;
    bool finalize;
    long status;
  };
  // Finalizing closes the CD-R and the DVD-RW, but the DVD+RW stays appendable even with finalize
  // on, because that medium can be overwritten and has no closed state here.
  const Case cases[] = {{"cd-r", true, DiscStatus::Closed},
                        {"cd-r", false, DiscStatus::Appendable},
                        {"dvd-rw", true, DiscStatus::Closed},
                        {"dvd+rw", true, DiscStatus::Appendable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 finalize %2").arg(c.media).arg(c.finalize).toStdString());
    // The bool is formatted as a number, so the rows leave files such as cd-r-0.iso and
    // dvd+rw-1.iso, which the rest of the test opens again by name.
    const QString disc = path(QString("%1-%2.iso").arg(c.media).arg(c.finalize));
    start(QString("stdio:%1,media=%2").arg(disc, c.media));
    DataDiscImage* image = compile(path("tree"), 3, 1);
    image->setFinalize(c.finalize);
    ASSERT_TRUE(writeAndWait(image));
    ASSERT_EQ(finalLine(), "Progress 100 1 100 9");
    engine->Device(0)->RefreshDisc(true);
    EXPECT_EQ(engine->Device(0)->MediaInfo().DiscStatus, c.status);
  }

  // A test write on a written DVD-R: the file and its state stay, and no image is staged.
  const QString disc = path("cd-r-0.iso");
  // This is the CD-R from the row with finalize off, so it is still appendable and a real write
  // would be accepted and change its bytes.
  const QByteArray before = readAll(disc);
  start(QString("stdio:%1,media=cd-r").arg(disc));
  writeFile(path("tree/b.bin"), QByteArray(3 << 20, 'b'));
  DataDiscImage* image = compile(path("tree"), 3, 1);
  image->setTestWrite(true);
  image->setUseCache(true);
  ASSERT_TRUE(writeAndWait(image));
  EXPECT_EQ(finalLine(), "Progress 100 1 100 9");
  EXPECT_EQ(readAll(disc), before);
  EXPECT_TRUE(QDir(core::tempRootPath()).entryList(QDir::Files).isEmpty());
  engine->Device(0)->RefreshDisc(true);
  EXPECT_EQ(engine->Device(0)->MediaInfo().DiscStatus, DiscStatus::Appendable);

  // A DVD+RW takes no test write, as real ones do not.
  start(QString("stdio:%1,media=dvd+rw").arg(path("dvd+rw-1.iso")));
  image = compile(path("tree"), 3, 1);
  image->setTestWrite(true);
  // The job is accepted and fails while running: the call gives true, and the refusal shows as
  // status 11 with one error event.
  ASSERT_TRUE(writeAndWait(image));
  EXPECT_EQ(finalLine().section(' ', 4, 4), "11");
  EXPECT_EQ(log->starting("ErrorOccurred 4").size(), 1) << log->lines.join('\n').toStdString();
}

TEST_F(BurnWrites, TheCacheIsWrittenFirstAndAlwaysRemoved) {
  writeFile(path("tree/c.bin"), QByteArray(2 << 20, 'c'));
  const QString disc = path("disc.iso");
  start(QString("stdio:%1,media=dvd-r").arg(disc));
  DataDiscImage* image = compile(path("tree"), 3, 1);
  image->setUseCache(true);
  ASSERT_TRUE(writeAndWait(image));
  // Caching has to come between preparing the image and the lead-in, so the complete image is
  // staged before the medium is written.
  EXPECT_EQ(statuses().mid(0, 3), QList<int>({ProgressStatus::PreparingImage, ProgressStatus::CachingImage,
                                              ProgressStatus::WritingLeadIn}));
  EXPECT_EQ(finalLine(), "Progress 100 1 100 9");
  EXPECT_EQ(QFileInfo(disc).size(), qint64(image->RequiredBytes()));
  EXPECT_TRUE(QDir(core::tempRootPath()).entryList(QDir::Files).isEmpty());
}

TEST_F(BurnWrites, AnImageLargerThanTheFreeSpaceIsRefusedBeforeWriting) {
  // 300 blocks of 2048 bytes against a drive of 200 blocks, so the file data alone is too large,
  // whatever the file system adds.
  writeFile(path("tree/big.bin"), QByteArray(300 * 2048, 'x'));
  const QString disc = path("disc.iso");
  start(QString("stdio:%1,media=cd-r,blocks=200").arg(disc));
  DataDiscImage* image = compile(path("tree"), 3, 1);
  // The refusal comes from WriteDisc itself, not from a failing job: no job runs, no progress is
  // logged and the drive's file is never created.
  EXPECT_FALSE(image->WriteDisc(engine->Device(0)));
  EXPECT_FALSE(engine->isJobRunning());
  EXPECT_FALSE(QFileInfo::exists(disc));
  EXPECT_TRUE(log->starting("Progress").isEmpty());
}

// A file is looked at again when the image is laid out: one changed since it
// was added is written as it is now, and one gone (or no longer a file)
// fails the job before the medium is touched.
TEST_F(BurnWrites, FilesChangedAfterTheyWereAddedAreWrittenAsTheyAreNowOrRefused) {
  struct Case {
    const char* name;
    std::function<void(const QString& tree)> change;
    bool written;
  };
  const Case cases[] = {
      {"grown", [](const QString& tree) { writeFile(tree + "/plain.txt", QByteArray(9000, 'g')); }, true},
      {"emptied", [](const QString& tree) { writeFile(tree + "/Deep/Deeper/Deepest/bottom.bin", {}); }, true},
      {"removed", [](const QString& tree) { QFile::remove(tree + "/UPPER.TXT"); }, false},
      {"folder removed", [](const QString& tree) { QDir(tree + "/Deep").removeRecursively(); }, false},
      {"now a folder",
       [](const QString& tree) {
         // The file has to go first, since mkpath cannot make a folder where a file holds the
         // name.
         QFile::remove(tree + "/plain.txt");
         QDir().mkpath(tree + "/plain.txt");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString tree = path(QString("tree-%1").arg(c.name));
    const QString disc = path(QString("disc-%1.iso").arg(c.name));
    makeAwkwardTree(tree);
    start(QString("stdio:%1,media=dvd+r").arg(disc));
    DataDiscImage* image = compile(tree, 3, 2);
    // The change falls between adding the files and laying out the image, so the compilation still
    // holds what it noted about the old tree.
    c.change(tree);
    // Called directly instead of through writeAndWait, because a refused case may fail either at
    // once or as a running job. Both are accepted, as long as exactly one error is raised and the
    // disc's file is absent or empty.
    const bool started = image->WriteDisc(engine->Device(0));
    if (started) {
      ASSERT_TRUE(waitForJobEnd(*engine, 60000));
    }
    QString out;
    if (c.written) {
      ASSERT_TRUE(started);
      ASSERT_EQ(finalLine(), "Progress 100 1 100 9") << log->lines.join('\n').toStdString();
      const QString into = path(QString("x-%1").arg(c.name));
      ASSERT_EQ(run("7z", {"x", "-y", "-o" + into, disc}, &out), 0) << out.toStdString();
      EXPECT_EQ(run("diff", {"-r", tree, into}, &out), 0) << out.toStdString();
      continue;
    }
    EXPECT_EQ(log->starting("ErrorOccurred").size(), 1) << log->lines.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(disc) && QFileInfo(disc).size() > 0);
  }
}

TEST_F(BurnWrites, ASessionIsAppendedAfterAnEarlierOneOfAnotherWriter) {
  writeFile(path("first/one.txt"), "session one\n");
  writeFile(path("second/two.txt"), "session two\n");
  for (const char* media : {"cd-r", "dvd+rw"}) {
    SCOPED_TRACE(media);
    const QString disc = path(QString("%1.iso").arg(media));
    QString out;
    // xorriso makes the first session with Joliet names; state=appendable in the drive string
    // below then has the drive offer that file as a disc that takes another session.
    ASSERT_EQ(run("xorriso", {"-joliet", "on", "-outdev", "stdio:" + disc, "-map", path("first"), "/first"}, &out), 0)
        << out.toStdString();
    start(QString("stdio:%1,media=%2,state=appendable").arg(disc, media));
    DataDiscImage* image = compile(path("second"), 3, 2);
    ASSERT_TRUE(writeAndWait(image));
    ASSERT_EQ(finalLine(), "Progress 100 1 100 9") << log->lines.join('\n').toStdString();
    EXPECT_TRUE(statuses().contains(ProgressStatus::UpdatingVolume));
    ASSERT_EQ(run("xorriso", {"-indev", "stdio:" + disc, "-toc"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("2 sessions")) << out.toStdString();
    const QString into = path(QString("x-%1").arg(media));
    ASSERT_EQ(run("7z", {"x", "-y", "-o" + into, disc}, &out), 0) << out.toStdString();
    // Reading two.txt from the root shows that a reader opening the file is led to the appended
    // session, not just to the first one.
    EXPECT_EQ(readAll(into + "/two.txt"), "session two\n");
  }
}

TEST_F(BurnWrites, AUdfSessionIsNotAppended) {
  writeFile(path("tree/a.txt"), "a\n");
  const QString disc = path("disc.iso");
  QString out;
  ASSERT_EQ(run("xorriso", {"-outdev", "stdio:" + disc, "-map", path("tree"), "/"}, &out), 0) << out.toStdString();
  const QByteArray before = readAll(disc);
  // Each of these values includes UDF. All three passes use the same disc, so every refusal must
  // leave it untouched for the next.
  for (long fileSystem : {4L, 5L, 7L}) {
    start(QString("stdio:%1,media=dvd+r,state=appendable").arg(disc));
    ASSERT_TRUE(writeAndWait(compile(path("tree"), fileSystem, 1)));
    EXPECT_EQ(finalLine().section(' ', 4, 4), "11");
    EXPECT_EQ(log->starting("ErrorOccurred 4").size(), 1) << log->lines.join('\n').toStdString();
    EXPECT_EQ(readAll(disc), before);
  }
}

TEST_F(BurnWrites, AnAbortEndsTheWriteCancelled) {
  writeFile(path("tree/big.bin"), QByteArray(64 << 20, 'x'));
  start(QString("stdio:%1,media=dvd+rw").arg(path("disc.iso")));
  DataDiscImage* image = compile(path("tree"), 3, 1);
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  // Abort is called before the test waits for the job, so it arrives while the job is still
  // pending or only just begun. The disc must count as blank afterwards.
  image->Abort();  // at once: the write itself is quick
  ASSERT_TRUE(waitForJobEnd(*engine, 60000));
  EXPECT_EQ(finalLine().section(' ', 4, 4), "10");
  engine->Device(0)->RefreshDisc(true);
  EXPECT_EQ(engine->Device(0)->MediaInfo().DiscStatus, DiscStatus::Blank);
}

TEST_F(BurnWrites, EraseBlanksRewritableMedia) {
  writeFile(path("tree/a.txt"), "a\n");
  for (const char* media : {"cd-rw", "dvd+rw"}) {
    SCOPED_TRACE(media);
    const QString disc = path(QString("%1.iso").arg(media));
    start(QString("stdio:%1,media=%2").arg(disc, media));
    ASSERT_TRUE(writeAndWait(compile(path("tree"), 3, 1)));
    // Empties the log of the write's events, so the checks below see only the erase.
    log->take();
    DiscDevice* device = engine->Device(0);
    ASSERT_TRUE(device->Erase(true, device->EraseArgument()));
    ASSERT_TRUE(waitForJobEnd(*engine));
    EXPECT_EQ(log->starting("EraseProgress").first(), "EraseProgress 0 0");
    EXPECT_EQ(log->starting("EraseProgress").last(), "EraseProgress 2 100");
    QString out;
    ASSERT_EQ(run("xorriso", {"-indev", "stdio:" + disc, "-toc"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("is blank")) << out.toStdString();
    device->RefreshDisc(true);
    EXPECT_EQ(device->MediaInfo().DiscStatus, DiscStatus::Blank);
  }
  start(QString("stdio:%1,media=cd-r").arg(path("cd-r.iso")));
  // Erasing a CD-R is accepted as a job and fails in it: the call gives true, and the failure
  // shows as one device error and a last progress of "3 0", where a good erase ends with "2 100".
  ASSERT_TRUE(engine->Device(0)->Erase(true, 1));
  ASSERT_TRUE(waitForJobEnd(*engine));
  EXPECT_EQ(log->starting("DeviceErrorRaised").size(), 1);
  EXPECT_EQ(log->starting("EraseProgress").last(), "EraseProgress 3 0");
}

}  // namespace
}  // namespace vantiro::dvdenginex

namespace vantiro::dvdenginex {
namespace {

using BurnJobs = testing::BurnEngineTest;

TEST_F(BurnJobs, TheLastEventsHandlerFindsTheDriveFreeForTheNextJob) {
  testing::writeFile(path("tree/a.txt"), "a\n");
  start(QString("stdio:%1,media=cd-rw").arg(path("disc.iso")));
  DataDiscImage* image = engine->CreateDataImage();
  ASSERT_TRUE(image->RootFolder()->AddFolder(path("tree"), "/"));
  DiscDevice* device = engine->Device(0);
  long statusSeen = -1;
  bool eraseStarted = false;
  // Runs inside the write's own Complete event. RefreshDisc and Erase can succeed there only if
  // the drive has been released before the event is sent; otherwise statusSeen or eraseStarted
  // would show it.
  QObject::connect(engine.get(), &DVDEngineX::Progress, image, [&](int, int, int, int status) {
    if (status != ProgressStatus::Complete) return;
    device->RefreshDisc(true);
    statusSeen = device->MediaInfo().DiscStatus;
    eraseStarted = device->Erase(true, device->EraseArgument());
  });
  ASSERT_TRUE(image->WriteDisc(device));
  ASSERT_TRUE(testing::waitForJobEnd(*engine, 30000));
  EXPECT_EQ(statusSeen, DiscStatus::Appendable);
  ASSERT_TRUE(eraseStarted);
  // The second wait is for the erase begun inside the handler, which must run to its end like a
  // job started from outside.
  ASSERT_TRUE(testing::waitForJobEnd(*engine, 30000));
  EXPECT_EQ(log->starting("EraseProgress").last(), "EraseProgress 2 100");
}

}  // namespace
}  // namespace vantiro::dvdenginex
