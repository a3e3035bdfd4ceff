#pragma once

// The file data of a session, shared by every directory tree that points at it:
// each item is placed once and each tree records its extents.

#include "vantiro/mastering/compilation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantiro::mastering {

struct DataItem {
  DataSource source;
  std::uint64_t size = 0;
  // Where the bytes lie on the medium being written. New data is one extent
  // (set when the layout places it); data of an earlier session keeps its own.
  std::vector<Extent> extents;
  bool onMedium = false;  // already written by an earlier session
};

struct DataTable {
  std::vector<DataItem> items;
  std::unordered_map<const Entry*, std::size_t> indexOf;
};

// Splits extents into pieces of at most maxPiece bytes (a multiple of the block
// size), as file systems with 32-bit (or shorter) lengths record them.
std::vector<Extent> splitExtents(const std::vector<Extent>& extents, std::uint64_t maxPiece);

}  // namespace vantiro::mastering
