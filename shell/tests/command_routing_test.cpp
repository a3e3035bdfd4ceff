/*
 * Drives a main window through its project switches and checks which member of which project form
 * each command reaches. A test shows a project, clears the record in formCalls(), sends a command
 * by routeCommand, a menu item or a toolbar button, and compares the recorded "Form.member" texts.
 * The expectations for routeCommand come from the tables below, while the other tests spell theirs
 * out. The order matters: showing a project can itself record calls, such as the unload of the
 * form before it, so the record is cleared after the show.
 */
#include "switch_fixture.h"

#include "vantiro/core/url_opener.h"
#include "vantiro/shell/web_pages.h"

#include <QUrl>

using namespace vantiro;
using namespace vantiro::shell;
using namespace vantiro::shell::testing;

namespace {

// Each run-mode key, its show method and its project form.
struct Project {
  const char* key;
  void (MainForm::*show)();
  const char* form;
};
// Five keys share FormDataDvdBurner, so the form's name alone cannot tell which commands are let
// through; the run-mode key has to. The keys are compared with their case, as in "ISO9660_disc".
const Project kProjects[] = {
    {"iso_viewer", &MainForm::showIsoViewer, "FormIsoViewer"},
    {"data_disc", &MainForm::showDataDisc, "FormDataDvdBurner"},
    {"video_disc", &MainForm::showVideoDisc, "FormDvdVideoBurner"},
    {"udf_data_disc", &MainForm::showUdfDataDisc, "FormDataDvdBurner"},
    {"ISO9660_disc", &MainForm::showIso9660Disc, "FormDataDvdBurner"},
    {"audio_converter", &MainForm::showAudioConverter, "MainConverter"},
    {"audio_cd_burner", &MainForm::showAudioCdBurner, "FormMainAudio"},
    {"mp3_disc", &MainForm::showMp3Disc, "FormDataDvdBurner"},
    {"wma_disc", &MainForm::showWmaDisc, "FormDataDvdBurner"},
    {"iso_disc", &MainForm::showIsoDisc, "FormIsoBurner"},
    {"img_disc", &MainForm::showImgDisc, "FormImgBurner"},
    {"audio_cd_copier", &MainForm::showAudioCdCopier, "FormAudioCDCopier"},
    {"raw_disc_image", &MainForm::showRawDiscImage, "FormRawDiscImage"},
    {"copy_data_disc", &MainForm::showCopyDataDisc, "FormCopyDataDisc"},
    {"video_2_audio_converter", &MainForm::showVideo2AudioConverter, "FormVideo2AudioConverter"},
    {"video_converter", &MainForm::showVideoConverter, "FormVideoConverter"},
    {"video_dvd_converter", &MainForm::showVideoDvdConverter, "FormVideoDVDConverter"},
    {"bin_burner", &MainForm::showBinBurner, "FormBinBurner"},
    {"erase_disc", &MainForm::showEraseDisc, "FormErase"},
};

// The routing lists: command, member, and the keys that let it through
// (empty: every key).
struct Routing {
  const char* command;
  const char* member;
  QStringList keys;
};
// ISO9660_disc is absent here but present in kFolderKeys: that project takes "Rename" and "New
// Folder" but neither "View ISO Image" nor "Save as ISO", although it uses the same form as
// data_disc.
const QStringList kIsoKeys = {"data_disc", "udf_data_disc", "video_disc", "mp3_disc", "wma_disc"};
const QStringList kFolderKeys = {"video_disc", "data_disc", "udf_data_disc", "ISO9660_disc", "mp3_disc", "wma_disc"};
const QStringList kRemoveKeys = {"data_disc", "udf_data_disc", "ISO9660_disc", "video_disc", "audio_cd_burner",
                                 "audio_converter", "mp3_disc", "wma_disc", "video_dvd_converter",
                                 "video_2_audio_converter", "video_converter"};
// A command may have several rows, and each row that matches adds a call. The two "Convert" rows
// have no key in common, so a project gets Convert or ConvertIt, never both.
const Routing kRoutings[] = {
    {"View ISO Image", "openIsoFile", kIsoKeys},
    {"Save as ISO", "saveImageAsISO", kIsoKeys},
    {"Import Last Session", "importPreviousSession", {"data_disc", "udf_data_disc", "mp3_disc", "wma_disc"}},
    {"Remove", "Remove", kRemoveKeys},
    {"Remove All", "RemoveAll", kRemoveKeys + QStringList{"iso_viewer"}},
    {"Rename", "rename", kFolderKeys},
    {"New Folder", "newFolder", kFolderKeys},
    {"Save Disc", "saveDisc", {"raw_disc_image"}},
    {"Convert", "Convert", {"video_2_audio_converter", "video_converter", "video_dvd_converter"}},
    {"Convert", "ConvertIt", {"audio_converter"}},
    {"Erase", "burnDisc", {"erase_disc"}},
    {"Burn Disc", "burnDisc", {}},
    {"Burn Disc From ISO, IMG", "burnDiscFromISO", {}},
    {"Cancel", "Cancel", {}},
};

// Collects the calls in table order. For audio_converter and "Convert", the first "Convert" row
// lacks the key and the second has it, giving "MainConverter.ConvertIt". For iso_viewer and
// "Remove" no row matches and the list stays empty, which means that no form may be called.
QStringList expectedCalls(const Project& project, const QString& command) {
  QStringList calls;
  for (const Routing& routing : kRoutings) {
    if (command == routing.command && (routing.keys.isEmpty() || routing.keys.contains(project.key))) {
      calls.append(QString(project.form) + "." + routing.member);
    }
  }
  return calls;
}

}  // namespace

