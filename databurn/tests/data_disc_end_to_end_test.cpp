// The data disc form on the real burning engine: libburn writing to simulated
// stdio: drives, the results judged by outside readers.
#include "data_burner_fixture.h"

#include "vantiro/databurn/form_bootable.h"
#include "vantiro/dvdenginex/burn_engine_backend.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/shell/placeholder_project_forms.h"
#include "vantiro/testing/test_drives.h"

#include <QComboBox>
#include <QDirIterator>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>

namespace vantiro::databurn::testing {
namespace {

// Runs an outside program; its exit code, with stdout and stderr in *output.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(120000)) return -1;
  if (output) *output = QString::fromUtf8(process.readAll());
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Where the first ISO 9660 volume descriptor set at or after block `from` of
// `image` ends, in bytes; -1 without one.
qsizetype descriptorsEnd(const QByteArray& image, qsizetype from) {
  constexpr qsizetype kBlock = 2048;
  qsizetype block = from;
  while ((block + 1) * kBlock <= image.size() && image.mid(block * kBlock + 1, 5) != "CD001") ++block;
  for (; (block + 1) * kBlock <= image.size() && image.mid(block * kBlock + 1, 5) == "CD001"; ++block) {
    if (static_cast<unsigned char>(image[block * kBlock]) == 255) return (block + 1) * kBlock;
  }
  return -1;
}

class DataDiscEndToEndTest : public DataBurnerTest {
 protected:
  void SetUp() override {
    DataBurnerTest::SetUp();
    dvdenginex::DVDEngineX::setBackendFactory([] { return dvdenginex::makeBurnEngineBackend(); });
    setOption("Eject After Burn", false);
  }

  void TearDown() override {
    DataBurnerTest::TearDown();
    dvdenginex::DVDEngineX::setBackendFactory({});
  }

  // `drives` is a list of virtual drives as the program reads them.
  void useDrives(const QString& drives) { testDrives.use(drives); }

  vantiro::testing::ScopedTestDrives testDrives;

  // The data disc form on one stdio: drive, past its drive initialisation.
  FormDataDvdBurner* openOn(const QString& disc, const QString& options) {
    useDrives("stdio:" + disc + "," + options);
    auto* form = forms::forms().loadAs<FormDataDvdBurner>("FormDataDvdBurner");
    shell.form = form;
    form->TimerInit_Timer();
    return form;
  }

  static bool waitForEnd(shell::DataBurnerForm* form) {
    return QTest::qWaitFor([form] { return !form->DVDEngineX1->isJobRunning(); }, 60000);
  }

  QString at(const QString& relative) const { return QDir(work).filePath(relative); }

  // Files with names readers tend to get wrong, at several depths and sizes.
  void makeAwkwardTree(const QString& root) const {
    makeFile(root + "/plain.txt", "plain\n");
    makeFile(root + "/With Spaces & Symbols (1).txt", QByteArray(5000, 's'));
    makeFile(root + "/Ünïcödé ñame €.dat", QByteArray(70000, 'u'));
    makeFile(root + "/a name that is rather longer than thirty-one characters.text", "long\n");
    makeFile(root + "/Deep/Deeper/Deepest/bottom.bin", QByteArray(2048 * 3 + 1, 'b'));
    makeFile(root + "/Deep/empty.txt", QByteArray());
    makeFile(root + "/MiXeD/two.dots.in.name.txt", "dots\n");
  }

  // Extracts the disc (its last session) with 7z into `into`.
  QString extract(const QString& disc, const QString& into, const QStringList& options = {}) const {
    QString out;
    EXPECT_EQ(run("7z", QStringList{"x", "-y", "-o" + at(into)} + options + QStringList{disc}, &out), 0)
        << out.toStdString();
    return at(into);
  }

  static void expectSameTree(const QString& a, const QString& b) {
    QString out;
    EXPECT_EQ(run("diff", {"-r", a, b}, &out), 0) << out.toStdString();
  }

