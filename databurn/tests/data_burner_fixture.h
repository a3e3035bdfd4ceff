#pragma once

#include "vantiro/core/notification_sound.h"
#include "vantiro/core/os_version.h"
#include "vantiro/core/power_off.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/core/url_opener.h"
#include "vantiro/databurn/form_data_dvd_burner.h"
#include "vantiro/databurn/register_databurn_forms.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/fake_engine_backend.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/compilation_views.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/form_auto_verify_report.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/shell_dialogs.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>

// Texts read as texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantiro::databurn::testing {

using dvdenginex::FakeDrive;
using dvdenginex::FakeEngineBackend;
using dvdenginex::FakeMedium;
using dvdenginex::FakeStep;
using forms::RecordingPrompts;

using shell::RoutingShell;

// Closes every modal dialog as soon as it runs, remembering its name (and a
// report's text), as a user pressing OK would.
class ModalCloser : public QObject {
 public:
  ModalCloser() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { closeModal(); });
    timer_.start();
  }
  QStringList shown;
  QStringList reports;
  std::function<void(QWidget*)> onShown;  // runs before the dialog is closed

 private:
  void closeModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    shown.append(modal->objectName());
    if (auto* report = qobject_cast<shell::FormAutoVerifyReport*>(modal)) reports.append(report->Text1->toPlainText());
    if (onShown) onShown(modal);
    if (auto* form = dynamic_cast<forms::Form*>(modal); form && !form->isUnloaded()) {
      forms::forms().unload(form);
    } else {
      modal->hide();
    }
  }
  QTimer timer_;
};

class DataBurnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    core::ensureTempRoot();
    forms::forms().reset();
    shell::registerShellDialogs(forms::forms(), shell);
    registerDataBurnForms(forms::forms(), shell);
    shell.runMode = "data_disc";
    shell.toolbarEnabled = false;
    shell::DataBurnerForm::setClock([this] { return clock; });
    core::installNotificationSound(&sound);
    core::installPowerOffService(&powerOff);
    core::installUrlOpener(&opener);
    work = QDir(vantiro::testing::sandboxPath()).filePath("work");
    QDir().mkpath(work);
  }

  void TearDown() override {
    for (forms::Form* form : forms::forms().loadedForms()) forms::forms().unload(form);
    for (forms::Form* form : forms::forms().loadedForms()) form->widget()->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms::forms().reset();
    shell::DataBurnerForm::setClock({});
    core::installNotificationSound(nullptr);
    core::installPowerOffService(nullptr);
    core::installUrlOpener(nullptr);
  }

  // A recorder "D" with a blank CD-R unless the test sets up its own drives.
  FormDataDvdBurner* open(std::function<void(FakeEngineBackend&)> drives = {}) {
    if (!drives) drives = [](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("D", "Virtual Recorder")); };
    factory_.reset();  // the factory of an earlier form goes first: scoped factories nest
    factory_ = std::make_unique<dvdenginex::ScopedFakeEngineFactory>(drives);
    auto* form = forms::forms().loadAs<FormDataDvdBurner>("FormDataDvdBurner");
    shell.form = form;
    form->resize(900, 500);
    return form;
  }

  // Opened and past its drive initialisation.
  FormDataDvdBurner* openReady(std::function<void(FakeEngineBackend&)> drives = {}) {
    FormDataDvdBurner* form = open(std::move(drives));
    form->TimerInit_Timer();
    return form;
  }

  FakeEngineBackend* fake() const { return factory_->last(); }

  // Lets the running job deliver its events until it has ended.
  static bool waitForJobEnd(shell::DataBurnerForm* form) {
    return QTest::qWaitFor([form] { return !form->DVDEngineX1->isJobRunning(); }, 5000);
  }

  QString makeFile(const QString& relative, const QByteArray& content = "data") const {
    const QString path = QDir(work).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(content);
    return path;
  }

  static void setOption(const char* caption, bool value) {
    core::SettingsStore().saveBool(shell::kSettingsSection, caption, value);
  }

  static QStringList logLines() {
    QFile file(shell::logFilePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith("\r\n")) text.chop(2);
    return text.split("\r\n");
  }

  // The compilation's entries as "path" for folders and "path size" for files.
  static QStringList entries(const shell::DataBurnerForm* form) {
    QStringList list;
    for (const dvdenginex::ImageItem& item : form->dataImage()->items()) {
      list.append(item.IsFolder ? item.ImagePath : item.ImagePath + " " + QString::number(item.Size));
    }
    return list;
  }

  static QStringList rowTexts(const shell::CompilationView* view, int column = 0) {
    QStringList texts;
    for (QTreeWidgetItem* item : view->allItems()) texts.append(item->text(column));
    return texts;
  }

  RoutingShell shell;
  RecordingPrompts prompts;
  forms::ScopedPrompts scopedPrompts{prompts};
  core::RecordingNotificationSound sound;
  core::RecordingPowerOff powerOff;
  core::RecordingUrlOpener opener;
  QDateTime clock{QDate(2009, 5, 17), QTime(14, 3, 59)};
  QString work;

 private:
  std::unique_ptr<dvdenginex::ScopedFakeEngineFactory> factory_;
};

}  // namespace vantiro::databurn::testing
