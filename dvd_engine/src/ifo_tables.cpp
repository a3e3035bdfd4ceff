#include "ifo_tables.h"

#include <cstring>

#include "field_encoders.h"

namespace ostrevane {

uint32_t TableLayout::Place(size_t bytes) {
  const uint32_t at = m_sectors;
  m_sectors += static_cast<uint32_t>(SectorRoundUp(bytes) / kSectorSize);
  return at;
}

size_t CellAddressTableSize(const VobSetLayout& set) { return 8 + 12 * set.cells.size(); }

size_t VobuAddressMapSize(const VobSetLayout& set) { return 4 + 4 * set.vobuStarts.size(); }

size_t PgcTableSize(const std::vector<uint8_t>& pgc) { return 16 + pgc.size(); }

size_t MenuPgcUnitTableSize(const std::vector<uint8_t>& pgc) { return 32 + pgc.size(); }

void FillCellAddressTable(uint8_t* at, const VobSetLayout& set) {
  WriteBE16(at, set.partCount);
  WriteBE32(at + 4, static_cast<uint32_t>(CellAddressTableSize(set) - 1));
  uint8_t* entry = at + 8;
  for (const CellAddress& cell : set.cells) {
    WriteBE16(entry, cell.vobId);
    entry[2] = cell.cellId;
    WriteBE32(entry + 4, cell.firstSector);
    WriteBE32(entry + 8, cell.lastSector);
    entry += 12;
  }
}

void FillVobuAddressMap(uint8_t* at, const VobSetLayout& set) {
  WriteBE32(at, static_cast<uint32_t>(VobuAddressMapSize(set) - 1));
  uint8_t* entry = at + 4;
  for (const uint32_t start : set.vobuStarts) {
    WriteBE32(entry, start);
    entry += 4;
  }
}

void FillPgcTable(uint8_t* at, uint32_t category, const std::vector<uint8_t>& pgc) {
  WriteBE16(at, 1);
  WriteBE32(at + 4, static_cast<uint32_t>(PgcTableSize(pgc) - 1));
  WriteBE32(at + 8, category);
  WriteBE32(at + 12, 16);
  std::memcpy(at + 16, pgc.data(), pgc.size());
}

void FillMenuPgcUnitTable(uint8_t* at, uint32_t category, const std::vector<uint8_t>& pgc) {
  WriteBE16(at, 1);
  WriteBE32(at + 4, static_cast<uint32_t>(MenuPgcUnitTableSize(pgc) - 1));
  // Language unit search pointer: no particular language, root menu present.
  WriteBE16(at + 8, 0xFFFF);
  at[11] = 0x80;
  WriteBE32(at + 12, 16);
  // The language unit: one PGC.
  FillPgcTable(at + 16, category, pgc);
}

void FillMenuAttributes(uint8_t* mat, const VobSetLayout* menu, uint16_t subpictureStreams) {
  if (menu != nullptr) {
    EncodeVideoAttributes(&menu->video, mat + 256);
    WriteBE16(mat + 258, static_cast<uint32_t>(menu->audioCount));
    if (menu->audioCount > 0) {
      EncodeAudioAttributes(&menu->audio[0], mat + 260);
    }
  }
  WriteBE16(mat + 340, subpictureStreams);
}

}  // namespace ostrevane
