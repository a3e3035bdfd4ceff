#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>

namespace vantiro::testing {

// A test whose fault is a hang runs its checks in a child process of the test
// program: the parent starts the same test alone in the child and kills it if
// it does not end in time. The test body asks `inChildRun()` to know which
// side it is on.
inline bool inChildRun() { return qEnvironmentVariableIsSet("VANTIRO_CHILD_RUN"); }

enum class ChildEnd { Passed, Failed, Hung };

inline void PrintTo(ChildEnd end, std::ostream* out) {
  *out << (end == ChildEnd::Passed ? "passed" : end == ChildEnd::Failed ? "failed" : "hung, killed");
}

// Runs the current test in a child with `environment` added and waits up to
// `milliseconds`. A child that has not ended by then is killed, and
// `afterKill` runs before it is reaped (to release what it was stuck on).
// The child's output is printed when it did not pass.
inline ChildEnd runTestInChild(const QProcessEnvironment& environment, int milliseconds,
                               const std::function<void()>& afterKill = {}) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess child;
  QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
  childEnvironment.insert(environment);
  childEnvironment.insert("VANTIRO_CHILD_RUN", "1");
  child.setProcessEnvironment(childEnvironment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
  if (!child.waitForStarted()) return ChildEnd::Failed;
  ChildEnd end = ChildEnd::Hung;
  if (child.waitForFinished(milliseconds)) {
    // A filter that matched nothing also ends well: the test must have run and passed.
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        child.peek(child.bytesAvailable()).contains("[  PASSED  ] 1 test");
    end = passed ? ChildEnd::Passed : ChildEnd::Failed;
  } else {
    child.kill();
    if (afterKill) afterKill();
    child.waitForFinished(-1);
  }
  if (end != ChildEnd::Passed) fprintf(stderr, "%s", child.readAll().constData());
  return end;
}

}  // namespace vantiro::testing
