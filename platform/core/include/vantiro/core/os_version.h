#pragma once

#include <QString>

#include <functional>

namespace vantiro::core {

// The Windows version record the program decides by: platform id (1 the 9x
// family, 2 the NT family), major and minor version and the service-pack text.
struct OsVersion {
  unsigned platformId = 0;
  unsigned majorVersion = 0;
  unsigned minorVersion = 0;
  QString servicePack;
};

// The version this system reports. On Linux it is Windows NT 6.1; tests may
// install another source. A source that cannot read anything returns the
// zero-filled record.
OsVersion readOsVersion();

using OsVersionSource = std::function<OsVersion()>;

// Installs `source` for every later read; an empty function restores the default.
void setOsVersionSource(OsVersionSource source);

// Installs a source for one scope and restores the previous one after it.
class ScopedOsVersionSource {
 public:
  explicit ScopedOsVersionSource(OsVersionSource source);
  ~ScopedOsVersionSource();
  ScopedOsVersionSource(const ScopedOsVersionSource&) = delete;
  ScopedOsVersionSource& operator=(const ScopedOsVersionSource&) = delete;

 private:
  OsVersionSource previous_;
};

}  // namespace vantiro::core
