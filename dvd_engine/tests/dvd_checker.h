#pragma once
// Checks of a written VIDEO_TS folder by the real DVD readers: libdvdread for
// the information files and their addresses, libdvdnav for playing the disc
// as a player would.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ostrevane_test {

namespace fs = std::filesystem;

// Everything libdvdread finds wrong, as readable lines; empty when the folder
// opens, every information file reads without a failed value check, every
// cell's sectors equal its cell address entry, its first and last VOBU start
// in the VOBU address map, and the title search table places every title set
// where the files on disk put it (unless checkPlacement is false: other
// authoring programs may leave room between title sets).
std::vector<std::string> CheckDiscStructure(const fs::path& videoTs, bool checkPlacement = true);

struct PlayTrace {
  // One line per cell change: "fp", "vmgm", "vtsm" or "title 1 part 3".
  std::vector<std::string> cells;
  // Blocks read while each title played (title number to count).
  std::map<int, uint64_t> titleBlocks;
  // Blocks read before the first title started.
  uint64_t blocksBeforeTitle = 0;
  // Button count of the highlight of the first still menu, -1 when none came.
  int firstMenuButtons = -1;
  std::string error;
};

// Plays from first play. At the k-th still frame of a menu, activates button
// presses[k] (1-based); at a menu still with no press left it stops there.
// Other stills are skipped. Ends at a stop, after maxTitles titles have begun
// and ended, or when the budget of events is spent.
PlayTrace PlayDisc(const fs::path& videoTs, const std::vector<int>& presses, int maxTitles, uint64_t eventBudget);

// The total sectors of the title VOBs of title set n (VTS_nn_1.VOB onwards).
uint64_t TitleVobSectors(const fs::path& videoTs, int titleSet);

}  // namespace ostrevane_test
