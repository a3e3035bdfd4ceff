// A program the process runner starts ends with ours even when ours is
// killed; termination signals reach the event loop rather than ending the
// program on the spot.
#include "vantiro/core/process_runner.h"
#include "vantiro/core/termination_signals.h"
#include "vantiro/testing/processes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantiro;
using vantiro::testing::childrenOf;
using vantiro::testing::processIsGone;
using vantiro::testing::waitUntil;

TEST(ChildProcessLifetime, AStartedProgramDiesWhenItsStarterIsKilled) {
  const pid_t starter = ::fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    core::runProcessAndWait({"/bin/sleep", {"60"}, {}, {}});
    ::_exit(0);
  }
  QList<pid_t> children;
  const bool started = waitUntil([&] { return !(children = childrenOf(starter)).isEmpty(); }, 10000);
  ::kill(starter, SIGKILL);
  ::waitpid(starter, nullptr, 0);
  ASSERT_TRUE(started) << "the starter never started its program";
  ASSERT_EQ(children.size(), 1);
  EXPECT_TRUE(waitUntil([&] { return processIsGone(children.first()); }, 1000))
      << "the program lives on without its starter";
  if (!processIsGone(children.first())) ::kill(children.first(), SIGKILL);
}

TEST(TerminationSignals, EachSignalReachesTheEventLoopAndTheDefaultActionComesBack) {
  std::unique_ptr<QCoreApplication> app;
  int argc = 1;
  char name[] = "core_tests";
  char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);

  const int watched[] = {SIGTERM, SIGINT, SIGHUP};
  QList<int> received;
  {
    core::TerminationSignals signalWatch([&](int signalNumber) { received.append(signalNumber); });
    ASSERT_TRUE(signalWatch.isWatching());
    // One watch at a time: a second one leaves the first in charge.
    EXPECT_FALSE(core::TerminationSignals([](int) {}).isWatching());
    for (int signalNumber : watched) {
      const qsizetype before = received.size();
      ASSERT_EQ(::raise(signalNumber), 0);
      // The handler only notes it: nothing runs until the event loop does.
      EXPECT_EQ(received.size(), before);
      for (int round = 0; round < 1000 && received.size() == before; ++round) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
      }
    }
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT, SIGHUP}));
  }
  for (int signalNumber : watched) {
    struct sigaction current {};
    ::sigaction(signalNumber, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL) << signalNumber;
  }
}
