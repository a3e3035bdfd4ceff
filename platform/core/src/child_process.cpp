#include "vantiro/core/child_process.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace vantiro::core {

void endWithThisProgram(QProcess& process) {
  const pid_t parent = ::getpid();
  // Runs in the child between fork and exec: system calls only.
  process.setChildProcessModifier([parent] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before the request was in place.
    if (::getppid() != parent) ::_exit(127);
  });
}

}  // namespace vantiro::core
