/*
 * Runs real system programs through runProcessAndWait and checks the outcome it hands back. A
 * request lists the program, its arguments, a file for its output and a working directory. The
 * fixture gives each test its own temporary folder, so output files of different tests never mix.
 */
#include "vantiro/core/process_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vantiro::core::ProcessRequest;
using vantiro::core::runProcessAndWait;

namespace {

// A missing file gives a marker instead of empty bytes, so a check for an emptied file fails if
// the file is not there at all.
QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

class ProcessRunner : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString out() const { return dir.filePath("out.txt"); }
};

}  // namespace

TEST_F(ProcessRunner, ReturnsTheProgramsExitCode) {
  for (int code : {0, 1, 3, 255}) {
    const auto outcome = runProcessAndWait({"/bin/sh", {"-c", QString("exit %1").arg(code)}, {}, {}});
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.crashed);
    EXPECT_EQ(outcome.exitStatus(), code);
  }
}

TEST_F(ProcessRunner, ArgumentsArriveLiterallyWithoutAShell) {
  const QStringList arguments = {"a;b", "two words", "\"double\"", "'single'", "$HOME", "*.txt", "x > y", ""};
  // printf repeats its format for each argument, so each one ends in "|" on its own line and the
  // empty last argument still shows as a bare "|".
  QStringList printfArgs = {"%s|\n"};
  printfArgs += arguments;
  const auto outcome = runProcessAndWait({"/usr/bin/printf", printfArgs, out(), dir.path()});
  ASSERT_EQ(outcome.exitStatus(), 0) << outcome.errorText.toStdString();
  EXPECT_EQ(readAll(out()), "a;b|\ntwo words|\n\"double\"|\n'single'|\n$HOME|\n*.txt|\nx > y|\n|\n");
  // A shell would have taken "x > y" as a redirection and made y in the working directory, which
  // is why this request runs in dir.
  EXPECT_FALSE(QFile::exists(dir.filePath("y")));  // no redirection happened
}

TEST_F(ProcessRunner, OutputFileIsEmptiedBeforeTheProgramWrites) {
  {
    QFile old(out());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old text must be the longer one: writing over it without emptying the file would leave
    // its tail after "new".
    old.write("an old listing that is much longer than the new one\n");
  }
  const auto outcome = runProcessAndWait({"/bin/echo", {"new"}, out(), {}});
  ASSERT_EQ(outcome.exitStatus(), 0);
  EXPECT_EQ(readAll(out()), "new\n");
}

TEST_F(ProcessRunner, ProgramThatCannotStartIsReportedAndStillEmptiesTheFile) {
  {
    QFile old(out());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stale");
  }
  const auto outcome = runProcessAndWait({dir.filePath("no-such-program"), {"x"}, out(), {}});
  EXPECT_FALSE(outcome.started);
  EXPECT_NE(outcome.exitStatus(), 0);
  EXPECT_FALSE(outcome.errorText.isEmpty());
  EXPECT_EQ(readAll(out()), "");
}

TEST_F(ProcessRunner, FileWithoutExecutePermissionCannotStart) {
  const QString script = dir.filePath("script.sh");
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\nexit 0\n");
  file.close();
  // With no execute bit set for anyone, the system refuses to run the file, even for root.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  const auto outcome = runProcessAndWait({script, {}, {}, {}});
  EXPECT_FALSE(outcome.started);
  EXPECT_EQ(outcome.exitStatus(), -1);
}

TEST_F(ProcessRunner, CrashIsNotASuccess) {
  // $$ is the shell's own pid, so the started program itself dies of the signal; a crash in a
  // child of the shell would come back as an ordinary exit code.
  const auto outcome = runProcessAndWait({"/bin/sh", {"-c", "kill -SEGV $$"}, {}, {}});
  EXPECT_TRUE(outcome.started);
  EXPECT_TRUE(outcome.crashed);
  EXPECT_EQ(outcome.exitStatus(), -1);
}

TEST_F(ProcessRunner, OutputFileInAMissingFolderIsAStartFailure) {
  const auto outcome = runProcessAndWait({"/bin/echo", {"x"}, dir.filePath("missing/out.txt"), {}});
  EXPECT_FALSE(outcome.started);
  EXPECT_NE(outcome.exitStatus(), 0);
}

TEST_F(ProcessRunner, RunsInTheGivenWorkingDirectory) {
  const auto outcome = runProcessAndWait({"/bin/pwd", {}, out(), dir.path()});
  ASSERT_EQ(outcome.exitStatus(), 0);
  // Both sides are made canonical because the temporary folder may be reached through a symbolic
  // link, which pwd can print resolved.
  EXPECT_EQ(QDir(QString::fromLocal8Bit(readAll(out())).trimmed()).canonicalPath(),
            QDir(dir.path()).canonicalPath());
}
