// The audio converter loaded against a fake shell whose Cancel reaches the
// form, as the main window's does, with recording prompts, sound, power-off
// and URL opener.
#pragma once

#include "vantiro/audio/main_converter.h"
#include "vantiro/audio/register_audio_forms.h"
#include "vantiro/core/notification_sound.h"
#include "vantiro/core/power_off.h"
#include "vantiro/core/url_opener.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/shell_dialogs.h"
#include "vantiro/testing/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vantiro::audio::testing {

class ConverterShell : public shell::FakeShellApi {
 public:
  void Cancel() override {
    FakeShellApi::Cancel();
    // The form is looked up afresh at each call, so with no converter loaded the lookup gives null
    // and Cancel stops at the base class.
    if (auto* form = forms::forms().findAs<shell::ProjectForm>(MainConverter::kFormName)) form->Cancel();
  }
};

class ConverterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    // The documents folder the folder picker starts in.
    const QString home = QDir(vantiro::testing::sandboxPath()).filePath("home");
    QDir().mkpath(home + "/Documents");
    qputenv("HOME", home.toLocal8Bit());
    // The form registry is global and outlives a test, so it is reset before the two registrations
    // below fill it; resetting after them would undo them.
    forms::forms().reset();
    shell::registerShellDialogs(forms::forms(), shell);
    registerAudioForms(forms::forms(), shell);
    previousPrompts = &forms::prompts();
    forms::setPrompts(&prompts);
    // Each install call returns the object it replaces, which TearDown puts back. The recorders
    // are members of the fixture, so the globals must not point at them once the test is gone.
    previousSound = core::installNotificationSound(&sound);
    previousPowerOff = core::installPowerOffService(&powerOff);
    previousOpener = core::installUrlOpener(&opener);
  }

  void TearDown() override {
    for (forms::Form* form : forms::forms().loadedForms()) delete form->widget();
    // Objects given to deleteLater are destroyed by an event loop, and none runs here. Flushing
    // them now destroys them while the shell and the recorders still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms::forms().reset();
    forms::setPrompts(nullptr);
    core::installNotificationSound(previousSound);
    core::installPowerOffService(previousPowerOff);
    core::installUrlOpener(previousOpener);
  }

  MainConverter* load() {
    auto* form = forms::forms().loadAs<MainConverter>(MainConverter::kFormName);
    // EXPECT and not ASSERT, because ASSERT returns void and cannot stand in a function that
    // returns a value. On failure the caller gets null.
    EXPECT_NE(form, nullptr);
    if (form) {
      // The form is also the context object, so the connection ends with it. Nothing empties bars,
      // so a second load in one test appends to the same list.
      QObject::connect(form, &MainConverter::barValueSet, form,
                       [this](const QString& bar, double value) { bars.emplace_back(bar, value); });
    }
    return form;
  }

  // The values one bar was given, in order.
  std::vector<double> barValues(const QString& name) const {
    std::vector<double> values;
    // With bars holding (a, 0), (b, 5), (a, 10), asking for a gives 0, 10; a name never seen gives
    // an empty list.
    for (const auto& [bar, value] : bars) {
      if (bar == name) values.push_back(value);
    }
    return values;
  }

  static QStringList rowTexts(const MainConverter& form, int column = 0) {
    QStringList texts;
    for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i) texts << form.ListView1->topLevelItem(i)->text(column);
    return texts;
  }

  ConverterShell shell;
  forms::RecordingPrompts prompts;
  core::RecordingNotificationSound sound;
  core::RecordingPowerOff powerOff;
  core::RecordingUrlOpener opener;
  std::vector<std::pair<QString, double>> bars;

 private:
  forms::Prompts* previousPrompts = nullptr;
  core::NotificationSound* previousSound = nullptr;
  core::PowerOffService* previousPowerOff = nullptr;
  core::UrlOpener* previousOpener = nullptr;
};

}  // namespace vantiro::audio::testing
