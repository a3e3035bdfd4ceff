#pragma once
// The tables of the DVD-Video information files, written over plain inputs:
// what the VOB writer wrote (cell and VOBU addresses, attributes) and the
// finished program chains. All fields big-endian, as the format requires.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "stream_info.h"

namespace ostrevane {

// One cell of a VOB set: its VOB and cell IDs and the first and last sector,
// counted from the first sector of the VOB set.
struct CellAddress {
  uint16_t vobId = 1;
  uint8_t cellId = 1;
  uint32_t firstSector = 0;
  uint32_t lastSector = 0;
};

// A VOB set (a menu VOB, or a movie's part files) as it was written.
struct VobSetLayout {
  uint32_t sectors = 0;  // the length of the whole set
  uint16_t partCount = 1;
  std::vector<CellAddress> cells;
  std::vector<uint32_t> vobuStarts;  // the first sector of every VOBU, in play order
  VideoInfo video;
  int audioCount = 0;
  std::array<AudioStreamInfo, 8> audio;
};

// Places tables one after another, each on a sector boundary.
class TableLayout {
 public:
  // The sector the table of this size starts at.
  uint32_t Place(size_t bytes);
  uint32_t Sectors() const { return m_sectors; }

 private:
  uint32_t m_sectors = 0;
};

// A step's progress report inside a writer: non-zero asks to stop.
using StepReport = std::function<int(double percent)>;

// Sizes of the tables before rounding.
size_t CellAddressTableSize(const VobSetLayout& set);
size_t VobuAddressMapSize(const VobSetLayout& set);
size_t PgcTableSize(const std::vector<uint8_t>& pgc);
size_t MenuPgcUnitTableSize(const std::vector<uint8_t>& pgc);

// C_ADT: the VOB count, then one entry per cell.
void FillCellAddressTable(uint8_t* at, const VobSetLayout& set);
// VOBU_ADMAP: the first sector of every VOBU.
void FillVobuAddressMap(uint8_t* at, const VobSetLayout& set);
// PGCIT with one PGC of the given category.
void FillPgcTable(uint8_t* at, uint32_t category, const std::vector<uint8_t>& pgc);
// PGCI_UT with one language unit holding one PGC of the given category.
void FillMenuPgcUnitTable(uint8_t* at, uint32_t category, const std::vector<uint8_t>& pgc);

// The menu attributes of an information file's management table (video,
// audio, subpicture count); a missing menu leaves them zero apart from the
// subpicture count.
void FillMenuAttributes(uint8_t* matStart, const VobSetLayout* menu, uint16_t subpictureStreams);

inline constexpr uint32_t kCategoryTitleEntry = 0x81000000;     // entry PGC of title 1
inline constexpr uint32_t kCategoryVmgMenuEntry = 0x82000000;   // entry PGC, title menu
inline constexpr uint32_t kCategoryRootMenuEntry = 0x83000000;  // entry PGC, root menu

}  // namespace ostrevane
