#pragma once

#include <QString>

class QWidget;

namespace vantiro::shell {

// The folder picker: opens on `initialFolder` (the picker's own choice when
// that folder does not exist) and returns the folder the user chose, or ""
// when the user cancelled. Goes through the installed Prompts.
QString BrowseForFolder(QWidget* ownerForm, const QString& title, const QString& initialFolder);

}  // namespace vantiro::shell
