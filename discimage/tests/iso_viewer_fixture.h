#pragma once
// Shared set-up of the ISO viewer's tests: the form opened on a scripted
// engine, images made at test time by outside mastering programs, and small
// readers of what the form shows.

#include "vantiro/core/notification_sound.h"
#include "vantiro/core/power_off.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/discimage/form_iso_viewer.h"
#include "vantiro/discimage/register_iso_viewer.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/fake_engine_backend.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/compilation_views.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/shell_dialogs.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimeZone>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantiro::discimage::testing {

using dvdenginex::FakeDrive;
using dvdenginex::FakeEngineBackend;
using dvdenginex::FakeMedium;

// Runs an outside program; its exit code (-1 when it did not end normally),
// standard output in *out, standard error in *err.
inline int run(const QString& program, const QStringList& arguments, QByteArray* out = nullptr,
               QByteArray* err = nullptr) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(300000)) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  if (out) *out = process.readAllStandardOutput();
  if (err) *err = process.readAllStandardError();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

using shell::RoutingShell;

class IsoViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    core::ensureTempRoot();
    forms::forms().reset();
    shell::registerShellDialogs(forms::forms(), shell);
    registerIsoViewerForm(forms::forms(), shell);
    shell.runMode = "iso_viewer";
    core::installNotificationSound(&sound);
    core::installPowerOffService(&powerOff);
    // Dates as the images hold them, in a US locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    savedTz_ = qgetenv("TZ");
    qputenv("TZ", "UTC");
    work = QDir(vantiro::testing::sandboxPath().isEmpty() ? QDir::tempPath() : vantiro::testing::sandboxPath())
               .filePath("work");
    QDir(work).removeRecursively();
    QDir().mkpath(work);
  }

  void TearDown() override {
    for (forms::Form* form : forms::forms().loadedForms()) forms::forms().unload(form);
    for (forms::Form* form : forms::forms().loadedForms()) form->widget()->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms::forms().reset();
    core::installNotificationSound(nullptr);
    core::installPowerOffService(nullptr);
    QLocale::setDefault(QLocale::system());
    if (savedTz_.isNull()) qunsetenv("TZ"); else qputenv("TZ", savedTz_);
    factory_.reset();
  }

  // A recorder "D" with a blank CD-R unless the test sets up its own drives.
  FormIsoViewer* open(std::function<void(FakeEngineBackend&)> drives = {}) {
    if (!drives) drives = [](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("D", "Virtual Recorder")); };
    factory_.reset();
    factory_ = std::make_unique<dvdenginex::ScopedFakeEngineFactory>(drives);
    auto* form = forms::forms().loadAs<FormIsoViewer>("FormIsoViewer");
    shell.form = form;
    form->resize(900, 500);
    return form;
  }

  FormIsoViewer* openReady(std::function<void(FakeEngineBackend&)> drives = {}) {
    FormIsoViewer* form = open(std::move(drives));
    form->TimerInit_Timer();
    return form;
  }

  FakeEngineBackend* fake() const { return factory_->last(); }

  static bool waitForJobEnd(shell::DataBurnerForm* form) {
    return QTest::qWaitFor([form] { return !form->DVDEngineX1->isJobRunning(); }, 10000);
  }

  // A file below the work folder, with its modification time set.
  QString makeFile(const QString& relative, const QByteArray& content = "data",
                   const QDateTime& modified = QDateTime(QDate(2009, 7, 14), QTime(6, 26, 14), Qt::UTC)) const {
    const QString path = QDir(work).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(content);
      file.flush();  // a later flush would stamp the file anew
      file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return path;
  }

  // An image of a folder below the work folder, by xorriso with Joliet and Rock Ridge.
  QString makeImage(const QString& folder, const QString& name, QStringList options = {"-J", "-R"}) const {
    const QString image = QDir(work).filePath(name);
    QByteArray err;
    options.prepend("mkisofs");
    options.prepend("-as");
    options << "-quiet" << "-o" << image << QDir(work).filePath(folder);
    EXPECT_EQ(run("xorriso", options, nullptr, &err), 0) << err.toStdString();
    return image;
  }

  static void setOption(const char* caption, bool value) {
    core::SettingsStore().saveBool(shell::kSettingsSection, caption, value);
  }

  // The display model: "path" for folders, "path | date | time | size" for files.
  static QStringList entries(const shell::DataBurnerForm* form) {
    QStringList list;
    for (const dvdenginex::ImageItem& item : form->dataImage()->items()) list.append(item.ImagePath);
    return list;
  }

  static QStringList folderKeys(const FormIsoViewer* form) {
    QStringList keys;
    for (QTreeWidgetItem* node : form->tvwFolders->allItems()) keys.append(shell::CompilationView::keyOf(node));
    return keys;
  }

  // The list's rows as "name|size|date".
  static QStringList rows(const FormIsoViewer* form) {
    QStringList texts;
    for (QTreeWidgetItem* row : form->lvwImageFiles->allItems()) {
      texts.append(row->text(0) + "|" + row->text(1) + "|" + row->text(2));
    }
    return texts;
  }

  static void showFolder(FormIsoViewer* form, const QString& key) {
    QTreeWidgetItem* node = form->tvwFolders->itemByKey(key);
    ASSERT_NE(node, nullptr) << key.toStdString();
    form->tvwFolders->setCurrentItem(node);
    emit form->tvwFolders->itemClicked(node, 0);
  }

  RoutingShell shell;
  forms::RecordingPrompts prompts;
  forms::ScopedPrompts scopedPrompts{prompts};
  core::RecordingNotificationSound sound;
  core::RecordingPowerOff powerOff;
  QString work;

 private:
  std::unique_ptr<dvdenginex::ScopedFakeEngineFactory> factory_;
  QByteArray savedTz_;
};

}  // namespace vantiro::discimage::testing
