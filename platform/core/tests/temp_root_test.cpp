/*
 * Checks the folder for temporary files: where its path comes from, that ensureTempRoot() gives it
 * mode 0700, and that it refuses a path held by a link or a plain file. The fixture points
 * VANTIRO_TEMP_ROOT into a freshly reset sandbox before each test.
 */
#include "vantiro/core/temp_root.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "vantiro/testing/sandbox.h"

#include <sys/stat.h>

using namespace vantiro::core;

namespace {

mode_t modeOf(const QString& path) {
  struct stat info {};
  // lstat looks at a link itself and not at its target, so a link cannot pass for the folder
  // behind it.
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
  return info.st_mode & 07777;
}

class TempRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    base_ = vantiro::testing::sandboxPath();
    qputenv("VANTIRO_TEMP_ROOT", QFile::encodeName(base_ + "/root"));
  }
  QString base_;
};

}  // namespace

TEST_F(TempRoot, IsCreatedPrivateAndTightenedWhenLoose) {
  EXPECT_EQ(tempRootPath(), base_ + "/root");
  QString error;
  ASSERT_TRUE(ensureTempRoot(&error)) << error.toStdString();
  EXPECT_EQ(modeOf(tempRootPath()), 0700u);
  EXPECT_EQ(tempFilePath("VantiroLog.txt"), base_ + "/root/VantiroLog.txt");

  ::chmod(QFile::encodeName(tempRootPath()).constData(), 0755);
  ASSERT_TRUE(ensureTempRoot(&error));
  EXPECT_EQ(modeOf(tempRootPath()), 0700u);
}

TEST_F(TempRoot, RefusesASymbolicLinkOrAFile) {
  QDir().mkpath(base_ + "/elsewhere");
  // The target exists and is a folder, so only the link itself can cause the refusal.
  ASSERT_TRUE(QFile::link(base_ + "/elsewhere", tempRootPath()));
  QString error;
  EXPECT_FALSE(ensureTempRoot(&error));
  EXPECT_TRUE(error.contains("symbolic link"));

  // With the link left in place, the open below would land on the folder behind it and fail.
  QFile::remove(tempRootPath());
  QFile file(tempRootPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_FALSE(ensureTempRoot(&error));
}

TEST_F(TempRoot, DefaultsToTheUserCacheFolder) {
  qunsetenv("VANTIRO_TEMP_ROOT");
  EXPECT_EQ(tempRootPath(), qEnvironmentVariable("XDG_CACHE_HOME") + "/VantiroVideoConverter/temp");
}
