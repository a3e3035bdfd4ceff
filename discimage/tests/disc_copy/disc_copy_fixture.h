#pragma once

#include "vantiro/core/os_version.h"
#include "vantiro/discimage/form_copy_data_disc.h"
#include "vantiro/discimage/register_disc_copy_forms.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/project_form_test.h"

namespace vantiro::discimage::testing {

using shell::RoutingShell;
using shell::testing::HookedPrompts;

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
class DiscCopyTestBase : public shell::testing::ProjectFormTest {
 protected:
  void TearDown() override {
    ProjectFormTest::TearDown();
    FormCopyDataDisc::setVolumeQuery({});
  }

  void registerForms() override { registerDiscCopyForms(forms::forms(), shell); }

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

  // Runs the event loop until `done` or a few seconds passed.
  static bool waitFor(const std::function<bool()>& done, int ms = 20000) { return QTest::qWaitFor(done, ms); }
};

}  // namespace vantiro::discimage::testing
