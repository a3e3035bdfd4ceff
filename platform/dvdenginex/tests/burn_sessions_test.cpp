// Sessions, opened images, ISO saves and verify on the libburn back end.
#include "burn_backend_support.h"
#include "vantiro/dvdenginex/image_item.h"

#include <QFileInfo>

namespace vantiro::dvdenginex {
namespace {

using namespace testing;

// Fixture for whole write jobs: finish waits for a job, finalStatus tells how it ended, and
// extract with expectSameTree compares a disc's content with a source folder by means of outside
// programs.
class BurnSessions : public BurnEngineTest {
 protected:
  // A refused start skips the wait, since no job would ever end; the result is true only for a job
  // that started and ended within a minute.
  bool finish(bool started) { return started && waitForJobEnd(*engine, 60000); }
  QString finalStatus() const {
    const QStringList progress = log->starting("Progress ");
    // Split at spaces, field 0 is the word Progress and field 4 the status, so "Progress 100 1 100
    // 9" gives "9".
    return progress.isEmpty() ? QString() : progress.last().section(' ', 4, 4);
  }
  QString extract(const QString& disc, const QString& name) {
    const QString into = path(name);
    QString out;
    // xorriso writes to the local disk only with osirrox switched on. A failure is recorded here
    // and the folder name returned all the same, so the later compare may fail as well.
    EXPECT_EQ(run("xorriso", {"-osirrox", "on", "-indev", "stdio:" + disc, "-extract", "/", into}, &out), 0)
        << out.toStdString();
    return into;
  }
  void expectSameTree(const QString& a, const QString& b) {
    QString out;
    // diff ends with 0 only if both trees hold the same names with the same bytes; its output
    // names the files that differ.
    EXPECT_EQ(run("diff", {"-r", a, b}, &out), 0) << out.toStdString();
  }
};

// Builds a disc of three sessions, the first by xorriso and two by the engine, on a write-once and
// on an overwritable medium. The last session's tree must still reach the files of all earlier
// ones.
TEST_F(BurnSessions, ImportedSessionsAreAppendedWithEveryFileKept) {
  writeFile(path("all/first/one.txt"), "session one\n");
  writeFile(path("all/first/big one.bin"), QByteArray(300000, 'o'));
  writeFile(path("all/second/two.txt"), "session two\n");
  makeAwkwardTree(path("all/third"));
  for (const char* media : {"cd-r", "dvd+rw"}) {
    SCOPED_TRACE(media);
    const QString disc = path(QString("%1.iso").arg(media));
    QString out;
    ASSERT_EQ(run("xorriso", {"-joliet", "on", "-outdev", "stdio:" + disc, "-map", path("all/first"), "/first"}, &out),
              0) << out.toStdString();
    // Without state=appendable the drive would not be told that the disc is open for a further
    // session.
    const QString drives = QString("stdio:%1,media=%2,state=appendable").arg(disc, media);

    // Our session 2 on xorriso's session 1, then session 3 on our own.
    for (const char* folder : {"second", "third"}) {
      // A new engine for every session: what it knows of the earlier ones can come only from
      // ImportLastSession reading the disc.
      start(drives);
      DataDiscImage* image = engine->CreateDataImage();
      ASSERT_TRUE(image->ImportLastSession(engine->Device(0), 0, 0));
      EXPECT_FALSE(image->VolumeInfo().VolumeLabel.isEmpty());
      // Taken after the import and before the new folder. The larger folder, third, holds about 81
      // 000 bytes, so the bound below leaves room for directories but is passed if the 300
      // 000-byte file of session one is counted again.
      const double before = image->RequiredBytes();
      ASSERT_TRUE(image->RootFolder()->AddFolder(path("all/") + folder, QString("/") + folder));
      // Files the disc already holds count nothing.
      EXPECT_LT(image->RequiredBytes(), before + 300000);
      ASSERT_TRUE(finish(image->WriteDisc(engine->Device(0))));
      ASSERT_EQ(finalStatus(), "9") << log->lines.join('\n').toStdString();
    }
    ASSERT_EQ(run("xorriso", {"-indev", "stdio:" + disc, "-toc"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("3 sessions")) << out.toStdString();
    // The folder all is the union of the three sessions, so one compare covers kept and added
    // files.
    expectSameTree(path("all"), extract(disc, QString("x-%1").arg(media)));
  }
}

// The import ties the image to the disc it was read from. Another disc under the same path must
// end the write with status 11 and one error, and must keep its bytes.
TEST_F(BurnSessions, AMediumSwappedAfterImportIsNotWritten) {
  writeFile(path("a/one.txt"), "one\n");
  writeFile(path("b/other.txt"), "other\n");
  const QString disc = path("disc.iso");
  QString out;
  ASSERT_EQ(run("xorriso", {"-outdev", "stdio:" + disc, "-map", path("a"), "/"}, &out), 0) << out.toStdString();
  start(QString("stdio:%1,media=cd-r,state=appendable").arg(disc));
  DataDiscImage* image = engine->CreateDataImage();
  ASSERT_TRUE(image->ImportLastSession(engine->Device(0), 0, 0));
  // A renamed entry keeps where its data lies.
  ASSERT_TRUE(image->RootFolder()->RenameFile("/one.txt", "renamed.txt"));
  // Path, drive and medium type stay the same, so only the content can tell the new disc from the
  // imported one.
  QFile::remove(disc);
  ASSERT_EQ(run("xorriso", {"-outdev", "stdio:" + disc, "-map", path("b"), "/"}, &out), 0) << out.toStdString();
  // Read after the swap, so that the last check shows that the refused write changed no byte of
  // the new disc.
  const QByteArray swapped = readAll(disc);
  ASSERT_TRUE(finish(image->WriteDisc(engine->Device(0))));
  EXPECT_EQ(finalStatus(), "11");
  EXPECT_EQ(log->starting("ErrorOccurred 3").size(), 1) << log->lines.join('\n').toStdString();
  EXPECT_EQ(readAll(disc), swapped);
}

// Opens one image with a boot record and one with UDF, saves each again and unpacks the result
// with 7z, so that the compare does not rest on the engine's own reader.
TEST_F(BurnSessions, OpenedImagesAreSavedAgainWithEqualTrees) {
  makeAwkwardTree(path("tree"));
  writeFile(path("boot/boot.img"), QByteArray(2048, 'B'));
  const QString torito = path("torito.iso");
  const QString udf = path("udf.iso");
  QString out;
  ASSERT_EQ(run("xorriso", {"-as", "mkisofs", "-J", "-R", "-b", "boot.img", "-no-emul-boot", "--boot-catalog-hide", "-o", torito,
                            path("tree"), path("boot")}, &out), 0) << out.toStdString();
  ASSERT_EQ(run("genisoimage", {"-quiet", "-udf", "-J", "-o", udf, path("tree")}, &out), 0) << out.toStdString();
  start(QString("stdio:%1,media=dvd+rw").arg(path("disc.iso")));
  for (const QString& source : {torito, udf}) {
    for (long mode : {0L, 3L}) {
      SCOPED_TRACE(QString("%1 mode %2").arg(source).arg(mode).toStdString());
      DataDiscImage* image = engine->CreateDataImage();
      ASSERT_TRUE(image->OpenImageFile(source, mode));
      // RemoveItem runs for both sources. The boot image lies beside the tree's files only in the
      // torito source, where the removal must succeed; for the UDF source a false result is
      // accepted.
      ASSERT_TRUE(image->RootFolder()->RemoveItem("/boot.img") || source == udf);
      image->setFileSystem(3);
      image->setIsoLevel(2);
      const QString saved = path(QString("saved-%1-%2.iso").arg(QFileInfo(source).baseName()).arg(mode));
      ASSERT_TRUE(finish(image->SaveIsoFile(saved)));
      ASSERT_EQ(finalStatus(), "9") << log->lines.join('\n').toStdString();
      // RequiredBytes has to be exact here, not an estimate: the saved file has just that length.
      EXPECT_EQ(QFileInfo(saved).size(), qint64(image->RequiredBytes()));
      const QString into = path("x-" + QFileInfo(saved).baseName());
      ASSERT_EQ(run("7z", {"x", "-y", "-o" + into, saved}, &out), 0) << out.toStdString();
      expectSameTree(path("tree"), into);
    }
  }
}

// Opening refuses a file without a readable file system at once, while writing such a file starts
// a job that then fails.
TEST_F(BurnSessions, RawImagesAndGarbageAreRefused) {
  writeFile(path("garbage.iso"), QByteArray(100 * 2048, 'g'));
  QByteArray raw;
  // 12 sync bytes and 2340 more make one raw CD sector of 2352 bytes, in place of the 2048 bytes
  // of an image block.
  for (int i = 0; i < 40; ++i) raw += QByteArray::fromHex("00ffffffffffffffffffff00") + QByteArray(2340, char(i));
  writeFile(path("raw.img"), raw);
  start(QString("stdio:%1,media=dvd+rw").arg(path("disc.iso")));
  DataDiscImage* image = engine->CreateDataImage();
  for (const char* name : {"garbage.iso", "raw.img", "missing.iso"}) {
    EXPECT_FALSE(image->OpenImageFile(path(name), 0)) << name;
  }
  // Three failed opens in a row must leave nothing behind in the image they were tried on.
  EXPECT_TRUE(image->items().isEmpty());
  // finish must give true here: the refusal arrives as final status 11 with an error, not as a
  // false return.
  ASSERT_TRUE(finish(image->WriteImageFile(path("raw.img"), engine->Device(0))));
  EXPECT_EQ(finalStatus(), "11");
  EXPECT_EQ(log->starting("ErrorOccurred 4").size(), 1);
  // The drive's file comes into being with the first write, so its absence shows that nothing
  // reached the disc.
  EXPECT_FALSE(QFileInfo::exists(path("disc.iso")));
}

// Three outcomes for one image file: written over an old session, failed by the job on a
// write-once disc with a session, and refused at the call when the disc is too small.
TEST_F(BurnSessions, ImageFilesAreWrittenFromBlockZeroOnlyWhereTheDiscAllows) {
  makeAwkwardTree(path("tree"));
  const QString iso = path("image.iso");
  QString out;
  ASSERT_EQ(run("xorriso", {"-as", "mkisofs", "-J", "-o", iso, path("tree")}, &out), 0) << out.toStdString();
  writeFile(path("old/x.txt"), "x\n");
  // An overwritable disc with a session already is written over from block 0.
  const QString dvd = path("dvd.iso");
  ASSERT_EQ(run("xorriso", {"-outdev", "stdio:" + dvd, "-map", path("old"), "/"}, &out), 0) << out.toStdString();
  start(QString("stdio:%1,media=dvd+rw,state=appendable").arg(dvd));
  DataDiscImage* image = engine->CreateDataImage();
  ASSERT_TRUE(finish(image->WriteImageFile(iso, engine->Device(0))));
  ASSERT_EQ(finalStatus(), "9") << log->lines.join('\n').toStdString();
  // Equal over the whole length, so nothing of the old session is left, not even behind the image.
  EXPECT_EQ(readAll(dvd), readAll(iso));
  // A write-once disc that holds a session takes no image.
  const QString cd = path("cd.iso");
  ASSERT_EQ(run("xorriso", {"-outdev", "stdio:" + cd, "-map", path("old"), "/"}, &out), 0) << out.toStdString();
  const QByteArray before = readAll(cd);
  start(QString("stdio:%1,media=cd-r,state=appendable").arg(cd));
  image = engine->CreateDataImage();
  // The job starts and fails, unlike the too small disc below, where WriteImageFile itself returns
  // false and there is no job to wait for.
  ASSERT_TRUE(finish(image->WriteImageFile(iso, engine->Device(0))));
  EXPECT_EQ(finalStatus(), "11");
  EXPECT_EQ(readAll(cd), before);
  // Too large for the disc: refused before it starts.
  start(QString("stdio:%1,media=cd-r,blocks=10").arg(path("small.iso")));
  EXPECT_FALSE(engine->CreateDataImage()->WriteImageFile(iso, engine->Device(0)));
}

// An image file cut after the write measured it fails the write with the
// file's name: the disc is not closed, and no zeros stand in for the blocks
// the file no longer holds.
TEST_F(BurnSessions, AnImageCutWhileItIsWrittenFailsTheWriteAndLeavesNoZerosAsData) {
  struct Case {
    const char* media;
    qint64 bytes;
    // Length the file is cut to once the write has opened it; below bytes in each row.
    qint64 cutTo;
  };
  // The rows vary where the cut falls as well as the medium: the third ends 5 bytes into a block,
  // so the last block is incomplete, and the fourth leaves no byte at all.
  const Case cases[] = {
      {"dvd+r", 3000 * 2048, 1500 * 2048},  // past the first piece read
      {"dvd-r", 300 * 2048, 150 * 2048},    // inside it
      {"cd-r", 3000 * 2048, 2100 * 2048 + 5},
      {"dvd+rw", 3000 * 2048, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 cut to %2").arg(c.media).arg(c.cutTo).toStdString());
    QByteArray image(c.bytes, '\0');
    // Letters only, so a zero on the disc cannot come from the image. The i / 2048 term shifts the
    // pattern from block to block; bytes 0 and 1 are 'a' and 'h'.
    for (qint64 i = 0; i < c.bytes; ++i) image[i] = char('a' + (i * 7 + i / 2048) % 26);
    const QString iso = path(QString("cut-%1.iso").arg(c.media));
    writeFile(iso, image);
    const QString disc = path(QString("disc-%1.iso").arg(c.media));
    BurnBackendHooks hooks;
    // Runs inside the write job, after the size was taken, and works on the path the back end
    // reports. The reference to c holds because finish waits for the job within this round.
    hooks.imageOpened = [&c](const QString& opened) { QFile::resize(opened, c.cutTo); };
    start(QString("stdio:%1,media=%2").arg(disc, c.media), hooks);
    DataDiscImage* writer = engine->CreateDataImage();
    // Asks for a closed disc, so the Blank status found below shows that the failed write did not
    // go on to close it.
    writer->setFinalize(true);
    ASSERT_TRUE(finish(writer->WriteImageFile(iso, engine->Device(0))));
    EXPECT_EQ(finalStatus(), "11") << log->lines.join('\n').toStdString();
    const QStringList errors = log->starting("ErrorOccurred");
    ASSERT_EQ(errors.size(), 1) << log->lines.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QString("ErrorOccurred %1 ").arg(ErrorKind::SourceFile))) << errors[0].toStdString();
    // MediaInfo tells what the last refresh found, so the drive is read again after the job.
    engine->Device(0)->RefreshDisc(false);
    EXPECT_EQ(engine->Device(0)->MediaInfo().DiscStatus, DiscStatus::Blank);
    // What reached the disc is the image's own bytes, never past the cut.
    const QByteArray written = readAll(disc);
    EXPECT_LE(written.size(), c.cutTo);
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both arrays, up to 6 MB each, on a
    // mismatch.
    EXPECT_TRUE(written == image.left(written.size()));
  }
}

// An aborted save and a refused one must both leave the file at the target path as it was.
TEST_F(BurnSessions, SaveIsoFileRefusalsAndAbortsKeepTheOldTarget) {
  writeFile(path("tree/a.txt"), "a\n");
  writeFile(path("tree/big.bin"), QByteArray(48 << 20, 'b'));
  writeFile(path("old.iso"), "the old image\n");
  start(QString("stdio:%1,media=dvd+rw").arg(path("disc.iso")));
  DataDiscImage* image = engine->CreateDataImage();
  ASSERT_TRUE(image->RootFolder()->AddFolder(path("tree"), "/"));
  ASSERT_TRUE(image->SaveIsoFile(path("old.iso")));
  image->Abort();  // at once: the save itself is quick
  // The job was started above, so true is passed just to wait for its end.
  ASSERT_TRUE(finish(true));
  EXPECT_EQ(finalStatus(), "10");
  EXPECT_EQ(readAll(path("old.iso")), "the old image\n");
  // Hidden files are listed too, so a leftover of the aborted save would show. The drive's
  // disc.iso is missing as well, because a save to a file does not touch the disc.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"old.iso"}));

  // The target may not be one of the image's own files.
  DataDiscImage* second = engine->CreateDataImage();
  ASSERT_TRUE(second->RootFolder()->AddFile(path("tree/a.txt"), "/a.txt"));
  // Saving would destroy a.txt before it could be read as a source. The call still starts a job,
  // which reports the refusal as status 11 and one error.
  ASSERT_TRUE(finish(second->SaveIsoFile(path("tree/a.txt"))));
  EXPECT_EQ(finalStatus(), "11");
  EXPECT_EQ(log->starting("ErrorOccurred 2").size(), 1);
  EXPECT_EQ(readAll(path("tree/a.txt")), "a\n");
}

// Image names up to the longest a folder takes (in bytes of UTF-8) are
// saved under those names, with no part file left beside them.
TEST_F(BurnSessions, AnImageIsSavedUnderANameUpToTheLimit) {
  writeFile(path("tree/a.txt"), "a\n");
  start(QString("stdio:%1,media=dvd+rw").arg(path("disc.iso")));
  // Both names take 255 bytes, the usual limit: 251 + 4 for the first, and 125 letters of 2 bytes
  // + 5 for the second, which has just 130 characters. A work file named by adding to such a name
  // would be too long.
  for (const QString& name : {QString(251, 'i') + ".iso", QString::fromUtf8("\xc3\xa9").repeated(125) + "x.iso"}) {
    SCOPED_TRACE(QFile::encodeName(name).size());
    DataDiscImage* image = engine->CreateDataImage();
    ASSERT_TRUE(image->RootFolder()->AddFolder(path("tree"), "/"));
    ASSERT_TRUE(finish(image->SaveIsoFile(path(name))));
    ASSERT_EQ(finalStatus(), "9") << log->lines.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(path(name)).size(), qint64(image->RequiredBytes()));
    EXPECT_EQ(QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
  }
}

// Shares one write with verification among the tests below. They differ in what happens to the
// disc or the sources between the write and the read-back.
class BurnVerify : public BurnSessions {
 protected:
  // Writes the tree with AutoVerify, running `change` before the read-back.
  QStringList verifyWith(std::function<void()> change, const QString& media = "dvd+r") {
    writeFile(path("tree/one.txt"), QByteArray(5000, '1'));
    writeFile(path("tree/two.bin"), QByteArray(2048 * 40, '2'));
    writeFile(path("tree/sub/three.txt"), "three\n");
    BurnBackendHooks hooks;
    // An empty function is passed on as it is, meaning no change before the read-back.
    hooks.beforeVerify = change;
    start(QString("stdio:%1,media=%2").arg(path("disc.iso"), media), hooks);
    DataDiscImage* image = engine->CreateDataImage();
    EXPECT_TRUE(image->RootFolder()->AddFolder(path("tree"), "/"));
    image->setAutoVerify(true);
    EXPECT_TRUE(finish(image->WriteDisc(engine->Device(0))));
    // Holds for the damaged and the swapped disc too: what verification finds is told by the
    // Verify events and does not turn a finished write into a failed one.
    EXPECT_EQ(finalStatus(), "9");
    return log->lines.filter(QRegularExpression("^Verify"));
  }
};

// An item line gives path, result and position; 3 is a match. Files come in path order across
// folders, so /sub/three.txt stands before /two.bin.
TEST_F(BurnVerify, EachFileIsReadBackAndComparedWithItsSource) {
  EXPECT_EQ(verifyWith({}), QStringList({"VerifyStarted 3", "VerifyItem /one.txt 3 1/3", "VerifyItem /sub/three.txt 3 2/3",
                                         "VerifyItem /two.bin 3 3/3", "VerifyFinished 3 3"}));
}

TEST_F(BurnVerify, AFlippedBlockFailsOnlyItsFile) {
  const QStringList lines = verifyWith([this] {
    // Finds two.bin's data on the disc by its bytes and flips one of them.
    QFile disc(path("disc.iso"));
    ASSERT_TRUE(disc.open(QIODevice::ReadWrite));
    const QByteArray all = disc.readAll();
    // A full block of '2' occurs only in two.bin, so the first hit is the start of its data.
    const qsizetype at = all.indexOf(QByteArray(2048, '2'));
    ASSERT_GE(at, 0);
    // Needed since readAll left the position at the end. 4096 bytes on is the third of the file's
    // 40 blocks, so a check of the first block alone would miss the change.
    disc.seek(at + 4096);
    disc.write("X");
  });
  EXPECT_TRUE(lines.contains("VerifyItem /two.bin 2 3/3")) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("VerifyItem /one.txt 3 1/3"));
  EXPECT_EQ(lines.last(), "VerifyFinished 3 2");
}

// Two different verdicts: a source that is gone gives 0 for that file alone, a disc that is not
// the written one gives 1 for each file.
TEST_F(BurnVerify, ADeletedSourceAndASwappedDiscAreTold) {
  QStringList lines = verifyWith([this] { QFile::remove(path("tree/one.txt")); });
  EXPECT_TRUE(lines.contains("VerifyItem /one.txt 0 1/3")) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.last(), "VerifyFinished 3 2");

