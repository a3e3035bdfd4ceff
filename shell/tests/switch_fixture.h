#pragma once

#include "main_form_fixture.h"

#include "vantiro/shell/data_disc_form.h"

#include <QAction>
#include <QToolBar>

namespace vantiro::shell::testing {

// Every call the main window makes on a project form, as "Form.member(args)".
inline QStringList& formCalls() {
  static QStringList calls;
  return calls;
}

// A project form that records every routed and direct call it receives and
// otherwise only holds its title and key, as the real forms do when they load.
class RecordingProjectForm : public ProjectForm {
 public:
  RecordingProjectForm(ShellApi& shell, QString name, QString title) : ProjectForm(shell), name_(std::move(name)) {
    setWindowTitle(title);
  }

  void openIsoFile() override { record("openIsoFile"); }
  void saveImageAsISO() override { record("saveImageAsISO"); }
  void importPreviousSession() override { record("importPreviousSession"); }
  void Remove() override { record("Remove"); }
  void RemoveAll() override { record("RemoveAll"); }
  void rename() override { record("rename"); }
  void newFolder() override { record("newFolder"); }
  void saveDisc() override { record("saveDisc"); }
  void Convert() override { record("Convert"); }
  void ConvertIt() override { record("ConvertIt"); }
  void burnDisc() override { record("burnDisc"); }
  void burnDiscFromISO() override { record("burnDiscFromISO"); }
  void Cancel() override { record("Cancel"); }
  void setImportPreviousSession(bool value) override { record("setImportPreviousSession", value); }

 protected:
  void onUnload(bool&) override { formCalls().append(name_ + ".unload"); }

  void record(const char* member) { formCalls().append(name_ + "." + member); }
  void record(const char* member, bool value) {
    formCalls().append(name_ + "." + member + (value ? "(True)" : "(False)"));
  }

 private:
  QString name_;
};

// A recording form that also takes the data disc form's direct calls, as the
// members of the data-burner family do.
class RecordingDataDiscForm : public RecordingProjectForm, public DataDiscForm {
 public:
  using RecordingProjectForm::RecordingProjectForm;

  void setShowOpenImg(bool value) override { record("setShowOpenImg", value); }
  void setShowOpenIso(bool value) override { record("setShowOpenIso", value); }
  void setShowBootable(bool value) override { record("setShowBootable", value); }
  void showBootOptions() override { record("showBootOptions"); }
};

// The recorded forms that are data disc forms.
inline bool recordsAsDataDisc(const QString& form) {
  return form == QLatin1String("FormDataDvdBurner") || form == QLatin1String("FormIsoViewer");
}

// The project forms and the titles they give themselves.
inline const std::pair<const char*, const char*> kRecordedForms[] = {
    {"FormDataDvdBurner", "Data Disc"},       {"FormMainAudio", "Audio CD"},
    {"FormErase", "Erase"},                   {"FormCopyDataDisc", "Copy Data Disc"},
    {"FormBinBurner", "Bin/Cue Burner"},      {"FormVideoDVDConverter", "Zurodi VOD Izeri"},
    {"FormAudioCDCopier", "Copy Audio CD"},   {"MainConverter", ""},
    {"FormDvdVideoBurner", "Video DVD"},      {"FormIsoBurner", "ISO Disc"},
    {"FormImgBurner", "IMG Disc"},            {"FormVideoConverter", "Video Converter"},
    {"FormVideo2AudioConverter", "Video to Audio Converter"},
    {"FormIsoViewer", "ISO Viewer"},          {"FormRawDiscImage", "Raw Disc Image"},
};

// A main window over recording project forms.
class SwitchTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    formCalls().clear();
  }

  // Starts a main window; one started earlier in the same case goes first,
  // with its forms (each browser pane holds file-system watchers).
  MainForm& startMain() {
    for (QPointer<QWidget>& earlier : mains_) delete earlier.data();
    mains_.clear();
    flushDeletes();
    auto* main = new MainForm;
    mains_.append(main);
    for (const auto& [name, title] : kRecordedForms) {
      const QString form(name);
      const QString caption(title);
      forms::forms().registerForm(form, [main, form, caption]() -> forms::Form* {
        if (recordsAsDataDisc(form)) return new RecordingDataDiscForm(*main, form, caption);
        return new RecordingProjectForm(*main, form, caption);
      });
    }
    forms::forms().load(main, "MainForm");
    return *main;
  }

  void TearDown() override {
    for (QWidget* main : mains_) {
      if (main) main->deleteLater();
    }
    MainFormTest::TearDown();
  }

  static QAction* toolbarButton(MainForm& main, int index) { return main.toolbar()->actions().at(index - 1); }
  static QString currentFormName(MainForm& main) {
    return main.formShowing.isNull() ? QString() : main.formShowing->formName();
  }

 private:
  QList<QPointer<QWidget>> mains_;
};

}  // namespace vantiro::shell::testing
