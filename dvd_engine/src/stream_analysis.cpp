// CVobSource::Analyze: one sequential pass classifies every pack and notes the
// PTS of each VOBU's first video pack; then the VOBU table, chapters, part
// files, cells and their durations.

#include <algorithm>
#include <new>

#include "build_progress.h"
#include "error_context.h"
#include "file_access.h"
#include "ostrevane/error_codes.h"
#include "program_stream.h"
#include "step_progress.h"
#include "vob_source.h"

namespace ostrevane {
namespace {

// 64 KB per read in the classification pass: a block this small stays in the
// processor's cache between the kernel's copy and the classification, which
// reads the 1.3 GB benchmark stream several times faster than 2 MB blocks.
constexpr size_t kReadSectors = 32;
constexpr double kLastVobuLength = 0.4;
constexpr double kTicksPerSecond = 90000.0;
constexpr int64_t kPtsModulus = int64_t{1} << 33;  // the stream's clock wraps here (about 26.5 hours)
constexpr int64_t kPtsHalfRange = int64_t{1} << 32;

int32_t FileError(const std::u16string& fileName, int32_t code) {
  SetErrorFile(fileName);
  return code;
}

int AnalyzePhase(bool isMenu, bool isMainMenu) {
  if (!isMenu) {
    return kPhaseAnalyzeMovie;
  }
  return isMainMenu ? kPhaseAnalyzeMainMenu : kPhaseAnalyzeTitleMenu;
}

}  // namespace

void VobuInfo::SetStartTicks(int64_t ticks) {
  startTicks = ticks;
  WriteBE32(startPts, static_cast<uint32_t>(ticks));
  startTime = ticks == 0 ? -1.0 : static_cast<double>(ticks) / kTicksPerSecond;
}

CVobSource::CVobSource() {
  video.standard = kNtsc;
  video.resolution = kRes720;
  video.aspect = kAspect4x3;
  video.mpegVersion = 2;
}

CVobSource::~CVobSource() { ResetAnalysis(); }

void CVobSource::ResetAnalysis() {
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

int32_t CVobSource::Analyze(int32_t chapterCountArg, const double* startTimes, bool isMenu, bool isMainMenu,
                            int32_t titleIndex) {
  StepProgress progress(AnalyzePhase(isMenu, isMainMenu), titleIndex);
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

  std::vector<uint8_t> kinds;
  std::vector<uint8_t> block;
  try {
    kinds.assign(static_cast<size_t>(sectors), kPackOther);
    block.resize(kReadSectors * kPackSize);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }

  // Classification pass. The PTS of each VOBU's first video pack is taken
  // here too, so the VOBU pass needs no seek back into the file.
  struct FirstVideo {
    bool hasPts = false;
    int64_t pts = 0;  // 33 bits, as the stream carries it
  };
  std::vector<FirstVideo> firstVideos;  // one per navigation pack
  bool awaitingVideo = false;
  int32_t navCount = 0;
  int32_t read = 0;
  bool videoChecked = false;
  bool audioSeen = false;
  bool anyVideo = false;
  for (;;) {
    const int64_t got = file.Read(block.data(), block.size());
    if (got < 0) {
      return FileError(fileName, kErrReadFailed);
    }
    if (read == 0 && got < static_cast<int64_t>(kPackSize)) {
      return FileError(fileName, kErrBadMpegStream);
    }
    const auto packs = static_cast<size_t>(got) / kPackSize;
    for (size_t i = 0; i < packs && read < sectors; ++i, ++read) {
      const uint8_t* pack = block.data() + i * kPackSize;
      const PackClass pc = ClassifyPack(pack);
      if (pc.kind == kPackNavigation) {
        if (!HasNavigationPackets(pack)) {
          return FileError(fileName, kErrBadMpegStream);
        }
        ++navCount;
        try {
          firstVideos.emplace_back();
        } catch (const std::bad_alloc&) {
          return kErrOutOfMemory;
        }
        awaitingVideo = true;
      }
      if (pc.kind == kPackVideo && awaitingVideo) {
        firstVideos.back().hasPts = VideoPackPts(pack, &firstVideos.back().pts);
        awaitingVideo = false;
      }
      kinds[static_cast<size_t>(read)] = pc.kind;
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
    if (got < static_cast<int64_t>(block.size()) || read >= sectors) {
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

  // VOBU pass: the first video pack of each VOBU gives its start time. The
  // 33-bit time stamps are unwrapped onto one running time line: a step
  // forward of less than half the clock's range is taken modulo the range
  // (so a wrap is a small step forward), anything else is a jump back that no
  // time of the title could be built from.
  std::vector<VobuInfo> vobus;
  bool timed = false;
  int64_t lastPts = 0;
  int64_t lastTicks = 0;
  try {
    vobus.reserve(static_cast<size_t>(navCount));
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  for (int32_t n = 0; n < read; ++n) {
    if (kinds[static_cast<size_t>(n)] != kPackNavigation) {
      continue;
    }
    VobuInfo vobu;
    vobu.navSector = n;
    int32_t s = n + 1;
    int32_t firstVideo = -1;
    for (; s < read && kinds[static_cast<size_t>(s)] != kPackNavigation; ++s) {
      if (kinds[static_cast<size_t>(s)] == kPackVideo) {
        if (firstVideo < 0) {
          firstVideo = s;
        }
        vobu.lastVideoSector = s;
      }
    }
    vobu.lastSector = s - 1;  // the sector before the next navigation pack, or the last one read
    if (firstVideo >= 0) {
      const FirstVideo& first = firstVideos[vobus.size()];
      if (!first.hasPts) {
        return FileError(fileName, kErrBadMpegStream);  // no start time to give the VOBU
      }
      int64_t ticks = first.pts;
      if (timed) {
        const int64_t step = (first.pts - lastPts + kPtsModulus) % kPtsModulus;
        if (step >= kPtsHalfRange) {
          return FileError(fileName, kErrBadMpegStream);
        }
        ticks = lastTicks + step;
      }
      timed = true;
      lastPts = first.pts;
      lastTicks = ticks;
      vobu.SetStartTicks(ticks);
      vobu.hasVideo = 1;
    }
    vobus.push_back(vobu);
    if (progress.Report(100.0 * (0.8 + 0.2 * n / sectors)) != 0) {
      ResetAnalysis();
      return kCancelled;
    }
  }
  const auto vobuCount = static_cast<int32_t>(vobus.size());

  // Chapters: each begins at the first later VOBU that starts strictly after
  // its start time, measured from the first VOBU.
  chapterCount = chapterCountArg < 1 ? 1 : chapterCountArg;
  std::vector<int32_t> chapterVobu(static_cast<size_t>(chapterCount), 0);
  int32_t k = 1;
  for (int32_t c = 1; c < chapterCount; ++c) {
    const double start = startTimes[c];
    while (k < vobuCount && !(vobus[static_cast<size_t>(k)].startTime - vobus[0].startTime > start)) {
      ++k;
    }
    if (k >= vobuCount) {
      return kErrChapterBeyondMovie;
    }
    chapterVobu[static_cast<size_t>(c)] = k++;
  }

  // Part files of at most 1 GiB, cut at VOBU boundaries.
  partCount = 1;
  partStarts[0] = 0;
  if (bytes > kPartLimitBytes) {
    uint64_t sum = 0;
    for (int32_t v = 0; v < vobuCount; ++v) {
      const VobuInfo& vobu = vobus[static_cast<size_t>(v)];
      const uint64_t size = uint64_t(vobu.lastSector - vobu.navSector + 1) * kPackSize;
      if (v > 0 && sum + size > kPartLimitBytes) {
        if (partCount == kMaxParts) {
          return FileError(fileName, kErrMpegTooLarge);  // VOBUs too large to fit nine parts
        }
        partStarts[static_cast<size_t>(partCount++)] = v;
        sum = 0;
      }
      sum += size;
    }
  }

  // Cells: one at every part start and at every chapter start.
  std::vector<int32_t> cellStarts(partStarts.begin(), partStarts.begin() + partCount);
  cellStarts.insert(cellStarts.end(), chapterVobu.begin(), chapterVobu.end());
  std::sort(cellStarts.begin(), cellStarts.end());
  cellStarts.erase(std::unique(cellStarts.begin(), cellStarts.end()), cellStarts.end());
  try {
    cells.resize(cellStarts.size());
  } catch (const std::bad_alloc&) {
    ResetAnalysis();
    return kErrOutOfMemory;
  }
  int32_t part = 0;
  int32_t inPart = 0;
  for (size_t c = 0; c < cells.size(); ++c) {
    const int32_t first = cellStarts[c];
    const int32_t end = c + 1 < cellStarts.size() ? cellStarts[c + 1] : vobuCount;
    if (part + 1 < partCount && first >= partStarts[static_cast<size_t>(part + 1)]) {
      ++part;
      inPart = 0;
    }
    CellInfo& cell = cells[c];
    cell.vobus.assign(vobus.begin() + first, vobus.begin() + end);
    cell.partIndex = part;
    cell.cellInPart = inPart++;
    for (int32_t v = cell.VobuCount() - 1; v >= 0; --v) {
      if (cell.vobus[static_cast<size_t>(v)].hasVideo) {
        cell.lastVideoVobu = v;
        break;
      }
    }
  }
  for (int32_t c = 0; c < chapterCount; ++c) {
    const auto at = std::lower_bound(cellStarts.begin(), cellStarts.end(), chapterVobu[static_cast<size_t>(c)]);
    chapters[static_cast<size_t>(c)].cellIndex = static_cast<int32_t>(at - cellStarts.begin());
  }

  // Durations: up to the next cell's start; the last cell up to its last
  // VOBU with video plus 0.4 s.
  for (size_t c = 0; c < cells.size(); ++c) {
    CellInfo& cell = cells[c];
    const double start = cell.vobus.front().startTime;
    if (c + 1 < cells.size()) {
      cell.duration = cells[c + 1].vobus.front().startTime - start;
    } else if (cell.lastVideoVobu > 0) {
      cell.duration = cell.vobus[static_cast<size_t>(cell.lastVideoVobu)].startTime + kLastVobuLength - start;
    } else {
      cell.duration = 0.0;
    }
  }
  cellCount = static_cast<int32_t>(cells.size());

  if (progress.Report(100.0) != 0) {
    ResetAnalysis();
    return kCancelled;
  }
  return kOk;
}

}  // namespace ostrevane
