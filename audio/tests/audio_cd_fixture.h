// The audio CD forms against a shell whose Cancel reaches the current form,
// the scripted engine, audio component and ripper, recording prompts (with a
// hook that runs as a message shows), sound, power-off and URL opener.
#pragma once

#include "vantiro/audio/form_audio_cd_copier.h"
#include "vantiro/audio/form_main_audio.h"
#include "vantiro/audio/register_audio_forms.h"
#include "vantiro/cdripperx/fake_cd_ripper_x.h"
#include "vantiro/dvdenginex/audio_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/nctaudiofile/fake_audio_file.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/project_form_test.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

namespace vantiro::audio::testing {

using dvdenginex::FakeDrive;
using dvdenginex::FakeEngineBackend;
using dvdenginex::FakeMedium;
using dvdenginex::FakeStep;
using shell::RoutingShell;
using shell::testing::HookedPrompts;
using shell::testing::ModalCloser;

class AudioCdTest : public shell::testing::ProjectFormTest {
 protected:
  void SetUp() override {
    ProjectFormTest::SetUp();
    shell.toolbarEnabled = false;
    component.wavHeaders = true;
    component.defaultSource = nctaudiofile::FakeSource{};
  }

  void registerForms() override { registerAudioForms(forms::forms(), shell); }

  template <typename Form>
  Form* open(const char* name, std::function<void(FakeEngineBackend&)> drives) {
    useFakeEngine(std::move(drives));
    auto* form = forms::forms().loadAs<Form>(name);
    shell.form = form;
    if (form) form->resize(800, 500);
    return form;
  }

  // The burner past its drive initialisation; a recorder "E" with a blank CD-R unless given.
  FormMainAudio* openBurner(std::function<void(FakeEngineBackend&)> drives = {}) {
    auto* form = open<FormMainAudio>(FormMainAudio::kFormName, drives ? std::move(drives) : blankRecorder("E"));
    if (form) form->TimerInit_Timer();
    return form;
  }

  // A source of the fake component lasting `ms` (its tags' duration).
  QString source(const QString& name, int ms = 60000, nctaudiofile::FakeSource script = {}) {
    const QString path = QDir(work).filePath(name);
    script.format.Duration = ms;
    component.sources[path] = script;
    return path;
  }

  static QStringList rows(const FormMainAudio& form, int column = 1) {
    QStringList texts;
    for (int i = 0; i < form.lvwAudioTracks->topLevelItemCount(); ++i) {
      texts << form.lvwAudioTracks->topLevelItem(i)->text(column);
    }
    return texts;
  }

  static shell::BurnStatusDialog* dialog() {
    return forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialogVideo");
  }

  // What the job folders' parent holds.
  static QStringList tempFolderEntries() {
    return QDir(QDir(core::tempRootPath()).filePath(FormMainAudio::kTempFolderName))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  nctaudiofile::FakeAudioComponent component;
  nctaudiofile::ScopedFakeAudioComponent scopedComponent{component};
};

}  // namespace vantiro::audio::testing
