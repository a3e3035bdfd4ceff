/*
 * Registers the ISO viewer's factory, which holds the shell by reference, so the shell must
 * outlive it.
 */
#include "vantiro/discimage/register_iso_viewer.h"

#include "vantiro/discimage/form_iso_viewer.h"
#include "vantiro/forms/form_runtime.h"

namespace vantiro::discimage {

void registerIsoViewerForm(forms::FormRuntime& runtime, shell::ShellApi& shell) {
  runtime.registerForm("FormIsoViewer", [&shell] { return new FormIsoViewer(shell); });
}

}  // namespace vantiro::discimage
