#pragma once

#include "vantiro/core/notification_sound.h"
#include "vantiro/core/os_version.h"
#include "vantiro/core/power_off.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/discimage/form_copy_data_disc.h"
#include "vantiro/discimage/register_disc_copy_forms.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/shell_dialogs.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantiro::discimage::testing {

using shell::RoutingShell;

// Recorded prompts that also let a test act while a message box is open,
// as a user swapping discs before pressing OK.
class HookedPrompts : public forms::RecordingPrompts {
 public:
  using forms::RecordingPrompts::messageBox;
  std::function<void(const QString& text)> onMessage;
  forms::MsgAnswer messageBox(const forms::MessageBoxRequest& request) override {
    if (onMessage) onMessage(request.text);
    return forms::RecordingPrompts::messageBox(request);
  }
};

// What a folder holds: names, sizes and modification times.
inline QStringList folderSnapshot(const QString& folder) {
  QStringList lines;
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                         QDir::Name)) {
    lines.append(info.fileName() + " " + QString::number(info.size()) + " " +
                 QString::number(info.lastModified().toMSecsSinceEpoch()));
  }
  return lines;
}

// Sandbox, forms, recording services; the subclass installs the kits.
class DiscCopyTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    core::ensureTempRoot();
    forms::forms().reset();
    shell::registerShellDialogs(forms::forms(), shell);
    registerDiscCopyForms(forms::forms(), shell);
    core::installNotificationSound(&sound);
    core::installPowerOffService(&powerOff);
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
    FormCopyDataDisc::setVolumeQuery({});
  }

  // The form loaded by its registered name and past its drive loading and
  // its first activation.
  FormCopyDataDisc* openReady(const QString& name = "FormCopyDataDisc") {
    shell.runMode = name == "FormCopyDataDisc" ? "copy_data_disc" : "raw_disc_image";
    auto* form = forms::forms().loadAs<FormCopyDataDisc>(name);
    shell.form = form;
    form->TimerInit_Timer();
    form->Form_Activate();
    return form;
  }

  static void setOption(const char* caption, bool value) {
    core::SettingsStore().saveBool(shell::kSettingsSection, caption, value);
  }

  // Runs the event loop until `done` or a few seconds passed.
  static bool waitFor(const std::function<bool()>& done, int ms = 20000) { return QTest::qWaitFor(done, ms); }

  RoutingShell shell;
  HookedPrompts prompts;
  forms::ScopedPrompts scopedPrompts{prompts};
  core::RecordingNotificationSound sound;
  core::RecordingPowerOff powerOff;
  QString work;
};

}  // namespace vantiro::discimage::testing
