#pragma once

#include <QString>

namespace vantiro::core {

// The hidden file beside an output that a job writes before the output takes
// its name: ".<name>.XXXXXX.part". When that would pass the folder's limit on
// a name's length, <name> is cut (on a character boundary) so that the part
// file can be made for every output whose own name is legal. Control
// characters of <name> (a line break, ESC, ...) are '_' in it.
//
// Each part file is recorded in the program's private folder while it exists,
// so that one left behind by a run that was killed outright is removed at the
// next start (removeLeftoverPartFiles).
class PartFile {
 public:
  explicit PartFile(QString targetPath);
  ~PartFile();  // a part file never put in place is removed
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Creates the part file exclusively (mode 0666 less the umask) and records
  // it; false, with the reason in `error`, when it cannot be made.
  bool create(QString* error = nullptr);
  QString path() const { return path_; }
  QString targetPath() const { return target_; }
  // The part file, open for reading and writing (close-on-exec); -1 once
  // closed. The PartFile closes it itself on commit or removal.
  int fd() const { return fd_; }
  void closeFd();

  // Gives the part file the target's name (replacing what was there).
  bool commit(QString* error = nullptr);
  // Removes the part file; the target is left as it was.
  void remove();

 private:
  void forget();

  QString target_;
  QString path_;
  int fd_ = -1;
  int recordFd_ = -1;  // locked while we own the part file
  QByteArray recordName_;
};

// The part file's name for an output named `targetName`, with `unique` (six
// characters) in it, fitting in `nameMax` bytes of its encoded form.
QString partFileName(const QString& targetName, const QString& unique, int nameMax);

// Whether `fileName` is a part file that PartFile makes for the output at
// `targetPath`.
bool isPartFileOf(const QString& fileName, const QString& targetPath);

// Removes the part files recorded by runs that ended without removing them
// (killed outright, power lost), when each is still the very file recorded.
// The part files of a run still going are left alone, and so is every other
// file. A record whose folder cannot be read now (a disk not plugged in, a
// folder moved away or unmounted) is kept for a later start. Called once at
// start-up.
void removeLeftoverPartFiles();

}  // namespace vantiro::core
