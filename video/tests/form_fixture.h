#pragma once

#include "vantiro/core/notification_sound.h"
#include "vantiro/core/power_off.h"
#include "vantiro/core/url_opener.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/shell_dialogs.h"
#include "vantiro/testing/sandbox.h"
#include "vantiro/video/dialog_mpeg_warning.h"
#include "vantiro/video/video_forms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantiro::video::testing {

// Answers every modal window that opens while it lives: `answer` gets the
// window, does what the user would, and must close it.
class ModalWatcher {
 public:
  explicit ModalWatcher(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) handled_ = nullptr;  // the same dialog may be shown again later
      if (modal && modal != handled_) {
        handled_ = modal;
        answer_(modal);
        if (!modal->isVisible()) handled_ = nullptr;  // answered: it may be shown again
      }
    });
    timer_.start();
  }

 private:
  std::function<void(QWidget*)> answer_;
  QTimer timer_;
  QPointer<QWidget> handled_;
};

// The shell, prompts and system services every video form test runs on.
class VideoFormTest : public ::testing::Test {
 public:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    // The folder picker starts in the documents folder: give the test one.
    const QString home = QDir(vantiro::testing::sandboxPath()).filePath("home");
    QDir().mkpath(home + "/Documents");
    qputenv("HOME", home.toLocal8Bit());
    forms::forms().reset();
    shell::registerShellDialogs(forms::forms(), shell);
    registerVideoForms(forms::forms(), shell, factory());
    previousSound = core::installNotificationSound(&sound);
    previousPowerOff = core::installPowerOffService(&powerOff);
    previousOpener = core::installUrlOpener(&opener);
    forms::setPrompts(&prompts);
  }
  void TearDown() override {
    for (forms::Form* form : forms::forms().loadedForms()) forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms::forms().reset();
    forms::setPrompts(nullptr);
    core::installUrlOpener(previousOpener);
    core::installPowerOffService(previousPowerOff);
    core::installNotificationSound(previousSound);
  }

  virtual VideoEditFactory factory() = 0;

  // Answers each codec help dialog with OK, recording the marked line's text
  // ("" when none is marked).
  std::unique_ptr<ModalWatcher> answerCodecHelp() {
    return std::make_unique<ModalWatcher>([this](QWidget* window) {
      auto* help = qobject_cast<DialogMpegWarning*>(window);
      if (!help) return;
      codecHelpShown.append(help->markedLine() ? help->markedLine()->text() : QString());
      help->OKButton->click();
    });
  }

  shell::BurnStatusDialog* statusDialog() {
    return forms::forms().findAs<shell::BurnStatusDialog>("StatusDialogVideoConversion");
  }

  static QString writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
  }
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QString folder(const QString& name) {
    const QString path = QDir(vantiro::testing::sandboxPath()).filePath(name);
    QDir().mkpath(path);
    return path;
  }

  // The message boxes shown, less the folder picker's notice about a
  // documents folder the test machine may not have.
  QStringList shown() const {
    QStringList texts = prompts.messages();
    texts.removeAll(QStringLiteral("Folder Does Not Exist"));
    return texts;
  }

  shell::FakeShellApi shell;
  forms::RecordingPrompts prompts;
  core::RecordingNotificationSound sound;
  core::RecordingPowerOff powerOff;
  core::RecordingUrlOpener opener;
  QStringList codecHelpShown;

 private:
  core::NotificationSound* previousSound = nullptr;
  core::PowerOffService* previousPowerOff = nullptr;
  core::UrlOpener* previousOpener = nullptr;
};

}  // namespace vantiro::video::testing
