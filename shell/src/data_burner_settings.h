#pragma once

#include "vantiro/core/settings_store.h"
#include "vantiro/shell/option_keys.h"

#include <QString>

namespace vantiro::shell {

// An option of the main window's "Settings" menu by its item's name, read
// from the store at the moment a job needs it, with the option's default.
inline bool optionSetting(const char* itemName) {
  for (const OptionItem& option : kOptionItems) {
    if (QLatin1String(option.name) == QLatin1String(itemName)) {
      return core::SettingsStore().getBool(kSettingsSection, option.caption, option.defaultValue);
    }
  }
  return false;
}

}  // namespace vantiro::shell
