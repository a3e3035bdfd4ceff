// The program's reactions to signals (its ending on SIGTERM, SIGINT and
// SIGHUP, and whatever else it set) hold whether the burning library starts
// before or after they are set, on whichever thread, while it starts and
// through a write.
#include "burndrive_test_support.h"
#include "vantiro/burndrive/burn_drive.h"
#include "vantiro/burndrive/burn_library.h"
#include "vantiro/core/termination_signals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

// libburn's calls that the library's start makes, or could make, stepped
// into: while a case asks for it, the process is sent SIGTERM right after
// each one returns, as a logout could at that moment. Off the GUI thread,
// the step waits until the program has read the signal, so that the next
// one is not merged into it.
namespace {

std::atomic<bool> signalDuringStart{false};
std::atomic<int> signalsSent{0};
std::atomic<int> signalsReceived{0};

void sendTermination() {
  if (!signalDuringStart) return;
  const int received = signalsReceived;
  ++signalsSent;
  ::kill(::getpid(), SIGTERM);  // the default action would end the process here
  if (::gettid() == ::getpid()) return;  // the GUI thread takes it before kill() returns, unless blocked
  QElapsedTimer clock;
  clock.start();
  while (signalsReceived == received) {
    if (clock.elapsed() > 10000) std::_Exit(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

template <typename Function>
Function* libburns(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int burn_initialize() {
  static auto* const call = libburns<int()>("burn_initialize");
  const int result = call();
  sendTermination();
  return result;
}

extern "C" int burn_msgs_set_severities(char* queue, char* print, char* prefix) {
  static auto* const call = libburns<int(char*, char*, char*)>("burn_msgs_set_severities");
  const int result = call(queue, print, prefix);
  sendTermination();
  return result;
}

extern "C" void burn_set_signal_handling(void* handle, int (*handler)(void*, int, int), int mode) {
  static auto* const call = libburns<void(void*, int (*)(void*, int, int), int)>("burn_set_signal_handling");
  call(handle, handler, mode);
  sendTermination();
}

namespace vantiro::burndrive {
namespace {

using testing::PatternSource;
using testing::virtualDrive;

extern "C" void ignoreSignal(int) {}

// The actions a program sets besides its ending: a handler, an ignored signal, Qt's child watch.
constexpr std::array kOtherSignals{SIGUSR1, SIGPIPE, SIGCHLD};

void setOtherActions() {
  struct sigaction handler {};
  handler.sa_handler = ignoreSignal;
  sigemptyset(&handler.sa_mask);
  ::sigaction(SIGUSR1, &handler, nullptr);
  ::sigaction(SIGCHLD, &handler, nullptr);
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignored, nullptr);
}

bool otherActionsHold() {
  for (int signalNumber : kOtherSignals) {
    struct sigaction action {};
    ::sigaction(signalNumber, nullptr, &action);
    const auto expected = signalNumber == SIGPIPE ? SIG_IGN : ignoreSignal;
    if (action.sa_handler != expected) return false;
  }
  return true;
}

// Starts the library and writes a few blocks to a file drive through it.
bool useTheLibrary(const QString& folder) {
  if (!BurnLibrary::acquire()) return false;
  auto drive = BurnDrive::open(virtualDrive("stdio:%1,media=dvd+rw,blocks=5000", folder + "/disc.iso"));
  if (!drive) return false;
  PatternSource source(64, 'a');
  BurnFailure failure;
  return drive->write({WriteTrack{&source}}, WriteOptions{}, {}, &failure);
}

// Exits 0 when SIGTERM, SIGINT and SIGHUP each reach the program's ending after the library ran.
void runProgram(bool libraryFirst) {
  int argc = 1;
  char name[] = "burndrive_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QTemporaryDir folder;
  if (libraryFirst && !useTheLibrary(folder.path())) std::exit(2);
  int received = 0;
  const core::TerminationSignals ending([&](int signalNumber) { received = signalNumber; });
  setOtherActions();
  if (!libraryFirst && !useTheLibrary(folder.path())) std::exit(2);
  if (!otherActionsHold()) std::exit(3);
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    received = 0;
    std::raise(signalNumber);  // without the program's handler, the default action ends the process here
    QElapsedTimer clock;
    clock.start();
    while (received != signalNumber && clock.elapsed() < 10000) QCoreApplication::processEvents();
    if (received != signalNumber) std::exit(4);
  }
  std::exit(0);
}

// Each case runs in a fresh process: the library starts once per process.
TEST(BurnLibrarySignals, TheProgramsSignalActionsSurviveTheLibrary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool libraryFirst : {false, true}) {
    SCOPED_TRACE(libraryFirst ? "library started first" : "actions set first");
    EXPECT_EXIT(runProgram(libraryFirst), ::testing::ExitedWithCode(0), "");
  }
}

// Exits 0 when the library, started on a job's thread or on the GUI thread,
// let SIGTERM sent at every step of its start reach the program's ending.
void startWhileSignalled(bool onJobThread) {
  int argc = 1;
  char name[] = "burndrive_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const core::TerminationSignals ending([](int signalNumber) {
    if (signalNumber == SIGTERM) ++signalsReceived;
  });
  signalDuringStart = true;
  std::shared_ptr<BurnLibrary> library;
  if (onJobThread) {
    std::atomic<bool> started{false};
    std::thread job([&] {
      library = BurnLibrary::acquire();
      started = true;
    });
    while (!started) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    job.join();
  } else {
    library = BurnLibrary::acquire();
  }
  signalDuringStart = false;
  if (!library) std::exit(2);
  if (signalsSent == 0) std::exit(3);  // libburn's calls were not stepped into
  // Signals sent while one waits blocked merge into it: one at least arrives.
  QElapsedTimer clock;
  clock.start();
  while (signalsReceived == 0 && clock.elapsed() < 10000) QCoreApplication::processEvents();
  std::exit(signalsReceived > 0 ? 0 : 4);
}

// A logout while the library starts, on whichever thread, ends the program
// through its own handler: the process is never left to the default action.
TEST(BurnLibrarySignals, ASignalWhileTheLibraryStartsReachesTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool onJobThread : {true, false}) {
    SCOPED_TRACE(onJobThread ? "started on a job's thread" : "started on the GUI thread");
    EXPECT_EXIT(startWhileSignalled(onJobThread), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace vantiro::burndrive
