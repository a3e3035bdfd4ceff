// The program in a burning project: the real main window, forms, kits and
// signal handling, with the drives VANTIRO_VIRTUAL_DRIVES names. "idle"
// opens the project of the stored run mode and waits; "data_disc <file>"
// burns the file as a data disc to the first drive; "audio_cd_copier
// <folder>" copies the audio CD of the first drive to the second, ripping
// into the folder; "video_dvd_converter <clip> <folder> [converting|
// authoring|burning] [held]" makes a DVD of the clip with the folder as its
// work folder, and stops the program (SIGSTOP) once the job has come that
// far, for the test to act on the stopped program and continue it; "held"
// holds its burn at the image's middle block until the burn is aborted, so
// that nothing but an Abort ends it. It prints "ready"
// once the project has loaded its drives (and its job has started), and
// "box: " with the text of every message box it shows. Tests signal it then.
#include "program.h"

#include "vantiro/audio/form_audio_cd_copier.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/data_burner_form.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/starburnx/libburn_starburnx.h"
#include "vantiro/video/form_video_dvd_converter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <functional>
#include <memory>

using namespace vantiro;

namespace {

// The program's own prompts, each message box's text printed first.
class PrintedPrompts : public forms::Prompts {
 public:
  explicit PrintedPrompts(forms::Prompts& real) : real_(real) {}
  forms::MsgAnswer messageBox(const forms::MessageBoxRequest& request) override {
    std::cout << "box: " << request.text.toStdString() << std::endl;
    return real_.messageBox(request);
  }
  std::optional<QString> openFile(const forms::FileDialogRequest& request) override { return real_.openFile(request); }
  QStringList openFiles(const forms::FileDialogRequest& request) override { return real_.openFiles(request); }
  std::optional<QString> saveFile(const forms::FileDialogRequest& request) override { return real_.saveFile(request); }
  std::optional<QString> browseForFolder(const QString& title, const QString& initialFolder) override {
    return real_.browseForFolder(title, initialFolder);
  }

 private:
  forms::Prompts& real_;
};

// Stops the program once the DVD maker's job is in `stage` and its bar has
// moved: the conversion, the authoring call or the burn nested in it. The
// check runs from the job's own event handling, as the job's signals would.
void stopAt(video::FormVideoDVDConverter& maker, const QString& stage) {
  static const QStringList stages{"converting", "authoring", "burning"};
  const int number = static_cast<int>(stages.indexOf(stage)) + 1;
  if (number == 0) return;
  auto* timer = new QTimer(&maker);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, &maker, [&maker, number, timer] {
    shell::BurnStatusDialog* dialog = maker.statusDialog();
    if (!dialog || dialog->stageOfCompletion != number) return;
    // The burn is taken at its first look, before its writer gets far:
    // its reports lag behind a file drive's writing.
    const char* bars[] = {"ProgressBarVideoDecoder", "TotalProgress", nullptr};
    const forms::FloatProgressBar* bar = bars[number - 1] ? dialog->bar(QString::fromLatin1(bars[number - 1])) : nullptr;
    if (bars[number - 1] && (!bar || bar->value() <= 0.0)) return;
    timer->stop();
    std::cout << "stopped" << std::endl;
    std::raise(SIGSTOP);
  });
  timer->start();
}

// The DVD-Video burner's kit with its burns held at the image's middle block.
void holdBurns() {
  auto kit = std::make_shared<starburnx::LibburnStarBurnX>();
  kit->setBurnHold([](std::int64_t lba, std::int32_t count, std::int64_t blocks) {
    return lba <= blocks / 2 && blocks / 2 < lba + count;
  });
  starburnx::setFactory(kit);
}

// Runs `job` once the project form has loaded its drives.
void whenReady(shell::MainForm& main, const std::function<void(shell::ProjectForm&)>& job) {
  shell::ProjectForm* form = main.formShowing.data();
  const auto* loading = form ? form->findChild<QTimer*>("TimerInit") : nullptr;
  if (!form || (loading && loading->isActive()) || !main.isToolbarEnabled()) {
    QTimer::singleShot(100, &main, [&main, job] { whenReady(main, job); });
    return;
  }
  job(*form);
  std::cout << "ready" << std::endl;
}

bool startJob(shell::MainForm& main, const QString& kind, const QString& path, const QString& folder,
              const QString& stage, bool held) {
  if (kind == QLatin1String("idle")) {
    whenReady(main, [](shell::ProjectForm&) {});
    return true;
  }
  if (kind == QLatin1String("data_disc")) {
    main.showDataDisc();
    whenReady(main, [path](shell::ProjectForm& form) {
      auto& data = dynamic_cast<shell::DataBurnerForm&>(form);
      data.addDroppedFiles({path});
      data.burnDisc();
    });
    return true;
  }
  if (kind == QLatin1String("audio_cd_copier")) {
    main.showAudioCdCopier();
    whenReady(main, [path](shell::ProjectForm& form) {
      auto& copier = dynamic_cast<audio::FormAudioCDCopier&>(form);
      copier.Text1->setText(path);
      copier.cboDevicesSource->setCurrentIndex(0);
      copier.cboDevices->setCurrentIndex(1);
      copier.burnDisc();
    });
    return true;
  }
  if (kind == QLatin1String("video_dvd_converter")) {
    if (held) holdBurns();  // before the form makes its burner
    main.showVideoDvdConverter();
    whenReady(main, [path, folder, stage](shell::ProjectForm& form) {
      auto& maker = dynamic_cast<video::FormVideoDVDConverter&>(form);
      maker.txtVideoDir->setText(folder);
      stopAt(maker, stage);
      maker.dropFiles({path});
      maker.Convert();
    });
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() < 3) {
    std::fputs("usage: program_burning idle - | data_disc <file> | audio_cd_copier <folder> | "
               "video_dvd_converter <clip> <folder> [converting|authoring|burning] [held]\n",
               stderr);
    return 2;
  }
  PrintedPrompts prompts(forms::prompts());
  const forms::ScopedPrompts scoped(prompts);
  return app::runProgram(app, [&](shell::MainForm& main) {
    if (!startJob(main, arguments.at(1), arguments.at(2), arguments.value(3), arguments.value(4),
                  arguments.value(5) == QLatin1String("held")))
      QCoreApplication::exit(3);
  });
}
