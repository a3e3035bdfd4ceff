#pragma once
// The base of every project form's tests: a fresh sandbox, the form runtime
// with the shell's dialogs and the subsystem's forms, a fake shell, recorded
// prompts, sound, power-off and URL opening, and the scripted burning engine.
// A subsystem's fixture extends it with only what its forms add.

#include "vantiro/core/notification_sound.h"
#include "vantiro/core/power_off.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/core/url_opener.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/fake_engine_backend.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/data_burner_form.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/form_auto_verify_report.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/shell_dialogs.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>

// Texts read as texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantiro::shell::testing {

// Recorded prompts that also let a test act while a message box is open, as a
// user swapping discs before pressing OK would.
class HookedPrompts : public forms::RecordingPrompts {
 public:
  using forms::RecordingPrompts::messageBox;
  std::function<void(const forms::MessageBoxRequest&)> onMessage;
  forms::MsgAnswer messageBox(const forms::MessageBoxRequest& request) override {
    if (onMessage) onMessage(request);
    return forms::RecordingPrompts::messageBox(request);
  }
};

// Closes every modal dialog as soon as it runs, remembering its name (and a
// verification report's text), as a user pressing OK would.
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
    if (auto* report = qobject_cast<FormAutoVerifyReport*>(modal)) reports.append(report->Text1->toPlainText());
    if (onShown) onShown(modal);
    if (auto* form = dynamic_cast<forms::Form*>(modal); form && !form->isUnloaded()) {
      forms::forms().unload(form);
    } else {
      modal->hide();
    }
  }
  QTimer timer_;
};

class ProjectFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    core::ensureTempRoot();
    forms::forms().reset();
    registerShellDialogs(forms::forms(), shell);
    registerForms();
    previousSound_ = core::installNotificationSound(&sound);
    previousPowerOff_ = core::installPowerOffService(&powerOff);
    previousOpener_ = core::installUrlOpener(&opener);
    work = QDir(vantiro::testing::sandboxPath()).filePath("work");
    QDir().mkpath(work);
  }

  void TearDown() override {
    for (forms::Form* form : forms::forms().loadedForms()) forms::forms().unload(form);
    for (forms::Form* form : forms::forms().loadedForms()) form->widget()->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms::forms().reset();
    core::installUrlOpener(previousOpener_);
    core::installPowerOffService(previousPowerOff_);
    core::installNotificationSound(previousSound_);
    engineFactory_.reset();
  }

  // Registers the subsystem's forms with forms::forms(), on `shell`.
  virtual void registerForms() = 0;

  // Open to a test's table of cases as well as to its body.
 public:

  // The forms opened from now on get a scripted burning engine whose drives
  // `drives` sets up; fake() is the last one made.
  void useFakeEngine(std::function<void(dvdenginex::FakeEngineBackend&)> drives) {
    engineFactory_.reset();  // scoped factories nest: the earlier one goes first
    engineFactory_ = std::make_unique<dvdenginex::ScopedFakeEngineFactory>(std::move(drives));
  }
  dvdenginex::FakeEngineBackend* fake() const { return engineFactory_->last(); }

  // A recorder at `letter` with a blank CD-R.
  static std::function<void(dvdenginex::FakeEngineBackend&)> blankRecorder(const char* letter) {
    return [letter](dvdenginex::FakeEngineBackend& f) {
      f.addDrive(dvdenginex::FakeDrive::recorder(letter, "Virtual Recorder"));
    };
  }

  // Lets the running job deliver its events until it has ended.
  static bool waitForJobEnd(dvdenginex::DVDEngineX* engine, int ms = 5000) {
    return QTest::qWaitFor([engine] { return !engine->isJobRunning(); }, ms);
  }
  static bool waitForJobEnd(DataBurnerForm* form, int ms = 5000) { return waitForJobEnd(form->DVDEngineX1, ms); }

  static void setOption(const char* caption, bool value) {
    core::SettingsStore().saveBool(kSettingsSection, caption, value);
  }

  static QString writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
  }
  // The file's bytes (its first `max` when given); none when it cannot be read.
  static QByteArray readFile(const QString& path, qint64 max = -1) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return max < 0 ? file.readAll() : file.read(max);
  }
  // A folder of that name in the sandbox, made when missing.
  static QString folder(const QString& name) {
    const QString path = QDir(vantiro::testing::sandboxPath()).filePath(name);
    QDir().mkpath(path);
    return path;
  }

  RoutingShell shell;
  HookedPrompts prompts;
  forms::ScopedPrompts scopedPrompts{prompts};
  core::RecordingNotificationSound sound;
  core::RecordingPowerOff powerOff;
  core::RecordingUrlOpener opener;
  QString work;  // a folder of the sandbox for the test's own files

 private:
  std::unique_ptr<dvdenginex::ScopedFakeEngineFactory> engineFactory_;
  core::NotificationSound* previousSound_ = nullptr;
  core::PowerOffService* previousPowerOff_ = nullptr;
  core::UrlOpener* previousOpener_ = nullptr;
};

}  // namespace vantiro::shell::testing
