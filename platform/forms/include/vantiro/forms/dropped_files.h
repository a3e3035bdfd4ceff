#pragma once

#include <QStringList>

class QMimeData;

namespace vantiro::forms {

// The local files and folders of a drop, in the order dropped: the entries of
// its URI list decoded to paths (escaped blanks, '%', '#' and non-ASCII names
// come back as they are on disk). Entries that are not local files are left
// out; a drop without a URI list gives nothing.
QStringList droppedFilePaths(const QMimeData& data);

}  // namespace vantiro::forms
