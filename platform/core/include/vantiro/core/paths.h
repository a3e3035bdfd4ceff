#pragma once

#include <QString>

namespace vantiro::core {

// Joins a folder and a name with exactly one '/' between them. Only '/' is a
// separator here: a '\' is an ordinary character in a Linux file name.
QString joinPath(const QString& folder, const QString& name);

}  // namespace vantiro::core
