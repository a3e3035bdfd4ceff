/*
 * Takes VOBUs in stream order, gives each a start on an unwrapped clock and files it under a cell
 * of a part. Add compares StartTime with the chapter times, so a VOBU needs the start that Place
 * sets first. Both classes carry state from one VOBU to the next.
 */
#include "vobu_placement.h"

#include <new>
#include <utility>

#include "program_stream.h"

namespace ostrevane {
namespace {

constexpr int64_t kPtsModulus = int64_t{1} << 33;  // the stream's clock wraps here (about 26.5 hours)
constexpr int64_t kPtsHalfRange = int64_t{1} << 32;

}  // namespace

bool VobuTimeLine::Place(int64_t pts, VobuInfo& vobu) {
  int64_t ticks = pts;
  if (m_timed) {
    // Adding the range first keeps a wrap positive: from 2^33 - 100 to 200 the step is 300. A
    // refused stamp leaves the time line unchanged.
    const int64_t step = (pts - m_lastPts + kPtsModulus) % kPtsModulus;
    if (step >= kPtsHalfRange) {
      return false;
    }
    ticks = m_lastTicks + step;
  }
  m_timed = true;
  m_lastPts = pts;
  m_lastTicks = ticks;
  vobu.SetStartTicks(ticks);
  return true;
}

bool CellBuilder::Add(const VobuInfo& vobu) {
  const int32_t v = m_vobuCount++;
  bool newPart = false;
  if (m_splitParts) {
    const uint64_t size = uint64_t(vobu.lastSector - vobu.navSector + 1) * kPackSize;
    if (v > 0 && m_partBytes + size > kPartLimitBytes) {
      if (m_partCount == kMaxParts) {
        m_tooManyParts = true;
      } else {
        m_partStarts[static_cast<size_t>(m_partCount++)] = v;
        newPart = true;
      }
      // Restarts even when no part is left; cells then go on in the last part.
      m_partBytes = 0;
    }
    m_partBytes += size;
  }
  bool newChapter = false;
  if (v == 0) {
    m_firstStart = vobu.StartTime();
  } else if (m_nextChapter < m_chapterCount &&
             vobu.StartTime() - m_firstStart > m_startTimes[m_nextChapter]) {
    // One VOBU starts at most one chapter, so chapters closer together than a VOBU land on
    // successive ones.
    newChapter = true;
  }
  try {
    if (v == 0 || newPart || newChapter) {
      CellInfo cell;
      cell.partIndex = m_partCount - 1;
      cell.cellInPart = v == 0 || newPart ? 0 : m_cells.back().cellInPart + 1;
      m_cells.push_back(std::move(cell));
    }
    CellInfo& cell = m_cells.back();
    cell.vobus.push_back(vobu);
    if (vobu.hasVideo) {
      cell.lastVideoVobu = cell.VobuCount() - 1;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (newChapter) {
    m_chapterCells[static_cast<size_t>(m_nextChapter++)] = static_cast<int32_t>(m_cells.size()) - 1;
  }
  return true;
}

}  // namespace ostrevane
