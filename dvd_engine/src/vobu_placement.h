#pragma once
// How the analysis places each VOBU once it has read it: on the title's
// time line, into a part file and a cell, and chapters at it.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "vob_source.h"

namespace ostrevane {

// Puts VOBUs on one running time line: the 33-bit time stamps are unwrapped
// so that a step forward of less than half the clock's range is taken modulo
// the range (a wrap is a small step forward); anything else is a jump back
// that no time of the title could be built from.
class VobuTimeLine {
 public:
  // Gives the VOBU whose first video pack carries pts its start; false for a jump back.
  bool Place(int64_t pts, VobuInfo& vobu);

 private:
  bool m_timed = false;
  int64_t m_lastPts = 0;
  int64_t m_lastTicks = 0;
};

// Cuts the VOBUs, in stream order, into part files of at most 1 GiB (at VOBU
// boundaries) and cells: one at every part start and at every chapter start.
// Chapter c begins at the first VOBU after the previous chapter's that starts
// strictly after startTimes[c], measured from the first VOBU.
class CellBuilder {
 public:
  CellBuilder(int32_t chapterCount, const double* startTimes, bool splitParts)
      : m_chapterCount(chapterCount), m_startTimes(startTimes), m_splitParts(splitParts) {}

  // The next VOBU in stream order; false without memory.
  bool Add(const VobuInfo& vobu);

  bool AllChaptersPlaced() const { return m_nextChapter >= m_chapterCount; }
  bool TooManyParts() const { return m_tooManyParts; }
  int32_t PartCount() const { return m_partCount; }
  int32_t PartStart(int32_t part) const { return m_partStarts[static_cast<size_t>(part)]; }
  int32_t ChapterCell(int32_t chapter) const { return m_chapterCells[static_cast<size_t>(chapter)]; }
  // The cells so far; all but the last are complete.
  std::vector<CellInfo>& Cells() { return m_cells; }
  std::vector<CellInfo> TakeCells() { return std::move(m_cells); }

 private:
  int32_t m_chapterCount;
  const double* m_startTimes;
  bool m_splitParts;
  std::vector<CellInfo> m_cells;
  int32_t m_vobuCount = 0;
  double m_firstStart = 0.0;
  int32_t m_nextChapter = 1;
  std::array<int32_t, kMaxChapters> m_chapterCells{};
  int32_t m_partCount = 1;
  std::array<int32_t, kMaxParts> m_partStarts{};
  uint64_t m_partBytes = 0;
  bool m_tooManyParts = false;
};

}  // namespace ostrevane
