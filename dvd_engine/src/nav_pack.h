#pragma once
// Rewriting a VOBU's navigation pack for its place in the output: the PCI
// packet (times, highlight information of a menu's buttons) and the DSI packet
// (addresses, cell identity, VOBU search information).

#include <cstdint>
#include <vector>

#include "vob_source.h"

namespace ostrevane {

// Byte offsets within the 2048-byte navigation pack.
inline constexpr int kPciOffset = 45;
inline constexpr int kHliOffset = 141;
inline constexpr int kDsiOffset = 1031;
inline constexpr int kVobuSriOffset = 1265;
inline constexpr int kVobuSriSize = 168;

// The half-second table of a cell: slot s holds the latest VOBU (index in the
// cell) whose start is at most s x 0.5 s after the cell's start, -1 for none;
// slot 0 is VOBU 0. (duration + 0.49999) x 2 + 1 slots.
std::vector<int32_t> BuildHalfSecondTable(const CellInfo& cell);

// The slots the forward search may use: 2 x (duration - 0.4) + 1, truncated.
int32_t UsableHalfSecondLength(const CellInfo& cell);

// A VOBU's slot: 2 x its start after the cell's start, truncated; -1 when
// either has no time.
int32_t HalfSecondSlot(const CellInfo& cell, int32_t vobuIndex);

// The 42 entries of VOBU_SRI. The VOBUs' sectors must already be output positions.
int32_t FillVobuSearchInfo(uint8_t* sri, const std::vector<int32_t>& table, int32_t usableLength, int32_t slot,
                           int32_t vobuIndex, const CellInfo& cell);

struct MenuHighlight {
  int32_t buttonCount = 0;
  const CDVDMenuButton* buttons = nullptr;
  const BtnClrSchemes* schemes = nullptr;
  ButtonCommandEncoder encodeButtonCommand = nullptr;  // null leaves the commands zero (no operation)
};

// Rewrites the pack in place; every byte it does not name keeps the source's value.
int32_t FillNavPack(int32_t partIndex, int32_t outputLbn, uint8_t* pack, const CVobSource& source,
                    int32_t cellIndex, int32_t vobuIndex, const std::vector<int32_t>& halfSecondTable,
                    bool isMenu, const MenuHighlight& highlight);
// The same for a VOBU of a cell whose VOBUs are all placed and whose duration
// is set, before the analysis has ended; videoStandard as in VideoInfo.
int32_t FillNavPack(int32_t partIndex, int32_t outputLbn, uint8_t* pack, const CellInfo& cell, int32_t videoStandard,
                    int32_t vobuIndex, const std::vector<int32_t>& halfSecondTable, bool isMenu,
                    const MenuHighlight& highlight);

}  // namespace ostrevane
