// The settings the main window owns: run mode, browser flag, option items
// and the file-system choice.
#include "vantiro/shell/main_form.h"

#include "vantiro/core/stored_text.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/project_kinds.h"

#include <QAction>


namespace vantiro::shell {

void MainForm::getSettings() {
  runMode = settings_.getSetting(kSettingsSection, "runMode", "video_converter");
  isBrowserShowing = settings_.getBool(kSettingsSection, "Browser", true);
  WriteLog("runMode " + runMode);
  WriteLog("isBrowserShowing " + core::formatStoredBool(isBrowserShowing));
  showProjectOfRunMode(runMode);

  // Read only now, so the options the shown project forced are the ones read back.
  for (qsizetype i = 0; i < optionItems_.size(); ++i) {
    optionItems_[i]->setChecked(
        settings_.getBool(kSettingsSection, optionItems_[i]->text(), kOptionItems[i].defaultValue));
  }
  for (qsizetype i = 0; i < fileSystemItems_.size(); ++i) {
    fileSystemItems_[i]->setChecked(
        settings_.getBool(kFileSystemSection, fileSystemItems_[i]->text(), kFileSystemItems[i].defaultValue));
  }
  updateFileSystemVal();
  if (menuItem("mnuDao")->isChecked()) isDao = true;
}

void MainForm::showProjectOfRunMode(const QString& key) {
  // A stored key opens its kind ("welcome" the data disc); any other, nothing.
  const ProjectKind* kind = kindOfStoredRunMode(key);
  if (!kind) return;
  if (key == QLatin1String("audio_converter")) WriteLog("showAudioConverter");
  showProject(kind->key);
}

void MainForm::updateFileSystemVal() {
  for (qsizetype i = 0; i < fileSystemItems_.size(); ++i) {
    if (fileSystemItems_[i]->isChecked()) fileSystemVal = kFileSystemItems[i].value;
  }
}

void MainForm::saveFileSystemSettings() {
  for (QAction* item : fileSystemItems_) settings_.saveBool(kFileSystemSection, item->text(), item->isChecked());
}

void MainForm::optionItemClicked(QAction* item) {
  // The item has flipped its check mark already.
  settings_.saveBool(kSettingsSection, item->text(), item->isChecked());
  const QString name = item->objectName();
  if (name == "mnuDao") isDao = item->isChecked();
  if (name == "mnuViewHorizontal" || name == "mnuUseFileDates") showProject("data_disc");
}

void MainForm::fileSystemItemClicked(QAction* item) {
  if (!item->isChecked()) {
    // It was the checked item already: nothing happens.
    item->setChecked(true);
    return;
  }
  for (QAction* other : fileSystemItems_) {
    if (other != item) other->setChecked(false);
  }
  saveFileSystemSettings();
  updateFileSystemVal();
}

}  // namespace vantiro::shell
