/*
 * Redirects the registry variable into a fresh temporary folder before a test and sets the saved
 * value back afterwards. Child processes inherit it, so tools started by a test use the same file.
 */
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points the component registry at a file of its own for one test.
class PrivateRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previous_ = qgetenv("VANTIRO_COMPONENT_REGISTRY");
    // Only a name so far: the file does not exist until something is registered.
    file_ = dir_.filePath("components.ini");
    qputenv("VANTIRO_COMPONENT_REGISTRY", file_.toLocal8Bit());
  }
  void TearDown() override { qputenv("VANTIRO_COMPONENT_REGISTRY", previous_); }

  QString registryFile() const { return file_; }
  QString serverPath(const char* name) const {
    return qEnvironmentVariable("VANTIRO_BIN_DIR") + QLatin1Char('/') + QLatin1String(name);
  }

  QTemporaryDir dir_;
  QString file_;
  QByteArray previous_;
};
