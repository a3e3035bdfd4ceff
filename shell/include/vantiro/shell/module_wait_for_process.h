#pragma once

#include <QString>
#include <QStringList>

namespace vantiro::shell {

// Starts an outside program hidden, with exactly these arguments (no shell
// reads them, so blanks, quotes and ';' arrive as they are), and blocks until
// it ends. With `standardOutputFile` its standard output goes into that file,
// which is created, or emptied first when it exists. Returns the program's
// exit code; -1 when it could not be started (or the output file could not
// be made) or when it was ended by a signal.
int ExecAndWait(const QString& program, const QStringList& arguments = {},
                const QString& standardOutputFile = {});

}  // namespace vantiro::shell
