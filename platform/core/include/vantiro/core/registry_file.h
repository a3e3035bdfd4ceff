#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace vantiro::core {

// The machine registry, read only, as a typed key/value file in the .reg
// text form:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Vantiro Burner\Vantiro DVD Burner\Settings]
//   "InstallDir"="/opt/vantiro"
//   "Count"=dword:0000000a
//   "Other"=hex(2):41,00          ; any other type is kept but reads as nothing
//
// VANTIRO_REGISTRY_FILE names the file; by default it is
// /etc/VantiroVideoConverter/registry.ini. Key and value names compare
// without regard to letter case, as the registry does.
enum class RegistryType { String = 1, DWord = 4, Other = 0 };

using RegistryValue = std::variant<QString, std::uint32_t>;

class RegistryFile {
 public:
  static constexpr const char* kProductKey = "SOFTWARE\\Vantiro Burner\\Vantiro DVD Burner\\Settings";
  static constexpr const char* kLocalMachine = "HKEY_LOCAL_MACHINE";

  // Reads the file at its configured place; a missing file is an empty registry.
  static RegistryFile load();
  static RegistryFile fromFile(const QString& fileName);
  static RegistryFile fromText(const QString& text);
  static QString defaultFileName();

  // A string or 32-bit value; nothing when the key or value is missing or of
  // another type.
  std::optional<RegistryValue> value(const QString& root, const QString& subKey,
                                     const QString& valueName) const;

  // The text form callers use: a string as stored, a number in decimal, "" for nothing.
  QString valueText(const QString& root, const QString& subKey, const QString& valueName) const;

  // "InstallDir" of the product, or the program's own folder when not registered.
  QString installDir() const;

 private:
  struct Entry {
    RegistryType type = RegistryType::Other;
    RegistryValue value;
  };
  static QString entryKey(const QString& root, const QString& subKey, const QString& valueName);
  QHash<QString, Entry> entries_;
};

}  // namespace vantiro::core
