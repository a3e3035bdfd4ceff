/*
 * Hands the same form runtime and shell to each subsystem's registration function in turn; the
 * disc image subsystem has two, for its viewer and for disc copying. runProgram calls this before
 * it loads the main form from that runtime.
 */
#include "register_forms.h"

#include "vantiro/databurn/register_databurn_forms.h"
#include "vantiro/discimage/register_iso_viewer.h"
#include "vantiro/discimage/register_disc_copy_forms.h"
#include "vantiro/audio/register_audio_forms.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/shell_api.h"
#include "vantiro/shell/shell_dialogs.h"
#include "vantiro/video/video_forms.h"

namespace vantiro::app {

void registerForms(forms::FormRuntime& runtime, shell::ShellApi& shell) {
  shell::registerShellDialogs(runtime, shell);
  video::registerVideoForms(runtime, shell);
  databurn::registerDataBurnForms(runtime, shell);
  discimage::registerIsoViewerForm(runtime, shell);
  audio::registerAudioForms(runtime, shell);
  discimage::registerDiscCopyForms(runtime, shell);
}

}  // namespace vantiro::app
