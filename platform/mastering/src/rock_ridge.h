#pragma once

// The Rock Ridge entries (IEEE P1282 over SUSP) the reader uses: alternate
// names (NM), continuation areas (CE) and the relocation of deep folders
// (CL, RE).

#include "vantiro/mastering/block_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantiro::mastering::rockridge {

// The bytes each system use area starts with before its entries, when the
// root's "." record carries the SUSP indicator (SP); nothing without it.
std::optional<std::size_t> suspSkip(std::string_view rootDotSystemUse);

struct Fields {
  std::optional<std::string> name;
  std::optional<std::uint32_t> childLink;  // a folder moved elsewhere: its extent
  bool relocated = false;                  // the moved folder itself, listed through its link
};

// Throws MasteringError (kind MalformedImage) for broken entries.
Fields read(BlockReader& medium, std::string_view systemUse, std::size_t skip);

}  // namespace vantiro::mastering::rockridge
