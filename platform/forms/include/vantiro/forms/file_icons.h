#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QMutex>

namespace vantiro::forms {

// Icons and type names of files taken from their names and kinds alone. The
// stock provider reads a file's first bytes to guess its type, and reading
// blocks on special files that pass for plain ones (/proc/kmsg); this one
// never opens a file, so no view of a folder can stall on what it lists.
// Every file dialog, folder view and file list of the program uses it.
class NameOnlyIconProvider final : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;

  // The icon of a file's type as told by its name's ending, for files that
  // need not be on this computer (entries of a disc image).
  QIcon iconForName(const QString& fileName) const;

 private:
  mutable QMutex mutex_;  // folder models ask from their worker threads too
  mutable QHash<QString, QIcon> iconByType_;
};

// The one provider the program shares; it outlives every view that uses it.
NameOnlyIconProvider& fileIcons();

}  // namespace vantiro::forms
