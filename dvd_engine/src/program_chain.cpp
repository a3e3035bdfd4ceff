/*
 * Encodes one program chain as a byte image whose tables follow the general information block
 * directly. The overload taking a CVobSource only reduces cells and chapters to PgcCell and
 * PgcSource, then hands over to the span overload, which does the encoding. Allocation and offsets
 * both rest on CommandTableSize and ProgramMapSize, so a change to a table's length belongs in
 * those helpers. The image grows in a local vector and moves into m_data only after the last
 * encoder has succeeded, so a failed build leaves the block empty.
 */
#include "program_chain.h"

#include <algorithm>
#include <new>
#include <utility>

#include "field_encoders.h"
#include "ostrevane/error_codes.h"
#include "stream_info.h"
#include "vob_source.h"

namespace ostrevane {
namespace {

constexpr int kCommandTableHeader = 8;
constexpr int kCellPlaybackSize = 24;
constexpr int kCellPositionSize = 4;

// PGC_GI offsets.
constexpr size_t kProgramCountAt = 2;
constexpr size_t kCellCountAt = 3;
constexpr size_t kPlaybackTimeAt = 4;
constexpr size_t kAudioControlAt = 12;
constexpr size_t kSubpictureControlAt = 28;
constexpr size_t kColorTableAt = 164;
constexpr size_t kCommandTableOffsetAt = 228;
constexpr size_t kProgramMapOffsetAt = 230;
constexpr size_t kCellPlaybackOffsetAt = 232;
constexpr size_t kCellPositionOffsetAt = 234;

constexpr uint8_t kCellCategory = 0x02;
constexpr uint8_t kStillForever = 0xFF;

bool IsMenu(int kind) { return kind == kPgcMainMenu || kind == kPgcTitleMenu; }

// One byte per program, rounded up to an even length: 3 programs take 4 bytes, and so do 4.
// Without cells there is no map, even when programs exist.
int ProgramMapSize(int programCount, int cellCount) {
  return cellCount > 0 ? (programCount + 1) / 2 * 2 : 0;
}

int CommandTableSize(int kind, int titleCount) {
  const PgcCommandCounts counts = GetPgcCommandCounts(kind, titleCount);
  return kCommandTableHeader + kNavCommandSize * (counts.pre + counts.post);
}

}  // namespace

// For 3 programs and 5 cells this gives 236 + 4 + 28 * 5 = 380 bytes plus the command table. The
// cell count is not checked here; BuildPgc refuses more than 99 before it calls.
int32_t CalcPgcSize(int programCount, int cellCount, int kind, int titleCount) {
  if (programCount > kMaxPgcPrograms) {
    return kErrPacksOrPrograms;
  }
  return kPgcGiSize + CommandTableSize(kind, titleCount) + ProgramMapSize(programCount, cellCount) +
         (kCellPlaybackSize + kCellPositionSize) * cellCount;
}

int32_t CPgcBlock::BuildPgc(std::span<const PgcCell> cells, const PgcSource* source, int kind,
                            int titleNumber, int titleCount, const MenuPalette* palette, int noMainMenu,
                            int autoNext) {
  m_data = {};
  if (cells.size() > kMaxPgcCells) {
    return kErrTooManyChapters;
  }
  const int cellCount = static_cast<int>(cells.size());
  // Without a source there may still be cells; the map then has no bytes and its offset equals
  // that of the cell playback table.
  const int programCount = source ? static_cast<int>(source->chapterCells.size()) : 0;
  const int32_t size = CalcPgcSize(programCount, cellCount, kind, titleCount);
  if (size < 0) {
    return size;
  }
  std::vector<uint8_t> pgc;
  try {
    // The zero fill is part of the format: bytes that are not written below, such as the first
    // byte of each colour entry, must read as 0.
    pgc.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  const int frameRate = source && source->videoStandard == kPal ? kFrames25 : kFrames30;
  const bool menu = IsMenu(kind);
  uint8_t* p = pgc.data();

  // PGC_GI
  p[kProgramCountAt] = static_cast<uint8_t>(programCount);
  p[kCellCountAt] = static_cast<uint8_t>(cellCount);
  // Negative durations are left out because the cell entries below write them as 0: 10.0, -0.2 and
  // 5.0 seconds total 15.0, matching the cells.
  double total = 0.0;
  for (const PgcCell& cell : cells) {
    if (cell.duration > 0.0) {
      total += cell.duration;
    }
  }
  int32_t result = EncodeBcdTime(total, frameRate, p + kPlaybackTimeAt);
  if (result != kOk) {
    return result;
  }
  WriteBE16(p + kAudioControlAt, 0x8000);  // audio stream 0 available
  if (menu) {
    WriteBE32(p + kSubpictureControlAt, 0x80000000);  // subpicture stream 0 available
  }
  for (size_t i = 0; i < 16; ++i) {
    uint8_t* entry = p + kColorTableAt + 4 * i;
    const YCrCb color = palette ? (*palette)[i] : YCrCb{0x10, 0x80, 0x80};
    entry[1] = color.y;
    entry[2] = color.cr;
    entry[3] = color.cb;
  }
  const int commandTableSize = CommandTableSize(kind, titleCount);
  const int programMapAt = kPgcGiSize + commandTableSize;
  const int cellPlaybackAt = programMapAt + ProgramMapSize(programCount, cellCount);
  const int cellPositionAt = cellPlaybackAt + kCellPlaybackSize * cellCount;
  // Offsets count from the start of the PGC. The command table is there even without commands, as
  // a bare header, while the other three offsets stay 0 when there are no cells.
  WriteBE16(p + kCommandTableOffsetAt, kPgcGiSize);
  if (cellCount > 0) {
    WriteBE16(p + kProgramMapOffsetAt, static_cast<uint32_t>(programMapAt));
    WriteBE16(p + kCellPlaybackOffsetAt, static_cast<uint32_t>(cellPlaybackAt));
    WriteBE16(p + kCellPositionOffsetAt, static_cast<uint32_t>(cellPositionAt));
  }

  // Command table
  const PgcCommandCounts counts = GetPgcCommandCounts(kind, titleCount);
  uint8_t* table = p + kPgcGiSize;
  WriteBE16(table, static_cast<uint32_t>(counts.pre));
  WriteBE16(table + 2, static_cast<uint32_t>(counts.post));
  WriteBE16(table + 4, 0);
  // The table's end is stored as the offset of its last byte from the table's own start, hence the
  // minus 1: a bare 8-byte header gives 7.
  WriteBE16(table + 6, static_cast<uint32_t>(commandTableSize - 1));
  uint8_t* commands = table + kCommandTableHeader;
  if (counts.pre > 0) {
    // Titles have separate command sets before and after playback. For the other kinds the kind
    // value itself serves as the set number, so the two numberings must stay in step.
    const int preSet = kind == kPgcTitle ? kCmdSetTitlePre : kind;
    result = EncodePgcCommands(preSet, titleNumber, titleCount, commands, noMainMenu, autoNext);
    if (result != kOk) {
      return result;
    }
  }
  if (counts.post > 0) {
    result = EncodePgcCommands(kCmdSetTitlePost, titleNumber, titleCount,
                               commands + static_cast<size_t>(counts.pre) * kNavCommandSize, noMainMenu,
                               autoNext);
    if (result != kOk) {
      return result;
    }
  }

  if (cellCount > 0) {
    for (int i = 0; i < programCount; ++i) {
      // Chapter cells are 0-based and the map holds 1-based cell numbers, so index 4 is stored as
      // 5. A program count above 0 implies a source, which makes the dereference valid.
      p[programMapAt + i] = static_cast<uint8_t>(source->chapterCells[static_cast<size_t>(i)] + 1);
    }
    for (int i = 0; i < cellCount; ++i) {
      const PgcCell& cell = cells[static_cast<size_t>(i)];
      uint8_t* entry = p + cellPlaybackAt + kCellPlaybackSize * i;
      entry[0] = kCellCategory;
      // A still time of 0xFF holds a menu cell on screen without limit; title cells run straight
      // on.
      entry[2] = menu ? kStillForever : 0;
      // A cell measured from a VOBU without a time stamp can come out negative: it plays as 0.
      result = EncodeBcdTime(std::max(cell.duration, 0.0), frameRate, entry + 4);
      if (result != kOk) {
        return result;
      }
      WriteBE32(entry + 8, cell.firstVobuStart);
      WriteBE32(entry + 16, cell.lastVobuStart);
      WriteBE32(entry + 20, cell.lastVobuEnd);
      uint8_t* position = p + cellPositionAt + kCellPositionSize * i;
      // Two bytes of VOB number, a zero byte and the cell number, both 1-based: the first cell of
      // the first part is 00 01 00 01. LayoutOf numbers its cell addresses the same way, and the
      // two must agree.
      WriteBE16(position, static_cast<uint32_t>(cell.partIndex + 1));
      position[3] = static_cast<uint8_t>(cell.cellInPart + 1);
    }
  }
  m_data = std::move(pgc);
  return kOk;
}

int32_t CPgcBlock::BuildPgc(int cellCount, const CellInfo* cells, const CVobSource* source, int kind,
                            int titleNumber, int titleCount, const MenuPalette* palette, int noMainMenu,
                            int autoNext) {
  m_data = {};
  if (cellCount > kMaxPgcCells) {
    return kErrTooManyChapters;
  }
  std::vector<PgcCell> pgcCells;
  // A null array gives a PGC without cells whatever cellCount says. A cell without VOBUs still
  // gets its entry, with its sectors left at 0.
  for (int i = 0; cells != nullptr && i < cellCount; ++i) {
    const CellInfo& cell = cells[i];
    PgcCell entry;
    entry.duration = cell.duration;
    if (!cell.vobus.empty()) {
      entry.firstVobuStart = static_cast<uint32_t>(cell.vobus.front().outNavLbn);
      entry.lastVobuStart = static_cast<uint32_t>(cell.vobus.back().outNavLbn);
      entry.lastVobuEnd = static_cast<uint32_t>(cell.vobus.back().outLastLbn);
    }
    entry.partIndex = cell.partIndex;
    entry.cellInPart = cell.cellInPart;
    pgcCells.push_back(entry);
  }
  std::vector<int32_t> chapterCells;
  PgcSource pgcSource;
  if (source != nullptr) {
    // Checked before the loop so that the chapters array is not read for a count the PGC cannot
    // hold.
    if (source->chapterCount > kMaxPgcPrograms) {
      return kErrPacksOrPrograms;
    }
    for (int32_t c = 0; c < source->chapterCount; ++c) {
      chapterCells.push_back(source->chapters[static_cast<size_t>(c)].cellIndex);
    }
    // The span only views the vector, so chapterCells has to live until the BuildPgc call below
    // returns.
    pgcSource.chapterCells = chapterCells;
    pgcSource.videoStandard = source->video.standard;
  }
  return BuildPgc(pgcCells, source ? &pgcSource : nullptr, kind, titleNumber, titleCount, palette, noMainMenu,
                  autoNext);
}

}  // namespace ostrevane
