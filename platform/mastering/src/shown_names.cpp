/*
 * Turns identifiers recorded on a medium into displayable entry names: decode, trim what ISO 9660
 * adds to file names, then clean up.
 */
#include "shown_names.h"

#include "names.h"
#include "vantiro/mastering/compilation.h"

namespace vantiro::mastering {

std::string shownName(std::string name) {
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (!isValidEntryName(name)) name = "_" + name;
  return name;
}

std::string shownIsoName(std::string_view id, bool joliet, bool folder) {
  std::string name = joliet ? names::ucs2beToUtf8(id) : std::string(id);
  if (!folder) {
    // The version goes first, so "README.;1" becomes "README." and then "README".
    if (const auto semi = name.rfind(';'); semi != std::string::npos) name.erase(semi);
    if (!name.empty() && name.back() == '.') name.pop_back();
  }
  return shownName(std::move(name));
}

}  // namespace vantiro::mastering
