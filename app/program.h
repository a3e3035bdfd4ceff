#pragma once

#include <functional>

class QApplication;

namespace vantiro::shell {
class MainForm;
}

namespace vantiro::app {

// The program inside an existing application object: back ends, the forms,
// the main window, and the end by a termination signal as by Close. `started`
// runs from the event loop once the main window shows. Returns the exit code.
int runProgram(QApplication& app, const std::function<void(shell::MainForm&)>& started = {});

}  // namespace vantiro::app
