/*
 * Passes a program, its arguments and an output file to the core process runner and returns the
 * exit status.
 */
#include "vantiro/shell/module_wait_for_process.h"

#include "vantiro/core/process_runner.h"

namespace vantiro::shell {

int ExecAndWait(const QString& program, const QStringList& arguments, const QString& standardOutputFile) {
  return core::runProcessAndWait({program, arguments, standardOutputFile, {}}).exitStatus();
}

}  // namespace vantiro::shell
