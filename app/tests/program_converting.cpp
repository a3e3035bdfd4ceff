// The program with a conversion under way: the real main window, forms, kits
// and signal handling. "video" converts the file with the video converter
// (ffmpeg), "audio" with the audio converter to OGG (its loop runs inside the
// Convert command), each into the folder named last. Tests signal or kill it.
#include "program.h"

#include "vantiro/audio/main_converter.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/video/video_list_form.h"

#include <QApplication>
#include <QComboBox>

#include <cstdio>

using namespace vantiro;

namespace {

constexpr int kOggFormat = 3;

// The folder picker answers with the folder it was given; message boxes are
// the program's own, shown and waiting as for a user.
class FolderFromScript : public forms::RecordingPrompts {
 public:
  explicit FolderFromScript(forms::Prompts& real) : real_(real) {}
  forms::MsgAnswer messageBox(const forms::MessageBoxRequest& request) override { return real_.messageBox(request); }

 private:
  forms::Prompts& real_;
};

bool startConversion(shell::MainForm& main, const QString& kind, const QString& file) {
  if (kind == QLatin1String("video")) {
    if (!dynamic_cast<video::VideoListForm*>(main.formShowing.data())) main.showVideoConverter();
    auto* form = dynamic_cast<video::VideoListForm*>(main.formShowing.data());
    if (!form) return false;
    form->dropFiles({file});
  } else {
    main.showAudioConverter();
    auto* form = dynamic_cast<audio::MainConverter*>(main.formShowing.data());
    if (!form) return false;
    form->dropFiles({file});
    form->ComboAudioFormat->setCurrentIndex(kOggFormat);
  }
  main.routeCommand("Convert");  // as the toolbar button passes it on
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 4 || (arguments.at(1) != "video" && arguments.at(1) != "audio")) {
    std::fputs("usage: program_converting video|audio <file> <output folder>\n", stderr);
    return 2;
  }
  FolderFromScript prompts(forms::prompts());
  prompts.chooseNextFolder(arguments.at(3));
  const forms::ScopedPrompts scoped(prompts);
  return app::runProgram(app, [&](shell::MainForm& main) {
    if (!startConversion(main, arguments.at(1), arguments.at(2))) QCoreApplication::exit(3);
  });
}
