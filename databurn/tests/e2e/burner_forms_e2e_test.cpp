// The image burners, the eraser and the Bin/Cue burner in the program's own
// back ends, on stdio: file drives, checked with xorriso, isoinfo and cmp.
#include "../data_burner_fixture.h"

#include "vantiro/databurn/form_bin_burner.h"
#include "vantiro/databurn/form_erase.h"
#include "vantiro/databurn/form_image_burner.h"
#include "vantiro/dvdenginex/burn_engine_backend.h"
#include "vantiro/foxburner/libburn_fox_burner.h"
#include "vantiro/testing/test_drives.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace vantiro::databurn::testing {
namespace {

// Runs a program to its end and gives its exit code, or -1 if it could not start, crashed or took
// more than 60 seconds. Error output is merged into the output. On a timeout or a failed start the
// output string is left as it was, but a non-zero exit code still fills it.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) return -1;
  if (output) *output = QString::fromLocal8Bit(process.readAll());
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The El Torito lines of xorriso's report on an image or a drive file.
QStringList elTorito(const QString& path) {
  QString out;
  // A failure comes back as a list too, with xorriso's own output in it, so that a failed
  // comparison shows the reason.
  if (run("xorriso", {"-indev", "stdio:" + path, "-report_el_torito", "plain"}, &out) != 0) return {"xorriso failed", out};
  QStringList lines;
  for (const QString& line : out.split('\n')) {
    // The other lines of the report name the path and the medium, which differ between an image
    // and the drive file it was burned to.
    if (line.startsWith("El Torito")) lines << line;
  }
  return lines;
}

// The exit code is not looked at; callers search the text for "is blank".
QString toc(const QString& path) {
  QString out;
  run("xorriso", {"-indev", "stdio:" + path, "-toc"}, &out);
  return out;
}

// Runs the forms on the real burning back ends. A test makes an image, points the one virtual
// drive at a file with useDrive(), and only then loads a form, which finds that drive while it
// initialises. The results are read back from the drive file.
class BurnerFormsOnDrives : public DataBurnerTest {
 protected:
  void SetUp() override {
    DataBurnerTest::SetUp();
    // The factories are static and must be set before a form creates its engine. TearDown empties
    // them again so that later tests in the same process do not get the real back ends.
    dvdenginex::DVDEngineX::setBackendFactory([] { return dvdenginex::makeBurnEngineBackend(); });
    foxburner::FoxBurner::setFactory([](QObject* parent) { return foxburner::makeLibburnFoxBurner(parent); });
    setOption("Eject After Burn", false);
  }
  void TearDown() override {
    DataBurnerTest::TearDown();
    dvdenginex::DVDEngineX::setBackendFactory({});
    foxburner::FoxBurner::setFactory({});
  }
  vantiro::testing::ScopedTestDrives testDrives;
  // One stdio: drive "D" with the given options; its file exists, empty unless given.
  QString useDrive(const QString& options, const QByteArray& content = {}) {
    // The path is the same on every call and opening it for writing truncates it, so a new drive
    // wipes the previous disc. Whatever is needed from the old one has to be read before.
    const QString path = QDir(work).filePath("drive.iso");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    testDrives.use(QString("stdio:%1,%2").arg(path, options));
    return path;
  }
  // An image made by xorriso from a small tree, bootable when asked.
  QString makeImage(const QString& name, bool bootable) {
    // The tree stays in the work directory between calls. A boot.img written for a bootable image
    // is therefore an ordinary file in a plain image made later in the same test.
    makeFile("tree/readme.txt", "a small disc\n");
    makeFile("tree/data/numbers.bin", QByteArray(70000, '7'));
    QStringList args{"-as", "mkisofs", "-quiet", "-V", "E2E", "-o", QDir(work).filePath(name)};
    if (bootable) {
      makeFile("tree/boot.img", QByteArray(2048, '\xB0'));
      // The load size counts 512-byte sectors: 4 x 512 is the 2048 bytes of boot.img.
      args << "-b" << "boot.img" << "-no-emul-boot" << "-boot-load-size" << "4";
    }
    QString out;
    EXPECT_EQ(run("xorriso", args << QDir(work).filePath("tree"), &out), 0) << out.toStdString();
    return QDir(work).filePath(name);
  }
  template <class Form>
  Form* load(const char* name) {
    auto* form = forms::forms().loadAs<Form>(name);
    shell.form = form;
    return form;
  }
  FormImageBurner* imageBurner(const ImageBurnerKind& kind) {
    auto* form = load<FormImageBurner>(kind.formName);
    form->TimerInit_Timer();
    return form;
  }
  void burnImage(FormImageBurner* form, const QString& path) {
    prompts.chooseNextFile(path);
    form->btnSelectFile->click();
    // Drops the record of the file dialog, so that what a test finds in prompts afterwards comes
    // from the burn.
    prompts.clear();
    form->burnDisc();
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(waitForJobEnd(form));
  }
};

TEST_F(BurnerFormsOnDrives, AnIsoWithElToritoAndAnImgAreBurnedAsTheyAre) {
  const QString iso = makeImage("boot.iso", true);
  const QString drive = useDrive("media=dvd-r");
  FormImageBurner* form = imageBurner(kIsoBurner);
  burnImage(form, iso);
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join("|").toStdString();
  const QByteArray image = readFile(iso);
  // Compares just the length of the image, because the drive file may be longer than what was sent
  // to it.
  EXPECT_EQ(readFile(drive, image.size()), image);
  const QStringList report = elTorito(iso);
  // Two empty reports would also be equal, so the image must be seen to have boot entries first.
  EXPECT_FALSE(report.isEmpty());
  EXPECT_EQ(elTorito(drive), report);
  // The form is unloaded before useDrive() below overwrites the file behind its drive.
  forms::forms().unload(form);

  const QString img = makeImage("plain.img", false);
  const QString rewritable = useDrive("media=dvd+rw");
  FormImageBurner* imgForm = imageBurner(kImgBurner);
  burnImage(imgForm, img);
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
  const QByteArray plain = readFile(img);
  EXPECT_EQ(readFile(rewritable, plain.size()), plain);
}

// An image cut after the burn measured it ends as a write error: the disc is
// not closed and holds none of the zeros that would stand for the lost half.
TEST_F(BurnerFormsOnDrives, AnImageCutWhileItIsBurnedEndsAsAWriteError) {
  struct Case {
    const ImageBurnerKind& kind;
    const char* image;
    const char* media;
  };
  const Case cases[] = {{kIsoBurner, "cut.iso", "dvd-r"}, {kImgBurner, "cut.img", "dvd+rw"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.formName);
    const QString path = makeImage(c.image, false);
    const QByteArray image = readFile(path);
    const qint64 half = image.size() / 2;
    // Replaces the factory from SetUp for this case. It runs later, when the form creates its
    // engine, so half is captured by value. The hook cuts the file once the engine has opened it,
    // leaving the burn with a size that is twice what can still be read.
    dvdenginex::DVDEngineX::setBackendFactory([half] {
      dvdenginex::BurnBackendHooks hooks;
      hooks.imageOpened = [half](const QString& opened) { QFile::resize(opened, half); };
      return dvdenginex::makeBurnEngineBackend(hooks);
    });
    const QString drive = useDrive(QString("media=%1").arg(c.media));
    FormImageBurner* form = imageBurner(c.kind);
    burnImage(form, path);
    EXPECT_EQ(shell.statusText(), "Burning Error!");
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_EQ(prompts.messages().last(), "Write Error!");
    const QByteArray written = readFile(drive);
    // How much was written before the error is left open; it must fit in the remaining half and
    // match the start of the image byte for byte.
    EXPECT_LE(written.size(), half);
    EXPECT_TRUE(written == image.left(written.size())) << "zeros where the image held data";
    // Reads the disc again and rewrites the status line, which would ask for an empty disc if this
    // one had been closed.
    form->RecalcImageSize();
    EXPECT_FALSE(shell.statusText().contains(" - Load an Empty Disc")) << "the disc reads as closed";
    forms::forms().unload(form);
  }
}

TEST_F(BurnerFormsOnDrives, ATooLargeFileOrATestBurnLeavesTheDiscUntouched) {
  const QString iso = makeImage("data.iso", false);
  // 20 blocks of 2048 bytes are 40960 bytes, the 0.04 MB in the message. numbers.bin alone has
  // 70000 bytes and needs 35 blocks.
  const QString small = useDrive("media=cd-r,blocks=20");
  FormImageBurner* form = imageBurner(kIsoBurner);
  // These are burnImage's steps without its wait, as the burn is refused with a message.
  prompts.chooseNextFile(iso);
  form->btnSelectFile->click();
  prompts.clear();
  form->burnDisc();
  ASSERT_EQ(prompts.messages().size(), 1);
  EXPECT_TRUE(prompts.messages()[0].startsWith("Free Space on the loaded disc is 0.04 MB")) << prompts.messages()[0].toStdString();
  EXPECT_EQ(QFileInfo(small).size(), 0);
  forms::forms().unload(form);

  const QString drive = useDrive("media=dvd-r");
  setOption("Test Burn", true);
  FormImageBurner* test = imageBurner(kIsoBurner);
  burnImage(test, iso);
  // A test burn goes through all its steps and reports success like a real one, so the empty drive
  // file is what tells them apart.
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
  EXPECT_EQ(QFileInfo(drive).size(), 0);
  EXPECT_TRUE(toc(drive).contains("is blank")) << toc(drive).toStdString();
}

TEST_F(BurnerFormsOnDrives, RewritableDiscsHoldingASessionAreErasedQuickAndFull) {
  const QByteArray session = readFile(makeImage("session.iso", false));
  for (const char* media : {"cd-rw", "dvd+rw"}) {
    for (const bool quick : {true, false}) {
      SCOPED_TRACE(QString("%1 %2").arg(media, quick ? "quick" : "full").toStdString());
      const QString drive = useDrive(QString("media=%1,state=appendable").arg(media), session);
      // Makes sure that the disc starts out written, as the check for a blank disc after the erase
      // would otherwise prove nothing.
      ASSERT_FALSE(toc(drive).contains("is blank"));
      auto* form = load<FormErase>("FormErase");
      form->chkQuikErase->setChecked(quick);
      form->burnDisc();
      ASSERT_TRUE(QTest::qWaitFor([form] { return !form->DVDEngineX1->isJobRunning(); }, 20000));
      // Lets events queued at the end of the job run before the status and the prompts are
      // checked.
      QTest::qWait(20);
      EXPECT_EQ(shell.statusText(), "Erase Complete!");
      EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join("|").toStdString();
      EXPECT_TRUE(toc(drive).contains("is blank")) << toc(drive).toStdString();
      forms::forms().unload(form);
    }
  }
  const std::pair<const char*, const char*> refused[] = {{"media=cd-r,state=appendable", "The current media is not re-writable."},
                                                         {"media=none", "No Media Loaded."}};
  for (const auto& [options, message] : refused) {
    prompts.clear();
    const QString drive = useDrive(options, session);
    auto* form = load<FormErase>("FormErase");
    form->burnDisc();
    EXPECT_EQ(prompts.messages(), QStringList{message});
    // A refused erase must leave the drive file as it was, also when the drive reports no medium.
    EXPECT_EQ(readFile(drive), session);
    forms::forms().unload(form);
  }
}

TEST_F(BurnerFormsOnDrives, TheBinCueBurnerWritesACueSheetAndRefusesOtherDiscs) {
  const QString bin = makeImage("disc.bin", false);
  // MODE1/2048 means sectors of plain 2048-byte data, which is how an ISO image is laid out, so
  // the image can serve as the bin file. The sheet names it without a path because both lie in the
  // same directory.
  makeFile("disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
  const QString drive = useDrive("media=cd-r");
  auto* form = load<FormBinBurner>("FormBinBurner");
  form->Timer1->setInterval(20);
  ASSERT_EQ(form->Drives->count(), 1);
  EXPECT_EQ(form->Drives->itemText(0), "D: Virtual CD-R Recorder");
  prompts.chooseNextFile(QDir(work).filePath("disc.cue"));
  form->btnBrowse1->click();
  form->burnDisc();
  // Waits for the burn and for the release of the unload flag, so the form is idle before it is
  // used again below.
  ASSERT_TRUE(QTest::qWaitFor([form] { return form->burnDone() && form->mblnUnloadOk; }, 30000));
  EXPECT_EQ(shell.statusText(), "Burn is Complete!");
  const QByteArray data = readFile(bin);
  EXPECT_EQ(readFile(drive, data.size()), data);
  QString out;
  ASSERT_EQ(run("isoinfo", {"-d", "-i", drive}, &out), 0);
  // E2E is the volume name given by makeImage(), so isoinfo has found the image's file system on
  // the burned disc.
  EXPECT_TRUE(out.contains("Volume id: E2E")) << out.toStdString();

  // Now closed, and other discs, each with its message.
  const std::pair<const char*, const char*> cases[] = {
      {nullptr, "This disc is closed (Finalized) no further writing is possible."},
      {"media=dvd+rw", "Only CD-R or CD-RW Bin/Cue files are allowed."},
      {"media=none", "Please load a disc to burn"}};
  for (const auto& [options, message] : cases) {
    prompts.clear();
    // The first case has no options and keeps the disc just burned, now closed. The others swap
    // the drive under the form that is still loaded, so burnDisc must look at the medium anew on
    // every call.
    if (options) useDrive(options);
    form->burnDisc();
    EXPECT_EQ(prompts.messages(), QStringList{message});
  }
}

}  // namespace
}  // namespace vantiro::databurn::testing
