/*
 * Tests a runner that does a job's work off the owner's thread and delivers its reports, questions
 * and final report on that thread. Delivery needs the owner's event loop, so the tests spin it
 * with waitUntil, qWait or waitForEnd before looking at results. Lists filled by reports need no
 * lock, as the callbacks run on the owner's thread; values written by the work itself are atomic.
 * The last test covers the kept thread class alone.
 */
#include "vantiro/core/job_runner.h"

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QKeyEvent>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using vantiro::core::JobContext;
using vantiro::core::JobRunner;

namespace {

// Processes events while it waits, so reports can be delivered; a plain sleep would starve them.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) { return QTest::qWaitFor(done, timeoutMs); }

// Notes each key press it receives.
class InputRecorder : public QObject {
 public:
  explicit InputRecorder(QStringList& into) : lines(into) {}
  bool event(QEvent* event) override {
    // Other events go to the base class, so that key presses alone show up among the noted lines.
    if (event->type() == QEvent::KeyPress) {
      lines << "key " + static_cast<QKeyEvent*>(event)->text();
      return true;
    }
    return QObject::event(event);
  }
  QStringList& lines;
};

}  // namespace

// The test program also runs with QT_NO_GLIB=1, so both of Qt's event
// dispatchers are covered; this says which one a run has.
TEST(JobRunner, RunsOnTheDispatcherTheEnvironmentAsksFor) {
  // The dispatcher's class name tells the kind, as the Glib one carries "Glib" in it.
  const QString name = QAbstractEventDispatcher::instance()->metaObject()->className();
  if (qEnvironmentVariableIsSet("QT_NO_GLIB")) {
    EXPECT_FALSE(name.contains("Glib")) << name.toStdString();
  } else {
    EXPECT_TRUE(name.contains("Glib")) << name.toStdString();
  }
}

TEST(JobRunner, ReportsArriveInOrderOnTheOwnersThreadAlsoBehindAModalBox) {
  JobRunner runner;
  QStringList lines;
  bool allOnOwnerThread = true;
  int insideBox = 0;
  bool boxOpen = false;
  // Runs once for each report, and records the thread and whether the box was open at that moment.
  auto note = [&](const QString& line) {
    allOnOwnerThread = allOnOwnerThread && QThread::currentThread() == qApp->thread();
    if (boxOpen) ++insideBox;
    lines << line;
  };
  const int count = 400;
  ASSERT_TRUE(runner.start(
      [&](JobContext& job) {
        for (int i = 0; i < count; ++i) {
          job.report([&, i] {
            note(QString::number(i));
            if (i == 3) {
              // A modal box: the later reports reach its own event loop.
              QDialog box;
              // Closes the box from within its own loop after 50 ms; exec() would otherwise wait
              // for a user.
              QTimer::singleShot(50, &box, &QDialog::accept);
              boxOpen = true;
              box.exec();
              boxOpen = false;
              lines << "box closed";
            }
          });
        }
      },
      [&] { note("final"); }));
  ASSERT_TRUE(waitUntil([&] { return !runner.isRunning(); }));

  QStringList expected;
  for (int i = 0; i < count; ++i) expected << QString::number(i);
  expected << "final";
  // Where the box closes among the reports depends on timing, so that line is taken out before the
  // exact comparison. It must come after index 3, since the report that opens the box notes its
  // own number first.
  const qsizetype closed = lines.indexOf("box closed");
  ASSERT_GT(closed, 3);
  lines.removeAt(closed);
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(allOnOwnerThread);
  // Zero would mean that reports had waited for the box to close, and the test would have missed
  // the nested loop.
  EXPECT_GT(insideBox, 0);
}

TEST(JobRunner, AQuestionWaitsForTheOwnersAnswer) {
  for (const bool given : {true, false}) {
    JobRunner runner;
    QStringList lines;
    // Starts at -1 so that an answer of no, stored as 0, differs from no answer at all.
    std::atomic<int> answer{-1};
    runner.start(
        [&](JobContext& job) {
          job.report([&] { lines << "before"; });
          answer = job.ask([&] {
            lines << "asked";
            return given;
          });
        },
        [&] { lines << "final"; });
    ASSERT_TRUE(waitUntil([&] { return !runner.isRunning(); }));
    EXPECT_EQ(answer.load(), given ? 1 : 0);
    // The report queued before the question is delivered before it, so the owner is asked with the
    // earlier news already shown.
    EXPECT_EQ(lines, QStringList({"before", "asked", "final"}));
  }
}

