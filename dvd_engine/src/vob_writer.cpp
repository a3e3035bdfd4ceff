// CVobSource::WriteVob: copies the analysed source into its VOB files in 2 MB
// runs, rewrites every navigation pack for its output place and, for a menu,
// writes the button subpicture packs right after the first VOBU.

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>

#include "build_progress.h"
#include "copy_ahead.h"
#include "error_context.h"
#include "file_access.h"
#include "nav_pack.h"
#include "ostrevane/error_codes.h"
#include "program_stream.h"
#include "step_progress.h"
#include "utf16.h"
#include "vob_source.h"

namespace ostrevane {
namespace {

constexpr int64_t kRunBytes = 2097152;  // copied in one piece; progress is reported after each

int WritePhase(VobKind kind) {
  switch (kind) {
    case VobKind::kMovie: return kPhaseWriteMovie;
    case VobKind::kTitleMenu: return kPhaseWriteTitleMenu;
    case VobKind::kMainMenu: break;
  }
  return kPhaseWriteMainMenu;
}

int32_t FileError(const std::u16string& fileName, int32_t code) {
  SetErrorFile(fileName);
  return code;
}

// A place in the VOBUs of a source's cells, in play order.
struct VobuCursor {
  std::vector<CellInfo>& cells;
  size_t cell;
  size_t vobu;

