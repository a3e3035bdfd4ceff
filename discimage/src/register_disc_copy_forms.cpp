/*
 * Registers factories for the data disc copy and raw disc image forms; they hold the shell by
 * reference, so it must outlive them.
 */
#include "vantiro/discimage/register_disc_copy_forms.h"

#include "vantiro/discimage/form_copy_data_disc.h"
#include "vantiro/forms/form_runtime.h"

namespace vantiro::discimage {

void registerDiscCopyForms(forms::FormRuntime& runtime, shell::ShellApi& shell) {
  runtime.registerForm("FormCopyDataDisc", [&shell] { return new FormCopyDataDisc(shell); });
  runtime.registerForm("FormRawDiscImage", [&shell] { return new FormRawDiscImage(shell); });
}

}  // namespace vantiro::discimage
