/*
 * Sets up a data disc form on fake drives, with a fixed clock and recorded prompts, and turns its
 * state into string lists that tests can compare. SetUp chooses the project and installs the
 * clock; open then installs the fake engine, loads the form and makes it the shell's current one.
 * The form has no initialised drives until TimerInit_Timer runs, which openReady does and open
 * leaves to the test. Files to drop are written below the work folder of the base fixture.
 */
#pragma once

#include "vantiro/core/os_version.h"
#include "vantiro/databurn/form_data_dvd_burner.h"
#include "vantiro/databurn/register_databurn_forms.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/compilation_views.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/project_form_test.h"

namespace vantiro::databurn::testing {

using dvdenginex::FakeDrive;
using dvdenginex::FakeEngineBackend;
using dvdenginex::FakeMedium;
using dvdenginex::FakeStep;
using forms::RecordingPrompts;
using shell::RoutingShell;
using shell::testing::ModalCloser;

class DataBurnerTest : public shell::testing::ProjectFormTest {
 protected:
  void SetUp() override {
    ProjectFormTest::SetUp();
    shell.runMode = "data_disc";
    shell.toolbarEnabled = false;
    // The lambda reads the member at each call, so a test can move the time by assigning to clock.
    // It holds this fixture's address, which is why TearDown has to replace it.
    shell::DataBurnerForm::setClock([this] { return clock; });
  }

  void TearDown() override {
    ProjectFormTest::TearDown();
    shell::DataBurnerForm::setClock({});
  }

  void registerForms() override { registerDataBurnForms(forms::forms(), shell); }

  // A recorder "D" with a blank CD-R unless the test sets up its own drives.
  FormDataDvdBurner* open(std::function<void(FakeEngineBackend&)> drives = {}) {
    // The engine goes in before the form is loaded, so that the form starts with these drives.
    useFakeEngine(drives ? std::move(drives) : blankRecorder("D"));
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

  QString makeFile(const QString& relative, const QByteArray& content = "data") const {
    return writeFile(QDir(work).filePath(relative), content);
  }

  static QStringList logLines() {
    QFile file(shell::logFilePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    // Without this the split would end in an empty entry after the last line. A log that cannot be
    // opened gives an empty list, but an empty log gives one empty string.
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

  // Names made unique at this time end in -05-17-2009-14-03-59.
  QDateTime clock{QDate(2009, 5, 17), QTime(14, 3, 59)};
};

}  // namespace vantiro::databurn::testing
