#pragma once
// The title-set information (VTSI) of one title set with one title and one
// PGC, composed in memory from its VOB sets and program chains.

#include <cstdint>
#include <vector>

#include "ifo_tables.h"

namespace ostrevane {

struct VtsiInputs {
  int chapterCount = 1;
  const VobSetLayout* menu = nullptr;  // null: the title set has no menu
  const VobSetLayout* movie = nullptr;
  std::vector<uint8_t> titlePgc;
  std::vector<uint8_t> menuPgc;  // the menu's PGC, or the placeholder jumping to the title
};

// Fills image (a multiple of 2048 bytes). Reports 10 to 90 as the tables are
// filled; 0, 1 when a report asked to stop, or -3.
int32_t ComposeVtsi(const VtsiInputs& in, std::vector<uint8_t>& image, const StepReport& report);

}  // namespace ostrevane
