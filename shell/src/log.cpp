#include "vantiro/shell/log.h"

#include "vantiro/core/temp_root.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace vantiro::shell {

QString logFilePath() { return core::tempFilePath("VantiroLog.txt"); }

void WriteLog(const QString& text) {
  const QByteArray line = text.toUtf8() + "\r\n";
  const int fd = ::open(QFile::encodeName(logFilePath()).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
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
  // unlink removes a link itself, never what it points to.
  ::unlink(QFile::encodeName(logFilePath()).constData());
}

}  // namespace vantiro::shell