TEST(JobRunner, AQuestionLeftOpenWhenTheOwnerGoesIsAnsweredNo) {
  std::atomic<int> answer{-1};
  std::atomic<bool> asking{false};
  bool askedOnOwner = false;
  {
    JobRunner runner;
    runner.start(
        [&](JobContext& job) {
          asking = true;
          answer = job.ask([&] {
            askedOnOwner = true;
            return true;
          });
        },
        {});
    // The question is queued but the owner goes before its loop runs again.
    while (!asking) QThread::msleep(1);
    // The flag is set just before ask(), so this pause gives the worker time to queue its
    // question. Neither sleep runs the event loop, so the question stays unanswered when the scope
    // ends.
    QThread::msleep(20);
  }
  // Still -1 here would mean that the runner was destroyed before the worker got its answer.
  EXPECT_EQ(answer.load(), 0);
  // Gives a leftover question the chance to run, so that the check below can catch one.
  QTest::qWait(20);
  EXPECT_FALSE(askedOnOwner);
}

TEST(JobRunner, ReportsOfAJobThatHasEndedAreDropped) {
  JobRunner runner;
  QStringList lines;
  // open() gives a job without a worker, which lets the test decide exactly when it reports and
  // ends.
  std::shared_ptr<JobContext> first = runner.open();
  ASSERT_TRUE(first);
  EXPECT_FALSE(runner.open());  // one job at a time
  // Queued while the job is open, but no event loop runs before end(), so it must be dropped at
  // delivery.
  first->report([&] { lines << "first, queued before its end"; });
  runner.end();
  EXPECT_TRUE(first->hasEnded());
  EXPECT_TRUE(first->isCancelled());

  std::shared_ptr<JobContext> second = runner.open();
  ASSERT_TRUE(second);
  // Distinct ids tell a late report of the first job from one of the second, though both use the
  // same runner.
  EXPECT_NE(second->id(), first->id());
  EXPECT_EQ(runner.currentId(), second->id());
  first->report([&] { lines << "first, after its end"; });
  // A question from an ended job returns no at once; waiting here would block the very thread that
  // has to answer.
  EXPECT_FALSE(first->ask([] { return true; }));
  second->report([&] { lines << "second"; });
  QTest::qWait(20);
  EXPECT_EQ(lines, QStringList({"second"}));
}

