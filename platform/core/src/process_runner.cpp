/*
 * Runs a program and blocks, without a time limit, until it ends, then tells whether it started,
 * crashed or exited with a code. Its input is the null device, and its error output goes to this
 * program's own.
 */
#include "vantiro/core/process_runner.h"

#include "vantiro/core/child_process.h"

#include <QFile>
#include <QProcess>

namespace vantiro::core {

ProcessOutcome runProcessAndWait(const ProcessRequest& request) {
  ProcessOutcome outcome;

  QProcess process;
  process.setProgram(request.program);
  process.setArguments(request.arguments);
  if (!request.workingDirectory.isEmpty()) process.setWorkingDirectory(request.workingDirectory);
  process.setStandardInputFile(QProcess::nullDevice());
  endWithThisProgram(process);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);

  if (!request.standardOutputFile.isEmpty()) {
    QFile output(request.standardOutputFile);
    // Opened here first so that a file that cannot be created is reported before any program
    // starts.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      outcome.errorText = QStringLiteral("Cannot create the output file %1: %2")
                              .arg(request.standardOutputFile, output.errorString());
      return outcome;
    }
    output.close();
    process.setStandardOutputFile(request.standardOutputFile, QIODevice::Truncate);
  } else {
    // Replaces the mode set above: without an output file, standard output is passed through as
    // well.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
  }

  process.start();
  if (!process.waitForStarted(-1)) {
    outcome.errorText = process.errorString();
    return outcome;
  }
  outcome.started = true;
  process.waitForFinished(-1);
  if (process.exitStatus() == QProcess::CrashExit) {
    outcome.crashed = true;
    outcome.errorText = process.errorString();
  } else {
    // Set only after a normal exit, as a crash leaves no meaningful code.
    outcome.exitCode = process.exitCode();
  }
  return outcome;
}

}  // namespace vantiro::core
