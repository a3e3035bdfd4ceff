#include "vantiro/shell/log.h"

#include "vantiro/core/temp_root.h"

#include <fcntl.h>
#include <unistd.h>

namespace vantiro::shell {

namespace {

constexpr const char* kLogFileName = "VantiroLog.txt";

}  // namespace

QString logFilePath() { return core::tempFilePath(kLogFileName); }

void WriteLog(const QString& text) {
  const QByteArray line = text.toUtf8() + "\r\n";
  // Through the checked temp root and never through a link, so a planted
  // link cannot send the lines anywhere else.
  const int root = core::openTempRoot();
  if (root < 0) return;
  const int fd = ::openat(root, kLogFileName, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  ::close(root);
  if (fd < 0) return;
  const char* data = line.constData();
  qsizetype left = line.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written <= 0) break;
    data += written;
    left -= written;
  }
  ::close(fd);
}

void deleteLogFile() {
  // unlinkat removes a link itself, never what it points to.
  const int root = core::openTempRoot();
  if (root < 0) return;
  ::unlinkat(root, kLogFileName, 0);
  ::close(root);
}

}  // namespace vantiro::shell
