#pragma once
// What the information files take from a written source: its VOB set layout
// (cell and VOBU addresses, attributes) and its program chain. Every address
// is the position the VOB writer wrote it to, so the cell playback, cell
// address and VOBU map entries of a cell always agree.

#include <cstdint>
#include <vector>

#include "colors.h"
#include "ifo_tables.h"

namespace ostrevane {

class CVobSource;

VobSetLayout LayoutOf(const CVobSource& source);

// The PGC of a kind over a source's cells (source may be null: no cells, no
// programs), as the bytes an information table takes. 0 or BuildPgc's error.
int32_t BuildSourcePgc(std::vector<uint8_t>& pgc, const CVobSource* source, int kind, int titleNumber,
                       int titleCount, const MenuPalette* palette, int noMainMenu, int autoNext);

}  // namespace ostrevane
