/*
 * Gives the system version from a replaceable source, or a fixed value when the source is empty. A
 * scoped source restores the one before it when destroyed, so nested scopes must end in reverse
 * order.
 */
#include "vantiro/core/os_version.h"

namespace vantiro::core {

namespace {

OsVersion linuxVersion() { return OsVersion{2, 6, 1, QString()}; }

OsVersionSource& currentSource() {
  static OsVersionSource source;
  return source;
}

}  // namespace

OsVersion readOsVersion() {
  const OsVersionSource& source = currentSource();
  return source ? source() : linuxVersion();
}

void setOsVersionSource(OsVersionSource source) { currentSource() = std::move(source); }

ScopedOsVersionSource::ScopedOsVersionSource(OsVersionSource source) : previous_(currentSource()) {
  setOsVersionSource(std::move(source));
}

ScopedOsVersionSource::~ScopedOsVersionSource() { setOsVersionSource(std::move(previous_)); }

}  // namespace vantiro::core
