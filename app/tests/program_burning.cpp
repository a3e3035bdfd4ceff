// The program in a burning project: the real main window, forms, kits and
// signal handling, with the drives VANTIRO_VIRTUAL_DRIVES names. "idle"
// opens the project of the stored run mode and waits; "data_disc <file>"
// burns the file as a data disc to the first drive; "audio_cd_copier
// <folder>" copies the audio CD of the first drive to the second, ripping
// into the folder; "video_dvd_converter <clip> <folder>" makes a DVD of the
// clip with the folder as its work folder. It prints "ready" once the project has loaded its drives
// (and its job has started). Tests signal it then.
#include "program.h"

#include "vantiro/audio/form_audio_cd_copier.h"
#include "vantiro/shell/data_burner_form.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/video/form_video_dvd_converter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <functional>

using namespace vantiro;

namespace {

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

bool startJob(shell::MainForm& main, const QString& kind, const QString& path, const QString& folder) {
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
    main.showVideoDvdConverter();
    whenReady(main, [path, folder](shell::ProjectForm& form) {
      auto& maker = dynamic_cast<video::FormVideoDVDConverter&>(form);
      maker.txtVideoDir->setText(folder);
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
               "video_dvd_converter <clip> <folder>\n",
               stderr);
    return 2;
  }
  return app::runProgram(app, [&](shell::MainForm& main) {
    if (!startJob(main, arguments.at(1), arguments.at(2), arguments.value(3))) QCoreApplication::exit(3);
  });
}
