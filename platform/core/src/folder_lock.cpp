/*
 * Claims a folder for one holder at a time with a non-blocking exclusive flock on the opened
 * directory. The descriptor carries the claim: a move hands it over and leaves -1 behind, and
 * closing it gives the claim up.
 */
#include "vantiro/core/folder_lock.h"

#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantiro::core {

FolderLock::~FolderLock() { unlock(); }

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    unlock();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderLock::Outcome FolderLock::lock(const QString& folder) {
  unlock();
  if (folder.isEmpty()) return Outcome::Unavailable;
  // Close-on-exec: a child program never keeps the claim past our end.
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Outcome::Unavailable;
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Read errno before close(), which may overwrite it. EWOULDBLOCK means another holder has the
    // folder.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? Outcome::Busy : Outcome::Unavailable;
  }
  fd_ = fd;
  return Outcome::Taken;
}

void FolderLock::unlock() {
  if (fd_ < 0) return;
  ::close(fd_);  // drops the lock
  fd_ = -1;
}

}  // namespace vantiro::core
