/*
 * Gives each test a fresh control whose engine is scripted, and calls its members through Qt's
 * meta-object system. SetUp keeps a plain pointer to the engine before the control takes it over,
 * so a test can set answers and read call counts while the control works. Inputs and output share
 * one temporary folder. The call helpers fail the test when the call can't be made, and otherwise
 * return the member's own answer. A derived fixture that overrides SetUp has to call this one
 * first.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "morvecast_ctrl.h"
#include "scripted_engine.h"

// A control over a scripted engine, driven by name as a client does, and a
// folder of small input files.
class ControlTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    auto engine = std::make_unique<ScriptedEngine>();
    // Taken before the move below, which leaves the local pointer null. It does not own the
    // engine.
    engine_ = engine.get();
    control_ = std::make_unique<CmorvecastCtrl>(std::move(engine));
  }

  QString file(const QString& name) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("movie");
    return path;
  }
  QString bitmap(const QString& name, int width, int height) {
    const QString path = dir_.filePath(name);
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
  }
  QString outputFolder() {
    // mkpath also succeeds when the folder is already there, so a test may call this more than
    // once.
    QDir(dir_.path()).mkpath("out");
    return dir_.filePath("out");
  }

  // Calls by name, as the DVD maker does.
  bool callBool(const char* member, QGenericArgument a = {}, QGenericArgument b = {}, QGenericArgument c = {},
                QGenericArgument d = {}, QGenericArgument e = {}, QGenericArgument f = {}) {
    bool result = false;
    // invokeMethod answers false when the name or the argument types match no member. The result
    // then stays false, and the message names the member. Arguments left at their empty default
    // are not passed.
    EXPECT_TRUE(QMetaObject::invokeMethod(control_.get(), member, Q_RETURN_ARG(bool, result), a, b, c, d, e, f))
        << member;
    return result;
  }
  int addChapter(short title, float seconds) {
    int result = 0;
    EXPECT_TRUE(QMetaObject::invokeMethod(control_.get(), "AddTitleChapter", Q_RETURN_ARG(int, result),
                                          Q_ARG(short, title), Q_ARG(float, seconds)));
    return result;
  }
  int build() {
    int result = 0;
    EXPECT_TRUE(QMetaObject::invokeMethod(control_.get(), "BuildDVDImage", Q_RETURN_ARG(int, result)));
    return result;
  }
  short buttonCount() {
    // Starts at -1 so that a call that never wrote its answer can't be taken for zero buttons.
    short count = -1;
    EXPECT_TRUE(
        QMetaObject::invokeMethod(control_.get(), "GetMainMenuButtonCount", Q_RETURN_ARG(short, count)));
    return count;
  }

  // Declared first and so destroyed last: the folder outlives the control that works in it.
  QTemporaryDir dir_;
  ScriptedEngine* engine_ = nullptr;
  std::unique_ptr<CmorvecastCtrl> control_;
};
