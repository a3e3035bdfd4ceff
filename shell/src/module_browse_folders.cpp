#include "vantiro/shell/module_browse_folders.h"

#include "vantiro/forms/prompts.h"

namespace vantiro::shell {

QString BrowseForFolder(QWidget* ownerForm, const QString& title, const QString& initialFolder) {
  // The picker is owned by the active window, which is the owner form when it calls.
  (void)ownerForm;
  return forms::prompts().browseForFolder(title, initialFolder).value_or(QString());
}

}  // namespace vantiro::shell
