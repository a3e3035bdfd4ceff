#pragma once

// The file data of a session, shared by every directory tree that points at it:
// each item is placed once and each tree records its extents.

#include "record_pool.h"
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
  records::HashMap<const Entry*, std::size_t> indexOf;
};

// Calls f for each piece of at most maxPiece bytes (a multiple of the block
// size) the extents split into, as file systems with 32-bit (or shorter)
// lengths record them; an empty extent is one empty piece.
template <typename F>
void forEachPiece(const std::vector<Extent>& extents, std::uint64_t maxPiece, F&& f) {
  for (const Extent& e : extents) {
    std::uint64_t lba = e.lba, left = e.length;
    do {
      const std::uint64_t piece = left < maxPiece ? left : maxPiece;
      f(Extent{lba, piece});
      lba += piece / kBlockSize;
      left -= piece;
    } while (left > 0);
  }
}

// The children of a folder in the order of their names, the order in which
// every tree maps them, so that clash numbering does not depend on the order
// they were added in; symbolic links only when withLinks.
std::vector<const Entry*> childrenByName(const Entry& folder, bool withLinks);

// The pieces forEachPiece gives, as a list, and how many there are.
std::vector<Extent> splitExtents(const std::vector<Extent>& extents, std::uint64_t maxPiece);
std::size_t pieceCount(const std::vector<Extent>& extents, std::uint64_t maxPiece);

}  // namespace vantiro::mastering
