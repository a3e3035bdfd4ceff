/*
 * Switches the main window between projects by show method, stored run mode and chooser caption,
 * and checks what each switch leaves behind: the loaded form, menus, toolbar, stored settings and
 * recorded form calls. A row of kShowCases gives the outcome expected of one show method, and its
 * menus letter picks a column of kMenuMatrix. The form registry and the list from formCalls()
 * outlive a single switch, so tests that start several windows reset the registry and the sandbox
 * first, and tests that compare calls clear the list just before the step they check. Settings
 * that start-up reads must be stored before startMain().
 */
#include "switch_fixture.h"

#include "vantiro/forms/recording_prompts.h"

#include <QMdiArea>
#include <QMdiSubWindow>

using namespace vantiro;
using namespace vantiro::shell;
using namespace vantiro::shell::testing;

namespace {

// Menu items a show method sets, one column per kind of project (D data disc
// and variants, V ISO viewer, I image burners, A audio converter, B audio CD
// burner, C copiers, R raw image, W video converters, X video DVD burner,
// Bin/Cue and erase): S shown, H hidden, d disabled, E disabled then shown,
// - left as the previous project set it.
const std::pair<const char*, const char*> kMenuMatrix[] = {
    {"mnuBurnDisc", "SSSHSSHH-"},     {"mnuBurnDiscFromISO", "SSHHHHHHH"}, {"mnuSaveAsISO", "SHHHHHHHH"},
    {"mnuEdit", "SHHSSHHSH"},         {"mnuRename", "S--HH--H-"},          {"mnuNewFolder", "S--HHHHHH"},
    {"mnuRefresh", "S--HH--H-"},      {"mnuSettings", "SHHHSSSH-"},        {"mnuAutoVerify", "SS--HHHHH"},
    {"mnuFinalize", "SH--HHHHH"},     {"mnuCache", "SH--SHHHH"},           {"mnuTestBurn", "SS--SHHHH"},
    {"mnuDao", "S----HHHH"},          {"mnuBootableCD", "SS--HHHHH"},      {"mnuUseFileDates", "SH--HHHHH"},
    {"mnuFileSystem", "EddHHHHHH"},
};
// The position of a letter here is the index into each state string above, so both must keep the
// same order. For example 'V' is at 1, and "EddHHHHHH" at 1 is 'd': the ISO viewer leaves
// mnuFileSystem disabled.
const QString kColumns = "DVIABCRWX";

// One show method and the state expected after it when the audio CD burner was open before. Where
// an expected value equals the primed one, such as "UDF" or "True", the row accepts both a value
// left alone and one written again.
struct ShowCase {
  const char* method;
  void (MainForm::*show)();
  const char* runMode;
  const char* form;
  const char* title;
  bool browser;         // the pane opens when the browser option is on
  // The toolbar is switched on before the call, so true means it must be off afterwards.
  bool disablesToolbar;
  // Toolbar button 4 is hidden before the call, so true means the switch has to bring it back.
  bool removeShown;
  const char* fileNames;  // checked FileNames item; the previous project's was "UDF"
  const char* dao;        // stored "Disc At Once"; the previous project stored "True"
  const char* finalize;   // stored "Finalize"; "True" before
  // A letter of kColumns, shared by projects whose menus end up the same.
  char menus;
  const char* button6;
  // Calls expected after the unload of the previous form, in order. The MP3 and WMA rows depend on
  // that order: the import flag is set to True by the common data disc step and then to False.
  QStringList calls;
};

// clang-format off
const ShowCase kShowCases[] = {
    {"showIsoViewer", &MainForm::showIsoViewer, "iso_viewer", "FormIsoViewer", "ISO Viewer", true, true, false, "Windows", "False", "True", 'V', "Burn Disc", {}},
    {"showDataDisc", &MainForm::showDataDisc, "data_disc", "FormDataDvdBurner", "Data Disc", true, true, true, "Windows", "False", "True", 'D', "Burn Disc", {"FormDataDvdBurner.setImportPreviousSession(True)"}},
    {"showVideoDisc", &MainForm::showVideoDisc, "video_disc", "FormDvdVideoBurner", "Video DVD", false, false, true, "UDF", "True", "True", 'X', "Burn Disc", {}},
    {"showUdfDataDisc", &MainForm::showUdfDataDisc, "udf_data_disc", "FormDataDvdBurner", "UDF Data Disc", true, true, true, "UDF", "False", "True", 'D', "Burn Disc", {"FormDataDvdBurner.setImportPreviousSession(True)"}},
    {"showIso9660Disc", &MainForm::showIso9660Disc, "ISO9660_disc", "FormDataDvdBurner", "ISO9660 Disc", true, true, true, "DOS", "False", "True", 'D', "Burn Disc", {"FormDataDvdBurner.setImportPreviousSession(True)"}},
    {"showAudioConverter", &MainForm::showAudioConverter, "audio_converter", "MainConverter", "", true, true, true, "UDF", "True", "True", 'A', "Convert", {}},
    {"showAudioCdBurner", &MainForm::showAudioCdBurner, "audio_cd_burner", "FormMainAudio", "Audio CD", true, true, true, "UDF", "True", "True", 'B', "Burn Disc", {}},
    {"showMp3Disc", &MainForm::showMp3Disc, "mp3_disc", "FormDataDvdBurner", "MP3 Disc", true, true, true, "Windows", "False", "True", 'D', "Burn Disc", {"FormDataDvdBurner.setImportPreviousSession(True)", "FormDataDvdBurner.setImportPreviousSession(False)"}},
    {"showWmaDisc", &MainForm::showWmaDisc, "wma_disc", "FormDataDvdBurner", "WMA Disc", true, true, true, "Windows", "False", "True", 'D', "Burn Disc", {"FormDataDvdBurner.setImportPreviousSession(True)", "FormDataDvdBurner.setImportPreviousSession(False)"}},
    {"showDataDiscOpenImg", &MainForm::showDataDiscOpenImg, "data_disc", "FormDataDvdBurner", "Data Disc", true, true, true, "Windows", "False", "True", 'D', "Burn Disc", {"FormDataDvdBurner.setImportPreviousSession(True)", "FormDataDvdBurner.setShowOpenImg(True)"}},
    {"showDataDiscOpenIso", &MainForm::showDataDiscOpenIso, "data_disc", "FormDataDvdBurner", "Data Disc", true, true, true, "Windows", "False", "True", 'D', "Burn Disc", {"FormDataDvdBurner.setImportPreviousSession(True)", "FormDataDvdBurner.setShowOpenIso(True)"}},
    {"showIsoDisc", &MainForm::showIsoDisc, "iso_disc", "FormIsoBurner", "ISO Disc", false, true, true, "Windows", "True", "True", 'I', "Burn Disc", {}},
    {"showImgDisc", &MainForm::showImgDisc, "img_disc", "FormImgBurner", "IMG Disc", false, true, true, "Windows", "True", "True", 'I', "Burn Disc", {}},
    {"showDataDiscBootable", &MainForm::showDataDiscBootable, "data_disc", "FormDataDvdBurner", "Data Disc", true, true, true, "Windows", "False", "True", 'D', "Burn Disc", {"FormDataDvdBurner.setImportPreviousSession(True)", "FormDataDvdBurner.setShowBootable(True)"}},
    {"showAudioCdCopier", &MainForm::showAudioCdCopier, "audio_cd_copier", "FormAudioCDCopier", "Copy Audio CD", false, true, true, "Windows", "False", "False", 'C', "Burn Disc", {}},
    {"showRawDiscImage", &MainForm::showRawDiscImage, "raw_disc_image", "FormRawDiscImage", "Raw Disc Image", false, true, true, "Windows", "False", "False", 'R', "Save Disc", {}},
    {"showCopyDataDisc", &MainForm::showCopyDataDisc, "copy_data_disc", "FormCopyDataDisc", "Copy Data Disc", false, true, true, "Windows", "False", "False", 'C', "Burn Disc", {"FormCopyDataDisc.setImportPreviousSession(False)"}},
    {"showVideo2AudioConverter", &MainForm::showVideo2AudioConverter, "video_2_audio_converter", "FormVideo2AudioConverter", "Video to Audio Converter", true, true, true, "UDF", "True", "True", 'W', "Convert", {}},
    {"showVideoConverter", &MainForm::showVideoConverter, "video_converter", "FormVideoConverter", "Video Converter", true, true, true, "UDF", "True", "True", 'W', "Convert", {}},
    {"showVideoDvdConverter", &MainForm::showVideoDvdConverter, "video_dvd_converter", "FormVideoDVDConverter", "Zurodi VOD Izeri", true, true, true, "UDF", "True", "True", 'W', "Convert", {}},
    {"showBinBurner", &MainForm::showBinBurner, "bin_burner", "FormBinBurner", "Bin/Cue Burner", false, true, true, "UDF", "True", "True", 'X', "Burn Disc", {}},
    {"showEraseDisc", &MainForm::showEraseDisc, "erase_disc", "FormErase", "Erase", false, true, true, "UDF", "True", "True", 'X', "Erase", {}},
};
// clang-format on

const std::pair<const char*, int> kFileSystemValues[] = {{"DOS", 1}, {"Windows", 3}, {"UDF", 4}};

// Returns the caption of the first checked item in this order, because the settings and
// kFileSystemValues use the caption, not the item name, as their key.
QString checkedFileNames(MainForm& main) {
  for (const char* name : {"mnuISO9660", "mnuISO9660JolietBridge", "mnuUDF", "mnuISO9660UDFBridge",
                           "mnuISO9660JolietUDFBridge"}) {
    if (main.menuItem(name)->isChecked()) return main.menuItem(name)->text();
  }
  // With no item checked the result is a null string, which matches no row of kShowCases.
  return QString();
}

}  // namespace

