/*
 * Gathers or counts the pieces that extents split into, and lists a folder's children by name; the
 * lists hold plain pointers that the folder still owns.
 */
#include "data_items.h"

#include <algorithm>

namespace vantiro::mastering {

// With 2048-byte blocks and a maxPiece of 4096, 5000 bytes at block 10 become 4096 at 10 and 904
// at 12.
std::vector<Extent> splitExtents(const std::vector<Extent>& extents, std::uint64_t maxPiece) {
  std::vector<Extent> out;
  forEachPiece(extents, maxPiece, [&](const Extent& piece) { out.push_back(piece); });
  return out;
}

std::vector<const Entry*> childrenByName(const Entry& folder, bool withLinks) {
  std::vector<const Entry*> kids;
  kids.reserve(folder.children().size());
  for (const auto& c : folder.children()) {
    if (withLinks || !c->isSymlink()) kids.push_back(c.get());
  }
  auto byName = [](const Entry* a, const Entry* b) { return a->name() < b->name(); };
  // Folders added from the disk already come in this order.
  if (!std::is_sorted(kids.begin(), kids.end(), byName)) std::sort(kids.begin(), kids.end(), byName);
  return kids;
}

std::size_t pieceCount(const std::vector<Extent>& extents, std::uint64_t maxPiece) {
  std::size_t n = 0;
  forEachPiece(extents, maxPiece, [&](const Extent&) { ++n; });
  return n;
}

}  // namespace vantiro::mastering