// The work may send its own final report; if it does not, the closing handler given to start()
// stands in. The first final wins: a second is refused, later reports are dropped and questions
// get no.
TEST(JobRunner, EveryJobEndsWithExactlyOneFinalReport) {
  struct Case {
    const char* name;
    std::function<void(JobContext&, QStringList&)> work;
    QStringList expected;
  };
  const Case cases[] = {
      {"no final of its own: the last word", [](JobContext& job, QStringList& l) { job.report([&] { l << "a"; }); },
       {"a", "last word"}},
      {"its own final, twice, and reports after it",
       [](JobContext& job, QStringList& l) {
         job.report([&] { l << "a"; });
         EXPECT_TRUE(job.reportFinal([&] { l << "done"; }));
         EXPECT_FALSE(job.reportFinal([&] { l << "done again"; }));
         job.report([&] { l << "late"; });
         EXPECT_FALSE(job.ask([] { return true; }));
       },
       {"a", "done"}},
      {"cancelled while it waits",
       [](JobContext& job, QStringList& l) {
         job.report([&] { l << "waiting"; });
         // Wakes every 5 ms until cancel() is seen; the final report that follows still arrives
         // despite the cancellation.
         while (!job.waitForCancel(std::chrono::milliseconds(5))) {
         }
         job.reportFinal([&] { l << "cancelled"; });
       },
       {"waiting", "cancelled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobRunner runner;
    QStringList lines;
    auto job = runner.start([&](JobContext& j) { c.work(j, lines); }, [&] { lines << "last word"; });
    ASSERT_TRUE(job);
    // The first job counts as running until its final report is delivered, and no events have run
    // since it started, so even a finished work blocks this start.
    EXPECT_FALSE(runner.start([](JobContext&) {}, {}));  // one at a time
    if (QString(c.name).startsWith("cancelled")) {
      // Cancelling waits for the first line, otherwise the job could be cancelled before its
      // report was delivered.
      ASSERT_TRUE(waitUntil([&] { return !lines.isEmpty(); }));
      runner.cancel();
    }
    ASSERT_TRUE(waitUntil([&] { return !runner.isRunning(); }));
    // Lets any surplus report arrive, so that a second final or a late line would show in the
    // comparison.
    QTest::qWait(20);
    EXPECT_EQ(lines, c.expected);
  }
}

TEST(JobRunner, TheFinalReportsHandlerRunsWithTheJobOver) {
  JobRunner runner;
  // Both flags start at the failing value, so a handler that is not run cannot pass the test.
  bool runningInHandler = true;
  bool startedFromHandler = false;
  runner.start([](JobContext&) {},
               [&] {
                 runningInHandler = runner.isRunning();
                 // A follow-up job can be started from the handler itself, because the runner is
                 // already free by then.
                 startedFromHandler = runner.start([](JobContext&) {}, {}) != nullptr;
               });
  ASSERT_TRUE(waitUntil([&] { return startedFromHandler || !runningInHandler; }));
  EXPECT_FALSE(runningInHandler);
  EXPECT_TRUE(startedFromHandler);
  ASSERT_TRUE(waitUntil([&] { return !runner.isRunning(); }));
}

TEST(JobRunner, TheSynchronousWaitHoldsUserInputUntilTheJobEnds) {
  JobRunner runner;
  QStringList lines;
  InputRecorder recorder(lines);
  runner.start(
      [&](JobContext& job) {
        // With no cancel coming, this keeps the job alive for 150 ms, well past the 20 ms timer
        // below.
        job.waitForCancel(std::chrono::milliseconds(150));
        job.report([&] { lines << "report"; });
      },
      [&] { lines << "final"; });
  // Posted before the wait begins, so without the hold it would be the first line noted.
  QCoreApplication::postEvent(&recorder, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  QTimer::singleShot(20, [&] { lines << "timer"; });
  runner.waitForEnd();
  lines << "wait over";
  QTest::qWait(20);
  // Timers and reports go on during the wait; the key press is kept, not lost, and arrives once
  // events run normally again.
  EXPECT_EQ(lines, QStringList({"timer", "report", "final", "wait over", "key a"}));
}

// A question box a report opens during the wait is the user's to answer: its
// input is not held back.
TEST(JobRunner, TheSynchronousWaitLetsABoxOpenedByAReportHaveItsInput) {
  JobRunner runner;
  bool answered = false;
  bool forcedShut = false;
  runner.start(
      [](JobContext& job) {
        job.report([] {});
      },
      [&] {
        QDialog box;
        // Sends Escape from inside the box's loop, which must close it as rejected.
        QTimer::singleShot(20, &box, [&] { QTest::keyClick(&box, Qt::Key_Escape); });
        // A way out if the key is swallowed: accepting the box ends the test with a failure
        // instead of a hang.
        QTimer::singleShot(3000, &box, [&] {
          forcedShut = true;
          box.accept();
        });
        answered = box.exec() == QDialog::Rejected;
      });
  runner.waitForEnd();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(forcedShut) << "the Escape key never reached the box";
}

// One thread serves every start(); each start waits for the work before it,
// join() for the last one with its afterWork, and what a work holds is gone
// by then. The destructor waits for work still running.
TEST(JobThread, RunsEachWorkInTurnOnOneKeptThread) {
  auto thread = std::make_unique<vantiro::core::JobThread>();
  std::vector<std::thread::id> ids;
  std::vector<int> order;
  std::atomic<bool> release{false};
  for (int i = 0; i < 3; ++i) {
    thread->start(
        [&, i] {
          // Holds the first work until released, so isBusy() is certain to be asked while it runs.
          // The release must come before the second start(), which waits for this work.
          if (i == 0)
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ids.push_back(std::this_thread::get_id());
          order.push_back(i);
        },
        [&, i] { order.push_back(10 + i); });
    if (i == 0) {
      EXPECT_TRUE(thread->isBusy());
      release = true;
    }
  }
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  // The work now holds the sole reference, so the weak pointer expires only if the thread destroys
  // the work and does not keep it until the next.
  thread->start([held = std::move(held)] {});
  thread->join();
  EXPECT_FALSE(thread->isBusy());
  EXPECT_TRUE(watch.expired());
  // Each work is followed by its own afterWork, numbered ten higher, before the next work begins.
  EXPECT_EQ(order, (std::vector<int>{0, 10, 1, 11, 2, 12}));
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_NE(ids[0], std::this_thread::get_id());
  // Equal ids show that the thread was kept, not replaced for each start.
  EXPECT_EQ(ids[1], ids[0]);
  EXPECT_EQ(ids[2], ids[0]);

  std::atomic<bool> finished{false};
  thread->start([&] {
    // Long enough for the destructor below to meet the work still running; the flag is set only
    // after the pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
  });
  thread.reset();
  EXPECT_TRUE(finished);
}
