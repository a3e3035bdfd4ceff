/*
 * Computes table sizes and fills the tables at addresses the caller provides. A size function and
 * its fill function go together: the caller reserves the size, places the table by sector, then
 * fills it, and the fill stores size - 1 as the last byte. Bytes no field covers, such as byte 3
 * of a cell entry, keep what the buffer held, so zeros must come from the caller.
 */
#include "ifo_tables.h"

#include <cstring>

#include "field_encoders.h"
#include "ifo_fields.h"

namespace ostrevane {

using namespace ifo;

// Answers the old end, then moves it on by whole sectors: a first table of 3000 bytes starts at 0
// and takes 2 sectors, so the next starts at 2.
uint32_t TableLayout::Place(size_t bytes) {
  const uint32_t at = m_sectors;
  m_sectors += static_cast<uint32_t>(SectorRoundUp(bytes) / kSectorSize);
  return at;
}

size_t CellAddressTableSize(const VobSetLayout& set) {
  return table::kHeaderSize + cell_entry::kSize * set.cells.size();
}

size_t VobuAddressMapSize(const VobSetLayout& set) {
  return vobu_map::kHeaderSize + vobu_map::kEntrySize * set.vobuStarts.size();
}

size_t PgcTableSize(const std::vector<uint8_t>& pgc) { return table::kHeaderSize + pgc_pointer::kSize + pgc.size(); }

// The headers nest: a PGC of 200 bytes makes a PGC table of 8 + 8 + 200 = 216 and a unit table of
// 8 + 8 + 216 = 232.
size_t MenuPgcUnitTableSize(const std::vector<uint8_t>& pgc) {
  return table::kHeaderSize + language_unit::kSize + PgcTableSize(pgc);
}

// The count field holds partCount, not the number of cells, which follows from the last byte
// instead: 3 cells take 8 + 36 = 44 bytes, so 43 is stored.
void FillCellAddressTable(uint8_t* at, const VobSetLayout& set) {
  Put(at, table::kEntryCount, set.partCount);
  Put(at, table::kLastByte, static_cast<uint32_t>(CellAddressTableSize(set) - 1));
  uint8_t* entry = at + table::kHeaderSize;
  for (const CellAddress& cell : set.cells) {
    Put(entry, cell_entry::kVobId, cell.vobId);
    Put(entry, cell_entry::kCellId, cell.cellId);
    Put(entry, cell_entry::kFirstSector, cell.firstSector);
    Put(entry, cell_entry::kLastSector, cell.lastSector);
    entry += cell_entry::kSize;
  }
}

// No count is stored; 10 starts give a last byte of 43, and (43 + 1 - 4) / 4 leads back to 10.
void FillVobuAddressMap(uint8_t* at, const VobSetLayout& set) {
  Put(at, vobu_map::kLastByte, static_cast<uint32_t>(VobuAddressMapSize(set) - 1));
  uint8_t* entry = at + vobu_map::kHeaderSize;
  for (const uint32_t start : set.vobuStarts) {
    WriteBE32(entry, start);
    entry += vobu_map::kEntrySize;
  }
}

void FillPgcTable(uint8_t* at, uint32_t category, const std::vector<uint8_t>& pgc) {
  Put(at, table::kEntryCount, 1);
  Put(at, table::kLastByte, static_cast<uint32_t>(PgcTableSize(pgc) - 1));
  uint8_t* pointer = at + table::kHeaderSize;
  const size_t pgcOffset = table::kHeaderSize + pgc_pointer::kSize;
  Put(pointer, pgc_pointer::kCategory, category);
  // Counted from this table's own start, so 16 holds whether the table stands alone or inside a
  // language unit.
  Put(pointer, pgc_pointer::kPgcOffset, static_cast<uint32_t>(pgcOffset));
  std::memcpy(at + pgcOffset, pgc.data(), pgc.size());
}

void FillMenuPgcUnitTable(uint8_t* at, uint32_t category, const std::vector<uint8_t>& pgc) {
  Put(at, table::kEntryCount, 1);
  Put(at, table::kLastByte, static_cast<uint32_t>(MenuPgcUnitTableSize(pgc) - 1));
  // One language unit for no particular language, with a root menu.
  uint8_t* unit = at + table::kHeaderSize;
  const size_t unitOffset = table::kHeaderSize + language_unit::kSize;
  Put(unit, language_unit::kLanguageCode, 0xFFFF);
  Put(unit, language_unit::kMenuExistence, 0x80);
  Put(unit, language_unit::kUnitOffset, static_cast<uint32_t>(unitOffset));
  FillPgcTable(at + unitOffset, category, pgc);
}

// Without a menu the video and audio fields are not touched.
void FillMenuAttributes(uint8_t* matStart, const VobSetLayout* menu, uint16_t subpictureStreams) {
  if (menu != nullptr) {
    EncodeVideoAttributes(&menu->video, At(matStart, mat::kMenuVideoAttributes));
    Put(matStart, mat::kMenuAudioCount, static_cast<uint32_t>(menu->audioCount));
    if (menu->audioCount > 0) {
      EncodeAudioAttributes(&menu->audio[0], At(matStart, mat::kMenuAudioAttributes));
    }
  }
  Put(matStart, mat::kMenuSubpictureCount, subpictureStreams);
}

}  // namespace ostrevane