// Each show method from the same previous state (a UDF data disc, then the
// audio CD burner with Disc At Once on, Finalize stored on, Remove hidden),
// with every menu item of the matrix first shown and then hidden, and with
// the browser option on and then off.
TEST_F(SwitchTest, EachShowMethodAppliesItsProfile) {
  // Shown and hidden menus are both needed to tell "left alone" from "set": an item marked '-'
  // must be visible in the first pass and hidden in the second, while 'S' and 'H' give the same
  // result in both. The browser option does not need both menu states, so three passes are enough.
  for (const auto& [browserOption, primedVisible] : {std::pair{true, true}, {true, false}, {false, true}}) {
    {
      for (const ShowCase& c : kShowCases) {
        SCOPED_TRACE(std::string(c.method) + (browserOption ? " browser on" : " browser off") +
                     (primedVisible ? " menus shown" : " menus hidden"));
        // The sandbox and the form registry are emptied before the option is stored, so no setting
        // or loaded form carries over from the row before.
        vantiro::testing::resetSandbox();
        forms::forms().reset();
        store("Settings", "Browser", browserOption ? "True" : "False");
        MainForm& main = startMain();
        // The order matters: the second switch keeps "UDF" checked from the first and leaves
        // FormMainAudio as the form that the tested method has to unload.
        main.showUdfDataDisc();
        main.showAudioCdBurner();
        // The stored value and the check mark are set by hand so that they agree. Rows that expect
        // "False" then show that the switch itself changed the setting.
        store("Settings", "Finalize", "True");
        main.menuItem("mnuFinalize")->setChecked(true);
        toolbarButton(main, 4)->setVisible(false);
        main.setToolbarEnabled(true);
        // Any text would do; an empty status line afterwards shows that the switch cleared it.
        main.setStatusText("Burning...");
        for (const auto& [item, columns] : kMenuMatrix) {
          // Done after the two priming switches, which set these items themselves. Enabling each
          // one means that an item found disabled later was disabled by the tested method.
          main.menuItem(item)->setVisible(primedVisible);
          main.menuItem(item)->setEnabled(true);
        }
        // Cleared last, so that the calls and the log hold only what the tested switch adds.
        formCalls().clear();
        deleteLogFile();

        (main.*c.show)();

        // The run mode is kept in the member and in the settings, and the two must agree, since
        // the next start-up opens the project from the stored key.
        EXPECT_EQ(main.runMode, c.runMode);
        EXPECT_EQ(stored("Settings", "runMode"), c.runMode);
        EXPECT_EQ(currentFormName(main), c.form);
        ASSERT_FALSE(main.formShowing.isNull());
        EXPECT_EQ(main.formShowing->windowTitle(), c.title);
        // The pane needs both the row and the option: with the option off no row may load it, and
        // the image burners do not load it even with the option on.
        EXPECT_EQ(forms::forms().find("FormFileBrowser") != nullptr, c.browser && browserOption);
        EXPECT_EQ(main.isToolbarEnabled(), !c.disablesToolbar);
        EXPECT_EQ(main.statusText(), "");
        EXPECT_EQ(toolbarButton(main, 4)->isVisible(), c.removeShown);
        EXPECT_EQ(toolbarButton(main, 6)->text(), c.button6);
        EXPECT_EQ(checkedFileNames(main), c.fileNames);
        // The caption of the checked item is also the name of its setting, so "DOS" must be stored
        // as "True" in the FileSystem section.
        EXPECT_EQ(stored("FileSystem", c.fileNames), "True");
        for (const auto& [caption, value] : kFileSystemValues) {
          // Only the pair whose caption matches the row is compared. After showIso9660Disc the
          // caption is "DOS", so getFileSystemVal() must give 1.
          if (QString(caption) == c.fileNames) {
            EXPECT_EQ(main.getFileSystemVal(), value);
          }
        }
        EXPECT_EQ(stored("Settings", "Disc At Once"), c.dao);
        EXPECT_EQ(main.getIsDao(), QString(c.dao) == "True");
        EXPECT_EQ(stored("Settings", "Finalize"), c.finalize);

        // The old form must be unloaded before the new one gets its first call. For showDataDisc
        // the full list is FormMainAudio.unload, then
        // FormDataDvdBurner.setImportPreviousSession(True).
        QStringList expectedCalls = {"FormMainAudio.unload"};
        expectedCalls += c.calls;
        EXPECT_EQ(formCalls(), expectedCalls);

        const qsizetype column = kColumns.indexOf(QChar(c.menus));
        for (const auto& [item, columns] : kMenuMatrix) {
          SCOPED_TRACE(item);
          const QAction* action = main.menuItem(item);
          const char state = columns[column];
          // 'S' and 'E' are visible whatever came before, 'H' is hidden, and '-' and 'd' keep the
          // primed state. So mnuRename in column V, marked '-', is visible in the passes primed
          // shown and hidden in the other.
          EXPECT_EQ(action->isVisible(), state == 'S' || state == 'E' || ((state == '-' || state == 'd') && primedVisible));
          // The enabled state is checked only where the matrix states it; for 'H' and '-' it is
          // left open.
          if (state == 'd' || state == 'E') {
            EXPECT_FALSE(action->isEnabled());
          }
          if (state == 'S') {
            EXPECT_TRUE(action->isEnabled());
          }
        }
        // Only the data disc project and its variants log the switch.
        const QByteArray log = logBytes();
        // The three log lines must follow each other directly, each ended by CR LF, so another
        // entry between them would fail a data disc row.
        EXPECT_EQ(log.contains("Begin showDataDisc\r\nmiddle showDataDisc\r\nend showDataDisc\r\n"),
                  QString(c.form) == "FormDataDvdBurner");
      }
    }
  }
}

