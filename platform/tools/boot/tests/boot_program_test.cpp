// The Boot program against images made by xorriso, by path and by drive letter.
#include "boot_extractor.h"

#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

namespace vantiro::tools {
namespace {

// Runs the built Boot program as a child process. Each test starts from a reset sandbox with a
// small tree to make images from, and compares the extracted file with the bytes kept in
// bootImage.
class BootProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    work = QDir(vantiro::testing::sandboxPath()).filePath("work");
    QDir().mkpath(work + "/tree");
    // 2048 bytes are four 512-byte sectors, the unit of -boot-load-size. Random content keeps a
    // leftover or zero-filled file from passing as the right one.
    bootImage = QByteArray(2048, '\0');
    for (char& c : bootImage) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    write(work + "/tree/boot.img", bootImage);
    write(work + "/tree/readme.txt", "hello");
  }

  // A failed ASSERT leaves only this helper; the calling test goes on.
  static void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // An image made by xorriso, bootable with the given options or not at all.
  QString makeImage(const QString& name, const QStringList& bootOptions) {
    const QString image = work + "/" + name;
    QStringList args = {"-as", "mkisofs", "-quiet"};
    args += bootOptions;
    args += {"-o", image, work + "/tree"};
    QProcess xorriso;
    xorriso.start("xorriso", args);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(xorriso.waitForFinished(30000));
    EXPECT_EQ(xorriso.exitCode(), 0) << xorriso.readAllStandardError().toStdString();
    return image;
  }

  struct Run {
    int exitCode = -1;
    QString output;
  };
  static Run runBoot(const QString& argument, const QStringList& environment = {}) {
    QProcess boot;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the first "=" separates name and value, so a drive description such as
    // "media=dvd+r,state=closed" stays whole inside the value.
    for (const QString& entry : environment) env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    boot.setProcessEnvironment(env);
    boot.start(qEnvironmentVariable("VANTIRO_BIN_DIR") + "/Boot", {argument});
    boot.waitForFinished(30000);
    return {boot.exitCode(), QString::fromUtf8(boot.readAllStandardOutput())};
  }

  // A missing file gives an empty array, which cannot equal the expected boot bytes.
  static QByteArray extracted() {
    QFile file(QDir(qEnvironmentVariable("VANTIRO_TEMP_ROOT")).filePath("BootSector.bin"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QString work;
  QByteArray bootImage;
};

TEST_F(BootProgramTest, ReportsTheEntryAndWritesTheImageOfAnImageFile) {
  const QString image = makeImage("boot.iso", {"-b", "boot.img", "-no-emul-boot", "-boot-load-size", "4"});
  const Run run = runBoot(image);
  EXPECT_EQ(run.exitCode, 0);
  // No emulation is 0, the load segment is 0, and 4 sectors of 512 bytes cover the whole 2048-byte
  // image.
  EXPECT_EQ(run.output, "0,0,4\n");
  EXPECT_EQ(extracted(), bootImage);
}

TEST_F(BootProgramTest, FindsTheDiscOfADriveLetter) {
  const QString image = makeImage("disc.iso", {"-b", "boot.img", "-no-emul-boot", "-boot-load-size", "2"});
  const Run run = runBoot("D:", {"VANTIRO_VIRTUAL_DRIVES=stdio:" + image + ",media=dvd+r,state=closed"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "0,0,2\n");
  // The entry declares 2 sectors, so 2 * 512 = 1024 bytes are extracted although boot.img on the
  // disc is longer.
  EXPECT_EQ(extracted(), bootImage.left(1024));
}

TEST_F(BootProgramTest, ExitsWithoutOutputWhenThereIsNoBootImage) {
  const QString plain = makeImage("plain.iso", {});
  write(work + "/notes.txt", "not an image");
  // In order: an image without a boot entry, a file that is no image, a path that does not exist,
  // and a letter with no drive. Standard output must stay empty because callers read the report
  // from there.
  for (const QString& argument : {plain, work + "/notes.txt", work + "/missing.iso", QString("Q:")}) {
    SCOPED_TRACE(argument.toStdString());
    const Run run = runBoot(argument, {"VANTIRO_VIRTUAL_DRIVES="});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.isEmpty());
  }
}

}  // namespace
}  // namespace vantiro::tools
