/*
 * Runs one job at a time and brings its reports back to the thread that made the runner. A job's
 * context puts deliveries into a shared mailbox, which posts a call to its target object, and the
 * owner's thread then runs the delivery if that job is still the current one. The mailbox mutex
 * guards the queue, the open flag and the target, while each context has its own mutex for its end
 * and its answers. A final delivery ends the job before it runs. Closing ends the job first, then
 * shuts the mailbox, then joins the worker.
 */
#include "vantiro/core/job_runner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace vantiro::core {

namespace detail {

struct Delivery {
  quint64 job = 0;
  bool final = false;
  std::function<void()> run;
};

// What the runner shares with its jobs' contexts, which may outlive it.
struct JobMailbox : std::enable_shared_from_this<JobMailbox> {
  // The target object below is made on this same thread, so queued calls posted to it run here.
  QThread* ownerThread = QThread::currentThread();

  // Any thread, under the mutex.
  std::mutex mutex;
  bool open = true;
  std::unique_ptr<QObject> target = std::make_unique<QObject>();  // receives the posted calls
  std::deque<Delivery> queue;

  // The owner's thread only.
  std::shared_ptr<JobContext> current;
  quint64 lastId = 0;
  std::vector<QEventLoop*> waiting;

  bool onOwnerThread() const { return QThread::currentThread() == ownerThread; }
  bool isCurrent(quint64 id) const { return current && current->id() == id && !current->hasEnded(); }

  // Returns false and drops the delivery once the runner has closed. Posting under the same lock
  // matters, because close() takes the target away under it.
  bool enqueue(Delivery delivery) {
    std::lock_guard lock(mutex);
    if (!open) return false;
    queue.push_back(std::move(delivery));
    postLocked();
    return true;
  }

  // The caller holds the mutex. The posted call keeps only a weak pointer, so it does nothing when
  // the mailbox has gone by then.
  void postLocked() {
    QMetaObject::invokeMethod(
        target.get(),
        [self = weak_from_this()] {
          if (auto mailbox = self.lock()) mailbox->deliverNext();
        },
        Qt::QueuedConnection);
  }

  // Takes one delivery per posted call. There can be more calls than deliveries: with two queued
  // and two posted, the first call takes one and posts a third, the second takes the other, and
  // the third finds the queue empty and returns.
  void deliverNext() {
    Delivery delivery;
    {
      std::lock_guard lock(mutex);
      if (queue.empty()) return;
      delivery = std::move(queue.front());
      queue.pop_front();
      // A fresh post before the delivery runs: some event dispatchers look
      // only for posts newer than the one being handled when a handler opens
      // a modal loop, and the reports still queued must reach that loop.
      if (!queue.empty()) postLocked();
    }
    // Reports of a job that has ended or been replaced stop here. The mutex is free by now, so a
    // delivery may queue more or open a loop of its own.
    if (!isCurrent(delivery.job)) return;
    // Ended before the final delivery runs, so that delivery can already open the next job.
    if (delivery.final) endCurrent();
    delivery.run();
  }

  void endCurrent() {
    if (!current) return;
    // This reference keeps the context alive through end(), even if the mailbox held the last one.
    const std::shared_ptr<JobContext> job = std::move(current);
    current.reset();
    job->end();
    for (QEventLoop* loop : waiting) loop->quit();
  }
};

}  // namespace detail

namespace {

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::NativeGesture:
      return true;
    default:
      return false;
  }
}

QWindow* modalWindow() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::modalWindow() : nullptr;
}

// Holds back the user's input for as long as it lives, whether it comes from
// the window system or was posted, and hands it on, in order, when it goes.
// A modal box that a report opens meanwhile (a question to the user) gets its
// input: while it is up, the window system lets nothing else have any.
class InputHold : public QObject {
 public:
  InputHold() : modalAtStart_(modalWindow()) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  }
  ~InputHold() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    // A receiver deleted meanwhile leaves a null pointer, and its event is then freed with the
    // list. postEvent() takes ownership, hence release().
    for (auto& [receiver, event] : held_) {
      if (receiver) QCoreApplication::postEvent(receiver, event.release());
    }
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!isUserInput(event->type())) return false;
    // Only a modal window other than the one up at the start gets its input. A box that was
    // already open is held back with the rest.
    if (QWindow* modal = modalWindow(); modal && modal != modalAtStart_) return false;
    // Cloned because the original event belongs to its sender and may be gone once the filter
    // returns.
    held_.emplace_back(QPointer<QObject>(receiver), std::unique_ptr<QEvent>(event->clone()));
    return true;
  }

 private:
  QPointer<QWindow> modalAtStart_;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

}  // namespace

// ---- JobContext --------------------------------------------------------------

JobContext::JobContext(quint64 id, std::shared_ptr<detail::JobMailbox> mailbox)
    : id_(id), mailbox_(std::move(mailbox)) {}

// Returns true as soon as the job is cancelled or ended, and false only when the whole timeout
// passes without either.
bool JobContext::waitForCancel(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return cancelled_.load() || ended_; });
  return cancelled_.load() || ended_;
}

void JobContext::report(std::function<void()> delivery) {
  if (finalSent_.load()) return;
  mailbox_->enqueue({id_, false, std::move(delivery)});
}

