#pragma once

#include <QString>

namespace vantiro::core {

// Claims a folder for one job of this program: an exclusive lock on the
// folder itself, which the kernel drops when the holder closes it or dies,
// however it dies. Another job, in this program or another, that tries the
// same folder learns that it is taken; a folder whose holder was killed is
// free again at once. The lock leaves nothing in the folder.
class FolderLock {
 public:
  enum class Outcome {
    Taken,       // the folder is this lock's until unlock() or destruction
    Busy,        // a live job holds it
    Unavailable  // it cannot be opened (missing, no permission)
  };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Tries once, without waiting; a lock already held is released first.
  Outcome lock(const QString& folder);
  void unlock();
  bool isLocked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace vantiro::core