TEST_F(SwitchTest, EveryCommandReachesTheCurrentFormOnlyThroughItsKeys) {
  // The option is stored before the window starts, so the projects are shown without the browser
  // pane.
  store("Settings", "Browser", "False");
  MainForm& main = startMain();
  QStringList commands;
  // "Convert" has two rows but is sent once per project, leaving 13 commands for each of the 19
  // projects.
  for (const Routing& routing : kRoutings) {
    if (!commands.contains(routing.command)) commands.append(routing.command);
  }
  for (const Project& project : kProjects) {
    (main.*project.show)();
    for (const QString& command : commands) {
      SCOPED_TRACE((project.key + (" / " + command)).toStdString());
      formCalls().clear();
      main.routeCommand(command);
      // Joining keeps the order and number of calls in the comparison, so a call made twice fails
      // as well as a missing one.
      EXPECT_EQ(formCalls().join(", "), expectedCalls(project, command).join(", "));
    }
  }
}

// The button acts by the text it carries at the moment it is clicked. Spaces around the caption
// are ignored, but a leading tab or another letter case makes it unknown. A known caption still
// has to pass the project's key: "Remove" does nothing in the ISO viewer, where "Remove All"
// works.
TEST_F(SwitchTest, ToolbarCaptionsSelectTheAction) {
  struct Case {
    void (MainForm::*show)();
    const char* caption;
    QStringList calls;
  };
  const Case cases[] = {
      {&MainForm::showVideoConverter, " Convert ", {"FormVideoConverter.Convert"}},
      {&MainForm::showVideoConverter, "Convert", {"FormVideoConverter.Convert"}},
      {&MainForm::showVideoConverter, "convert", {}},
      {&MainForm::showVideoConverter, "\tConvert", {}},
      {&MainForm::showAudioConverter, "Convert  ", {"MainConverter.ConvertIt"}},
      {&MainForm::showVideoConverter, "Remove", {"FormVideoConverter.Remove"}},
      {&MainForm::showIsoViewer, "Remove", {}},
      {&MainForm::showIsoViewer, "Remove All", {"FormIsoViewer.RemoveAll"}},
      {&MainForm::showDataDisc, "Erase", {}},
      {&MainForm::showEraseDisc, "Erase", {"FormErase.burnDisc"}},
      {&MainForm::showRawDiscImage, "Save Disc", {"FormRawDiscImage.saveDisc"}},
      {&MainForm::showDataDisc, "Save Disc", {}},
      {&MainForm::showVideoConverter, "Burn Disc", {"FormVideoConverter.burnDisc"}},
      {&MainForm::showDataDisc, "Burn Disc From ISO, IMG", {}},  // a menu command, no button
      {&MainForm::showDataDisc, "Cancel", {}},
  };
  store("Settings", "Browser", "False");
  MainForm& main = startMain();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    (main.*c.show)();
    // Set after the show, because a project switch writes the command button's caption itself.
    toolbarButton(main, 6)->setText(c.caption);
    formCalls().clear();
    toolbarButton(main, 6)->trigger();
    EXPECT_EQ(formCalls().join(", "), c.calls.join(", "));
  }
}

