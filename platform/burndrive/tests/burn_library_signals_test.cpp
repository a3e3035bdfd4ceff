// The program's reactions to signals (its ending on SIGTERM, SIGINT and
// SIGHUP, and whatever else it set) hold whether the burning library starts
// before or after they are set, and through a write.
#include "burndrive_test_support.h"
#include "vantiro/burndrive/burn_drive.h"
#include "vantiro/burndrive/burn_library.h"
#include "vantiro/core/termination_signals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <array>
#include <csignal>
#include <cstdlib>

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

}  // namespace
}  // namespace vantiro::burndrive
