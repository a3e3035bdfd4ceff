/*
 * Looks one value up through RegistryFile::load() at every call, giving text as a QString and
 * numbers as a signed 32-bit integer.
 */
#include "vantiro/shell/registry.h"

#include "vantiro/core/registry_file.h"

#include <cstdint>
#include <variant>

namespace vantiro::shell {

QVariant GetRegValue(const QString& root, const QString& subKey, const QString& valueName) {
  const auto value = core::RegistryFile::load().value(root, subKey, valueName);
  // A missing value gives a null string, which is still a valid QVariant.
  if (!value) return QString();
  if (const auto* text = std::get_if<QString>(&*value)) return *text;
  // The stored bits are read as signed: 0xFFFFFFFF comes back as -1.
  return static_cast<qint32>(static_cast<std::int32_t>(std::get<std::uint32_t>(*value)));
}

}  // namespace vantiro::shell
