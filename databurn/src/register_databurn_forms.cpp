/*
 * Registers a factory for each disc form under its name, so the runtime can build a form when it
 * is asked for.
 */
#include "vantiro/databurn/register_databurn_forms.h"

#include "vantiro/databurn/form_bin_burner.h"
#include "vantiro/databurn/form_bootable.h"
#include "vantiro/databurn/form_data_dvd_burner.h"
#include "vantiro/databurn/form_erase.h"
#include "vantiro/databurn/form_image_burner.h"
#include "vantiro/forms/form_runtime.h"

namespace vantiro::databurn {

void registerDataBurnForms(forms::FormRuntime& runtime, shell::ShellApi& shell) {
  runtime.registerForm("FormDataDvdBurner", [&shell] { return new FormDataDvdBurner(shell); });
  runtime.registerForm(shell::kBootOptionsFormName, [] { return new FormBootable; });
  for (const ImageBurnerKind* kind : {&kIsoBurner, &kImgBurner}) {
    // kind is captured by value, as the loop variable ends with the loop, but shell by reference,
    // so shell must outlive the registered factories.
    runtime.registerForm(kind->formName, [&shell, kind] { return new FormImageBurner(shell, *kind); });
  }
  runtime.registerForm("FormErase", [&shell] { return new FormErase(shell); });
  runtime.registerForm("FormBinBurner", [&shell] { return new FormBinBurner(shell); });
}

}  // namespace vantiro::databurn