bool JobContext::ask(std::function<bool()> question) {
  // On the owner's thread the question is asked directly: queuing it and waiting here would block
  // the very thread that has to answer.
  if (mailbox_->onOwnerThread()) return mailbox_->isCurrent(id_) && question();
  if (finalSent_.load()) return false;

  // Written on the owner's thread, maybe after this call has given up waiting.
  struct Answer {
    bool done = false;
    bool value = false;
  };
  auto answer = std::make_shared<Answer>();
  const bool queued = mailbox_->enqueue(
      {id_, false, [self = shared_from_this(), answer, question = std::move(question)] {
         const bool value = question();
         {
           std::lock_guard lock(self->mutex_);
           answer->done = true;
           answer->value = value;
         }
         self->changed_.notify_all();
       }});
  if (!queued) return false;
  std::unique_lock lock(mutex_);
  // The job's end also wakes this wait, since a question dropped with its job is never answered.
  // Without an answer the result is false.
  changed_.wait(lock, [&] { return answer->done || ended_; });
  return answer->done && answer->value;
}

bool JobContext::reportFinal(std::function<void()> delivery) {
  // The first final report wins and later ones return false. So the last word that
  // JobRunner::start() sends after the work counts only if the work sent no final report itself.
  if (finalSent_.exchange(true)) return false;
  mailbox_->enqueue({id_, true, std::move(delivery)});
  return true;
}

bool JobContext::hasEnded() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

void JobContext::cancel() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex although it is atomic: otherwise a waiter that has just checked it, but
    // does not sleep yet, could miss the notification.
    cancelled_ = true;
  }
  changed_.notify_all();
}

// Ending also counts as a cancel, so work that only watches for cancellation stops too.
void JobContext::end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    cancelled_ = true;
  }
  changed_.notify_all();
}

// ---- JobThread ---------------------------------------------------------------

JobThread::~JobThread() {
  if (!thread_.joinable()) return;
  join();
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

// Blocks until the earlier work is done, then hands over the new one. The thread is made on the
// first call and reused afterwards.
void JobThread::start(std::function<void()> work, std::function<void()> afterWork) {
  join();
  {
    std::lock_guard lock(mutex_);
    work_ = [work = std::move(work), afterWork = std::move(afterWork)] {
      work();
      if (afterWork) afterWork();
    };
    hasWork_ = true;
  }
  if (thread_.joinable()) {
    changed_.notify_all();
  } else {
    thread_ = std::thread([this] { run(); });
  }
}

void JobThread::join() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !hasWork_; });
}

bool JobThread::isBusy() const {
  std::lock_guard lock(mutex_);
  return hasWork_;
}

void JobThread::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return hasWork_ || quitting_; });
    if (!hasWork_) return;
    std::function<void()> work = std::move(work_);
    work_ = nullptr;
    lock.unlock();
    work();
    work = nullptr;  // what the work holds goes before join() returns
    lock.lock();
    // Cleared only after the work has run, so join() and isBusy() cover the whole run and not just
    // the handover.
    hasWork_ = false;
    changed_.notify_all();
  }
}

// ---- JobRunner ---------------------------------------------------------------

JobRunner::JobRunner() : mailbox_(std::make_shared<detail::JobMailbox>()) {}

JobRunner::~JobRunner() { close(); }

// Returns null, without running anything, while a job is running or after close().
std::shared_ptr<JobContext> JobRunner::start(std::function<void(JobContext&)> work, std::function<void()> lastWord) {
  std::shared_ptr<JobContext> job = open();
  if (!job) return nullptr;
  if (!lastWord) lastWord = [] {};
  worker_.start([job, work = std::move(work)] { work(*job); },
                [job, lastWord = std::move(lastWord)] { job->reportFinal(lastWord); });
  return job;
}

std::shared_ptr<JobContext> JobRunner::open() {
  if (isRunning()) return nullptr;
  {
    std::lock_guard lock(mailbox_->mutex);
    if (!mailbox_->open) return nullptr;
  }
  // Ids count up from 1, which leaves 0 free for currentId() to mean no running job.
  auto job = std::make_shared<JobContext>(++mailbox_->lastId, mailbox_);
  mailbox_->current = job;
  return job;
}

void JobRunner::end() { mailbox_->endCurrent(); }

void JobRunner::cancel() {
  if (mailbox_->current) mailbox_->current->cancel();
}

bool JobRunner::isRunning() const { return mailbox_->current && !mailbox_->current->hasEnded(); }

quint64 JobRunner::currentId() const { return isRunning() ? mailbox_->current->id() : 0; }

void JobRunner::waitForEnd() {
  if (!isRunning()) return;
  InputHold hold;
  QEventLoop loop;
  // endCurrent() quits every loop in this list, so nested waits all return when the job ends.
  mailbox_->waiting.push_back(&loop);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  std::erase(mailbox_->waiting, &loop);
}

void JobRunner::close() {
  // Comes before the join below: a worker blocked in ask() or waitForCancel() is woken by the end,
  // and otherwise the join could wait for an answer this thread cannot give.
  end();
  std::unique_ptr<QObject> target;
  std::deque<detail::Delivery> dropped;  // destroyed outside the lock
  {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->open = false;
    dropped.swap(mailbox_->queue);
    target = std::move(mailbox_->target);
  }
  worker_.join();
  // Deleting it drops the calls still posted to it.
  target.reset();
}

}  // namespace vantiro::core
