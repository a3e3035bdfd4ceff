// The program with a video conversion under way: the real main window, forms,
// kits and signal handling, with the first file named on the command line
// converted into the folder named after it. Tests signal or kill it.
#include "program.h"

#include "vantiro/forms/prompts.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/video/video_list_form.h"

#include <QApplication>

#include <cstdio>

using namespace vantiro;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 3) {
    std::fputs("usage: program_converting <video file> <output folder>\n", stderr);
    return 2;
  }
  // The folder picker answers with the output folder; every other prompt
  // takes its first answer.
  forms::RecordingPrompts prompts;
  prompts.chooseNextFolder(arguments.at(2));
  const forms::ScopedPrompts scoped(prompts);
  return app::runProgram(app, [&](shell::MainForm& main) {
    if (!dynamic_cast<video::VideoListForm*>(main.formShowing.data())) main.showVideoConverter();
    auto* form = dynamic_cast<video::VideoListForm*>(main.formShowing.data());
    if (!form) {
      QCoreApplication::exit(3);
      return;
    }
    form->dropFiles({arguments.at(1)});
    form->Convert();
  });
}
