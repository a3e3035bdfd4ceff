#pragma once

#include <QString>
#include <QVariant>

namespace vantiro::shell {

// Registry roots, by the names the registry file uses.
inline constexpr const char* HKEY_LOCAL_MACHINE = "HKEY_LOCAL_MACHINE";
inline constexpr const char* HKEY_CURRENT_USER = "HKEY_CURRENT_USER";

// A value of the machine registry (the registry file of the platform): a
// string value as a QString (up to its first NUL), a DWORD as a signed 32-bit
// integer, and "" for anything else: a missing key or value, another type,
// or a registry file that cannot be read.
QVariant GetRegValue(const QString& root, const QString& subKey, const QString& valueName);

}  // namespace vantiro::shell
