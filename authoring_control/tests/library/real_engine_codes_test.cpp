// BuildDVDImage's refusals through the library, over the real engine: the
// control's code mapping meets the engine's own checks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "vantiro/automation/create_object.h"

namespace va = vantiro::automation;

namespace {

// One test's folder and control, made inside the test body. The control is declared second, so it
// is destroyed before the folder is removed.
struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<QObject> control;

  QString file(const char* name) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    // The text is no movie. The refusals below have to come before the engine reads a stream.
    f.write("not read before the build");
    // f closes as the function returns, so the file is fully written by the time the caller has
    // its path.
    return f.fileName();
  }
  QString outputFolder() {
    QDir(dir.path()).mkpath("out");
    return dir.filePath("out");
  }
  bool addTitle(const QString& movie) {
    // Stays false when the call itself fails, so the caller sees that the same way as a refused
    // title.
    bool added = false;
    QMetaObject::invokeMethod(control.get(), "AddTitle", Q_RETURN_ARG(bool, added), Q_ARG(QString, movie));
    return added;
  }
  void chapter(short title, float start) {
    // The answer is dropped on purpose: what matters here is what BuildDVDImage says about the
    // records later.
    int answer = 0;
    QMetaObject::invokeMethod(control.get(), "AddTitleChapter", Q_RETURN_ARG(int, answer), Q_ARG(short, title),
                              Q_ARG(float, start));
  }
  QString twoTitles() {
    const QString a = file("a.mpg");
    addTitle(a);
    addTitle(file("b.mpg"));
    control->setProperty("OutputDir", outputFolder());
    // The first movie's path goes back to the caller, so a case can delete that file once both
    // titles are in.
    return a;
  }
};

struct Case {
  const char* name;
  std::function<void(Fixture&)> arrange;
  int expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"NoTitle", [](Fixture& f) { f.control->setProperty("OutputDir", f.outputFolder()); }, -2},
    {"RecordsForMissingTitle",
     [](Fixture& f) {
       f.twoTitles();
       f.chapter(3, 0.0f);
       f.chapter(3, 10.0f);
     },
     -3},
    {"MovieDeletedAfterAddTitle",
     [](Fixture& f) {
       // twoTitles runs first as the argument, so the file exists when it is added and is gone
       // when the build looks for it.
       QFile::remove(f.twoTitles());
       f.chapter(1, 0.0f);
       f.chapter(1, 10.0f);
     },
     -4},
    {"RecordsCloserThanTwoSeconds",
     [](Fixture& f) {
       f.twoTitles();
       f.chapter(1, 0.0f);
       // The records are 1.5 seconds apart, under the minimum of two.
       f.chapter(1, 1.5f);
     },
     -6},
    {"HundredRecords",
     [](Fixture& f) {
       f.twoTitles();
       // A hundred records at three-second steps: the spacing is fine, and only their number is
       // refused.
       for (int i = 0; i < 100; ++i) f.chapter(1, 3.0f * i);
     },
     -2021},
    {"NoOutputFolder",
     [](Fixture& f) {
       f.twoTitles();
       // Clears the output folder with the titles. The title added next leads the build past the
       // -2 answer to the missing folder.
       QMetaObject::invokeMethod(f.control.get(), "ClearAll");
       f.addTitle(f.file("b.mpg"));
     },
     -1},
};

class MorvecastRealEngineCodesTest : public ::testing::TestWithParam<Case> {
 protected:
  // Runs once, before the first case. createObject finds the control through the component
  // registry, so the library has to be registered by then.
  static void SetUpTestSuite() {
    QProcess tool;
    tool.start(qEnvironmentVariable("VANTIRO_BIN_DIR") + "/vantiro-regsvr",
               {qEnvironmentVariable("VANTIRO_BIN_DIR") + "/libmorvecast.so"});
    tool.waitForFinished(60000);
  }
};

TEST_P(MorvecastRealEngineCodesTest, Answer) {
  Fixture f;
  ASSERT_TRUE(f.dir.isValid());
  QObject* made = nullptr;
  ASSERT_EQ(va::createObject(QStringLiteral("MORVECAST.morvecastCtrl.1"), nullptr, &made), va::S_OK);
  // The fixture takes ownership before the case is arranged, so the control is deleted even if a
  // later ASSERT leaves the test.
  f.control.reset(made);
  GetParam().arrange(f);
  // A file already in the output folder shows whether the build began.
  const QString bystander = QDir(f.outputFolder()).filePath("keep.txt");
  QFile(bystander).open(QIODevice::WriteOnly);
  int result = 0;
  ASSERT_TRUE(QMetaObject::invokeMethod(f.control.get(), "BuildDVDImage", Q_RETURN_ARG(int, result)));
  EXPECT_EQ(result, GetParam().expected);
  // The file is checked only for the refusals. A -1 can also stand for an engine build that
  // started and failed.
  if (GetParam().expected != -1) {
    EXPECT_TRUE(QFile::exists(bystander));
  }
}

INSTANTIATE_TEST_SUITE_P(RealEngine, MorvecastRealEngineCodesTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
