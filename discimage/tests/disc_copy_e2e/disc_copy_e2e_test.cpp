// The two forms end to end on libburn "stdio:" file drives, with the real
// StarBurnX and burning engine back ends: a disc made at test time (El
// Torito, Joliet and Rock Ridge, names beyond ASCII) is copied onto a blank
// DVD-R or saved as an image, and the result is read by xorriso, isoinfo and 7z.
#include "../disc_copy/disc_copy_fixture.h"

#include "vantiro/burndrive/burn_library.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/dvdenginex/burn_engine_backend.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/shell/drive_info_functions.h"
#include "vantiro/starburnx/libburn_starburnx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>

namespace vantiro::discimage::testing {
namespace {

// Returns the program's exit code, or -1 when it does not start, crashes or runs longer than two
// minutes. Callers compare with 0, so each of these counts as a failure. On a failed start or a
// timeout the output string is left as it was.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  // Error text is merged into the output, so a failing tool's own explanation can be printed with
  // the assertion.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(120000)) return -1;
  if (output) *output = QString::fromUtf8(process.readAll());
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The exit code is dropped here. A tool that fails leaves no lines the parsers below recognise, so
// they return an empty list, an empty string or 0, which the expectations then reject.
QString outputOf(const QString& program, const QStringList& arguments) {
  QString output;
  run(program, arguments, &output);
  return output;
}

// The paths 7z lists inside an image, without the image's own.
QStringList pathsIn(const QString& image) {
  QStringList paths;
  for (const QString& line : outputOf("7z", {"l", "-slt", image}).split('\n')) {
    // The prefix is seven characters long, so "Path = data.bin" gives "data.bin". The listing also
    // has a path line for the archive itself, which is left out because it contains the image's
    // name.
    if (line.startsWith("Path = ") && !line.contains(image)) paths.append(line.mid(7).trimmed());
  }
  // Sorted so that two images with the same files compare equal whatever order they are listed in.
  paths.sort();
  return paths;
}

QString volumeIdOf(const QString& image) {
  for (const QString& line : outputOf("isoinfo", {"-d", "-i", image}).split('\n')) {
    // The prefix is ten characters long: "Volume id: COPYSRC" leaves " COPYSRC", and trimming
    // removes the space.
    if (line.startsWith("Volume id:")) return line.mid(10).trimmed();
  }
  return {};
}

// Counts the session lines of xorriso's table of contents. A copy written in one go gives 1, and
// an image without a readable session gives 0.
int sessionsOn(const QString& image) {
  int sessions = 0;
  for (const QString& line : outputOf("xorriso", {"-indev", "stdio:" + image, "-toc"}).split('\n')) {
    if (line.startsWith("ISO session")) ++sessions;
  }
  return sessions;
}

// One source image is built for the whole suite and never used as a drive itself. Each test copies
// it into its own media folder, because the file behind a drive may be written, cut or moved.
// Drive letters follow the order of the entries given to useDrives(), the first being "D" and the
// second "E".
class DiscCopyEndToEnd : public DiscCopyTestBase {
 protected:
  static void SetUpTestSuite() {
    // Created before the early return, so the pointer is valid in the child process too. The
    // source image does not exist there, so a test running in the child must not call
    // sourceDisc().
    fixtures_ = new QTemporaryDir;
    // The child under a file size limit takes the parent's disc.
    if (!qEnvironmentVariableIsEmpty("VANTIRO_GRAB_LIMIT_CHILD")) return;
    const QString tree = fixtures_->filePath("tree");
    auto write = [&tree](const QString& relative, const QByteArray& bytes) {
      QDir().mkpath(QFileInfo(tree + "/" + relative).absolutePath());
      QFile file(tree + "/" + relative);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    };
    QByteArray data(300 * 1024, '\0');
    // The added i / 4096 shifts the pattern by one for each 4 KiB: byte 0 is 0, byte 4096 is 1,
    // byte 8192 is 2. The 75 pieces of this file therefore all differ, and a lost or swapped piece
    // shows in a comparison.
    for (int i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    write("data.bin", data);
    write(QString::fromUtf8("Fotos 2009/Straße am Meer.txt"), "sea\n");
    write(QString::fromUtf8("Ünïcödé/日本語の名前.txt"), "names\n");
    // 2048 bytes are four sectors of 512, matching the boot load size of 4 given to mkisofs below.
    write("boot/boot.img", QByteArray(2048, '\x90'));
    QString output;
    // The label COPYSRC is what the tests read back from the copies through volumeIdOf() and the
    // drive's volume information.
    ASSERT_EQ(run("xorriso", {"-as", "mkisofs", "-quiet", "-input-charset", "utf-8", "-J", "-R", "-V", "COPYSRC", "-b",
                              "boot/boot.img", "-no-emul-boot", "-boot-load-size", "4", "-o", sourceImage(), tree},
                  &output),
              0)
        << output.toStdString();
  }
  static void TearDownTestSuite() {
    delete fixtures_;
    fixtures_ = nullptr;
  }
  static QString sourceImage() { return fixtures_->filePath("src.iso"); }

  // The backend factories, the drive source and the environment variable are process-wide, not per
  // form. Whatever is set here or in useDrives() has to be undone in TearDown(), or it would carry
  // over into the next test.
  void SetUp() override {
    DiscCopyTestBase::SetUp();
    dvdenginex::DVDEngineX::setBackendFactory([] { return dvdenginex::makeBurnEngineBackend(); });
    starburnx::setFactory(std::make_shared<starburnx::LibburnStarBurnX>());
    media = QDir(work).filePath("media");
    QDir().mkpath(media);
  }
  void TearDown() override {
    DiscCopyTestBase::TearDown();
    dvdenginex::DVDEngineX::setBackendFactory({});
    starburnx::setFactory({});
    core::DriveRegistry::setRealDriveSource({});
    // The variable goes before the reload, since a reload with it still set would bring this
    // test's drives back.
    qunsetenv("VANTIRO_VIRTUAL_DRIVES");
    core::DriveRegistry::instance().reload();
  }

  // The drives, "%1" standing for the media folder.
  void useDrives(const QString& entries) {
    // The variable must be set before reload() reads it. A list without "%1" passes through
    // unchanged, so tests may also give full paths.
    qputenv("VANTIRO_VIRTUAL_DRIVES", entries.arg(media).toLocal8Bit());
    // An empty list of real drives keeps the machine's own hardware out, so the letters depend on
    // the entries alone.
    core::DriveRegistry::setRealDriveSource([] { return QList<core::OpticalDrive>{}; });
    core::DriveRegistry::instance().reload();
  }

  // A copy of the source disc's image under `name` in the media folder.
  QString sourceDisc(const QString& name = "src.iso") {
    const QString path = QDir(media).filePath(name);
    // QFile::copy() does not overwrite, so a name can be used once per test. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(QFile::copy(sourceImage(), path));
    return path;
  }

  QString blankDisc(const QString& name = "dest.iso") {
    const QString path = QDir(media).filePath(name);
    // Opening for writing creates a file of zero length, which serves as the blank disc. The
    // temporary QFile closes it at the end of the statement.
    QFile(path).open(QIODevice::WriteOnly);
    return path;
  }

  // The copy job with the burn step run at once, until its end.
  bool copyAndWait(FormCopyDataDisc* form) {
    form->burnDisc();
    // The timer's handler is called directly instead of waiting for its interval. After a failed
    // grab the timer is not running and the burn step is skipped.
    if (form->TimerStartBurn->isActive()) form->TimerStartBurn_Timer();
    return waitFor([this, form] {
      // The end of the engine's job is not enough on its own, as tests compare the folder right
      // afterwards. The temporary image must also be released and the main window shown again.
      return !form->DVDEngineX1->isJobRunning() && form->tempImagePath().isEmpty() && shell.mainVisible;
    });
  }

  // Compares only as many bytes as the first file has, so the order of the arguments matters: the
  // second may be longer, for example by padding, but not shorter. An empty or absent first file
  // is never a match.
  static bool sameBytes(const QString& a, const QString& b) {
    const qint64 size = QFileInfo(a).size();
    return size > 0 && run("cmp", {"-n", QString::number(size), a, b}) == 0;
  }

  QString media;

 private:
  static QTemporaryDir* fixtures_;
};
QTemporaryDir* DiscCopyEndToEnd::fixtures_ = nullptr;

TEST_F(DiscCopyEndToEnd, TheSourceVolumeIsReadThroughTheDrive) {
  const QString source = sourceDisc();
  // The second drive names a file that is never created and has no medium, so "E" exists but is
  // empty, while "Q" is not a drive at all.
  useDrives("stdio:" + source + ",media=dvd-rom,state=closed;stdio:%1/none.iso,media=none");
  const auto volume = shell::GetDriveVolumeInfo("D");
  ASSERT_TRUE(volume.has_value());
  EXPECT_EQ(volume->label, "COPYSRC");
  EXPECT_EQ(volume->totalBytes, QFileInfo(source).size());
  EXPECT_FALSE(shell::GetDriveVolumeInfo("E:\\").has_value()) << "no disc";
  EXPECT_FALSE(shell::GetDriveVolumeInfo("Q").has_value()) << "no such drive";
}

TEST_F(DiscCopyEndToEnd, ADiscIsCopiedOntoABlankDiscInAnotherDrive) {
  const QString source = sourceDisc();
  const QString dest = blankDisc();
  useDrives("stdio:" + source + ",media=dvd-rom,state=closed,writer=no;stdio:" + dest + ",media=dvd-r");
  FormCopyDataDisc* form = openReady("FormCopyDataDisc");
  ASSERT_EQ(form->cmbDrives->currentIndex(), 0);
  ASSERT_EQ(form->sourceDriveLetter(), "D");
  ASSERT_EQ(form->destDriveLetter(), "E");
  ASSERT_TRUE(form->isReadDriveReady());
  // The grab puts its temporary image in this folder, so an equal snapshot after the copy shows
  // that the image was removed.
  const QStringList folderBefore = folderSnapshot(form->Text1->text());

  ASSERT_TRUE(copyAndWait(form));
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(" | ").toStdString();
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
  // The source comes first, so all of its bytes must be on the copy, while extra bytes at the
  // copy's end are allowed.
  EXPECT_TRUE(sameBytes(source, dest));
  EXPECT_EQ(volumeIdOf(dest), "COPYSRC");
  EXPECT_EQ(sessionsOn(dest), 1);
  const QStringList files = pathsIn(dest);
  EXPECT_TRUE(files.contains(QString::fromUtf8("Fotos 2009/Straße am Meer.txt"))) << files.join(", ").toStdString();
  EXPECT_EQ(files, pathsIn(source));
  EXPECT_EQ(folderSnapshot(form->Text1->text()), folderBefore) << "the temporary image is gone";
}

// The temporary image cut after the burn measured it: the copy ends as a
// write error, the destination neither closed nor given zeros for the lost
// half, and the image is removed as after any burn.
TEST_F(DiscCopyEndToEnd, ATemporaryImageCutWhileItIsBurnedEndsTheCopyAsAWriteError) {
  const QString source = sourceDisc();
  const QString dest = blankDisc();
  // Replaces the factory from SetUp(), and does so before the form is opened so that the form's
  // engine gets the hook. The hook halves the image once the backend has opened it, when the size
  // to burn is already fixed.
  dvdenginex::DVDEngineX::setBackendFactory([] {
    dvdenginex::BurnBackendHooks hooks;
    hooks.imageOpened = [](const QString& image) { QFile::resize(image, QFileInfo(image).size() / 2); };
    return dvdenginex::makeBurnEngineBackend(hooks);
  });
  useDrives("stdio:" + source + ",media=dvd-rom,state=closed,writer=no;stdio:" + dest + ",media=dvd-r");
  FormCopyDataDisc* form = openReady("FormCopyDataDisc");
  const QStringList folderBefore = folderSnapshot(form->Text1->text());

  ASSERT_TRUE(copyAndWait(form));
  EXPECT_EQ(shell.statusText(), "Burning Error!");
  EXPECT_FALSE(prompts.messages().isEmpty());
  const qint64 half = QFileInfo(source).size() / 2;
  EXPECT_LE(QFileInfo(dest).size(), half);
  // The arguments are the other way round than in the plain copy test: whatever reached the disc
  // must be an exact beginning of the source. A disc that received nothing passes as well.
  EXPECT_TRUE(QFileInfo(dest).size() == 0 || sameBytes(dest, source)) << "zeros where the image held data";
  QFile record(dest + ".medium");
  // A record that cannot be opened counts as not closed, so only a record that exists and says
  // "closed" fails.
  EXPECT_FALSE(record.open(QIODevice::ReadOnly) && record.readAll().contains("closed")) << "the disc was closed";
  EXPECT_EQ(folderSnapshot(form->Text1->text()), folderBefore) << "the temporary image is gone";
}

TEST_F(DiscCopyEndToEnd, OnOneDriveTheBlankDiscLoadedAtTheQuestionReceivesTheCopy) {
  // A written, closed DVD-R in the only drive.
  const QString disc = sourceDisc("disc.iso");
  {
    // The state is kept in the record beside the disc file, not in the drive entry, so it can
    // leave the drive together with the disc. With both files renamed away, the drive no longer
    // finds a closed disc.
    QFile record(disc + ".medium");
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(R"({"media": "dvd-r", "state": "closed"})");
  }
  useDrives("stdio:" + disc + ",media=dvd-r");
  FormCopyDataDisc* form = openReady("FormCopyDataDisc");
  ASSERT_EQ(form->destDriveLetter(), form->sourceDriveLetter());
  const QString original = QDir(media).filePath("taken-out");
  QDir().mkpath(original);
  // At the question the user takes the disc out and loads a blank one.
  prompts.onMessage = [&](const forms::MessageBoxRequest& request) {
    if (!request.text.startsWith("Please load a Blank Disc")) return;
    QFile::rename(disc, original + "/disc.iso");
    QFile::rename(disc + ".medium", original + "/disc.iso.medium");
    prompts.answerNext(forms::MsgAnswer::Ok);
  };
  ASSERT_TRUE(copyAndWait(form));
  prompts.onMessage = {};
  EXPECT_EQ(prompts.messages(), QStringList{"Please load a Blank Disc to complete the Copy... Thank You."});
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
  // Compared with the suite's image, because the disc that was read has been moved and this path
  // now holds the copy.
  EXPECT_TRUE(sameBytes(sourceImage(), disc));
  EXPECT_EQ(volumeIdOf(disc), "COPYSRC");
}

TEST_F(DiscCopyEndToEnd, ADiscTooSmallForTheImageIsRefusedAndNothingIsWritten) {
  const QString source = sourceDisc();
  // Only the path is made, not the file, so the later check that it does not exist proves that
  // nothing was written. The 16 blocks of 2048 bytes are 32768 bytes, shown as 0.03 MB, while
  // data.bin alone needs 307200.
  const QString dest = QDir(media).filePath("small.iso");
  useDrives("stdio:" + source + ",media=dvd-rom,state=closed,writer=no;stdio:" + dest + ",media=dvd-r,blocks=16");
  FormCopyDataDisc* form = openReady("FormCopyDataDisc");
  const QStringList folderBefore = folderSnapshot(form->Text1->text());
  prompts.onMessage = [this](const forms::MessageBoxRequest& request) {
    // Cancel ends the copy here; the wait below then succeeds only if the temporary image has been
    // released as well.
    if (request.text.startsWith("Please load a Blank Disc")) prompts.answerNext(forms::MsgAnswer::Cancel);
  };
  ASSERT_TRUE(copyAndWait(form));
  prompts.onMessage = {};
  ASSERT_EQ(prompts.messages().size(), 2);
  EXPECT_TRUE(prompts.messages()[0].startsWith("Free Space on the loaded disc is 0.03 MB\nThis data image requires "));
  EXPECT_FALSE(QFile::exists(dest));
  EXPECT_EQ(folderSnapshot(form->Text1->text()), folderBefore);
}

// Runs alone in a child process whose file size limit stops the grab part-way.
TEST_F(DiscCopyEndToEnd, ChildGrabRunningOutOfSpace) {
  if (qEnvironmentVariableIsEmpty("VANTIRO_GRAB_LIMIT_CHILD")) GTEST_SKIP() << "run by GrabRunningOutOfSpace...";
  // A write past the limit fails instead of ending the process. libburn sets
  // the default reactions when it starts, so it is started first and kept.
  const auto library = burndrive::BurnLibrary::acquire();
  ASSERT_NE(library, nullptr);
  // With the signal ignored, a write beyond the limit returns an error to its caller.
  std::signal(SIGXFSZ, SIG_IGN);
  // The variable is both the switch for this test and the parent's list of drives, whose files lie
  // in the parent's folder.
  useDrives(qEnvironmentVariable("VANTIRO_GRAB_LIMIT_CHILD"));
  FormCopyDataDisc* form = openReady("FormCopyDataDisc");
  form->Text1->setText(QDir(work).filePath("images"));
  QDir().mkpath(form->Text1->text());
  const QStringList folderBefore = folderSnapshot(form->Text1->text());
  // Called without copyAndWait() because the grab fails within this call. The timer must then be
  // idle, or a burn of the incomplete image would follow.
  form->burnDisc();
  ASSERT_EQ(prompts.messages().size(), 1);
  EXPECT_TRUE(prompts.messages()[0].startsWith("Cgrabbing operation failed! Returned error is '"));
  EXPECT_FALSE(form->TimerStartBurn->isActive());
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(folderSnapshot(form->Text1->text()), folderBefore);
}

TEST_F(DiscCopyEndToEnd, AGrabRunningOutOfSpaceEndsTheJobAndRemovesItsFile) {
  const QString drives = "stdio:" + sourceDisc() + ",media=dvd-rom,state=closed,writer=no;stdio:" + blankDisc() +
                        ",media=dvd-r";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VANTIRO_GRAB_LIMIT_CHILD", drives);
  // The child gets a sandbox of its own, so its setup and cleanup do not touch the discs the
  // parent has just made for it.
  environment.insert("VANTIRO_TEST_SANDBOX", QDir(work).filePath("child"));
  const QString self = QCoreApplication::applicationFilePath();
  QString output;
  // 128 KiB: below the 300 KiB the disc holds.
  const int code = run("bash",
                       {"-c", "ulimit -f 128; exec \"$0\" --gtest_filter=DiscCopyEndToEnd.ChildGrabRunningOutOfSpace", self},
                       &output, environment);
  EXPECT_EQ(code, 0) << output.toStdString();
  // An exit code of 0 would also come from a skipped test or a filter that matches nothing, so the
  // line reporting this test as passed is required too.
  EXPECT_TRUE(output.contains("[       OK ] DiscCopyEndToEnd.ChildGrabRunningOutOfSpace")) << output.toStdString();
}

TEST_F(DiscCopyEndToEnd, ARawImageIsTheSourceDiscByteForByte) {
  const QString source = sourceDisc();
  useDrives("stdio:" + source + ",media=dvd-rom,state=closed");
  FormCopyDataDisc* form = openReady("FormRawDiscImage");
  const QString target = QDir(work).filePath(QString::fromUtf8("Säved image.iso"));
  prompts.chooseNextFile(target);
  form->saveDisc();
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(" | ").toStdString();
  EXPECT_EQ(QFileInfo(target).size(), QFileInfo(source).size());
  // Run without a byte count, unlike sameBytes(), so even padding after the last block would count
  // as a difference.
  EXPECT_EQ(run("cmp", {source, target}), 0);
  EXPECT_EQ(shell.statusText(), "Ready");
  EXPECT_TRUE(QFileInfo(source).exists()) << "the eject leaves a file drive's disc in place";
}

}  // namespace
}  // namespace vantiro::discimage::testing
