#pragma once

#include <QString>

namespace vantiro::core {

// The program's private folder for fixed-name temporary files and the log.
// VANTIRO_TEMP_ROOT names it when set; otherwise it is
// $XDG_CACHE_HOME/VantiroVideoConverter/temp.
QString tempRootPath();

// Creates the temp root when missing (mode 0700) and checks that it is a real
// folder, not a symbolic link, owned by this user. A folder of ours with a
// looser mode is tightened to 0700. Returns false, with a reason in `error`,
// when the folder cannot be used: nothing may then be written into it.
bool ensureTempRoot(QString* error = nullptr);

// Opens the folder `name` (relative to the folder open as `at`, or AT_FDCWD)
// for *at() calls, not through a symbolic link, after checking it is ours and
// private; -1 when it is missing or not. The caller closes the descriptor.
int openPrivateFolderAt(int at, const char* name);

// The temp root itself, opened as openPrivateFolderAt opens a folder.
int openTempRoot();

// A fixed file name inside the temp root.
QString tempFilePath(const QString& name);

}  // namespace vantiro::core
