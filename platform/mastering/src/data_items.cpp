#include "data_items.h"

#include <algorithm>

namespace vantiro::mastering {

std::vector<Extent> splitExtents(const std::vector<Extent>& extents, std::uint64_t maxPiece) {
  std::vector<Extent> out;
  for (const Extent& e : extents) {
    std::uint64_t lba = e.lba, left = e.length;
    do {
      const std::uint64_t piece = std::min(left, maxPiece);
      out.push_back({lba, piece});
      lba += piece / kBlockSize;
      left -= piece;
    } while (left > 0);
  }
  return out;
}

}  // namespace vantiro::mastering
