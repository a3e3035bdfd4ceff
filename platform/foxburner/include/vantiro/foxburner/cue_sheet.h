#pragma once

// Reader of the CUE sheets the Bin/Cue burner writes. Plain C++, no Qt: the
// fuzz target builds it alone.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro::foxburner {

enum class CueTrackMode { Audio, Mode1_2048, Mode1_2352, Mode2_2352 };

// An index point of a track, counted in sectors from the track's start.
struct CueIndex {
  int number = 0;
  std::uint32_t sector = 0;
};

struct CueTrack {
  int number = 0;
  CueTrackMode mode = CueTrackMode::Audio;
  std::uint32_t sectorSize = 0;
  std::filesystem::path file;  // the data file, inside the CUE's folder
  std::uint64_t offset = 0;    // byte where the track starts in its file (INDEX 00 when given)
  std::uint64_t sectors = 0;   // sectors of the track held in the file
  std::vector<CueIndex> indexes;
  std::uint32_t pregap = 0;   // PREGAP sectors, not in the file
  std::uint32_t postgap = 0;  // POSTGAP sectors, not in the file
  std::string isrc, title, performer;
  bool copyPermitted = false, fourChannel = false, preEmphasis = false, serialCopy = false;  // FLAGS
};

struct CueSheet {
  std::string catalog, title, performer;
  std::vector<CueTrack> tracks;
};

// A sheet, or the reason it is refused.
struct CueReadResult {
  std::optional<CueSheet> sheet;
  std::string error;
};

// A data file the sheet names: where it is and how long.
struct CueDataFile {
  std::filesystem::path path;
  std::uint64_t size = 0;
};

// Finds the file a FILE line names, already reduced to its last component;
// nothing when it is not there.
using CueFileLookup = std::function<std::optional<CueDataFile>(const std::string& name)>;

inline constexpr std::size_t kMaxCueSheetBytes = 256 * 1024;
inline constexpr int kMaxCueTracks = 99;

// The last component of a FILE name, split on both '/' and '\'; empty when
// nothing usable is left ("", ".", "..").
std::string cueFileBaseName(std::string_view name);

// Reads the sheet's text, finding its files through `lookup`.
CueReadResult parseCueSheet(std::string_view text, const CueFileLookup& lookup);

// Finds `name` in `folder`: the entry of the exact name when there is one,
// else the one entry that matches it ignoring case. A symbolic link counts
// only when it resolves to a regular file in `folder` itself, and the file
// is given by its resolved path.
std::optional<CueDataFile> findCueDataFile(const std::filesystem::path& folder, const std::string& name);

// Reads the CUE file and checks its data files, which must lie in its own folder.
CueReadResult readCueFile(const std::filesystem::path& cueFile);

}  // namespace vantiro::foxburner
