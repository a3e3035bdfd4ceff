#pragma once

#include <QString>

namespace vantiro::shell {

// The plain-text log of the current run, "VantiroLog.txt" in the temp root.
QString logFilePath();

// Appends `text` and CR LF to the log (UTF-8). The file is opened and closed
// on every call and never through a symbolic link; a line that cannot be
// written is lost without notice.
void WriteLog(const QString& text);

// Removes the log of the previous run; a missing file is no error.
void deleteLogFile();

}  // namespace vantiro::shell
