#pragma once
// Program chains (PGC) as the DVD-Video standard lays them out: PGC_GI, the
// command table, the program map, the cell playback and the cell position
// tables. The IFO writers size their tables with CalcPgcSize and copy the
// built image into place.

#include <cstdint>
#include <span>
#include <vector>

#include "colors.h"
#include "nav_commands.h"

namespace ostrevane {

inline constexpr int kMaxPgcCells = 99;
inline constexpr int kMaxPgcPrograms = 99;
inline constexpr int kPgcGiSize = 236;

struct CellInfo;
class CVobSource;

// What a PGC needs of one cell of an analysed source, its sectors being the
// output positions after the VOB was written, counted from the start of the
// VOB set.
struct PgcCell {
  double duration = 0.0;        // seconds
  uint32_t firstVobuStart = 0;  // navigation pack of the cell's first VOBU
  uint32_t lastVobuStart = 0;   // navigation pack of its last VOBU
  uint32_t lastVobuEnd = 0;     // last sector of its last VOBU
  int32_t partIndex = 0;        // which part file holds the cell
  int32_t cellInPart = 0;       // 0 for the cell that starts the part
};

// What a PGC needs of the analysed source as a whole.
struct PgcSource {
  std::span<const int32_t> chapterCells;  // per chapter, the index of the cell it begins
  int videoStandard = 0;                  // PAL plays with 25-frame times, anything else 30
};

// The PGC's size for a program count, cell count, kind and title count;
// -1006 when the program count is above 99.
int32_t CalcPgcSize(int programCount, int cellCount, int kind, int titleCount);

class CPgcBlock {
 public:
  // Builds the PGC of a kind (PgcKind). titleNumber is 1-based (1 for the
  // video manager's PGCs); palette may be null (every colour 00 10 80 80);
  // source may be null (no programs). 0; -2021 for more than 99 cells; -3
  // without memory; or the command encoder's error. The earlier image is gone
  // in every case.
  int32_t BuildPgc(std::span<const PgcCell> cells, const PgcSource* source, int kind, int titleNumber,
                   int titleCount, const MenuPalette* palette, int noMainMenu, int autoNext);
  // The same from the cells of a source after its VOB was written (their
  // VOBUs' output addresses) and from the source's chapters and standard;
  // cells and source may be null.
  int32_t BuildPgc(int cellCount, const CellInfo* cells, const CVobSource* source, int kind, int titleNumber,
                   int titleCount, const MenuPalette* palette, int noMainMenu, int autoNext);

  const uint8_t* Data() const { return m_data.data(); }
  size_t Size() const { return m_data.size(); }

 private:
  std::vector<uint8_t> m_data;
};

}  // namespace ostrevane