  static QString toc(const QString& disc) {
    QString out;
    EXPECT_EQ(run("xorriso", {"-indev", "stdio:" + disc, "-toc"}, &out), 0) << out.toStdString();
    return out;
  }
};

// A drop with a FIFO, a link loop and a clashing folder name, burned with
// AutoVerify onto write-once and overwritable DVDs.
TEST_F(DataDiscEndToEndTest, AnAwkwardDropIsBurnedVerifiedAndReadBackIdentically) {
  makeAwkwardTree("src/Docs");
  makeFile("other/DOCS/extra.txt", "another folder of the same name\n");
  ASSERT_EQ(::mkfifo(at("src/pipe").toLocal8Bit().constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(at("src/loop"), at("src/loop")));
  const QString clashed = "DOCS-05-17-2009-14-03-59";
  const QString verified = "Write and Verify Complete! (8 of 8 MATCHED)";
  setOption("AutoVerify", true);

  for (const char* media : {"dvd+r", "dvd+rw"}) {
    SCOPED_TRACE(media);
    const QString disc = at(QString("%1.disc").arg(media));
    FormDataDvdBurner* form = openOn(disc, QString("media=") + media);
    prompts.clear();
    form->addDroppedFiles({at("src/Docs"), at("src/pipe"), at("src/loop"), at("other/DOCS")});
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].contains(at("src/pipe")) && prompts.messages()[0].contains(at("src/loop")));
    form->txtVolIdentifier->setText("AWKWARD_TREE");
    const double required = form->dataImage()->RequiredBytes();

    form->burnDisc();
    ASSERT_TRUE(waitForEnd(form));
    EXPECT_EQ(prompts.messages().last(), verified);
    EXPECT_EQ(shell.statusText(), verified);
    EXPECT_EQ(QFileInfo(disc).size(), qint64(required));

    EXPECT_TRUE(toc(disc).contains("1 session"));
    QString out;
    ASSERT_EQ(run("isoinfo", {"-d", "-i", disc}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("Volume id: AWKWARD_TREE")) << out.toStdString();
    ASSERT_EQ(run("isoinfo", {"-J", "-l", "-i", disc}, &out), 0) << out.toStdString();
    for (const QString& name : QStringList{"/Docs/Deep/Deeper/Deepest", "With Spaces & Symbols (1).txt", "/" + clashed}) {
      EXPECT_TRUE(out.contains(name)) << name.toStdString() << "\n" << out.toStdString();
    }
    for (const QString& reader : {QString("7z"), QString("bsdtar")}) {
      QString into = at(QString("x-%1-%2").arg(media, reader));
      if (reader == "7z") {
        extract(disc, QFileInfo(into).fileName());
      } else {
        QDir().mkpath(into);
        ASSERT_EQ(run("bsdtar", {"-xf", disc, "-C", into}, &out), 0) << out.toStdString();
      }
      EXPECT_EQ(QDir(into).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                (QStringList{clashed, "Docs"}));
      expectSameTree(at("src/Docs"), into + "/Docs");
      expectSameTree(at("other/DOCS"), into + "/" + clashed);
    }
    forms::forms().unload(form);
  }
}

// Linux folders hold names that the discs take as one (letter case ignored)
// and a file beside a folder of the same name. Dropped into the root or lying
// deep in a dropped folder, every file reaches the disc with its own bytes,
// under its own name or a unique one; the only notice is the one for what
// cannot go on a disc at all.
TEST_F(DataDiscEndToEndTest, NamesThatDifferOnlyInLetterCaseAllReachTheDisc) {
  struct Case {
    const char* name;
    QStringList files;    // each file's bytes are its own path
    QStringList folders;  // empty folders
    QStringList drops;
    QString refused;      // a FIFO among them, or none
  };
  const Case cases[] = {
      {"files, in the root", {"a/Case.txt", "a/case.txt", "a/CASE.TXT"}, {}, {"a/Case.txt", "a/case.txt", "a/CASE.TXT"},
       {}},
      {"a file dropped after a folder, in the root", {"b/Docs/in.txt", "b/docs"}, {}, {"b/Docs", "b/docs"}, {}},
      {"a folder dropped after a file, in the root", {"c/docs", "c/Docs/in.txt"}, {}, {"c/docs", "c/Docs"}, {}},
      {"folders, in the root", {"d1/photos/a.jpg", "d2/Photos/a.jpg", "d2/Photos/b.jpg"}, {}, {"d1/photos", "d2/Photos"},
       {}},
      {"the folder of the report", {"mix/docs", "mix/photos/a.jpg", "mix/Photos/a.jpg", "mix/Photos/b.jpg"}, {"mix/Docs"},
       {"mix"}, {}},
      {"all of them, deep",
       {"deep/1/2/3/Case.txt", "deep/1/2/3/case.txt", "deep/1/2/3/CASE.TXT", "deep/1/2/3/docs", "deep/1/2/3/Docs/in.txt",
        "deep/1/2/3/photos/a.jpg", "deep/1/2/3/Photos/a.jpg", "deep/1/2/3/Photos/sub/b.jpg", "deep/1/2/3/PHOTOS/c.jpg"},
       {},
       {"deep"},
       "deep/1/2/3/pipe"},
  };
  setOption("AutoVerify", true);
  const QString suffix = R"((-\d\d-\d\d-\d{4}-\d\d-\d\d-\d\d(-\d+)?)?)";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString root = QString("twins%1/").arg(n++);
    for (const QString& file : c.files) makeFile(root + file, (root + file).toUtf8());
    for (const QString& folder : c.folders) QDir().mkpath(at(root + folder));
    if (!c.refused.isEmpty()) {
      ASSERT_EQ(::mkfifo(at(root + c.refused).toLocal8Bit().constData(), 0600), 0);
    }
    // Where each file should land: the dropped item's name and the path below it.
    QMap<QString, QString> expected;  // by the file's bytes
    for (const QString& file : c.files) {
      for (const QString& drop : c.drops) {
        if (file == drop || file.startsWith(drop + "/")) expected[root + file] = file.mid(drop.lastIndexOf('/') + 1);
      }
    }
    ASSERT_EQ(expected.size(), c.files.size());

    const QString disc = at(QString("%1disc").arg(root));
    FormDataDvdBurner* form = openOn(disc, "media=dvd+r");
    prompts.clear();
    QStringList drops;
    for (const QString& drop : c.drops) drops << at(root + drop);
    form->addDroppedFiles(drops);
    if (c.refused.isEmpty()) {
      EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('|').toStdString();
    } else {
      ASSERT_EQ(prompts.messages().size(), 1);
      EXPECT_TRUE(prompts.messages()[0].endsWith("\n\n" + at(root + c.refused))) << prompts.messages()[0].toStdString();
    }
    prompts.clear();
    form->burnDisc();
    ASSERT_TRUE(waitForEnd(form));
    const QString verified = QString("Write and Verify Complete! (%1 of %1 MATCHED)").arg(c.files.size());
    EXPECT_EQ(prompts.messages(), QStringList{verified});
    forms::forms().unload(form);

    for (const QString& reader : {QString("7z"), QString("xorriso")}) {
      SCOPED_TRACE(reader.toStdString());
      const QString into = at(root + "x-" + reader);
      QString out;
      if (reader == "7z") {
        ASSERT_EQ(run("7z", {"x", "-y", "-o" + into, disc}, &out), 0) << out.toStdString();
      } else {
        ASSERT_EQ(run("xorriso", {"-osirrox", "on", "-indev", "stdio:" + disc, "-extract", "/", into}, &out), 0)
            << out.toStdString();
      }
      QMap<QString, QString> found;
      QDirIterator it(into, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        const QString bytes = QString::fromUtf8(contentsOf(path));
        EXPECT_FALSE(found.contains(bytes)) << path.toStdString();
        found[bytes] = QDir(into).relativeFilePath(path);
      }
      EXPECT_EQ(found.keys(), expected.keys());
      for (auto e = expected.cbegin(); e != expected.cend(); ++e) {
        // Each step of the path is its own name, or its own name made unique.
        QStringList steps;
        for (const QString& step : e.value().split('/')) steps << QRegularExpression::escape(step) + suffix;
        const QRegularExpression own("^" + steps.join('/') + "$");
        EXPECT_TRUE(own.match(found.value(e.key())).hasMatch())
            << e.value().toStdString() << " -> " << found.value(e.key()).toStdString();
      }
    }
  }
}

// The ISO file holds exactly the bytes the meter counted, in every file system.
TEST_F(DataDiscEndToEndTest, SavedIsoFilesHoldTheRequiredBytesInEveryFileSystem) {
  makeAwkwardTree("tree");
  FormDataDvdBurner* form = openOn(at("unused.disc"), "media=dvd+r");
  form->addDroppedFiles({at("tree")});
  form->txtVolIdentifier->setText("SAVED");
  for (const std::int16_t code : {1, 3, 4, 5, 7}) {
    SCOPED_TRACE(code);
    shell.fileSystemVal = code;
    const QString iso = at(QString("saved-%1.iso").arg(code));
    prompts.chooseNextFile(iso);
    form->saveImageAsISO();
    ASSERT_TRUE(waitForEnd(form));
    EXPECT_EQ(shell.statusText(), "Saving ISO image Complete!");
    EXPECT_EQ(QFileInfo(iso).size(), qint64(form->dataImage()->RequiredBytes()));

    QString out;
    const bool udf = code & 4;
    const bool iso9660 = code & 1;
    if (iso9660) {
      ASSERT_EQ(run("isoinfo", {"-d", "-i", iso}, &out), 0) << out.toStdString();
      EXPECT_TRUE(out.contains("Volume id: SAVED")) << out.toStdString();
      EXPECT_EQ(out.contains("Joliet with UCS level"), bool(code & 2)) << out.toStdString();
    }
    if (udf) {
      ASSERT_EQ(run("udfinfo", {iso}, &out), 0) << out.toStdString();
      EXPECT_TRUE(out.contains("label=SAVED")) << out.toStdString();
      expectSameTree(at("tree"), extract(iso, QString("x-%1").arg(code), {"-tudf"}) + "/tree");
    } else if (code & 2) {
      expectSameTree(at("tree"), extract(iso, QString("x-%1").arg(code)) + "/tree");
    }
  }
  EXPECT_FALSE(QFileInfo::exists(at("unused.disc")));
}

// Switching to another project and back opens a fresh data disc form; its
// first drop imports the disc's session where the project allows it.
TEST_F(DataDiscEndToEndTest, SwitchingBackAndDroppingAppendsASessionThatKeepsTheFirst) {
  makeFile("first/one.txt", "session one\n");
  makeFile("first/sub/big.bin", QByteArray(300000, 'o'));
  makeFile("second/two.txt", "session two\n");
  struct Case {
    const char* name;
    void (shell::MainForm::*show)();
    QStringList afterDrop;
  };
  const Case cases[] = {
      {"data_disc", &shell::MainForm::showDataDisc, {"/one.txt 12", "/sub", "/sub/big.bin 300000", "/two.txt 12"}},
      {"mp3_disc", &shell::MainForm::showMp3Disc, {"/two.txt 12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString disc = at(QString("%1.disc").arg(c.name));
    useDrives("stdio:" + disc + ",media=dvd+r");
    auto* main = new shell::MainForm;
    shell::registerShellDialogs(forms::forms(), *main);
    shell::registerPlaceholderProjectForms(forms::forms(), *main);
    registerDataBurnForms(forms::forms(), *main);
    forms::forms().load(main, "MainForm");

    main->showDataDisc();
    auto* form = forms::forms().findAs<FormDataDvdBurner>("FormDataDvdBurner");
    ASSERT_NE(form, nullptr);
    form->TimerInit_Timer();
    form->addDroppedFiles({at("first/one.txt"), at("first/sub")});
    form->txtVolIdentifier->setText("FIRST");
    form->burnDisc();
    ASSERT_TRUE(waitForEnd(form));
    EXPECT_EQ(main->statusText(), "Burning is Complete!");
    const QByteArray first = contentsOf(disc);

    main->showAudioCdBurner();
    (main->*c.show)();
    form = forms::forms().findAs<FormDataDvdBurner>("FormDataDvdBurner");
    ASSERT_NE(form, nullptr);
    form->TimerInit_Timer();
    form->addDroppedFiles({at("second/two.txt")});
    EXPECT_EQ(entries(form), c.afterDrop);
    main->setStatusText("");
    prompts.clear();
    form->burnDisc();
    ASSERT_TRUE(waitForEnd(form));
    EXPECT_EQ(main->statusText(), "Burning is Complete!") << prompts.messages().join("|").toStdString();

    // The first session is still there, unchanged behind its descriptors,
    // and the new one has descriptors of its own behind it.
    const QByteArray second = contentsOf(disc);
    const qsizetype kept = descriptorsEnd(first, 16);
    ASSERT_GT(second.size(), first.size());
    EXPECT_TRUE(second.mid(kept, first.size() - kept) == first.mid(kept));
    EXPECT_GT(descriptorsEnd(second, first.size() / 2048), first.size());
    // xorriso follows the session chain to the last session.
    const QString into = at(QString("x-%1").arg(c.name));
    QString out;
    ASSERT_EQ(run("xorriso", {"-osirrox", "on", "-indev", "stdio:" + disc, "-extract", "/", into}, &out), 0)
        << out.toStdString();
    for (const QString& file : c.afterDrop) {
      const QString relative = file.section(' ', 0, 0);
      const QString source = relative == "/two.txt" ? at("second/two.txt") : at("first" + relative);
      if (QFileInfo(source).isFile()) {
        EXPECT_EQ(contentsOf(into + relative), contentsOf(source)) << relative.toStdString();
      }
    }
    EXPECT_EQ(QFileInfo::exists(into + "/one.txt"), c.afterDrop.size() > 1);

    forms::forms().unload("FormDataDvdBurner");
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The "Windows XP" preset makes a bootable disc; the extraction in the same
// dialog gives its boot image back with the values the catalogue holds.
TEST_F(DataDiscEndToEndTest, TheWindowsXpPresetBurnsABootableDiscWhoseImageIsExtractedAgain) {
  makeAwkwardTree("tree");
  QByteArray bootImage;
  for (int i = 0; i < 2048; ++i) bootImage.append(char(i * 7 + 3));
  const QString boot = makeFile("boot/xp.img", bootImage);
  const QString disc = at("boot.disc");
  FormDataDvdBurner* form = openOn(disc, "media=dvd+r");
  form->addDroppedFiles({at("tree")});

  auto inDialog = [&](const std::function<void(FormBootable*)>& act) {
    QTimer::singleShot(0, form, [act] {
      auto* dialog = forms::forms().findAs<FormBootable>("FormBootable");
      ASSERT_NE(dialog, nullptr);
      act(dialog);
      if (!dialog->isUnloaded()) dialog->cmdCancel_Click();
    });
    form->showBootOptions();
  };
  inDialog([&](FormBootable* d) {
    d->txtBootImageFile->setText(boot);
    d->ComboPresets->setCurrentIndex(d->ComboPresets->findText("Windows XP"));
    d->applyPreset("Windows XP");
    d->cmdOK_Click();
  });
  ASSERT_EQ(prompts.messages(), QStringList{"Boot options set!"});
  form->burnDisc();
  ASSERT_TRUE(waitForEnd(form));
  ASSERT_EQ(shell.statusText(), "Burning is Complete!");

  QString out;
  ASSERT_EQ(run("xorriso", {"-indev", "stdio:" + disc, "-report_el_torito", "plain"}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QRegularExpression("El Torito boot img : +1 +BIOS +y +none +0x07c0 +0x00 +4 ")))
      << out.toStdString();
  ASSERT_EQ(run("geteltorito", {"-o", at("geteltorito.bin"), disc}, &out), 0) << out.toStdString();
  EXPECT_EQ(contentsOf(at("geteltorito.bin")), bootImage);
  ASSERT_EQ(run("isoinfo", {"-d", "-i", disc}, &out), 0) << out.toStdString();
  const auto segment = QRegularExpression("Load segment ([0-9A-Fa-f]+)").match(out);
  const auto sectors = QRegularExpression("Nsect ([0-9]+)").match(out);
  ASSERT_TRUE(segment.hasMatch() && sectors.hasMatch() && out.contains("Boot media 0 (No Emulation Boot)"))
      << out.toStdString();

  // The dialog runs the extractor on the form's drive.
  QFile::remove(core::tempFilePath("BootSector.bin"));
  prompts.clear();
  inDialog([](FormBootable* d) { d->extractBootImage(); });
  EXPECT_EQ(prompts.messages(), QStringList{"Please ensure that the bootable disc is in Drive Letter: " +
                                            form->mDriveLetter});
  EXPECT_EQ(contentsOf(core::tempFilePath("BootSector.bin")), bootImage);
  const QString report = QString::fromUtf8(contentsOf(core::tempFilePath("Boot.txt")));
  const QString values = QString("Emulation Type              : 0\r\n"
                                 "Load Segment (In decimal)   : %1\r\n"
                                 "Sector Count                : %2\r\n")
                             .arg(segment.captured(1).toInt(nullptr, 16))
                             .arg(sectors.captured(1));
  EXPECT_TRUE(report.contains(values)) << report.toStdString();
  EXPECT_TRUE(report.contains(": 1984\r\n") && report.contains(": 4\r\n")) << report.toStdString();
}

// An opened ISO burns into a compilation, an ISO file burns as it is, and an
// ISO larger than the disc is refused before anything reaches the disc.
TEST_F(DataDiscEndToEndTest, IsoFilesBurnOpenedOrAsTheyAreAndATooLargeOneIsRefused) {
  makeAwkwardTree("tree");
  makeFile("tree/filler.bin", QByteArray(600 * 1024, 'f'));
  const QString iso = at("image.iso");
  QString out;
  ASSERT_EQ(run("xorriso", {"-as", "mkisofs", "-J", "-V", "OPENED", "-o", iso, at("tree")}, &out), 0)
      << out.toStdString();

  // Opened into the compilation, then burned as a compilation.
  const QString opened = at("opened.disc");
  FormDataDvdBurner* form = openOn(opened, "media=dvd+r");
  form->openIsoFilePath(iso);
  form->burnDisc();
  ASSERT_TRUE(waitForEnd(form));
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
  expectSameTree(at("tree"), extract(opened, "x-opened"));
  forms::forms().unload(form);

  // Burned as it is.
  const QString copied = at("copied.disc");
  form = openOn(copied, "media=dvd+rw");
  prompts.chooseNextFile(iso);
  form->burnDiscFromISO(true);
  ASSERT_TRUE(waitForEnd(form));
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
  EXPECT_EQ(contentsOf(copied).left(QFileInfo(iso).size()), contentsOf(iso));
  forms::forms().unload(form);

  // Too large for a small disc that holds a session already.
  const QString small = at("small.disc");
  makeFile("old/a.txt", "old\n");
  ASSERT_EQ(run("xorriso", {"-padding", "0", "-outdev", "stdio:" + small, "-map", at("old"), "/"}, &out), 0)
      << out.toStdString();
  const QByteArray before = contentsOf(small);
  form = openOn(small, "media=dvd+rw,state=appendable,blocks=300");
  prompts.clear();
  prompts.chooseNextFile(iso);
  form->burnDiscFromISO(true);
  EXPECT_FALSE(form->DVDEngineX1->isJobRunning());
  ASSERT_EQ(prompts.messages().size(), 1);
  EXPECT_TRUE(prompts.messages()[0].startsWith("Free Space on the loaded disc is ")) << prompts.messages()[0].toStdString();
  EXPECT_EQ(contentsOf(small), before);
}

}  // namespace
}  // namespace vantiro::databurn::testing