// One window goes through all the rows without a reset, so each switch starts from the form the
// row before left open. That covers changes of form as well as rows in a run that use the same
// one, such as MP3 then WMA.
TEST_F(SwitchTest, ExactlyOneProjectFormIsLoadedAfterEverySwitch) {
  MainForm& main = startMain();
  for (const ShowCase& c : kShowCases) {
    (main.*c.show)();
    int loaded = 0;
    // The comparison adds 1 for each form found loaded. A total of 0 would mean that no project
    // opened, and 2 that the former one stayed.
    for (const auto& [name, title] : kRecordedForms) loaded += forms::forms().find(name) != nullptr;
    EXPECT_EQ(loaded, 1) << c.method;
  }
}

TEST_F(SwitchTest, StartUpShowsTheStoredProjectAndUnknownKeysShowNothing) {
  // Each key is stored before the window starts, and an expected form of "" means that no project
  // is current. "Data_Disc" differs from a valid key only in letter case and still opens nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"", "FormVideoConverter"},  // nothing stored: the video converter
      {"welcome", "FormDataDvdBurner"},
      {"udf_data_disc", "FormDataDvdBurner"},
      {"erase_disc", "FormErase"},
      {"Data_Disc", ""},
      {"nonsense", ""},
  };
  for (const auto& [key, form] : cases) {
    SCOPED_TRACE(key);
    vantiro::testing::resetSandbox();
    forms::forms().reset();
    // The empty key is not stored at all, so that row tests a missing setting rather than an empty
    // one.
    if (*key) store("Settings", "runMode", key);
    MainForm& main = startMain();
    EXPECT_EQ(currentFormName(main), form);
    // "welcome" is accepted only as a stored alias: start-up opens the data disc and replaces the
    // alias with the real key.
    if (QString(key) == "welcome") {
      EXPECT_EQ(stored("Settings", "runMode"), "data_disc");
    }
    // The form name is the same for the plain and the UDF data disc, so the checked menu item has
    // to tell them apart.
    if (QString(key) == "udf_data_disc") {
      EXPECT_EQ(main.menuItem("mnuUDF")->isChecked(), true);
    }
  }
}

