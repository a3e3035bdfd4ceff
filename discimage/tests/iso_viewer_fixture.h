#pragma once
// Shared set-up of the ISO viewer's tests: the form opened on a scripted
// engine, images made at test time by outside mastering programs, and small
// readers of what the form shows.

#include "vantiro/discimage/form_iso_viewer.h"
#include "vantiro/discimage/register_iso_viewer.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/shell/compilation_views.h"
#include "vantiro/shell/project_form_test.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QTimeZone>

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

class IsoViewerTest : public shell::testing::ProjectFormTest {
 protected:
  void SetUp() override {
    ProjectFormTest::SetUp();
    shell.runMode = "iso_viewer";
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
    ProjectFormTest::TearDown();
    QLocale::setDefault(QLocale::system());
    if (savedTz_.isNull()) qunsetenv("TZ"); else qputenv("TZ", savedTz_);
  }

  void registerForms() override { registerIsoViewerForm(forms::forms(), shell); }

  // A recorder "D" with a blank CD-R unless the test sets up its own drives.
  FormIsoViewer* open(std::function<void(FakeEngineBackend&)> drives = {}) {
    useFakeEngine(drives ? std::move(drives) : blankRecorder("D"));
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

  static bool waitForJobEnd(shell::DataBurnerForm* form) { return ProjectFormTest::waitForJobEnd(form, 10000); }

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

 private:
  QByteArray savedTz_;
};

}  // namespace vantiro::discimage::testing
