#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace vantiro::core {

// Turns SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C, a closed terminal) into a
// call of `received` from the event loop of the thread that made this object,
// where the program may end its job and its windows as a close would. The
// signal handler itself only writes the signal's number into a pipe. One
// instance at a time; its end puts the default actions back.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void(int signalNumber)> received);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the pipe or a handler could not be set up; the signals then
  // keep their default action.
  bool isWatching() const { return notifier_ != nullptr; }

 private:
  void readSignals();

  std::function<void(int)> received_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vantiro::core
