#pragma once
// One source stream of a build (a menu's background video or a title's movie):
// the result of its analysis (video and audio attributes, VOBUs, cells,
// chapters and part files) and the writing of its VOB files. The program
// chains and IFO writers read the result from the fields.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "field_encoders.h"
#include "model.h"
#include "ostrevane/ostrevane.h"
#include "stream_info.h"

namespace ostrevane {

class CCopyAhead;

inline constexpr int kMaxParts = 9;
inline constexpr int kMaxAudioStreams = 8;
inline constexpr uint64_t kPartLimitBytes = 1073741824;     // 1 GiB per VOB file
inline constexpr uint64_t kSourceLimitBytes = 9017753600;   // 4,403,200 sectors

// What a source stream is on the disc: a title's movie, the menu of a title,
// or the main menu (VIDEO_TS.VOB).
enum class VobKind { kMovie, kTitleMenu, kMainMenu };

inline bool IsMenu(VobKind kind) { return kind != VobKind::kMovie; }

struct VobuInfo {
  // The first video pack's PTS on a time line that keeps running where the
  // stream's 33-bit clock wraps; every time span of the analysis is taken from
  // it. 0 without video.
  int64_t startTicks = 0;
  // Sector numbers: in the source after Analyze; in the output VOB set
  // (counted from its first sector, running on through the parts) after WriteVob.
  int32_t navSector = 0;
  int32_t lastSector = 0;
  int32_t lastVideoSector = 0;  // 0 without video
  int32_t outNavLbn = 0;   // written by WriteVob
  int32_t outLastLbn = 0;  // written by WriteVob, subpicture packs included
  uint8_t hasVideo = 0;

  // The low 32 bits of the first video pack's PTS, as the navigation packs
  // carry it; 0 without video.
  uint32_t StartPts() const { return static_cast<uint32_t>(startTicks); }
  // startTicks in seconds; -1.0 without video or with PTS 0.
  double StartTime() const;
  void SetStartTicks(int64_t ticks) { startTicks = ticks; }
};

struct CellInfo {
  std::vector<VobuInfo> vobus;
  double duration = 0.0;       // seconds
  int32_t lastVideoVobu = -1;  // index within the cell of its last VOBU with video
  int32_t partIndex = 0;       // the part file that holds the cell
  int32_t cellInPart = 0;      // 0 for the cell that starts the part

  int32_t VobuCount() const { return static_cast<int32_t>(vobus.size()); }
};

struct ChapterInfo {
  int32_t cellIndex = 0;  // the cell that begins the chapter
};

// The navigation command of a menu button into 8 bytes; 0 or a negative code.
using ButtonCommandEncoder = int32_t (*)(uint8_t* out, int32_t action, uint32_t value);

// What a menu's VOB needs beyond its source: the subpicture packs of its
// buttons (whole 2048-byte packs, written right after the first VOBU) and the
// encoder of the buttons' commands for the highlight information.
struct MenuSubpicture {
  std::vector<uint8_t> packs;
  ButtonCommandEncoder encodeButtonCommand = nullptr;
};

class CVobSource {
 public:
  CVobSource();
  ~CVobSource();
  CVobSource(const CVobSource&) = delete;
  CVobSource& operator=(const CVobSource&) = delete;

  std::u16string fileName;
  // Bytes of the source after Analyze; after WriteVob the bytes written into
  // its VOB files (the parts together, subpicture packs included).
  uint64_t fileSize = 0;
  int32_t cellCount = -1;  // -1 while there is no analysis result
  std::vector<CellInfo> cells;
  VideoInfo video;
  int32_t audioStreamCount = 0;
  std::array<AudioStreamInfo, kMaxAudioStreams> audioStreams;
  int32_t partCount = 0;
  std::array<int32_t, kMaxParts> partStarts{};  // first VOBU of each part
  std::array<uint64_t, kMaxParts> partSizes{};  // bytes of each written VOB file
  std::array<ChapterInfo, kMaxChapters> chapters{};
  int32_t chapterCount = 0;

  // startTimes[c] is the start of chapter c + 1 in seconds; entry 0 is not
  // read. titleIndex is the 0-based title a movie or title menu belongs to
  // (not read for the main menu). 0, 1 when cancelled, or a negative error code.
  int32_t Analyze(int32_t chapterCountArg, const double* startTimes, VobKind kind, int32_t titleIndex);

  // Has the next Analyze of a movie copy the stream into its VOB files in
  // outputDir while it reads it, for the WriteVob that follows; what is
  // copied is what WriteVob would copy.
  void CopyWhileAnalysing(const std::u16string& outputDir);

  // titleIndex as for Analyze. Menus pass their buttons, colour schemes and
  // subpicture; movies pass 0 and nulls. 0, 1 when cancelled, or a negative
  // error code.
  int32_t WriteVob(const std::u16string& outputDir, VobKind kind, int32_t titleIndex, int32_t buttonCount,
                   const CDVDMenuButton* buttons, const BtnClrSchemes* schemes,
                   const MenuSubpicture* subpicture);

  void ResetAnalysis();

  int32_t TotalVobuCount() const;
  // Per chapter, the index of the cell it begins (the program map of its PGC).
  std::vector<int32_t> ChapterCells() const;

 private:
  std::u16string m_copyDir;  // empty: WriteVob copies
  std::unique_ptr<CCopyAhead> m_copyAhead;
  // The leading cells whose navigation packs the analysis already rewrote
  // and handed to m_copyAhead.
  int32_t m_cellsPatched = 0;
};

// The VOB file of a source of that kind inside outputDir: part partIndex of a
// movie; titleIndex is not read for the main menu, partIndex only for movies.
std::u16string VobFileName(const std::u16string& outputDir, VobKind kind, int32_t titleIndex, int32_t partIndex);

}  // namespace ostrevane
