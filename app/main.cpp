// The program: the main window is its start-up object and its end.
#include "program.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return vantiro::app::runProgram(app);
}
