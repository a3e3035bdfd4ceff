/*
 * Switches the main window from one project to another. A kind with a show profile has the old
 * windows unloaded, its form loaded, the menus and settings adjusted, and the windows tiled in the
 * order its profile names. A data disc variant first goes through that whole switch for the data
 * disc and then alters the result. The run mode, the current form and the option flags live in the
 * main form, so the order of the steps decides which values the later ones see.
 */
#include "project_switcher.h"

#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/mdi_tiler.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/data_disc_form.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/shell/option_keys.h"
#include "vantiro/shell/project_kinds.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBar>

namespace vantiro::shell {

void ProjectSwitcher::show(const ProjectKind& kind) {
  if (kind.show) {
    showOwnForm(kind);
  } else if (kind.variant) {
    showDataDiscVariant(kind);
  }
}

void ProjectSwitcher::unloadAll() {
  for (const QString& name : unloadedBySwitch()) forms::forms().unload(name);
}

void ProjectSwitcher::showOwnForm(const ProjectKind& kind) {
  const ShowProfile& profile = *kind.show;
  const bool isDataDisc = &kind == &dataDiscKind();
  if (isDataDisc) WriteLog("Begin showDataDisc");
  if (profile.disablesToolbar) main_.Toolbar1->setEnabled(false);
  // Action indexes start at zero, and the toolbar must hold at least four actions for this access
  // to be valid.
  main_.Toolbar1->actions().at(3)->setVisible(profile.removeShown);  // button 4, "Remove"
  main_.resetStatus();
  main_.runMode = kind.key;
  main_.settings_.saveSetting(kSettingsSection, "runMode", main_.runMode);
  // The list includes the form about to be shown and the file browser, so the unloading has to
  // come before both loads; afterwards it would hit the new windows.
  unloadAll();

  // The browser appears only if the profile allows it and it is switched on in the main window;
  // otherwise the pointer is null, which showChild accepts.
  forms::Form* browser = profile.browser && main_.isBrowserShowing ? loadChild("FormFileBrowser") : nullptr;
  forms::Form* loaded = loadChild(kind.form);
  // A form that fails to load, or is no ProjectForm, leaves this null, and the title and session
  // steps are then skipped.
  main_.formShowing = loaded ? dynamic_cast<ProjectForm*>(loaded) : nullptr;
  main_.activateProjectWindow();
  ProjectForm* form = main_.formShowing.data();
  if (profile.caption && form) form->setWindowTitle(profile.caption);

  if (form) {
    if (profile.ownCall == OwnCall::ImportOn) form->setImportPreviousSession(true);
    if (profile.ownCall == OwnCall::ImportOffByName) form->setImportPreviousSession(false);
  }
  if (isDataDisc) WriteLog("middle showDataDisc");

  if (profile.fileNames) forceFileNames(profile.fileNames);
  if (profile.dao != Dao::Unchanged) {
    QAction* dao = main_.menuItem("mnuDao");
    dao->setChecked(profile.dao == Dao::On);
    // The setting is stored under the menu item's text, so changing that text also changes the
    // key.
    main_.settings_.saveBool(kSettingsSection, dao->text(), dao->isChecked());
    main_.isDao = dao->isChecked();
  }
  if (profile.finalizeOff) {
    QAction* finalize = main_.menuItem("mnuFinalize");
    finalize->setChecked(false);
    main_.settings_.saveBool(kSettingsSection, finalize->text(), false);
  }

  auto menusAndButton = [&] {
    applyMenuStates(profile.menus);
    main_.setToolbarButtonCaption(main_.Toolbar1, 6, profile.button6);
  };
  // Showing also raises a window, so in the standard order the browser, shown last, ends up on
  // top. The other two orders do not raise the browser, and the kinds that use them do not ask for
  // one.
  switch (profile.order) {
    case ShowOrder::Standard:
      tileChildren(profile.tileByViewHorizontal);
      showChild(loaded);
      showChild(browser);
      menusAndButton();
      break;
    case ShowOrder::ShowThenTile:
      showChild(loaded);
      tileChildren(profile.tileByViewHorizontal);
      menusAndButton();
      break;
    case ShowOrder::ShowLast:
      tileChildren(profile.tileByViewHorizontal);
      menusAndButton();
      showChild(loaded);
      break;
  }
  if (isDataDisc) WriteLog("end showDataDisc");
}

void ProjectSwitcher::showDataDiscVariant(const ProjectKind& kind) {
  const DataDiscVariant& variant = *kind.variant;
  const ProjectKind& dataDisc = dataDiscKind();
  // This stores "data_disc" as the run mode. A variant with a key replaces it just below, for
  // example with "mp3_disc"; one without, such as Open ISO, stays stored as a data disc.
  showOwnForm(dataDisc);
  if (kind.key) {
    main_.runMode = kind.key;
    main_.settings_.saveSetting(kSettingsSection, "runMode", main_.runMode);
  }
  if (auto* form = forms::forms().findAs<ProjectForm>(dataDisc.form)) {
    if (variant.caption) form->setWindowTitle(variant.caption);
    auto* dataDiscForm = dynamic_cast<DataDiscForm*>(form);
    switch (variant.call) {
      case VariantCall::None: break;
      case VariantCall::ImportOff: form->setImportPreviousSession(false); break;
      case VariantCall::OpenImg: if (dataDiscForm) dataDiscForm->setShowOpenImg(true); break;
      case VariantCall::OpenIso: if (dataDiscForm) dataDiscForm->setShowOpenIso(true); break;
      case VariantCall::Bootable: if (dataDiscForm) dataDiscForm->setShowBootable(true); break;
    }
    // Replaces the "Windows" choice that the data disc switch has just saved, with "UDF" or "DOS"
    // for the variants that name one.
    if (variant.fileNames) forceFileNames(variant.fileNames);
  }
  if (variant.noticeText) {
    forms::prompts().messageBox(variant.noticeText, forms::MsgButtons::Ok, forms::MsgIcon::Information,
                                variant.noticeTitle);
  }
}

// A child window is shown in the MDI area as soon as it is loaded, so the
// tiling that follows places it.
forms::Form* ProjectSwitcher::loadChild(const QString& name) {
  forms::Form* form = forms::forms().load(name);
  if (!form) return nullptr;
  QWidget* widget = form->widget();
  // Adding a widget to the area wraps it in a sub window that becomes its parent, so a form that
  // already has one must not be added again.
  if (!qobject_cast<QMdiSubWindow*>(widget->parentWidget())) main_.mdiArea_->addSubWindow(widget);
  widget->parentWidget()->show();
  return form;
}

void ProjectSwitcher::showChild(forms::Form* form) {
  // A form can have been unloaded since it was loaded, so the pointer alone does not prove there
  // is still a window to show.
  if (!form || form->isUnloaded()) return;
  QWidget* frame = form->widget()->parentWidget();
  frame->show();
  frame->raise();
}

void ProjectSwitcher::tileChildren(bool byViewHorizontal) {
  const bool horizontal = byViewHorizontal && main_.menuItem("mnuViewHorizontal")->isChecked();
  const auto direction = horizontal ? forms::TileDirection::Horizontal : forms::TileDirection::Vertical;
  // The area is also the context of the delayed second tiling, so Qt drops that call if the area
  // is destroyed first.
  forms::tileSubWindows(*main_.mdiArea_, direction);
  // Once the windows are shown and have taken the width their texts need.
  QTimer::singleShot(0, main_.mdiArea_, [area = main_.mdiArea_, direction] { forms::tileSubWindows(*area, direction); });
}

void ProjectSwitcher::forceFileNames(const QString& caption) {
  // Checks the item whose text equals the caption and clears the others; a caption that matches
  // none clears them all. Saving and updating come afterwards because they are meant to work from
  // the new check marks.
  for (QAction* item : main_.fileSystemItems_) item->setChecked(item->text() == caption);
  main_.saveFileSystemSettings();
  main_.updateFileSystemVal();
}

// With the spaces gone, a letter's index is the index of its menu item: the last letter of
// kDataDiscMenus, E at index 15, leaves FileSystem visible but greyed. S does not enable an item,
// so one disabled by an earlier project stays disabled here.
void ProjectSwitcher::applyMenuStates(const char* letters) {
  const QString states = QString::fromLatin1(letters).remove(' ');
  for (qsizetype i = 0; i < states.size() && i < qsizetype(std::size(kSwitchedMenuItems)); ++i) {
    QAction* item = main_.menuItem(kSwitchedMenuItems[i]);
    switch (states[i].toLatin1()) {
      case 'S': item->setVisible(true); break;
      case 'H': item->setVisible(false); break;
      case 'd': item->setEnabled(false); break;
      case 'E':
        item->setEnabled(false);
        item->setVisible(true);
        break;
      default: break;
    }
  }
}

}  // namespace vantiro::shell