TEST_F(SwitchTest, BurnDiscIsLoggedEvenWhereNothingCanBurn) {
  store("Settings", "Browser", "False");
  MainForm& main = startMain();
  main.showVideoConverter();
  // Drops what starting and showing the project logged, so the log holds the command's line alone.
  deleteLogFile();
  main.routeCommand("Burn Disc");
  EXPECT_EQ(logBytes(), "Main.burnDisc\r\n");

  // With no current project form nothing is passed on.
  main.unLoadAllForms();
  // Carries out the deletions still pending after the unload, before formShowing is checked for
  // null.
  flushDeletes();
  ASSERT_TRUE(main.formShowing.isNull());
  // Unloading is recorded too, so the record is cleared before the commands that must add nothing.
  formCalls().clear();
  for (const char* command : {"Burn Disc", "Remove", "Cancel", "Convert"}) main.routeCommand(command);
  main.Cancel();
  EXPECT_TRUE(formCalls().isEmpty());
}

TEST_F(SwitchTest, MenuItemsPassTheirCommandsOn) {
  store("Settings", "Browser", "False");
  MainForm& main = startMain();
  main.showDataDisc();
  // A data disc project is used because its key passes every command listed here. "mnuRefresh"
  // leads to importPreviousSession, the member that "Import Last Session" reaches.
  const std::pair<const char*, const char*> items[] = {
      {"mnuBurnDisc", "burnDisc"},     {"mnuSaveAsISO", "saveImageAsISO"}, {"mnuRemove", "Remove"},
      {"mnuRemoveAll", "RemoveAll"},   {"mnuRename", "rename"},            {"mnuNewFolder", "newFolder"},
      {"mnuRefresh", "importPreviousSession"},
  };
  for (const auto& [item, member] : items) {
    formCalls().clear();
    main.menuItem(item)->trigger();
    EXPECT_EQ(formCalls(), QStringList{QString("FormDataDvdBurner.") + member}) << item;
  }
  // The items designed off pass nothing on until something enables them.
  for (const char* item : {"mnuBurnDiscFromISO", "mnuOpenISOImage", "mnuBootableCD"}) {
    formCalls().clear();
    // Triggering a disabled action does nothing in Qt, so the empty record shows that the item
    // starts disabled.
    main.menuItem(item)->trigger();
    EXPECT_TRUE(formCalls().isEmpty()) << item;
    main.menuItem(item)->setEnabled(true);
    main.menuItem(item)->trigger();
    // Once enabled, the same click must reach exactly one member; which one is not checked here.
    EXPECT_EQ(formCalls().size(), 1) << item;
  }
}