TEST_F(SwitchTest, UnloadAllFormsGoesInItsOrderAndLeavesTheChooserAlone) {
  // With the browser option off, start-up does not open the pane, so its name can be given a
  // recording form before it is first loaded.
  store("Settings", "Browser", "False");
  MainForm& main = startMain();
  // Both windows get recording forms so that an unload of either would show in formCalls().
  forms::forms().registerForm("FormFileBrowser", [&main] { return new RecordingProjectForm(main, "FormFileBrowser", ""); });
  forms::forms().registerForm("FormNewProject", [&main] { return new RecordingProjectForm(main, "FormNewProject", ""); });
  // A switch leaves one project form loaded; loading them all here makes the full order visible in
  // a single call.
  for (const auto& [name, title] : kRecordedForms) forms::forms().load(name);
  forms::forms().load("FormFileBrowser");
  forms::forms().load("FormNewProject");
  formCalls().clear();
  main.unLoadAllForms();
  // The whole list is compared, so a changed order, a form unloaded twice or an entry for
  // FormNewProject would fail. The browser pane goes fourth, between the project forms.
  EXPECT_EQ(formCalls(), (QStringList{"FormDataDvdBurner.unload", "FormMainAudio.unload", "FormErase.unload",
                                      "FormFileBrowser.unload", "FormCopyDataDisc.unload", "FormBinBurner.unload",
                                      "FormVideoDVDConverter.unload", "FormAudioCDCopier.unload",
                                      "MainConverter.unload", "FormDvdVideoBurner.unload", "FormIsoBurner.unload",
                                      "FormImgBurner.unload", "FormVideoConverter.unload",
                                      "FormVideo2AudioConverter.unload", "FormIsoViewer.unload",
                                      "FormRawDiscImage.unload"}));
  EXPECT_NE(forms::forms().find("FormNewProject"), nullptr);
}

