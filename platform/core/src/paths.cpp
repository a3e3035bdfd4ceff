/*
 * Joins a folder and a name with one slash between them: "/a//" and "/b" give "/a/b". If either is
 * empty, the other comes back unchanged.
 */
#include "vantiro/core/paths.h"

namespace vantiro::core {

QString joinPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  if (name.isEmpty()) return folder;
  QString left = folder;
  while (left.size() > 1 && left.endsWith('/')) left.chop(1);
  qsizetype start = 0;
  while (start < name.size() && name[start] == '/') ++start;
  if (left == "/") return left + name.mid(start);
  return left + '/' + name.mid(start);
}

}  // namespace vantiro::core
