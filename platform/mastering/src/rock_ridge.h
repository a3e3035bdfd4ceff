#pragma once

// Rock Ridge (IEEE P1282 over SUSP). The reader uses alternate names (NM),
// POSIX attributes (PX), symbolic links (SL), continuation areas (CE) and the
// relocation of deep folders (CL, RE). The writer records what a reader needs
// to see the same tree again: SP and ER in the root, PX for every record, NM
// and SL, with continuation areas for what does not fit in a record.

#include "vantiro/mastering/block_reader.h"
#include "vantiro/mastering/compilation.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro::mastering::rockridge {

// The bytes each system use area starts with before its entries, when the
// root's "." record carries the SUSP indicator (SP); nothing without it.
std::optional<std::size_t> suspSkip(std::string_view rootDotSystemUse);

struct Fields {
  std::optional<std::string> name;
  std::optional<std::uint32_t> childLink;  // a folder moved elsewhere: its extent
  bool relocated = false;                  // the moved folder itself, listed through its link
  std::optional<PosixAttributes> posix;
  std::optional<std::string> linkTarget;
  std::optional<std::time_t> modified;
};

// Throws MasteringError (kind MalformedImage) for broken entries.
Fields read(BlockReader& medium, std::string_view systemUse, std::size_t skip);

// --- Writing ---

inline constexpr std::uint32_t kModeFolder = 0040000, kModeFile = 0100000, kModeLink = 0120000;
inline constexpr std::uint32_t kModeType = 0170000;

// The attributes recorded for an entry: what was read with it, else read-only
// defaults; the file type always follows the entry's kind.
PosixAttributes attributesOf(const Entry& entry, std::uint32_t subfolders);

// The SUSP entries of one record, in order. name is empty for "." and "..".
std::vector<std::string> entriesFor(const PosixAttributes& attributes, std::string_view name,
                                    std::string_view linkTarget, std::optional<std::time_t> modified = {});
// The entries that open the root's "." record (SP) and announce Rock Ridge (ER).
std::string indicatorEntry();
std::string extensionEntry();

// A record's system use area split between the record (room bytes at most)
// and continuation areas of at most one block each. Every part but the last
// ends with a CE entry, filled in when the areas have their places.
struct SystemUse {
  std::string inRecord;
  std::vector<std::string> areas;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;  // block, offset of each area
};
SystemUse pack(const std::vector<std::string>& entries, std::size_t room);
// Writes the CE entries of a placed system use into its record and areas.
void linkContinuations(SystemUse& su);

}  // namespace vantiro::mastering::rockridge
