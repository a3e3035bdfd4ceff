#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vantiro::burndrive {

// Hands what a write has put into a file drive's file on to the disk while
// the write goes on. Left alone, the kernel keeps it all in the page cache
// until the sync at the end, which then writes the whole image while nothing
// else happens; asked as the data comes, the disk writes while the burn
// reads. Asking never waits for the disk, but a device with a full queue can
// make the request itself wait, so it is made on a thread of its own, and
// the caller's progress reports and cancels are never held up by it.
class WriteBehind {
 public:
  explicit WriteBehind(const QString& path);
  ~WriteBehind();  // stops asking; does not wait for the disk
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Bytes [0, end) of the file have been written.
  void written(std::int64_t end);

 private:
  void run();

  const QByteArray path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t end_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vantiro::burndrive
