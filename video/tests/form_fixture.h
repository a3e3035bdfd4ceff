#pragma once

#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/project_form_test.h"
#include "vantiro/video/dialog_mpeg_warning.h"
#include "vantiro/video/video_forms.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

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
class VideoFormTest : public shell::testing::ProjectFormTest {
 public:
  void SetUp() override {
    ProjectFormTest::SetUp();
    // The folder picker starts in the documents folder: give the test one.
    const QString home = QDir(vantiro::testing::sandboxPath()).filePath("home");
    QDir().mkpath(home + "/Documents");
    qputenv("HOME", home.toLocal8Bit());
  }

  void registerForms() override { registerVideoForms(forms::forms(), shell, factory()); }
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

  // The message boxes shown, less the folder picker's notice about a
  // documents folder the test machine may not have.
  QStringList shown() const {
    QStringList texts = prompts.messages();
    texts.removeAll(QStringLiteral("Folder Does Not Exist"));
    return texts;
  }

  QStringList codecHelpShown;
};

}  // namespace vantiro::video::testing
