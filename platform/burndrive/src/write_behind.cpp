#include "write_behind.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace vantiro::burndrive {

namespace {

// The newest bytes are left to the writer for a while: a page being filled
// is not sent half done, and neighbouring pages go to the disk together.
constexpr std::int64_t kLag = 4 << 20;
// Written out in steps at least this large, to keep the requests few.
constexpr std::int64_t kStep = 8 << 20;

}  // namespace

WriteBehind::WriteBehind(const QString& path) : path_(QFile::encodeName(path)), thread_([this] { run(); }) {}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WriteBehind::written(std::int64_t end) {
  {
    std::lock_guard guard(mutex_);
    if (end <= end_) return;
    end_ = end;
  }
  changed_.notify_all();
}

void WriteBehind::run() {
  int fd = -1;
  std::int64_t sent = 0;  // bytes before this are on their way to the disk
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || end_ - kLag >= sent + kStep; });
    if (stopping_) break;
    const std::int64_t upTo = end_ - kLag;
    lock.unlock();
    // The writer creates the file; until it is there, there is nothing to send.
    if (fd < 0) fd = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
    // Failing changes nothing: the final sync writes whatever is left.
    if (fd >= 0) ::sync_file_range(fd, sent, upTo - sent, SYNC_FILE_RANGE_WRITE);
    sent = upTo;
    lock.lock();
  }
  if (fd >= 0) ::close(fd);
}

}  // namespace vantiro::burndrive
