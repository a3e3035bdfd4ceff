#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "vantiro/testing/child_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantiro::testing {

// A folder whose entries stall whoever opens or reads them, as /proc/kmsg
// does: a FIFO without a writer ("pipe"), a terminal without a writer
// ("terminal", a link to a pseudo-terminal's device), a sub-folder ("sub")
// and two plain files ("notes", "clip.avi"). Where the system allows
// permission events (root), every open of a file in the folder waits for an
// answer that never comes. Listing the folder by names and kinds passes;
// reading what is in its files hangs.
class BlockingFolder {
 public:
  BlockingFolder() {
    const QDir folder(dir_.path());
    folder.mkdir("sub");
    writeFile(folder.filePath("notes"), "a note without an ending\n");
    writeFile(folder.filePath("clip.avi"), "RIFF....AVI LIST");
    ::mkfifo(QFile::encodeName(folder.filePath("pipe")).constData(), 0600);
    terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal_ >= 0 && ::grantpt(terminal_) == 0 && ::unlockpt(terminal_) == 0) {
      QFile::link(QString::fromLocal8Bit(::ptsname(terminal_)), folder.filePath("terminal"));
    }
    guard_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
    if (guard_ >= 0 && ::fanotify_mark(guard_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                                       QFile::encodeName(dir_.path()).constData()) != 0) {
      release();
    }
  }
  ~BlockingFolder() {
    release();
    if (terminal_ >= 0) ::close(terminal_);
  }
  BlockingFolder(const BlockingFolder&) = delete;
  BlockingFolder& operator=(const BlockingFolder&) = delete;

  QString path() const { return dir_.path(); }
  // Whether opening the plain files stalls too (permission events allowed).
  bool guardsFiles() const { return guard_ >= 0; }
  // Lets every stalled and later open go through.
  void release() {
    if (guard_ >= 0) ::close(guard_);
    guard_ = -1;
  }

 private:
  static void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(content);
  }

  // Not in the test's sandbox: the child's fixture may wipe that.
  QTemporaryDir dir_;
  int terminal_ = -1;
  int guard_ = -1;
};

// The folder a child run of a test lists (see below).
inline QString blockingFolderOfChild() { return qEnvironmentVariable("VANTIRO_BLOCKING_FOLDER"); }

// The parent's side of a test whose child lists a BlockingFolder: makes the
// folder, runs the test in a child that finds it through
// blockingFolderOfChild(), and expects the child to pass. One that hangs on
// the folder's files is killed after a minute, and the test fails.
inline void expectChildListsBlockingFolder() {
  BlockingFolder folder;
  const bool guarded = folder.guardsFiles();
  QProcessEnvironment environment;
  environment.insert("VANTIRO_BLOCKING_FOLDER", folder.path());
  EXPECT_EQ(runTestInChild(environment, 60000, [&folder] { folder.release(); }), ChildEnd::Passed)
      << (guarded ? "" : "plain files were not guarded: no permission events here");
}

}  // namespace vantiro::testing
