/*
 * Tests that a folder lock excludes other holders, both inside this program and in other
 * processes. The flock command plays the other program: holdElsewhere keeps the folder claimed,
 * and freeElsewhere asks whether it could be claimed. Temporary FolderLock objects serve as
 * probes, since a claim they win ends with the statement.
 */
#include "vantiro/core/folder_lock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <csignal>

#include "vantiro/testing/processes.h"
#include "vantiro/testing/sandbox.h"

using namespace vantiro::core;
using Outcome = FolderLock::Outcome;

namespace {

class FolderLockTest : public ::testing::Test {
 protected:
  // Starts from an empty sandbox, so the check that a lock leaves no files behind sees just what
  // the test made.
  void SetUp() override {
    vantiro::testing::resetSandbox();
    folder_ = vantiro::testing::sandboxPath() + "/work";
    ASSERT_TRUE(QDir().mkpath(folder_));
  }
  void TearDown() override {
    // Stops a holder that a failed assertion may have left running, which would otherwise sleep
    // for ten minutes.
    if (holder_.state() != QProcess::NotRunning) {
      holder_.kill();
      holder_.waitForFinished(5000);
    }
  }

  // Another program holding the folder as flock(1) does, until it ends.
  void holdElsewhere() {
    // --close: the lock is flock's own, not its command's.
    holder_.start("flock", {"--nonblock", "--close", folder_, "sleep", "600"});
    ASSERT_TRUE(holder_.waitForStarted(5000));
    // Started does not mean locked: flock claims the folder a little later, so this polls until a
    // probe finds it busy.
    ASSERT_TRUE(vantiro::testing::waitUntil([&] { return FolderLock().lock(folder_) == Outcome::Busy; }, 5000));
  }
  // Whether another program finds the folder free.
  bool freeElsewhere() const { return QProcess::execute("flock", {"--nonblock", folder_, "true"}) == 0; }

  QString folder_;
  QProcess holder_;
};

}  // namespace

TEST_F(FolderLockTest, OneHolderAtATimeInThisProgramOrAnother) {
  FolderLock first;
  ASSERT_EQ(first.lock(folder_), Outcome::Taken);
  EXPECT_TRUE(first.isLocked());
  EXPECT_EQ(FolderLock().lock(folder_), Outcome::Busy);
  EXPECT_FALSE(freeElsewhere());
  EXPECT_EQ(QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
      << "the lock leaves nothing in the folder";

  // Moving hands over the claim without a gap: the source reports unlocked, yet the folder stays
  // busy until the new owner unlocks.
  FolderLock moved = std::move(first);
  EXPECT_FALSE(first.isLocked());
  EXPECT_EQ(FolderLock().lock(folder_), Outcome::Busy);
  moved.unlock();
  EXPECT_TRUE(freeElsewhere());
  {
    FolderLock scoped;
    EXPECT_EQ(scoped.lock(folder_), Outcome::Taken);
  }
  EXPECT_EQ(FolderLock().lock(folder_), Outcome::Taken);
  // A folder that is missing or unnamed is Unavailable, distinct from Busy, where another holder
  // exists.
  EXPECT_EQ(FolderLock().lock(folder_ + "/missing"), Outcome::Unavailable);
  EXPECT_EQ(FolderLock().lock(QString()), Outcome::Unavailable);
}

TEST_F(FolderLockTest, AHolderKilledOutrightFreesTheFolder) {
  // A fatal assertion in the helper returns from the helper alone; this wrapper ends the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(holdElsewhere());
  QList<pid_t> command;
  // The child must be noted while flock lives, because its parent changes once flock is killed.
  vantiro::testing::waitUntil(
      [&] { return !(command = vantiro::testing::childrenOf(static_cast<pid_t>(holder_.processId()))).isEmpty(); },
      5000);
  holder_.kill();
  ASSERT_TRUE(holder_.waitForFinished(5000));
  EXPECT_EQ(FolderLock().lock(folder_), Outcome::Taken);
  // Killing flock does not end the sleep it started, so that is cleaned up by hand.
  for (pid_t pid : command) ::kill(pid, SIGKILL);
}

// A program started while the folder is held does not keep it held after us.
TEST_F(FolderLockTest, AChildProgramDoesNotInheritTheClaim) {
  FolderLock lock;
  ASSERT_EQ(lock.lock(folder_), Outcome::Taken);
  QProcess child;
  child.start("sleep", {"600"});
  ASSERT_TRUE(child.waitForStarted(5000));
  // If the child had inherited the descriptor, its copy could keep the folder claimed after this
  // unlock.
  lock.unlock();
  EXPECT_TRUE(freeElsewhere());
  child.kill();
  child.waitForFinished(5000);
}
