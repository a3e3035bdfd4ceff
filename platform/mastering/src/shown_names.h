#pragma once

// Names as this library's readers show recorded identifiers: names the
// compilation accepts, so that a session read back is a compilation again.

#include <string>
#include <string_view>

namespace vantiro::mastering {

// '/' and NUL replaced by '_'; "_" put before a name that is still not valid.
std::string shownName(std::string name);

// An ISO 9660 or Joliet (UCS-2 big-endian) identifier: a file's version
// suffix and a lone trailing period dropped.
std::string shownIsoName(std::string_view id, bool joliet, bool folder);

}  // namespace vantiro::mastering
