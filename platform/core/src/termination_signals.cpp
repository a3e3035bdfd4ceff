/*
 * Turns SIGTERM, SIGINT and SIGHUP into ordinary callbacks on the Qt event loop. The handler
 * writes the signal's number to a pipe, a socket notifier wakes on the read end, and readSignals
 * passes each number to the callback. Pipe and handlers are process-wide, so one instance at a
 * time owns them, and owning a notifier marks which one.
 */
#include "vantiro/core/termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vantiro::core {

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe between the handler and the event loop: [0] read, [1] write.
int signalPipe[2] = {-1, -1};

extern "C" void writeSignalNumber(int signalNumber) {
  // The handler can interrupt code between a failed call and its look at errno, so write must not
  // leave a trace there.
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a request; losing this one changes nothing.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
  errno = savedErrno;
}

void setAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : kSignals) ::sigaction(signalNumber, &action, nullptr);
}

void closePipe() {
  for (int& end : signalPipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> received) : received_(std::move(received)) {
  if (signalPipe[0] >= 0) return;  // another instance watches already
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    signalPipe[0] = signalPipe[1] = -1;
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readSignals(); });
  // Comes last, so that no signal reaches the handler before the pipe and its reader exist.
  setAction(writeSignalNumber);
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  // The handlers go before the pipe; otherwise a late signal would write to a closed descriptor.
  setAction(SIG_DFL);
  notifier_.reset();
  closePipe();
}

void TerminationSignals::readSignals() {
  unsigned char numbers[16];
  ssize_t count;
  // The pipe is non-blocking: once it is drained, read returns -1 and ends the loop.
  while ((count = ::read(signalPipe[0], numbers, sizeof numbers)) > 0) {
    for (ssize_t i = 0; i < count; ++i) {
      if (received_) received_(numbers[i]);
    }
  }
}

}  // namespace vantiro::core