  VobuInfo& Vobu() const { return cells[cell].vobus[vobu]; }
  // Moves on past cells without VOBUs, stopping at endCell.
  void SkipEmptyCells(size_t endCell) {
    while (cell < endCell && vobu >= cells[cell].vobus.size()) {
      ++cell;
      vobu = 0;
    }
  }
  void Next(size_t endCell) {
    ++vobu;
    SkipEmptyCells(endCell);
  }
};

}  // namespace

std::u16string VobFileName(const std::u16string& outputDir, VobKind kind, int32_t titleIndex, int32_t partIndex) {
  char name[32];
  switch (kind) {
    case VobKind::kMainMenu:
      std::snprintf(name, sizeof name, "VIDEO_TS.VOB");
      break;
    case VobKind::kTitleMenu:
      std::snprintf(name, sizeof name, "VTS_%02d_0.VOB", titleIndex + 1);
      break;
    case VobKind::kMovie:
      std::snprintf(name, sizeof name, "VTS_%02d_%d.VOB", titleIndex + 1, partIndex + 1);
      break;
  }
  return JoinPath(outputDir, FromUtf8(name));
}

int32_t CVobSource::WriteVob(const std::u16string& outputDir, VobKind kind, int32_t titleIndex, int32_t buttonCount,
                             const CDVDMenuButton* buttons, const BtnClrSchemes* schemes,
                             const MenuSubpicture* subpicture) {
  const bool isMenu = IsMenu(kind);
  if (kind == VobKind::kMainMenu) {
    titleIndex = -1;  // the main menu's steps report no title
  }
  // The bytes the analysis already had copied, or are still being copied.
  const std::unique_ptr<CCopyAhead> ahead = kind == VobKind::kMovie ? std::move(m_copyAhead) : nullptr;
  StepProgress progress(WritePhase(kind), titleIndex);
  if (progress.Report(0.0) != 0) {
    return kCancelled;
  }
  if (kind != VobKind::kMainMenu && titleIndex < 0) {
    return kErrInvalidTitleNumber;
  }
  if (cellCount <= 0 || cells.empty()) {
    return FileError(fileName, kErrBadMpegCells);
  }

  CFile source;
  if (!source.OpenRead(fileName)) {
    return FileError(fileName, kErrOpenFailed);
  }
  source.AdviseSequential();
  std::u16string outputName = VobFileName(outputDir, kind, titleIndex, 0);
  CFile output;
  if (!ahead && !output.Create(outputName)) {
    return FileError(outputName, kErrCreateFailed);
  }
  std::array<uint8_t, kPackSize> navPack{};
  const int64_t pageBytes = PageBytes();

  const std::vector<uint8_t> noPacks;
  const std::vector<uint8_t>& spuPacks = isMenu && subpicture ? subpicture->packs : noPacks;
  if (spuPacks.size() % kPackSize != 0) {
    return kErrPacksOrPrograms;
  }
  const auto spuSectors = static_cast<int32_t>(spuPacks.size() / kPackSize);

  // Every VOBU's sectors become output positions. Sectors before the first
  // navigation pack are not written, and the subpicture packs follow the first
  // VOBU. The source places follow back from the output ones.
  std::vector<std::vector<int32_t>> halfSecondTables;
  try {
    halfSecondTables.reserve(cells.size());
    for (const CellInfo& cell : cells) {
      halfSecondTables.push_back(BuildHalfSecondTable(cell));
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  VobuCursor first{cells, 0, 0};
  first.SkipEmptyCells(cells.size());
  if (first.cell >= cells.size()) {
    return FileError(fileName, kErrBadMpegCells);
  }
  const VobuInfo* firstVobu = &first.Vobu();
  const int32_t skipped = firstVobu->navSector;
  const int32_t firstVobuEnd = firstVobu->lastSector + 1;  // in the source
  int32_t total = 0;
  for (CellInfo& cell : cells) {
    for (VobuInfo& vobu : cell.vobus) {
      const int32_t shift = &vobu == firstVobu ? -skipped : spuSectors - skipped;
      vobu.navSector += shift;
      if (vobu.hasVideo) {
        vobu.lastVideoSector += shift;
      }
      vobu.lastSector += spuSectors - skipped;
      vobu.outNavLbn = vobu.navSector;
      vobu.outLastLbn = vobu.lastSector;
      ++total;
    }
  }
  auto sourceNav = [&](const VobuInfo& vobu) {
    return int64_t{vobu.navSector + skipped - (&vobu == firstVobu ? 0 : spuSectors)} *
           static_cast<int64_t>(kPackSize);
  };
  auto sourceEnd = [&](const VobuInfo& vobu) {
    return int64_t{vobu.lastSector - spuSectors + skipped + 1} * static_cast<int64_t>(kPackSize);
  };

  const MenuHighlight highlight{buttonCount, buttons, schemes,
                                subpicture ? subpicture->encodeButtonCommand : nullptr};
  uint64_t written = 0;
  partSizes.fill(0);

  if (ahead) {
    // The analysis had the stream copied, and the navigation packs of every
    // cell it saw end rewritten; the rest are rewritten here and handed to
    // the copy, which writes each once the bytes around it are in.
    int32_t patched = 0;
    for (size_t c = 0; c < cells.size(); ++c) {
      const CellInfo& cell = cells[c];
      for (int32_t v = 0; v < cell.VobuCount(); ++v, ++patched) {
        if (c < static_cast<size_t>(m_cellsPatched)) {
          continue;
        }
        const VobuInfo& vobu = cell.vobus[static_cast<size_t>(v)];
        const int64_t at = sourceNav(vobu);
        if (source.ReadAt(at, navPack.data(), kPackSize) != static_cast<int64_t>(kPackSize)) {
          return FileError(fileName, kErrReadFailed);
        }
        FillNavPack(cell.partIndex, vobu.outNavLbn, navPack.data(), *this, static_cast<int32_t>(c), v,
                    halfSecondTables[c], false, highlight);
        if (!ahead->QueueNavPack(at, navPack.data())) {
          break;  // the copy failed; Complete tells how
        }
        if (patched % 256 == 0 && progress.Report(100.0 * static_cast<double>(patched) / total) != 0) {
          return kCancelled;
        }
      }
      written += static_cast<uint64_t>(sourceEnd(cell.vobus.back()) - sourceNav(cell.vobus.front()));
      partSizes[static_cast<size_t>(cell.partIndex)] +=
          static_cast<uint64_t>(sourceEnd(cell.vobus.back()) - sourceNav(cell.vobus.front()));
    }
    if (!ahead->Complete()) {
      return ahead->FailedFile().empty() ? ahead->FailedCode()
                                         : FileError(ahead->FailedFile(), ahead->FailedCode());
    }
    fileSize = written;
    return progress.Report(100.0) != 0 ? kCancelled : kOk;
  }
  int32_t patched = 0;    // navigation packs rewritten so far, in play order
  size_t nextCell = 0;    // the first cell of the next part

  for (int32_t part = 0; part < partCount; ++part) {
    size_t endCell = nextCell;
    while (endCell < cells.size() && cells[endCell].partIndex <= part) {
      ++endCell;
    }
    VobuCursor nav{cells, nextCell, 0};
    nav.SkipEmptyCells(endCell);
    size_t lastCell = endCell;
    while (lastCell > nav.cell && cells[lastCell - 1].vobus.empty()) {
      --lastCell;
    }
    const size_t partFirstCell = nextCell;
    nextCell = endCell;
    if (nav.cell >= endCell) {
      continue;
    }
    if (part > 0) {
      output.Close();
      outputName = VobFileName(outputDir, kind, titleIndex, part);
      if (!output.Create(outputName)) {
        return FileError(outputName, kErrCreateFailed);
      }
    }
    // The part's bytes are copied as they are (in the kernel where it can,
    // like a file copy) in runs that end on output page boundaries: a run
    // ending inside a page makes the next one write it in halves, which costs
    // far more than the copy. After each run, the navigation packs it holds
    // are rewritten in place. The subpicture packs follow the first VOBU.
    const int64_t partEnd = sourceEnd(cells[lastCell - 1].vobus.back());
    const int64_t spuAt = partFirstCell == 0 && spuSectors > 0
                              ? int64_t{firstVobuEnd} * static_cast<int64_t>(kPackSize)
                              : -1;
    int64_t from = sourceNav(nav.Vobu());
    int64_t shift = -from;  // output position minus source position
    while (from < partEnd) {
      const int64_t outEnd = from + shift + kRunBytes;
      int64_t to = outEnd - outEnd % pageBytes - shift;
      if (spuAt > from && to > spuAt) {
        to = spuAt;
      }
      to = std::min(to, partEnd);
      switch (CopyFileBytes(source, from, output, static_cast<uint64_t>(to - from))) {
        case CopyResult::kOk:
          break;
        case CopyResult::kReadFailed:
          return FileError(fileName, kErrReadFailed);
        case CopyResult::kWriteFailed:
          return FileError(outputName, kErrWriteFailed);
        case CopyResult::kOutOfMemory:
          return kErrOutOfMemory;
      }
      written += static_cast<uint64_t>(to - from);
      partSizes[static_cast<size_t>(part)] += static_cast<uint64_t>(to - from);
      for (; nav.cell < endCell; nav.Next(endCell)) {
        const VobuInfo& vobu = nav.Vobu();
        const int64_t at = sourceNav(vobu);
        if (at + static_cast<int64_t>(kPackSize) > to) {
          break;
        }
        if (source.ReadAt(at, navPack.data(), kPackSize) != static_cast<int64_t>(kPackSize)) {
          return FileError(fileName, kErrReadFailed);
        }
        FillNavPack(part, vobu.outNavLbn, navPack.data(), *this, static_cast<int32_t>(nav.cell),
                    static_cast<int32_t>(nav.vobu), halfSecondTables[nav.cell], isMenu, highlight);
        if (!output.WriteAt(at + shift, navPack.data(), kPackSize)) {
          return FileError(outputName, kErrWriteFailed);
        }
        ++patched;
      }
      from = to;
      if (from == spuAt) {
        if (!output.Write(spuPacks.data(), spuPacks.size())) {
          return FileError(outputName, kErrWriteFailed);
        }
        written += spuPacks.size();
        partSizes[static_cast<size_t>(part)] += spuPacks.size();
        shift += static_cast<int64_t>(spuPacks.size());
      }
      if (progress.Report(100.0 * static_cast<double>(patched) / total) != 0) {
        return kCancelled;
      }
    }
  }
  output.Close();
  fileSize = written;

  if (progress.Report(100.0) != 0) {
    return kCancelled;
  }
  return kOk;
}

}  // namespace ostrevane
