// The viewer's listing against awkward input: broken or missing images, a
// missing lister or 7z, and image names a command line would misread.
#include "iso_viewer_fixture.h"

#include "vantiro/core/registry_file.h"
#include "vantiro/core/temp_root.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

namespace vantiro::discimage::testing {
namespace {

// Adds ways to break the surroundings of a listing: raw bytes as an image, another install folder,
// and a search path without programs.
class IsoViewerListingTest : public IsoViewerTest {
 protected:
  void TearDown() override {
    // Null means that the test did not hide the path. It is restored first, so the rest of the
    // tear-down and later tests find their programs again.
    if (!savedPath_.isNull()) qputenv("PATH", savedPath_);
    IsoViewerTest::TearDown();
  }

  QString writeBytes(const QString& name, const QByteArray& bytes) const {
    const QString path = QDir(work).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Points the program at another install folder. WriteOnly truncates, so the registry file holds
  // nothing but this key afterwards; deleting the file takes the setting back.
  static void setInstallDir(const QString& folder) {
    QFile registry(qEnvironmentVariable("VANTIRO_REGISTRY_FILE"));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    registry.write("[HKEY_LOCAL_MACHINE\\" + QByteArray(core::RegistryFile::kProductKey) + "]\n\"InstallDir\"=\"" +
                   folder.toUtf8() + "\"\n");
  }

  // Replaces the whole search path by an empty folder, which hides xorriso as well: make images
  // before the call. Call it once per test, since a second call would save the empty folder as the
  // path to restore.
  void hideSevenZip() {
    savedPath_ = qgetenv("PATH");
    const QString empty = QDir(work).filePath("empty-bin");
    QDir().mkpath(empty);
    qputenv("PATH", empty.toUtf8());
  }

 private:
  QByteArray savedPath_;
};

TEST_F(IsoViewerListingTest, BrokenInputGivesOneMessageOrItsEntriesAndLeavesNoListFile) {
  makeFile("tree/a.txt", "a");
  // 600 KiB are 300 sectors of 2048 bytes, so most of the image is this file's data and a cut of
  // 200 sectors from the end falls within it.
  makeFile("tree/dir/big.bin", QByteArray(600 * 1024, 'b'));
  const QString good = makeImage("tree", "good.iso");
  const QByteArray whole = [&] {
    QFile file(good);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  ASSERT_GT(whole.size(), 300 * 2048);
  QByteArray random(64 * 1024, '\0');
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  QRandomGenerator seeded(27);
  for (char& byte : random) byte = static_cast<char>(seeded.generate() & 0xff);

  struct Case {
    const char* name;
    // A function, so that the image is written when its case comes up, after the case's own
    // preparation.
    std::function<QString()> image;
    std::function<void()> before;
    QStringList shown;  // empty: the listing failed with one message
  };
  const QStringList goodEntries = {"/a.txt | 2009-07-14 | 06:26:14 | 1", "/dir",
                                   "/dir/big.bin | 2009-07-14 | 06:26:14 | 614400"};
  // The order matters. "no lister" changes the registry and "no 7z" takes that back but hides the
  // programs until TearDown, so a case placed after them would run in a broken setting. The 17
  // sectors of "head.iso" hold the 16 of the system area and the first volume descriptor, but no
  // directory.
  const Case cases[] = {
      {"empty", [&] { return writeBytes("empty.iso", {}); }, {}, {}},
      {"zeros", [&] { return writeBytes("zeros.iso", QByteArray(64 * 1024, '\0')); }, {}, {}},
      {"random", [&] { return writeBytes("random.iso", random); }, {}, {}},
      {"cut before the directory", [&] { return writeBytes("head.iso", whole.left(17 * 2048)); }, {}, {}},
      // The directory is whole, a file's data is cut off: 7z lists the entries and fails.
      {"cut after the directory", [&] { return writeBytes("tail.iso", whole.left(whole.size() - 200 * 2048)); }, {},
       goodEntries},
      {"missing", [&] { return QDir(work).filePath("missing.iso"); }, {}, {}},
      {"no lister", [&] { return good; }, [&] { setInstallDir(QDir(work).filePath("no-lister")); }, {}},
      {"no 7z", [&] { return good; },
       [&] {
         QFile::remove(qEnvironmentVariable("VANTIRO_REGISTRY_FILE"));  // the lister is back
         hideSevenZip();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    if (c.before) c.before();
    FormIsoViewer* form = openReady();
    QElapsedTimer clock;
    clock.start();
    form->addDroppedFiles({c.image()});
    // A generous limit that catches a listing stuck on bad input; the time to write the image is
    // included.
    EXPECT_LT(clock.elapsed(), 30000);
    if (c.shown.isEmpty()) {
      EXPECT_EQ(prompts.messages(), QStringList{FormIsoViewer::kListingError});
      EXPECT_EQ(folderKeys(form), QStringList{"/"});
      EXPECT_EQ(form->lvwImageFiles->topLevelItemCount(), 0);
    } else {
      EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
      EXPECT_EQ(entries(form), c.shown);
    }
    EXPECT_EQ(shell.statusText(), "Ready");
    // Checked for failures as well: a file name was chosen even then, and nothing may remain under
    // it.
    EXPECT_FALSE(form->listFilePath().isEmpty());
    EXPECT_FALSE(QFile::exists(form->listFilePath()));
    EXPECT_FALSE(form->isListing());
    forms::forms().unload(form);
    // No event loop runs between the cases, so deletions posted with deleteLater are carried out
    // here, before the next form opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(IsoViewerListingTest, ImageNamesAreNeverReadAsPatternsOptionsOrCommands) {
  // Read as patterns, a?.iso would also match a1.iso and *.iso would match nearly all of them;
  // -x.iso looks like an option, and the last two carry shell syntax.
  const QStringList names = {"a1.iso", "a?.iso", "*.iso", "-x.iso", "$(touch pwned).iso", "a;b&c.iso"};
  for (int i = 0; i < names.size(); ++i) {
    // The number in the file name tells which image was really opened.
    makeFile(QString("t%1/only-%1.txt").arg(i), "x");
    const QString made = makeImage(QString("t%1").arg(i), QString("made%1.iso").arg(i));
    // The image is made under a plain name and renamed, so the odd name first meets a program in
    // the viewer's listing. All the images exist before the first drop, which gives a pattern
    // something wrong to match.
    ASSERT_TRUE(QFile::rename(made, QDir(work).filePath(names[i])));
  }
  FormIsoViewer* form = openReady();
  for (int i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    form->addDroppedFiles({QDir(work).filePath(names[i])});
    EXPECT_EQ(entries(form), QStringList{QString("/only-%1.txt | 2009-07-14 | 06:26:14 | 1").arg(i)});
  }
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
  // The touch in the fifth name would leave this file in the folder where the command ran, so the
  // work folder and the current one are both checked.
  EXPECT_FALSE(QFile::exists(QDir(work).filePath("pwned")));
  EXPECT_FALSE(QFile::exists("pwned"));
}

// Another instance's viewer may list into the same temp root at the same time:
// each listing writes, reads and removes a file of its own and nothing else.
TEST_F(IsoViewerListingTest, EachListingUsesAFileOfItsOwnAndLeavesOthersAlone) {
  makeFile("one/first.txt", "1");
  makeFile("two/second.txt", "22");
  const QStringList images = {makeImage("one", "one.iso"), makeImage("two", "two.iso")};

  // A lister that notes where its output goes, then lists as the real one does.
  const QString realInstall = QCoreApplication::applicationDirPath();
  ASSERT_TRUE(QFileInfo(QDir(realInstall).filePath(FormIsoViewer::kListerName)).isExecutable());
  const QString wrapped = QDir(work).filePath("wrapped");
  const QString outputs = QDir(work).filePath("outputs.log");
  QDir().mkpath(wrapped);
  // The wrapper folder stands in for the whole install folder, so the images stay reachable from
  // there.
  QFile::link(QDir(realInstall).filePath("images"), QDir(wrapped).filePath("images"));
  {
    // The block closes the script before it is run: its text must be on disk, and Linux refuses to
    // execute a file that is still open for writing.
    QFile script(QDir(wrapped).filePath(FormIsoViewer::kListerName));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // $$ is still the script's own process inside $( ), so the link read is its standard output,
    // the file the viewer gave it, and not the pipe of readlink. exec then hands the same output
    // and arguments to the real lister.
    script.write("#!/bin/sh\nout=$(readlink /proc/$$/fd/1)\necho \"$out\" >> '" + outputs.toUtf8() + "'\nexec '" +
                 QDir(realInstall).filePath(FormIsoViewer::kListerName).toUtf8() + "' \"$@\"\n");
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  }
  setInstallDir(wrapped);

  // The other instance's listing files, one under the name all listings once shared.
  core::ensureTempRoot();
  const QByteArray foreign = "not a listing of ours\n";
  for (const char* name : {"list.txt", "list-000000.txt"}) {
    QFile file(core::tempFilePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(foreign);
  }

  FormIsoViewer* form = openReady();
  form->addDroppedFiles({images[0]});
  EXPECT_EQ(entries(form), QStringList{"/first.txt | 2009-07-14 | 06:26:14 | 1"});
  form->addDroppedFiles({images[1]});
  EXPECT_EQ(entries(form), QStringList{"/second.txt | 2009-07-14 | 06:26:14 | 2"});
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();

  QFile log(outputs);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
  const QStringList written = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  // One line per drop: each listing started the lister exactly once.
  ASSERT_EQ(written.size(), 2);
  EXPECT_NE(written[0].toStdString(), written[1].toStdString()) << "each listing has a file of its own";
  for (const QString& path : written) {
    SCOPED_TRACE(path.toStdString());
    // The files must lie directly in the shared temp root, where a clash with another viewer is
    // possible at all.
    EXPECT_EQ(QFileInfo(path).absolutePath().toStdString(),
              QFileInfo(core::tempFilePath("list.txt")).absolutePath().toStdString());
    EXPECT_FALSE(QFile::exists(path)) << "removed after its reading";
  }
  for (const char* name : {"list.txt", "list-000000.txt"}) {
    QFile file(core::tempFilePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name << " belongs to the other viewer";
    // Still existing is not enough: the content must be unchanged, or a listing wrote into a file
    // that was not its own.
    EXPECT_EQ(file.readAll(), foreign);
  }
}

}  // namespace
}  // namespace vantiro::discimage::testing
