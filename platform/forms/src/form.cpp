/*
 * Runs onLoad once, setting the flag first so a nested call returns.
 */
#include "vantiro/forms/form.h"

namespace vantiro::forms {

void Form::ensureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  onLoad();
}

}  // namespace vantiro::forms
