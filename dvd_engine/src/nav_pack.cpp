/*
 * Rewrites one navigation pack at a time so that its addresses, times and search offsets fit the
 * output. FillNavPack clears and writes the PCI, then the DSI, and ends with FillVobuSearchInfo,
 * which reads the table that BuildHalfSecondTable made for the same cell. The cell's sectors must
 * be final and its duration set beforehand, because the offsets are differences of sectors and the
 * usable search range comes from the duration.
 */
#include "nav_pack.h"

#include <cstring>

#include "field_encoders.h"

namespace ostrevane {
namespace {

constexpr uint32_t kTicksPerHalfSecond = 45000;
constexpr double kLastVobuLength = 0.4;
constexpr double kSlack = 1e-6;  // keeps 2 x 10.5 from truncating to 20

constexpr uint32_t kHasVideo = 0x80000000;
constexpr uint32_t kNoVideoVobu = 0xBFFFFFFF;
constexpr uint32_t kNoVobu = 0x3FFFFFFF;

const VobuInfo& Vobu(const CellInfo& cell, int32_t index) { return cell.vobus[static_cast<size_t>(index)]; }

bool HasTime(const VobuInfo& vobu) { return vobu.StartTime() >= 0.0; }

// 90 kHz ticks from the cell's first VOBU to this one; -1 when either lacks a
// time or this one starts earlier.
int64_t TicksAfterCellStart(const CellInfo& cell, int32_t vobuIndex) {
  const VobuInfo& first = cell.vobus.front();
  const VobuInfo& vobu = Vobu(cell, vobuIndex);
  if (!HasTime(first) || !HasTime(vobu) || vobu.startTicks < first.startTicks) {
    return -1;
  }
  return vobu.startTicks - first.startTicks;
}

// Sectors from one navigation pack to a later one. A negative distance would wrap into the flag
// bits, so the target must not precede the start.
uint32_t Offset(const CellInfo& cell, int32_t from, int32_t to) {
  return static_cast<uint32_t>(Vobu(cell, to).navSector - Vobu(cell, from).navSector);
}

void PutTicks(uint8_t* out, double seconds) {
  if (SecondsToTicks90k(out, seconds) != 0) {
    WriteBE32(out, 0);
  }
}

// Colour and contrast of the four pixel values, emphasis 2 first.
void PutColorContrast(uint8_t* out, const ColorScheme& scheme) {
  // Each byte holds two 4-bit entries, the higher index first: colour indices 0, 1, 2, 3 in order
  // are stored as 0x32, 0x10.
  out[0] = static_cast<uint8_t>(((scheme.ColorIndex[3] & 15) << 4) | (scheme.ColorIndex[2] & 15));
  out[1] = static_cast<uint8_t>(((scheme.ColorIndex[1] & 15) << 4) | (scheme.ColorIndex[0] & 15));
  out[2] = static_cast<uint8_t>(((scheme.Contrast[3] & 15) << 4) | (scheme.Contrast[2] & 15));
  out[3] = static_cast<uint8_t>(((scheme.Contrast[1] & 15) << 4) | (scheme.Contrast[0] & 15));
}

void FillHighlight(uint8_t* pack, const VobuInfo& vobu, int32_t vobuIndex, const MenuHighlight& highlight) {
  uint8_t* hli = pack + kHliOffset;
  // With at most 32 buttons the 18-byte records end at pack offset 141 + 46 + 576 = 763, still
  // within the PCI.
  const int32_t count = highlight.buttonCount > kMaxButtons ? kMaxButtons : highlight.buttonCount;
  WriteBE16(hli + 0, vobuIndex == 0 ? 1 : 2);
  WriteBE32(hli + 2, vobu.StartPts());
  WriteBE32(hli + 6, 0xFFFFFFFF);
  WriteBE32(hli + 10, 0xFFFFFFFF);
  WriteBE16(hli + 14, 0x1000);
  hli[16] = 0;
  hli[17] = static_cast<uint8_t>(count);
  hli[18] = static_cast<uint8_t>(count);
  hli[19] = 0;
  hli[20] = 0;
  hli[21] = 0;
  // Three identical groups of eight bytes fill offsets 22 to 45, right up to the first button
  // record at 46.
  for (int group = 0; group < 3; ++group) {
    uint8_t* coli = hli + 22 + 8 * group;
    PutColorContrast(coli, highlight.schemes->Selected);
    PutColorContrast(coli + 4, highlight.schemes->Activated);
  }
  for (int32_t k = 1; k <= count; ++k) {
    const CDVDMenuButton& button = highlight.buttons[k - 1];
    uint8_t* btn = hli + 46 + 18 * (k - 1);
    // The coordinates are split across byte borders: left 100 and right 620 become 0x46, 0x42,
    // 0x6C.
    btn[0] = static_cast<uint8_t>(0x40 + (button.left >> 4));
    btn[1] = static_cast<uint8_t>(((button.left & 15) << 4) + (button.right >> 8));
    btn[2] = static_cast<uint8_t>(button.right & 0xFF);
    btn[3] = static_cast<uint8_t>(button.top >> 4);
    btn[4] = static_cast<uint8_t>(((button.top & 15) << 4) + (button.bottom >> 8));
    btn[5] = static_cast<uint8_t>(button.bottom & 0xFF);
    // The buttons form a ring in list order: of three, button 1 leads up to 3 and button 3 leads
    // down to 1. A single button points to itself.
    const auto up = static_cast<uint8_t>(k == 1 ? count : k - 1);
    const auto down = static_cast<uint8_t>(k == count ? 1 : k + 1);
    btn[6] = up;
    btn[7] = down;
    btn[8] = up;
    btn[9] = down;
    if (highlight.encodeButtonCommand) {
      highlight.encodeButtonCommand(btn + 10, button.action, button.actionValue);
    }
  }
}

}  // namespace

std::vector<int32_t> BuildHalfSecondTable(const CellInfo& cell) {
  if (cell.vobus.empty()) {
    return {};
  }
  // A cell of 10.5 s gives 22.99998, so 22 slots, 0 to 21. The minimum of one keeps the write to
  // slot 0 valid.
  const double wanted = (cell.duration + 0.49999) * 2 + 1;
  const auto size = wanted < 1.0 ? size_t{1} : static_cast<size_t>(wanted);
  std::vector<int32_t> table(size, -1);
  table[0] = 0;
  int32_t latest = 0;
  int32_t next = 1;
  // One pass serves all slots, as next never moves back. A VOBU beyond the limit waits for a later
  // slot, and one without a usable time is passed over. Starts at 0, 0.4, 0.9 and 1.6 s give slots
  // 0 to 4 the values 0, 1, 2, 2, 3.
  for (size_t s = 1; s < size; ++s) {
    const int64_t limit = int64_t(s) * kTicksPerHalfSecond;
    for (; next < cell.VobuCount(); ++next) {
      const int64_t after = TicksAfterCellStart(cell, next);
      if (after > limit) {
        break;
      }
      if (after >= 0) {
        latest = next;
      }
    }
    table[s] = latest;
  }
  return table;
}

int32_t UsableHalfSecondLength(const CellInfo& cell) {
  // 10.5 s gives 21.2, so slots 0 to 20 are usable; 0.3 s gives 0, which turns the forward search
  // off.
  return static_cast<int32_t>(2 * (cell.duration - kLastVobuLength) + 1 + kSlack);
}

int32_t HalfSecondSlot(const CellInfo& cell, int32_t vobuIndex) {
  const int64_t after = TicksAfterCellStart(cell, vobuIndex);
  // A start 1.4 s into the cell is 126000 ticks, which falls in slot 2.
  return after < 0 ? -1 : static_cast<int32_t>(after / kTicksPerHalfSecond);
}

int32_t FillVobuSearchInfo(uint8_t* sri, const std::vector<int32_t>& table, int32_t usableLength, int32_t slot,
                           int32_t vobuIndex, const CellInfo& cell) {
  const int32_t count = cell.VobuCount();

  uint32_t nextVideo = kNoVideoVobu;
  for (int32_t v = vobuIndex + 1; v < count; ++v) {
    if (Vobu(cell, v).hasVideo) {
      nextVideo = Offset(cell, vobuIndex, v) | kHasVideo;
      break;
    }
  }
  WriteBE32(sri + 0, nextVideo);

  // Forward 240, 120, 60, 20, then 15 down to 1 half-seconds.
  static constexpr int kForward[19] = {240, 120, 60, 20, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  const bool searchable = !table.empty() && usableLength >= 1 && slot >= 0;
  // From slot 10 with 21 usable slots, the steps 10 down to 1 get an offset and the longer ones
  // keep kNoVobu, since slot 20 is the last allowed.
  for (int i = 0; i < 19; ++i) {
    uint32_t value = kNoVobu;
    const int64_t target = int64_t{slot} + kForward[i];
    if (searchable && target < usableLength && target < static_cast<int64_t>(table.size())) {
      const int32_t v = table[static_cast<size_t>(target)];
      if (v >= 0 && v < count) {
        value = Offset(cell, vobuIndex, v) | kHasVideo;
      }
    }
    WriteBE32(sri + 4 + 4 * i, value);
  }

  // Unlike the entry at 0, this one takes the direct neighbour even without video and lets the
  // flag tell the difference.
  uint32_t next = kNoVobu;
  if (vobuIndex + 1 < count) {
    next = Offset(cell, vobuIndex, vobuIndex + 1) | (Vobu(cell, vobuIndex + 1).hasVideo ? kHasVideo : 0);
  }
  WriteBE32(sri + 80, next);
  // The entries from 84 to 164 receive only the markers for no target, which completes the 168
  // bytes.
  for (int offset = 84; offset <= 160; offset += 4) {
    WriteBE32(sri + offset, kNoVobu);
  }
  WriteBE32(sri + 164, kNoVideoVobu);
  return 0;
}

int32_t FillNavPack(int32_t partIndex, int32_t outputLbn, uint8_t* pack, const CVobSource& source,
                    int32_t cellIndex, int32_t vobuIndex, const std::vector<int32_t>& halfSecondTable,
                    bool isMenu, const MenuHighlight& highlight) {
  return FillNavPack(partIndex, outputLbn, pack, source.cells[static_cast<size_t>(cellIndex)], source.video.standard,
                     vobuIndex, halfSecondTable, isMenu, highlight);
}

int32_t FillNavPack(int32_t partIndex, int32_t outputLbn, uint8_t* pack, const CellInfo& cell, int32_t videoStandard,
                    int32_t vobuIndex, const std::vector<int32_t>& halfSecondTable, bool isMenu,
                    const MenuHighlight& highlight) {
  const VobuInfo& vobu = Vobu(cell, vobuIndex);
  const VobuInfo& first = cell.vobus.front();

  // System header buffer bounds, where the stream entries sit in the DVD order.
  if (pack[26] == 0xB9) {
    pack[28] = 0xE8;
  }
  if (pack[32] == 0xBD) {
    WriteBE16(pack + 33, 0xE03A);
  }

  // PCI
  std::memset(pack + kPciOffset, 0, 1024 - kPciOffset);
  WriteBE32(pack + 45, static_cast<uint32_t>(outputLbn));
  WriteBE32(pack + 57, vobu.StartPts());
  // The end is the next VOBU's start; the last VOBU, or one followed by an untimed VOBU, is taken
  // to last 0.4 s.
  if (vobuIndex + 1 < cell.VobuCount() && Vobu(cell, vobuIndex + 1).StartTime() > -0.1) {
    WriteBE32(pack + 61, Vobu(cell, vobuIndex + 1).StartPts());
  } else {
    const double end = vobu.StartTime() + kLastVobuLength;
    // A negative end means that this VOBU has no start time, so a fixed 9000 ticks, 0.1 s, is
    // stored.
    if (end < 0) {
      WriteBE32(pack + 61, 9000);
    } else {
      PutTicks(pack + 61, end);
    }
  }
  // Only the cell's last VOBU with video gets this end time; in the others the field stays zero.
  if (vobuIndex == cell.lastVideoVobu && cell.duration > -0.1) {
    PutTicks(pack + 65, first.StartTime() + cell.duration);
  }
  // On the unwrapped time line, so a cell running across the stream's clock wrap keeps counting.
  const double elapsed = vobu.StartTime() > first.StartTime() ? vobu.StartTime() - first.StartTime() : 0.0;
  // Encoded once and copied into both packets, so their elapsed times agree; a failed encoding
  // counts as zero.
  uint8_t eltm[4] = {};
  if (EncodeBcdTime(elapsed, videoStandard == kPal ? kFrames25 : kFrames30, eltm) != 0) {
    std::memset(eltm, 0, sizeof eltm);
  }
  std::memcpy(pack + 69, eltm, 4);
  if (isMenu && highlight.buttonCount > 0 && highlight.buttons && highlight.schemes) {
    FillHighlight(pack, vobu, vobuIndex, highlight);
  }

  // DSI
  pack[1030] = 0x01;
  std::memset(pack + kDsiOffset, 0, 1577 - kDsiOffset);
  uint8_t scr[4] = {};
  ScrFieldToU32(pack, scr);
  std::memcpy(pack + 1031, scr, 4);
  WriteBE32(pack + 1035, static_cast<uint32_t>(outputLbn));
  WriteBE32(pack + 1039, static_cast<uint32_t>(vobu.lastSector - vobu.navSector));
  // Without video the field is 0 and lastVideoSector is not consulted.
  WriteBE32(pack + 1043, vobu.hasVideo ? static_cast<uint32_t>(vobu.lastVideoSector - vobu.navSector) : 0);
  WriteBE16(pack + 1055, static_cast<uint32_t>(partIndex + 1));
  pack[1058] = static_cast<uint8_t>(cell.cellInPart + 1);
  std::memcpy(pack + 1059, eltm, 4);
  // The search information ends at 1265 + 168 = 1433, inside the range cleared above, so this call
  // must follow the clearing.
  FillVobuSearchInfo(pack + kVobuSriOffset, halfSecondTable, UsableHalfSecondLength(cell),
                     HalfSecondSlot(cell, vobuIndex), vobuIndex, cell);
  return 0;
}

}  // namespace ostrevane
