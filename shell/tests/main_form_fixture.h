#pragma once

#include "vantiro/core/settings_store.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace vantiro::shell::testing {

// A main window that records the projects it is asked to show.
class RecordingMainForm : public MainForm {
 public:
  QStringList shown;
  using MainForm::resetStatus;

 protected:
  void showProject(const QString& runModeKey) override { shown.append(runModeKey); }
};

// A project form whose own unload handling can refuse.
class TestProjectForm : public ProjectForm {
 public:
  using ProjectForm::ProjectForm;
  bool refuse = false;
  int unloads = 0;

 protected:
  void onQueryUnload(bool& cancel, forms::UnloadMode) override { cancel = refuse; }
  void onUnload(bool&) override { ++unloads; }
};

// Every case starts as a first run: no settings, no temp root, no log.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    forms::forms().reset();
  }

  void TearDown() override {
    for (forms::Form* form : forms::forms().loadedForms()) form->widget()->deleteLater();
    for (QWidget* window : started_) delete window;
    flushDeletes();
    forms::forms().reset();
  }

  RecordingMainForm& start() {
    auto* main = new RecordingMainForm;
    started_.append(main);
    forms::forms().load(main, "MainForm");
    return *main;
  }

  // A project form made current the way a project switch leaves it.
  TestProjectForm& addProject(MainForm& main, const QString& name = "FormTest") {
    auto* form = new TestProjectForm(main);
    forms::forms().load(form, name);
    main.mdiArea()->addSubWindow(form)->show();
    main.formShowing = form;
    return *form;
  }

  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  static QByteArray logBytes() {
    QFile file(logFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  static void store(const QString& section, const QString& key, const QString& value) {
    core::SettingsStore().saveSetting(section, key, value);
  }
  static QString stored(const QString& section, const QString& key) {
    return core::SettingsStore().getSetting(section, key, "<missing>");
  }

 private:
  QList<QPointer<QWidget>> started_;
};

}  // namespace vantiro::shell::testing
