#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QThread>

#include <sys/types.h>

namespace vantiro::testing {

// The fields of /proc/<pid>/stat after the program's name (state, parent,
// ...); none when there is no such process.
inline QList<QByteArray> statFields(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = stat.readAll();
  const qsizetype afterName = text.lastIndexOf(')');  // the name may hold blanks
  if (afterName < 0 || afterName + 2 >= text.size()) return {};
  return text.mid(afterName + 2).split(' ');
}

// The state letter of a process ('R', 'S', 'Z', ...), 0 when there is none.
inline char processState(pid_t pid) {
  const QList<QByteArray> fields = statFields(pid);
  return fields.isEmpty() || fields.first().isEmpty() ? 0 : fields.first().at(0);
}

// Gone, or only a zombie nobody has reaped yet.
inline bool processIsGone(pid_t pid) {
  const char state = processState(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

// The live processes whose parent is `parent`.
inline QList<pid_t> childrenOf(pid_t parent) {
  QList<pid_t> children;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool isPid = false;
    const pid_t pid = entry.toInt(&isPid);
    if (!isPid) continue;
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() > 1 && fields.at(0) != "Z" && fields.at(1).toInt() == parent) children.append(pid);
  }
  return children;
}

// Waits until `done` holds or `milliseconds` pass; true when it held.
template <class Condition>
bool waitUntil(Condition done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QThread::msleep(10);
  }
  return true;
}

}  // namespace vantiro::testing
