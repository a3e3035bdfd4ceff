// The audio CD forms against a shell whose Cancel reaches the current form,
// the scripted engine, audio component and ripper, recording prompts (with a
// hook that runs as a message shows), sound, power-off and URL opener.
#pragma once

#include "vantiro/audio/form_audio_cd_copier.h"
#include "vantiro/audio/form_main_audio.h"
#include "vantiro/audio/register_audio_forms.h"
#include "vantiro/cdripperx/fake_cd_ripper_x.h"
#include "vantiro/core/notification_sound.h"
#include "vantiro/core/power_off.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/core/url_opener.h"
#include "vantiro/dvdenginex/audio_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/fake_engine_backend.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/nctaudiofile/fake_audio_file.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/shell_dialogs.h"
#include "vantiro/testing/sandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantiro::audio::testing {

using dvdenginex::FakeDrive;
using dvdenginex::FakeEngineBackend;
using dvdenginex::FakeMedium;
using dvdenginex::FakeStep;

using shell::RoutingShell;

// Recording prompts that also run a hook as each message box shows.
class HookedPrompts : public forms::RecordingPrompts {
 public:
  std::function<void(const forms::MessageBoxRequest&)> onMessage;
  forms::MsgAnswer messageBox(const forms::MessageBoxRequest& request) override {
    if (onMessage) onMessage(request);
    return RecordingPrompts::messageBox(request);
  }
  using RecordingPrompts::messageBox;
};

// Closes modal forms (the no-drive notice) as a user pressing OK would.
class ModalCloser : public QObject {
 public:
  ModalCloser() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      shown.append(modal->objectName());
      if (auto* form = dynamic_cast<forms::Form*>(modal); form && !form->isUnloaded()) {
        forms::forms().unload(form);
      } else {
        modal->hide();
      }
    });
    timer_.start();
  }
  QStringList shown;

 private:
  QTimer timer_;
};

class AudioCdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    core::ensureTempRoot();
    forms::forms().reset();
    shell::registerShellDialogs(forms::forms(), shell);
    registerAudioForms(forms::forms(), shell);
    shell.toolbarEnabled = false;
    core::installNotificationSound(&sound);
    core::installPowerOffService(&powerOff);
    core::installUrlOpener(&opener);
    component.wavHeaders = true;
    component.defaultSource = nctaudiofile::FakeSource{};
    work = QDir(vantiro::testing::sandboxPath()).filePath("work");
    QDir().mkpath(work);
  }

  void TearDown() override {
    for (forms::Form* form : forms::forms().loadedForms()) forms::forms().unload(form);
    for (forms::Form* form : forms::forms().loadedForms()) form->widget()->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms::forms().reset();
    core::installNotificationSound(nullptr);
    core::installPowerOffService(nullptr);
    core::installUrlOpener(nullptr);
  }

  template <typename Form>
  Form* open(const char* name, std::function<void(FakeEngineBackend&)> drives) {
    engineFactory_.reset();  // scoped factories nest: the earlier one goes first
    engineFactory_ = std::make_unique<dvdenginex::ScopedFakeEngineFactory>(std::move(drives));
    auto* form = forms::forms().loadAs<Form>(name);
    shell.form = form;
    if (form) form->resize(800, 500);
    return form;
  }

  // The burner past its drive initialisation; a recorder "E" with a blank CD-R unless given.
  FormMainAudio* openBurner(std::function<void(FakeEngineBackend&)> drives = {}) {
    if (!drives) drives = [](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("E", "Virtual Recorder")); };
    auto* form = open<FormMainAudio>(FormMainAudio::kFormName, std::move(drives));
    if (form) form->TimerInit_Timer();
    return form;
  }

  FakeEngineBackend* fake() const { return engineFactory_->last(); }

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

  static bool waitForJobEnd(dvdenginex::DVDEngineX* engine) {
    return QTest::qWaitFor([engine] { return !engine->isJobRunning(); }, 5000);
  }

  static void setOption(const char* caption, bool value) {
    core::SettingsStore().saveBool(shell::kSettingsSection, caption, value);
  }

  // What the job folders' parent holds.
  static QStringList tempFolderEntries() {
    return QDir(QDir(core::tempRootPath()).filePath(FormMainAudio::kTempFolderName))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  RoutingShell shell;
  HookedPrompts prompts;
  forms::ScopedPrompts scopedPrompts{prompts};
  core::RecordingNotificationSound sound;
  core::RecordingPowerOff powerOff;
  core::RecordingUrlOpener opener;
  nctaudiofile::FakeAudioComponent component;
  nctaudiofile::ScopedFakeAudioComponent scopedComponent{component};
  QString work;

 private:
  std::unique_ptr<dvdenginex::ScopedFakeEngineFactory> engineFactory_;
};

}  // namespace vantiro::audio::testing
