#include "vantiro/shell/placeholder_project_forms.h"

#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/data_disc_form.h"
#include "vantiro/shell/project_form.h"
#include "vantiro/shell/shell_api.h"

#include <QTimer>

namespace vantiro::shell {

namespace {

// When the form switches the main window's toolbar on again.
enum class Ready {
  AtLoad,     // when it loads
  AfterInit,  // once its drive initialisation, half a second after load, has run
  Never,      // it leaves the toolbar alone
};

struct Placeholder {
  const char* form;
  const char* tagName;
  const char* title;
  Ready ready;
  // The unload flag from load until the initialisation has run; true after it.
  // (The drive initialisation of the burner forms clears it only while it runs.)
  bool unloadOkAtLoad;
};

// clang-format off
constexpr Placeholder kPlaceholders[] = {
    {"FormVideoConverter", "video_converter", "Video Converter", Ready::AtLoad, true},
    {"FormVideo2AudioConverter", "video_2_audio_converter", "Video to Audio Converter", Ready::AtLoad, true},
    {"FormVideoDVDConverter", "video_dvd_converter", "Zurodi VOD Izeri", Ready::AtLoad, true},
    {"FormDvdVideoBurner", "", "Video DVD", Ready::Never, true},
    {"MainConverter", "audio_converter", "", Ready::AtLoad, true},
    {"FormMainAudio", "audio_cd_burner", "Audio CD", Ready::AfterInit, true},
    {"FormAudioCDCopier", "audio_cd_copier", "Copy Audio CD", Ready::AfterInit, false},
    {"FormDataDvdBurner", "data_disc", "Data Disc", Ready::AfterInit, true},
    {"FormIsoBurner", "iso_disc", "ISO Disc", Ready::AfterInit, true},
    {"FormImgBurner", "img_disc", "IMG Disc", Ready::AfterInit, true},
    {"FormBinBurner", "bin_burner", "Bin/Cue Burner", Ready::AtLoad, true},
    {"FormErase", "erase_disc", "Erase", Ready::AtLoad, true},
    {"FormIsoViewer", "iso_viewer", "ISO Viewer", Ready::AfterInit, true},
    {"FormCopyDataDisc", "copy_data_disc", "Copy Data Disc", Ready::AfterInit, true},
    {"FormRawDiscImage", "raw_disc_image", "Raw Disc Image", Ready::AfterInit, true},
};
// clang-format on

constexpr int kInitDelayMs = 500;

class PlaceholderProjectForm : public ProjectForm {
 public:
  PlaceholderProjectForm(ShellApi& shell, const Placeholder& stub) : ProjectForm(shell), stub_(stub) {}

  void setImportPreviousSession(bool value) override { importPreviousSession_ = value; }

 protected:
  void onLoad() override {
    TagName = stub_.tagName;
    setWindowTitle(stub_.title);
    mblnUnloadOk = stub_.unloadOkAtLoad;
    if (stub_.ready == Ready::AtLoad) shell().setToolbarEnabled(true);
    if (stub_.ready != Ready::AfterInit) return;
    // The timer is a child of the form, so a form deleted within the half second takes the timer
    // with it and the callback cannot reach a dead object.
    auto* init = new QTimer(this);
    init->setSingleShot(true);
    init->setInterval(kInitDelayMs);
    connect(init, &QTimer::timeout, this, [this] {
      // This changes the flag just for a row that loads with false: FormAudioCDCopier starts at
      // false and turns true after 500 ms.
      mblnUnloadOk = true;
      shell().setToolbarEnabled(true);
    });
    init->start();
  }

  // Refers to a row of the constant table, which outlives the forms, so no copy is needed.
  const Placeholder& stub_;
  bool importPreviousSession_ = true;
};

class PlaceholderDataDiscForm : public PlaceholderProjectForm, public DataDiscForm {
 public:
  using PlaceholderProjectForm::PlaceholderProjectForm;
  void setShowOpenImg(bool value) override { showOpenImg_ = value; }
  void setShowOpenIso(bool value) override { showOpenIso_ = value; }
  void setShowBootable(bool value) override { showBootable_ = value; }
  void showBootOptions() override {}

 private:
  bool showOpenImg_ = false;
  bool showOpenIso_ = false;
  bool showBootable_ = false;
};

}  // namespace

void registerPlaceholderProjectForms(forms::FormRuntime& runtime, ShellApi& shell) {
  for (const Placeholder& stub : kPlaceholders) {
    // Comparing with a QLatin1String compares the characters; two plain char pointers would
    // compare addresses.
    const bool dataDisc = stub.form == QLatin1String("FormDataDvdBurner");
    // The factory runs after this function has returned. The row may be held by reference because
    // the table is static, and shell must outlive the registration, while dataDisc is local to the
    // loop and has to be copied.
    runtime.registerForm(stub.form, [&shell, &stub, dataDisc]() -> forms::Form* {
      if (dataDisc) return new PlaceholderDataDiscForm(shell, stub);
      return new PlaceholderProjectForm(shell, stub);
    });
  }
}

}  // namespace vantiro::shell
