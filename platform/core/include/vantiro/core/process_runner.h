#pragma once

#include <QString>
#include <QStringList>

namespace vantiro::core {

// One outside program to start. There is never a command text: the program
// receives exactly these arguments, so ';', quotes and blanks reach it as
// they are and nothing is interpreted by a shell.
struct ProcessRequest {
  QString program;             // absolute path, or a name looked up in PATH
  QStringList arguments;
  QString standardOutputFile;  // empty: the program's output goes to ours
  QString workingDirectory;    // empty: ours
};

struct ProcessOutcome {
  bool started = false;
  bool crashed = false;  // ended by a signal
  int exitCode = -1;     // meaningful when started and not crashed
  QString errorText;     // why it could not start, or how it ended badly

  // The one number callers keep: the exit code of a normal end, -1 when the
  // program could not start or crashed.
  int exitStatus() const { return started && !crashed ? exitCode : -1; }
};

// Starts the program hidden (no input, standard error shared with ours) and
// waits for it without a time limit. A named output file is created, or
// emptied when it exists, before the program starts, so a program that fails
// to start leaves an empty file rather than an old listing.
ProcessOutcome runProcessAndWait(const ProcessRequest& request);

}  // namespace vantiro::core
