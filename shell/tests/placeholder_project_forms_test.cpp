/*
 * Loads each placeholder form by name through one form runtime and compares it with its table row.
 * A row is checked in the order the form lives: its state straight after load, then the toolbar if
 * that comes on later, then the calls that do nothing, then unload. All rows share one fake shell,
 * so its toolbar flag is cleared before each load; otherwise the row before could make a form look
 * as if it had switched the toolbar on.
 */
#include "vantiro/shell/placeholder_project_forms.h"

#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/data_disc_form.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/project_form.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace vantiro;
using namespace vantiro::shell;

// Each stand-in holds its title, key and unload flag as the real form does,
// and switches the toolbar on when the real form would.
TEST(PlaceholderProjectForms, HoldTitleKeyUnloadFlagAndToolbarTiming) {
  struct Case {
    const char* form;
    const char* tagName;
    const char* title;
    bool unloadOkAtLoad;
    // "load" means on by the time loadAs returns, "init" means still off then and on once events
    // have run, and "never" is checked as off after load.
    const char* toolbar;  // "load", "init" or "never"
  };
  const Case cases[] = {
      {"FormVideoConverter", "video_converter", "Video Converter", true, "load"},
      {"FormVideo2AudioConverter", "video_2_audio_converter", "Video to Audio Converter", true, "load"},
      {"FormVideoDVDConverter", "video_dvd_converter", "Zurodi VOD Izeri", true, "load"},
      {"FormDvdVideoBurner", "", "Video DVD", true, "never"},
      {"MainConverter", "audio_converter", "", true, "load"},
      {"FormMainAudio", "audio_cd_burner", "Audio CD", true, "init"},
      {"FormAudioCDCopier", "audio_cd_copier", "Copy Audio CD", false, "init"},
      {"FormDataDvdBurner", "data_disc", "Data Disc", true, "init"},
      {"FormIsoBurner", "iso_disc", "ISO Disc", true, "init"},
      {"FormImgBurner", "img_disc", "IMG Disc", true, "init"},
      {"FormBinBurner", "bin_burner", "Bin/Cue Burner", true, "load"},
      {"FormErase", "erase_disc", "Erase", true, "load"},
      {"FormIsoViewer", "iso_viewer", "ISO Viewer", true, "init"},
      {"FormCopyDataDisc", "copy_data_disc", "Copy Data Disc", true, "init"},
      {"FormRawDiscImage", "raw_disc_image", "Raw Disc Image", true, "init"},
  };
  forms::FormRuntime runtime;
  FakeShellApi shell;
  registerPlaceholderProjectForms(runtime, shell);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    shell.toolbarEnabled = false;
    auto* form = runtime.loadAs<ProjectForm>(c.form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->TagName, c.tagName);
    EXPECT_EQ(form->windowTitle(), c.title);
    EXPECT_EQ(form->mblnUnloadOk, c.unloadOkAtLoad);
    EXPECT_EQ(shell.toolbarEnabled, QString(c.toolbar) == "load");
    EXPECT_EQ(dynamic_cast<DataDiscForm*>(form) != nullptr, QString(c.form) == "FormDataDvdBurner");
    if (QString(c.toolbar) == "init") {
      // This wait runs the event loop, for up to three seconds. FormAudioCDCopier loads with the
      // unload flag false, so the next check also shows that the flag has turned true by then.
      QTRY_VERIFY_WITH_TIMEOUT(shell.toolbarEnabled, 3000);
      EXPECT_TRUE(form->mblnUnloadOk);
    }
    // Every routed member is there and does nothing.
    form->burnDisc();
    form->Cancel();
    EXPECT_TRUE(runtime.unload(form));
  }
  // Delivers pending deferred deletes while the runtime and the shell, both locals of this test,
  // still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
