// ExecAndWait against real programs.
#include "vantiro/shell/module_wait_for_process.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

namespace vantiro::shell {
namespace {

// Provides an empty sandbox folder and the full path of sh. The tests use sh for small scripts
// whose exit code, output and duration they control.
class ExecAndWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    box = vantiro::testing::sandboxPath();
    sh = QStandardPaths::findExecutable("sh");
    ASSERT_FALSE(sh.isEmpty());
  }

  // The marker text keeps a file that cannot be opened apart from one that is empty, which matters
  // where "" is the expected content.
  static QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QString box;
  QString sh;
};

TEST_F(ExecAndWaitTest, ReturnsTheProgramsExitCode) {
  struct Case {
    const char* script;
    int exitCode;
  };
  // An exit status holds 8 bits, so 0 and 255 are its limits. The -1 used for failures therefore
  // cannot be mistaken for a program's own code.
  for (const Case c : {Case{"exit 0", 0}, Case{"exit 1", 1}, Case{"exit 42", 42}, Case{"exit 255", 255}}) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(ExecAndWait(sh, {"-c", c.script}), c.exitCode);
  }
  EXPECT_EQ(ExecAndWait(QStandardPaths::findExecutable("true")), 0);
  EXPECT_EQ(ExecAndWait(QStandardPaths::findExecutable("false")), 1);
}

// The arguments contain characters a shell would split, expand or redirect on. They arrive
// unchanged only if the program is started directly, without a shell in between.
TEST_F(ExecAndWaitTest, ArgumentsArriveLiterallyAndOutputGoesToTheNamedFile) {
  const QString output = box + "/list out.txt";
  const QStringList arguments = {"a;b",        "two words", "say \"hi\"", "it's",  "$HOME",
                                 "`id`",       "*",         "x > y | z", "back\\slash", "",
                                 "Umlaut äöü"};
  const QString printf = QStandardPaths::findExecutable("printf");
  ASSERT_FALSE(printf.isEmpty());
  // printf repeats its format for each further argument, giving one "<...>" line apiece. An
  // argument that was split or dropped changes the number of lines, and the empty one must appear
  // as "<>".
  EXPECT_EQ(ExecAndWait(printf, QStringList{"<%s>\\n"} + arguments, output), 0);
  QByteArray expected;
  for (const QString& argument : arguments) expected += "<" + argument.toUtf8() + ">\n";
  EXPECT_EQ(readAll(output), expected);
}

TEST_F(ExecAndWaitTest, OutputFileIsEmptiedBeforeTheProgramStarts) {
  const QString output = box + "/Boot.txt";
  {
    QFile old(output);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old text is longer than the new one, so overwriting without truncating would leave its
    // tail behind.
    old.write("an old and much longer listing that must not survive\n");
  }
  EXPECT_EQ(ExecAndWait(sh, {"-c", "echo new"}, output), 0);
  EXPECT_EQ(readAll(output), "new\n");
  // The second program writes nothing, so an empty file shows that the emptying does not depend on
  // any output.
  EXPECT_EQ(ExecAndWait(QStandardPaths::findExecutable("true"), {}, output), 0);
  EXPECT_EQ(readAll(output), "");
}

TEST_F(ExecAndWaitTest, WaitsUntilTheProgramHasEnded) {
  const QString output = box + "/late.txt";
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(ExecAndWait(sh, {"-c", "sleep 0.3; echo finished"}, output), 0);
  // The script sleeps for 300 ms, and the limit of 250 leaves some room for timer precision.
  // Returning right after the start would fail both this check and the next, as the text is
  // written only after the sleep.
  EXPECT_GE(clock.elapsed(), 250);
  EXPECT_EQ(readAll(output), "finished\n");
}

TEST_F(ExecAndWaitTest, ProgramsThatCannotStartGiveMinusOneAtOnce) {
  // The file has a valid script as its content but is created without execute permission, so the
  // refusal comes from its mode.
  const QString notExecutable = box + "/script.txt";
  {
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
  }
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(ExecAndWait(box + "/no such program"), -1);
  EXPECT_EQ(ExecAndWait(notExecutable), -1);
  EXPECT_EQ(ExecAndWait(box), -1) << "a folder";
  EXPECT_EQ(ExecAndWait(""), -1);
  // Here the program itself could run and would exit with 0. The result is still -1, so a missing
  // output folder is not taken for success.
  EXPECT_EQ(ExecAndWait(sh, {"-c", "exit 0"}, box + "/no folder/out.txt"), -1) << "output file cannot be made";
  // One limit covers the five failed starts together, so none of them may sit out a long timeout.
  EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(ExecAndWaitTest, ProgramEndedBySignalGivesMinusOne) {
  // $$ is the shell's own process id, so the script kills itself. It then has no exit code, and
  // the result is -1 and not the 137 a shell would report for signal 9.
  EXPECT_EQ(ExecAndWait(sh, {"-c", "kill -KILL $$"}), -1);
}

}  // namespace
}  // namespace vantiro::shell