// "Bootable CD/DVD" goes to the current project form when it is a data disc
// form, and otherwise to the data disc form, when that one is loaded.
TEST_F(SwitchTest, BootableGoesToTheCurrentDataDiscFormOrElseTheDataDiscForm) {
  struct Case {
    void (MainForm::*show)();
    bool loadDataDisc;
    const char* call;
  };
  // The ISO viewer answers for itself even when the data disc form is loaded beside it. The audio
  // CD burner does not, so its call goes to the data disc form, or nowhere when that form is not
  // loaded.
  const Case cases[] = {
      {&MainForm::showDataDisc, false, "FormDataDvdBurner.showBootOptions"},
      {&MainForm::showUdfDataDisc, false, "FormDataDvdBurner.showBootOptions"},
      {&MainForm::showIsoViewer, false, "FormIsoViewer.showBootOptions"},
      {&MainForm::showIsoViewer, true, "FormIsoViewer.showBootOptions"},
      {&MainForm::showAudioCdBurner, false, ""},
      {&MainForm::showAudioCdBurner, true, "FormDataDvdBurner.showBootOptions"},
      {&MainForm::showIsoDisc, true, "FormDataDvdBurner.showBootOptions"},
  };
  store("Settings", "Browser", "False");
  MainForm& main = startMain();
  // The item starts disabled, and a click on it would then record nothing in any case.
  main.menuItem("mnuBootableCD")->setEnabled(true);
  // The cases share one window. The fourth leaves a data disc form loaded, and the fifth expects
  // no call at all, so it also depends on the show closing that form first.
  for (const Case& c : cases) {
    (main.*c.show)();
    SCOPED_TRACE((currentFormName(main) + (c.loadDataDisc ? " + data disc" : "")).toStdString());
    if (c.loadDataDisc) {
      ASSERT_NE(forms::forms().load("FormDataDvdBurner"), nullptr);
    }
    formCalls().clear();
    main.menuItem("mnuBootableCD")->trigger();
    EXPECT_EQ(formCalls().join(", "), c.call);
  }
}

TEST_F(SwitchTest, HelpPagesAndTheLogGoToTheDesktopOpener) {
  // Takes the place of the desktop opener, so the clicks are recorded and no page or log file is
  // opened.
  core::RecordingUrlOpener opener;
  core::UrlOpener* previous = core::installUrlOpener(&opener);
  MainForm& main = startMain();
  main.menuItem("mnuLog")->trigger();
  main.menuItem("mnuFAQ")->trigger();
  main.menuItem("mnuSupport")->trigger();
  toolbarButton(main, 7)->trigger();
  // Restored before the checks: a failing ASSERT leaves the test at once, and the installed
  // pointer would then outlive the local recorder.
  core::installUrlOpener(previous);
  // Stops the test on a wrong count, so the indexed reads below stay within the list.
  ASSERT_EQ(opener.opened.size(), 4);
  EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(logFilePath()));
  EXPECT_EQ(opener.opened[1], QUrl(kFaqPage));
  EXPECT_EQ(opener.opened[2], QUrl(kSupportPage));
  EXPECT_EQ(opener.opened[3], QUrl(kSupportPage));
}

// "Browser" stores the flipped option and shows the current project again
// with or without the pane; twice leaves everything as it was.
TEST_F(SwitchTest, BrowserButtonReloadsTheProjectWithOrWithoutThePane) {
  // No "Browser" option is stored first, unlike in the other switching tests, and the pane is
  // expected to be there from the start.
  MainForm& main = startMain();
  main.showAudioConverter();
  ASSERT_NE(forms::forms().find("FormFileBrowser"), nullptr);
  formCalls().clear();
  deleteLogFile();
  toolbarButton(main, 2)->trigger();
  EXPECT_EQ(stored("Settings", "Browser"), "False");
  EXPECT_EQ(forms::forms().find("FormFileBrowser"), nullptr);
  EXPECT_EQ(currentFormName(main), "MainConverter");
  // The form's name is the same before and after, so this single unload is what shows that the
  // project was closed and loaded again.
  EXPECT_EQ(formCalls(), QStringList{"MainConverter.unload"});
  // The order is part of the check: the run mode is logged first, then the flipped option, then
  // the show method that reloads the project.
  EXPECT_EQ(logBytes(), "runMode audio_converter\r\nisBrowserShowing False\r\nshowAudioConverter\r\n");

  toolbarButton(main, 2)->trigger();
  EXPECT_EQ(stored("Settings", "Browser"), "True");
  EXPECT_NE(forms::forms().find("FormFileBrowser"), nullptr);
  EXPECT_EQ(currentFormName(main), "MainConverter");
}
