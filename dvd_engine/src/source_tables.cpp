/*
 * Converts a source into what the information tables take: LayoutOf flattens its cells into
 * address lists, and BuildSourcePgc copies out the image a CPgcBlock builds. Both read output
 * sectors, so the VOB must have been written first.
 */
#include "source_tables.h"

#include "program_chain.h"
#include "vob_source.h"

namespace ostrevane {

VobSetLayout LayoutOf(const CVobSource& source) {
  VobSetLayout set;
  set.sectors = static_cast<uint32_t>(source.fileSize / kSectorSize);
  set.partCount = static_cast<uint16_t>(source.partCount);
  for (const CellInfo& cell : source.cells) {
    // Such a cell has no first or last sector to give, and front() and back() need at least one
    // VOBU.
    if (cell.vobus.empty()) {
      continue;
    }
    CellAddress address;
    address.vobId = static_cast<uint16_t>(cell.partIndex + 1);
    address.cellId = static_cast<uint8_t>(cell.cellInPart + 1);
    address.firstSector = static_cast<uint32_t>(cell.vobus.front().outNavLbn);
    address.lastSector = static_cast<uint32_t>(cell.vobus.back().outLastLbn);
    set.cells.push_back(address);
    for (const VobuInfo& vobu : cell.vobus) {
      set.vobuStarts.push_back(static_cast<uint32_t>(vobu.outNavLbn));
    }
  }
  set.video = source.video;
  set.audioCount = source.audioStreamCount;
  set.audio = source.audioStreams;
  return set;
}

int32_t BuildSourcePgc(std::vector<uint8_t>& pgc, const CVobSource* source, int kind, int titleNumber,
                       int titleCount, const MenuPalette* palette, int noMainMenu, int autoNext) {
  CPgcBlock block;
  const int cellCount = source ? static_cast<int>(source->cells.size()) : 0;
  const int32_t built = block.BuildPgc(cellCount, source ? source->cells.data() : nullptr, source, kind,
                                       titleNumber, titleCount, palette, noMainMenu, autoNext);
  // On an error pgc keeps its earlier contents. The copy below is needed because block and its
  // bytes end with this function.
  if (built != 0) {
    return built;
  }
  pgc.assign(block.Data(), block.Data() + block.Size());
  return 0;
}

}  // namespace ostrevane
