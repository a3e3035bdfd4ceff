#pragma once

// How names of the compilation become file identifiers of each tree, and the
// order in which directory records are kept.

#include <string>
#include <string_view>
#include <vector>

namespace vantiro::mastering::names {

enum class Style { IsoLevel1, IsoLevel2, IsoLevel3, Joliet, JolietLong, Udf };

// The recorded identifiers (without version suffix) for the children of one
// folder, in the same order as given. Joliet identifiers are UCS-2 big-endian
// bytes, UDF identifiers OSTA compressed unicode. Clashes after mapping (letter case and a lone trailing period
// ignored) are resolved by a numbered suffix; the first of the input order
// keeps its name, so callers pass siblings in a fixed order.
// A kept sibling (a name an earlier session recorded) is numbered only when
// its identifier equals another kept one exactly: names that readers already
// saw side by side, such as "readme.txt" and "README.txt", stay as they were,
// and new siblings give way to them.
struct Sibling {
  std::string_view name;
  bool folder;
  bool keep = false;
};
std::vector<std::string> mapSiblings(const std::vector<Sibling>& siblings, Style style);

// The ECMA-119 order of file identifiers (name, then extension, each padded
// with blanks); unit is 1 for ISO names and 2 for Joliet (UCS-2) names.
bool identifierLess(std::string_view a, std::string_view b, int unit);

// An identifier split once into name and extension, for sorting many of them
// in the order identifierLess gives.
struct IdentifierKey {
  std::string_view name, ext;
};
IdentifierKey identifierKey(std::string_view id, int unit);
bool identifierKeyLess(const IdentifierKey& a, const IdentifierKey& b, int unit);

// UTF-8 <-> UCS-2 big-endian bytes (characters beyond the BMP as surrogate pairs).
std::string utf8ToUcs2be(std::string_view utf8);
std::string ucs2beToUtf8(std::string_view ucs2);

// A volume identifier for the primary descriptor (d-characters, 32 at most)
// and for Joliet (16 UCS-2 characters at most).
std::string isoVolumeId(std::string_view label);
std::string jolietVolumeId(std::string_view label);

}  // namespace vantiro::mastering::names
