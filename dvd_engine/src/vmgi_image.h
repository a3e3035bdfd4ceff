#pragma once
// The video-manager information (VMGI) of the disc, composed in memory from
// the title sets' information, the main menu's VOB set and the program chains.

#include <cstdint>
#include <vector>

#include "ifo_tables.h"

namespace ostrevane {

struct TitleSetEntry {
  int chapterCount = 1;
  uint32_t sectors = 0;  // the whole title set: both information files and its VOBs
  const uint8_t* attributes = nullptr;  // 768 bytes from offset 256 of its VTSI_MAT
};

struct VmgiInputs {
  std::vector<TitleSetEntry> titleSets;
  const VobSetLayout* mainMenu = nullptr;  // null: the disc has no main menu
  std::vector<uint8_t> firstPlayPgc;
  std::vector<uint8_t> menuPgc;
};

// Fills image (a multiple of 2048 bytes); reports 10, 50 and 90. 0, 1 when a
// report asked to stop, or -3.
int32_t ComposeVmgi(const VmgiInputs& in, std::vector<uint8_t>& image, const StepReport& report);

}  // namespace ostrevane
