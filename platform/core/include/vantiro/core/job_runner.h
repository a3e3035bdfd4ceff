#pragma once

#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QThread;

// How a kit's back end runs a job off the GUI thread, with no thread or queue
// code of its own.
//
// - The control holds a JobRunner, made on its (the GUI) thread. start(work,
//   lastWord) runs `work` on the runner's worker thread and returns at once;
//   one job at a time.
// - The work speaks through its JobContext. report(f) queues f to the
//   control's thread, where every report is delivered by its own posted call,
//   in order, so a handler that opens a modal box goes on receiving the next
//   ones inside it. ask(f) waits for the answer f gives there: "no" when the
//   control goes away or the job has ended.
// - Each job has its own id(); whatever a job reports after it has ended is
//   dropped. reportFinal(f) is the last word: only its first call counts, the
//   job has ended before f runs (so f may start the next one), and when the
//   work returns without one the runner sends `lastWord`: exactly one final
//   report per job.
// - cancel() raises the job's flag; the work polls isCancelled() or sleeps in
//   waitForCancel().
// - waitForEnd() is for the synchronous kit calls (a Burn or Grab that returns
//   when done): a local loop that keeps painting and timers going, holds the
//   user's input until the job ends and then hands it on.
// A control whose back end is an interface of its own that runs its own work
// (the burning engine's) opens each job with open(), wraps its JobContext in
// what the back end reports to, and lets the back end run the work on a
// JobThread.
namespace vantiro::core {

namespace detail {
struct JobMailbox;
}

// One job, shared between the control and the work; usable from any thread.
class JobContext : public std::enable_shared_from_this<JobContext> {
 public:
  JobContext(quint64 id, std::shared_ptr<detail::JobMailbox> mailbox);

  quint64 id() const { return id_; }
  bool isCancelled() const { return cancelled_.load(); }
  // Sleeps up to `timeout`; true as soon as the job is cancelled or over.
  bool waitForCancel(std::chrono::milliseconds timeout);

  void report(std::function<void()> delivery);
  // Waits for the answer on the control's thread; asked there, it is answered
  // at once. False when the job has ended or the control has gone.
  bool ask(std::function<bool()> question);
  // True for the first call only; later reports of the job are dropped.
  bool reportFinal(std::function<void()> delivery);
  bool hasReportedFinal() const { return finalSent_.load(); }
  // The control has ended the job (its final report delivered, end(), or the
  // runner gone); the job is cancelled too.
  bool hasEnded() const;

  void cancel();

 private:
  friend struct detail::JobMailbox;
  void end();

  const quint64 id_;
  const std::shared_ptr<detail::JobMailbox> mailbox_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finalSent_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  quint64 answers_ = 0;  // bumped by each answer, so a waiting ask wakes
};

// A worker thread for one job at a time. start() and the destructor wait for
// the previous work, which must end when its job is cancelled. The thread is
// made on the first start() and kept for the next ones: starting a thread
// costs more than a small piece of work (a read ahead of a burn, say).
class JobThread {
 public:
  JobThread() = default;
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;
  ~JobThread();

  // Runs `work`, then `afterWork`, on the thread.
  void start(std::function<void()> work, std::function<void()> afterWork = {});
  // Waits until the work started last (and its afterWork) has returned.
  void join();
  bool isBusy() const;

 private:
  void run();

  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> work_;  // the work started, until the thread takes it
  bool hasWork_ = false;        // from start() until the work has returned
  bool quitting_ = false;
};

// The control's side: the jobs' ids, their reports' queue and their worker.
class JobRunner {
 public:
  JobRunner();
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;
  // Ends the running job (its questions answered "no", nothing more
  // delivered), cancels it and waits for the worker.
  ~JobRunner();

  // Opens a job and runs `work` on the worker thread; `lastWord` is delivered
  // as the final report when the work returns without one. Null while a job runs.
  std::shared_ptr<JobContext> start(std::function<void(JobContext&)> work, std::function<void()> lastWord);

  // Opens a job whose work runs elsewhere. Null while a job runs.
  std::shared_ptr<JobContext> open();
  // Ends the running job now: what it reports later is dropped.
  void end();
  void cancel();
  bool isRunning() const;
  quint64 currentId() const;  // 0 when none runs

  // Keeps the event loop going, user input held back, until the running job
  // ends; the held input is delivered afterwards, in order.
  void waitForEnd();

  // What end() does, for good: no report is delivered afterwards.
  void close();

 private:
  std::shared_ptr<detail::JobMailbox> mailbox_;
  JobThread worker_;
};

}  // namespace vantiro::core
