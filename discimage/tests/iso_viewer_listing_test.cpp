// The viewer's listing against awkward input: broken or missing images, a
// missing lister or 7z, and image names a command line would misread.
#include "iso_viewer_fixture.h"

#include "vantiro/core/registry_file.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

namespace vantiro::discimage::testing {
namespace {

class IsoViewerListingTest : public IsoViewerTest {
 protected:
  void TearDown() override {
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

  static void setInstallDir(const QString& folder) {
    QFile registry(qEnvironmentVariable("VANTIRO_REGISTRY_FILE"));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    registry.write("[HKEY_LOCAL_MACHINE\\" + QByteArray(core::RegistryFile::kProductKey) + "]\n\"InstallDir\"=\"" +
                   folder.toUtf8() + "\"\n");
  }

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
  makeFile("tree/dir/big.bin", QByteArray(600 * 1024, 'b'));
  const QString good = makeImage("tree", "good.iso");
  const QByteArray whole = [&] {
    QFile file(good);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  ASSERT_GT(whole.size(), 300 * 2048);
  QByteArray random(64 * 1024, '\0');
  QRandomGenerator seeded(27);
  for (char& byte : random) byte = static_cast<char>(seeded.generate() & 0xff);

  struct Case {
    const char* name;
    std::function<QString()> image;
    std::function<void()> before;
    QStringList shown;  // empty: the listing failed with one message
  };
  const QStringList goodEntries = {"/a.txt | 2009-07-14 | 06:26:14 | 1", "/dir",
                                   "/dir/big.bin | 2009-07-14 | 06:26:14 | 614400"};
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
    EXPECT_FALSE(QFile::exists(FormIsoViewer::listFilePath()));
    EXPECT_FALSE(form->isListing());
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(IsoViewerListingTest, ImageNamesAreNeverReadAsPatternsOptionsOrCommands) {
  const QStringList names = {"a1.iso", "a?.iso", "*.iso", "-x.iso", "$(touch pwned).iso", "a;b&c.iso"};
  for (int i = 0; i < names.size(); ++i) {
    makeFile(QString("t%1/only-%1.txt").arg(i), "x");
    const QString made = makeImage(QString("t%1").arg(i), QString("made%1.iso").arg(i));
    ASSERT_TRUE(QFile::rename(made, QDir(work).filePath(names[i])));
  }
  FormIsoViewer* form = openReady();
  for (int i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].toStdString());
    form->addDroppedFiles({QDir(work).filePath(names[i])});
    EXPECT_EQ(entries(form), QStringList{QString("/only-%1.txt | 2009-07-14 | 06:26:14 | 1").arg(i)});
  }
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(QDir(work).filePath("pwned")));
  EXPECT_FALSE(QFile::exists("pwned"));
}

}  // namespace
}  // namespace vantiro::discimage::testing