  // verifyWith uses the same disc path each time; without this the second write would meet the
  // disc of the first. It also writes the sources anew, which brings one.txt back.
  QFile::remove(path("disc.iso"));
  lines = verifyWith([this] {
    QString out;
    QFile::remove(path("disc.iso"));
    // The new disc holds the very same files, and still none of them may count as matched.
    ASSERT_EQ(run("xorriso", {"-outdev", "stdio:" + path("disc.iso"), "-map", path("tree"), "/"}, &out), 0);
  });
  // With a space on both sides the filter hits the result field but not the position, as in "1/3".
  EXPECT_EQ(lines.filter(" 1 ").size(), 3) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.last(), "VerifyFinished 3 0");
}

// Names longer than a file system holds are written shortened (and numbered
// where two shortened names meet): verify reads each file under the name it
// was written with, so a correct disc matches throughout, and a file changed
// on the medium after writing is still told.
TEST_F(BurnSessions, VerifyFindsFilesUnderTheNamesTheirFileSystemRecorded) {
  // 131 characters in all, so the two names built on it are equal in their first 127 and meet once
  // shortened.
  const QString wide = QString::fromUtf8("\u0416") + QString(130, 'w');  // 16-bit UDF names hold 127 characters
  struct Case {
    const char* name;
    long fileSystem;
    long isoLevel;
    QStringList files;
  };
  // Most rows hold a pair that meets after the cut. For Joliet, 60 letters and " the" are the
  // first 64 characters of both names; at 8+3 both long names begin with "a long n". The 251
  // letters with ".bin" make 255, one more than UDF holds.
  const Case cases[] = {
      {"Joliet, 64 characters", 3, 1,
       {QString(60, 'j') + " the first of two.txt", QString(60, 'j') + " the second of two.txt",
        QString(70, 'f') + " folder/" + QString(90, 'i') + ".data", "short.txt"}},
      {"ISO 9660 level 1, 8+3", 1, 1,
       {"a long name.text", "a long nameX.text", "a long folder name/inner file.data", "short.txt"}},
      {"UDF, 127 and 254 characters", 4, 1,
       {wide + " one.bin", wide + " two.bin", QString(251, 'n') + ".bin", "short.txt"}},
      {"ISO 9660 with UDF", 5, 1, {wide + " one.bin", wide + " two.bin", "a long name.text"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString tree = path(QString("tree%1").arg(n));
    // The number moves on only here, so tree and disc of a row share it.
    const QString disc = path(QString("disc%1.iso").arg(n++));
    // Every file's bytes are its own, so that one can be found on the medium.
    for (const QString& file : c.files) {
      writeFile(tree + "/" + file, QByteArray(3000, char('a' + c.files.indexOf(file))));
    }
    // Equals what files[1] is filled with, as its index 1 gives 'b'.
    const QByteArray changed(3000, 'a' + 1);  // the second file
    // The unchanged round shows that each file is found and matches; the changed one shows that
    // the match is a real compare and not a file passed over.
    for (const bool change : {false, true}) {
      BurnBackendHooks hooks;
      if (change) {
        hooks.beforeVerify = [&] {
          QFile medium(disc);
          ASSERT_TRUE(medium.open(QIODevice::ReadWrite));
          const qsizetype at = medium.readAll().indexOf(changed);
          ASSERT_GE(at, 0);
          medium.seek(at + 100);
          medium.write("X");
        };
      }
      // The medium is write-once and the path is used by both rounds, so the second needs a fresh
      // disc.
      QFile::remove(disc);
      start(QString("stdio:%1,media=dvd+r").arg(disc), hooks);
      DataDiscImage* image = engine->CreateDataImage();
      ASSERT_TRUE(image->RootFolder()->AddFolder(tree, "/"));
      image->setFileSystem(c.fileSystem);
      image->setIsoLevel(c.isoLevel);
      image->setAutoVerify(true);
      ASSERT_TRUE(finish(image->WriteDisc(engine->Device(0))));
      ASSERT_EQ(finalStatus(), "9") << log->lines.join('\n').toStdString();
      const QStringList items = log->starting("VerifyItem ");
      ASSERT_EQ(items.size(), c.files.size());
      for (const QString& file : c.files) {
        // Only the second file was touched; the others must match in both rounds.
        const int result = file == c.files[1] && change ? VerifyResult::ContentsDiffer : VerifyResult::Matched;
        // Events carry the full source name, not the shortened one on the disc. Exactly one hit
        // for each file rules out two files reported under one name.
        EXPECT_EQ(items.filter("VerifyItem /" + file + QString(" %1 ").arg(result)).size(), 1)
            << file.toStdString() << "\n" << items.join('\n').toStdString();
      }
      const qsizetype total = c.files.size();
      EXPECT_EQ(log->starting("VerifyFinished").value(0),
                QString("VerifyFinished %1 %2").arg(total).arg(change ? total - 1 : total));
    }
  }
}

// A test write leaves no data to read back. The started and finished events still come as a pair,
// with zero counts and no item between them, so a listener waiting for the end gets one.
TEST_F(BurnVerify, ATestWriteVerifiesNothing) {
  writeFile(path("tree/one.txt"), "1\n");
  start(QString("stdio:%1,media=cd-r").arg(path("disc.iso")));
  DataDiscImage* image = engine->CreateDataImage();
  ASSERT_TRUE(image->RootFolder()->AddFolder(path("tree"), "/"));
  image->setAutoVerify(true);
  image->setTestWrite(true);
  ASSERT_TRUE(finish(image->WriteDisc(engine->Device(0))));
  EXPECT_EQ(log->lines.filter(QRegularExpression("^Verify")), QStringList({"VerifyStarted 0", "VerifyFinished 0 0"}));
}

}  // namespace
}  // namespace vantiro::dvdenginex
