// CVobSource::Analyze: one sequential pass classifies every pack and places
// each VOBU as it ends: its start time, its part file, its cell and the
// chapters; then the cells' durations.

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "build_progress.h"
#include "copy_ahead.h"
#include "error_context.h"
#include "file_access.h"
#include "nav_pack.h"
#include "ostrevane/error_codes.h"
#include "program_stream.h"
#include "step_progress.h"
#include "vobu_placement.h"
#include "vob_source.h"

namespace ostrevane {
namespace {

// 64 KB per read in the classification pass: a block this small stays in the
// processor's cache between the kernel's copy and the classification, which
// reads the 1.3 GB benchmark stream several times faster than 2 MB blocks.
constexpr size_t kReadSectors = 32;
constexpr double kLastVobuLength = 0.4;
constexpr double kTicksPerSecond = 90000.0;

int32_t FileError(const std::u16string& fileName, int32_t code) {
  SetErrorFile(fileName);
  return code;
}

int AnalyzePhase(VobKind kind) {
  switch (kind) {
    case VobKind::kMovie: return kPhaseAnalyzeMovie;
    case VobKind::kTitleMenu: return kPhaseAnalyzeTitleMenu;
    case VobKind::kMainMenu: break;
  }
  return kPhaseAnalyzeMainMenu;
}

}  // namespace

double VobuInfo::StartTime() const {
  return startTicks == 0 ? -1.0 : static_cast<double>(startTicks) / kTicksPerSecond;
}

CVobSource::CVobSource() {
  video.standard = kNtsc;
  video.resolution = kRes720;
  video.aspect = kAspect4x3;
  video.mpegVersion = 2;
}

CVobSource::~CVobSource() { ResetAnalysis(); }

void CVobSource::CopyWhileAnalysing(const std::u16string& outputDir) { m_copyDir = outputDir; }

void CVobSource::ResetAnalysis() {
  m_copyAhead.reset();
  m_cellsPatched = 0;
  cells.clear();
  cells.shrink_to_fit();
  cellCount = -1;
  video.standard = 0;
  video.resolution = 0;
  video.aspect = 0;
}

int32_t CVobSource::TotalVobuCount() const {
  int32_t count = 0;
  for (const CellInfo& cell : cells) {
    count += cell.VobuCount();
  }
  return count;
}

std::vector<int32_t> CVobSource::ChapterCells() const {
  std::vector<int32_t> cellsOfChapters;
  for (int32_t c = 0; c < chapterCount; ++c) {
    cellsOfChapters.push_back(chapters[static_cast<size_t>(c)].cellIndex);
  }
  return cellsOfChapters;
}

int32_t CVobSource::Analyze(int32_t chapterCountArg, const double* startTimes, VobKind kind, int32_t titleIndex) {
  const bool isMenu = IsMenu(kind);
  StepProgress progress(AnalyzePhase(kind), kind == VobKind::kMainMenu ? 0 : titleIndex);
  if (progress.Report(0.0) != 0) {
    ResetAnalysis();
    return kCancelled;
  }
  if (!FileExists(fileName)) {
    return FileError(fileName, kErrFileMissing);
  }
  if (chapterCountArg > 1 && !startTimes) {
    return kErrInvalidChapterStartTime;
  }
  if (chapterCountArg > kMaxChapters) {
    return kErrTooManyChapters;
  }
  CFile file;
  if (!file.OpenRead(fileName)) {
    return FileError(fileName, kErrOpenFailed);
  }
  file.AdviseSequential();
  ResetAnalysis();
  audioStreamCount = 0;
  audioStreams.fill(AudioStreamInfo{});
  partCount = 0;
  partStarts.fill(0);
  partSizes.fill(0);
  chapterCount = 0;

  // Size checks.
  const int64_t length = file.Length();
  if (length < 0) {
    return FileError(fileName, kErrReadFailed);
  }
  const auto bytes = static_cast<uint64_t>(length);
  if (bytes % kPackSize != 0) {
    return FileError(fileName, kErrBadMpegSize);
  }
  if (isMenu && bytes >= kPartLimitBytes) {
    return FileError(fileName, kErrMenuTooLarge);
  }
  if (bytes >= kSourceLimitBytes) {
    return FileError(fileName, kErrMpegTooLarge);
  }
  fileSize = bytes;
  const auto sectors = static_cast<int32_t>(bytes / kPackSize);

  // A movie copied while it is analysed is read into the copy's blocks, which
  // its second thread writes out; anything else through a small block of its own.
  std::vector<uint8_t> block;
  std::unique_ptr<CCopyAhead> ahead;
  try {
    if (kind == VobKind::kMovie && !m_copyDir.empty()) {
      ahead = std::make_unique<CCopyAhead>(fileName, m_copyDir, titleIndex);
      if (!ahead->Reserve()) {
        ahead.reset();
      }
    }
    if (!ahead) {
      block.resize(kReadSectors * kPackSize);
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  const size_t blockBytes = ahead ? CCopyAhead::kBlockBytes : block.size();
  bool copying = ahead != nullptr;  // until the copy's thread cannot start

  // One sequential pass classifies every pack and, as each VOBU ends (at the
  // next navigation pack or the end of the stream), places it: on the time
  // line, into a part file and a cell, and chapters at it. Nothing per sector
  // is kept, so memory grows only with the VOBUs.
  const int32_t wantedChapters = chapterCountArg < 1 ? 1 : chapterCountArg;
  VobuTimeLine timeLine;
  CellBuilder builder(wantedChapters, startTimes, bytes > kPartLimitBytes);
  VobuInfo current;
  bool inVobu = false;
  bool awaitingVideo = false;
  bool hasPts = false;
  int64_t pts = 0;
  int32_t navCount = 0;
  int32_t read = 0;
  bool videoChecked = false;
  bool audioSeen = false;
  bool anyVideo = false;
  // The first fault found in the VOBUs' times; reported after the stream's
  // own faults, as a separate pass over the VOBUs would.
  int32_t vobuError = kOk;
  // Once a cell is complete (the next one has begun) its navigation packs can
  // be rewritten: they are handed to the copy now, so that the rewriting
  // overlaps the copy instead of following it. Output sectors count from the
  // first navigation pack.
  int32_t firstNav = 0;
  bool patching = copying;
  std::array<uint8_t, kPackSize> navPack{};
  auto patchCompleteCells = [&]() {
    std::vector<CellInfo>& placed = builder.Cells();
    while (patching && videoChecked && static_cast<size_t>(m_cellsPatched) + 1 < placed.size()) {
      CellInfo& cell = placed[static_cast<size_t>(m_cellsPatched)];
      cell.duration = placed[static_cast<size_t>(m_cellsPatched) + 1].vobus.front().StartTime() -
                      cell.vobus.front().StartTime();
      std::vector<int32_t> table;
      try {
        table = BuildHalfSecondTable(cell);
      } catch (const std::bad_alloc&) {
        patching = false;  // WriteVob rewrites them
        return;
      }
      for (int32_t v = 0; v < cell.VobuCount() && patching; ++v) {
        const VobuInfo& vobu = cell.vobus[static_cast<size_t>(v)];
        const int64_t at = int64_t{vobu.navSector} * static_cast<int64_t>(kPackSize);
        patching = file.ReadAt(at, navPack.data(), kPackSize) == static_cast<int64_t>(kPackSize) &&
                   FillNavPack(cell.partIndex, vobu.navSector - firstNav, navPack.data(), cell, video.standard, v,
                               table, false, MenuHighlight{}) == 0 &&
                   ahead->QueueNavPack(at, navPack.data());
      }
      if (patching) {
        ++m_cellsPatched;
      }
    }
  };
  auto endVobu = [&](int32_t lastSector) {
    current.lastSector = lastSector;
    if (vobuError != kOk) {
      return true;
    }
    if (current.hasVideo) {
      if (!hasPts) {
        vobuError = kErrBadMpegStream;  // no start time to give the VOBU
        return true;
      }
      if (!timeLine.Place(pts, current)) {
        vobuError = kErrBadMpegStream;
        return true;
      }
    }
    const int32_t partsBefore = builder.PartCount();
    if (!builder.Add(current)) {
      return false;
    }
    if (copying) {
      if (builder.PartCount() != partsBefore) {
        ahead->CutAt(int64_t{current.navSector} * static_cast<int64_t>(kPackSize));
      }
      ahead->PlacedUpTo(int64_t{lastSector + 1} * static_cast<int64_t>(kPackSize));
      patchCompleteCells();
    }
    return true;
  };
  for (;;) {
    uint8_t* const data = ahead ? ahead->NextBlock() : block.data();
    const int64_t got = file.Read(data, blockBytes);
    if (got < 0) {
      return FileError(fileName, kErrReadFailed);
    }
    if (ahead) {
      ahead->Filled(static_cast<size_t>(got));
    }
    if (read == 0 && got < static_cast<int64_t>(kPackSize)) {
      return FileError(fileName, kErrBadMpegStream);
    }
    const auto packs = static_cast<size_t>(got) / kPackSize;
    for (size_t i = 0; i < packs && read < sectors; ++i, ++read) {
      const uint8_t* pack = data + i * kPackSize;
      const PackClass pc = ClassifyPack(pack);
      if (pc.kind == kPackNavigation) {
        if (!HasNavigationPackets(pack)) {
          return FileError(fileName, kErrBadMpegStream);
        }
        if (inVobu && !endVobu(read - 1)) {
          return kErrOutOfMemory;
        }
        if (navCount == 0) {
          firstNav = read;
          if (copying && !ahead->Begin(int64_t{read} * static_cast<int64_t>(kPackSize))) {
            copying = false;  // WriteVob copies
            patching = false;
          }
        }
        ++navCount;
        current = VobuInfo{};
        current.navSector = read;
        inVobu = true;
        awaitingVideo = true;
        hasPts = false;
      }
      if (pc.kind == kPackVideo && inVobu) {
        if (awaitingVideo) {
          hasPts = VideoPackPts(pack, &pts);
          awaitingVideo = false;
        }
        current.hasVideo = 1;
        current.lastVideoSector = read;
      }
      anyVideo = anyVideo || pc.kind == kPackVideo;
      if (pc.kind == kPackVideo && !videoChecked) {
        const int32_t check = CheckSequenceHeader(&video, pack);
        if (check < 0) {
          return FileError(fileName, check);
        }
        videoChecked = check == 0;
      }
      if (IsAudioKind(pc.kind) && pc.stream == 0 && !audioSeen) {
        audioSeen = true;
        audioStreamCount = 1;
        MeasureAudioPack(pack, pc.kind, audioStreams[0]);
      }
      if (progress.Report(80.0 * (read + 1) / sectors) != 0) {
        ResetAnalysis();
        return kCancelled;
      }
    }
    if (got < static_cast<int64_t>(blockBytes) || read >= sectors) {
      break;
    }
  }
  // A stream that shrank since its size was taken: what is missing cannot be
  // analysed, and the title would silently lose its end.
  if (read < sectors) {
    return FileError(fileName, kErrReadFailed);
  }
  if (navCount == 0) {
    return FileError(fileName, kErrBadMpegStream);
  }
  // A title or menu without pictures has nothing to play.
  if (!anyVideo) {
    return FileError(fileName, kErrBadMpegStream);
  }
  if (!endVobu(read - 1)) {
    return kErrOutOfMemory;
  }
  std::vector<CellInfo> built = builder.TakeCells();
  for (const CellInfo& cell : built) {
    for (const VobuInfo& vobu : cell.vobus) {
      if (progress.Report(100.0 * (0.8 + 0.2 * vobu.navSector / sectors)) != 0) {
        ResetAnalysis();
        return kCancelled;
      }
    }
  }
  if (vobuError != kOk) {
    return FileError(fileName, vobuError);
  }
  chapterCount = wantedChapters;
  if (!builder.AllChaptersPlaced()) {
    return kErrChapterBeyondMovie;
  }
  partCount = builder.PartCount();
  for (int32_t p = 0; p < partCount; ++p) {
    partStarts[static_cast<size_t>(p)] = builder.PartStart(p);
  }
  if (builder.TooManyParts()) {
    return FileError(fileName, kErrMpegTooLarge);  // VOBUs too large to fit nine parts
  }
  cells = std::move(built);
  for (int32_t c = 0; c < chapterCount; ++c) {
    chapters[static_cast<size_t>(c)].cellIndex = builder.ChapterCell(c);
  }

  // Durations: up to the next cell's start; the last cell up to its last
  // VOBU with video plus 0.4 s.
  for (size_t c = 0; c < cells.size(); ++c) {
    CellInfo& cell = cells[c];
    const double start = cell.vobus.front().StartTime();
    if (c + 1 < cells.size()) {
      cell.duration = cells[c + 1].vobus.front().StartTime() - start;
    } else if (cell.lastVideoVobu > 0) {
      cell.duration = cell.vobus[static_cast<size_t>(cell.lastVideoVobu)].StartTime() + kLastVobuLength - start;
    } else {
      cell.duration = 0.0;
    }
  }
  cellCount = static_cast<int32_t>(cells.size());

  if (progress.Report(100.0) != 0) {
    ResetAnalysis();
    return kCancelled;
  }
  if (copying) {
    ahead->Finish();
    m_copyAhead = std::move(ahead);
  }
  return kOk;
}

}  // namespace ostrevane