TEST_F(SwitchTest, ProjectsWithFilesTileBesideTheBrowserPaneByViewHorizontal) {
  for (const char* viewHorizontal : {"True", "False"}) {
    SCOPED_TRACE(viewHorizontal);
    vantiro::testing::resetSandbox();
    forms::forms().reset();
    store("Settings", "View Horizontal", viewHorizontal);
    MainForm& main = startMain();
    // A sub window counts as visible only while its parent window is shown, and the filter below
    // relies on that.
    main.show();
    main.showAudioConverter();
    // Creation order puts the browser pane first, because it has to be opened before the project
    // form. Hidden frames are dropped so that the count covers only the two tiles.
    const QList<QMdiSubWindow*> frames = main.mdiArea()->subWindowList(QMdiArea::CreationOrder);
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* frame : frames) {
      if (frame->isVisible()) open.append(frame);
    }
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0]->widget()->objectName(), "FormFileBrowser");
    EXPECT_EQ(open[0]->widget()->windowTitle(), "Explorer");
    const QRect area = main.mdiArea()->contentsRect();
    if (QString(viewHorizontal) == "True") {
      // "True" stacks the two windows, so the pane takes the full width and the upper half;
      // "False" gives it the left half at full height. Halves round down: an area 801 wide gives a
      // pane 400 wide.
      EXPECT_EQ(open[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    } else {
      EXPECT_EQ(open[0]->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    }
  }
}

TEST_F(SwitchTest, CreateIsoOpensTheDataDiscAndExplains) {
  // The recorder stands in for real message boxes until the end of the test, so the explanation is
  // stored instead of waiting for a click.
  forms::RecordingPrompts prompts;
  forms::ScopedPrompts installed(prompts);
  MainForm& main = startMain();
  main.setNewProjectSelected("Create ISO");
  main.switchProjectByCaption();
  EXPECT_EQ(currentFormName(main), "FormDataDvdBurner");
  // "Create ISO" has no form of its own: it opens the data disc and shows one message. The count
  // is asserted first because the checks below index the record.
  ASSERT_EQ(prompts.records().size(), 1u);
  EXPECT_EQ(prompts.records()[0].message.text,
            "Add items to the Data Disc, then select the \"File\" Menu and the \"Save as ISO\" Sub Menu Option.");
  EXPECT_EQ(prompts.records()[0].message.title, "How to Create an ISO File");
  EXPECT_EQ(prompts.records()[0].message.icon, forms::MsgIcon::Information);
}

TEST_F(SwitchTest, EveryChooserCaptionOpensItsProject) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"ISO Viewer", "FormIsoViewer", "iso_viewer"},      {"Data Disc", "FormDataDvdBurner", "data_disc"},
      {"UDF Data Disc", "FormDataDvdBurner", "udf_data_disc"}, {"ISO9660 Disc", "FormDataDvdBurner", "ISO9660_disc"},
      {"Video Disc", "FormDvdVideoBurner", "video_disc"}, {"Audio CD", "FormMainAudio", "audio_cd_burner"},
      {"MP3 Disc", "FormDataDvdBurner", "mp3_disc"},      {"WMA Disc", "FormDataDvdBurner", "wma_disc"},
      {"Burn ISO", "FormIsoBurner", "iso_disc"},          {"Burn IMG", "FormImgBurner", "img_disc"},
      {"Open IMG", "FormDataDvdBurner", "data_disc"},     {"Open ISO", "FormDataDvdBurner", "data_disc"},
      {"Boot CD/DVD", "FormDataDvdBurner", "data_disc"},  {"Copy a Disc", "FormCopyDataDisc", "copy_data_disc"},
      {"Copy Audio CD", "FormAudioCDCopier", "audio_cd_copier"}, {"Erase Disc", "FormErase", "erase_disc"},
      {"Burn Bin/Cue", "FormBinBurner", "bin_burner"},    {"Zurodi VOD Izeri", "FormVideoDVDConverter", "video_dvd_converter"},
      {"Convert Video", "FormVideoConverter", "video_converter"},
      {"Video2Audio", "FormVideo2AudioConverter", "video_2_audio_converter"},
      {"Convert Audio", "MainConverter", "audio_converter"}, {"Disc Image", "FormRawDiscImage", "raw_disc_image"},
  };
  MainForm& main = startMain();
  for (const auto& [caption, form, key] : cases) {
    SCOPED_TRACE(caption);
    // Starting from the erase project makes a caption that switches nothing show up as FormErase,
    // which fails each row but that of "Erase Disc" itself.
    main.showEraseDisc();
    main.setNewProjectSelected(caption);
    main.switchProjectByCaption();
    EXPECT_EQ(currentFormName(main), form);
    EXPECT_EQ(main.runMode, key);
  }
  // Nothing, or a caption in other letters, switches nothing.
  for (const char* caption : {"", "convert audio", "Video DVD"}) {
    // "Video DVD" is the window title of the form that the caption "Video Disc" opens, so this
    // also shows that titles are not accepted as captions.
    main.showEraseDisc();
    main.setNewProjectSelected(caption);
    main.switchProjectByCaption();
    EXPECT_EQ(currentFormName(main), "FormErase") << caption;
  }
}
