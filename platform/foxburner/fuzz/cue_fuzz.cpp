// libFuzzer entry point for the CUE reader: any text gives a sheet or a
// reason, never a crash; an accepted sheet always fits inside its files.
#include "vantiro/foxburner/cue_sheet.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace vantiro::foxburner;

namespace {

// Every name is found except those starting with 'x'; names of odd length
// get a size with a ragged tail.
std::uint64_t sizeFor(const std::string& name) {
  return 300 * 2352 + (name.size() % 2 ? name.size() : 0);
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const CueReadResult r = parseCueSheet(text, [](const std::string& name) -> std::optional<CueDataFile> {
    check(!name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..");
    if (name[0] == 'x') return std::nullopt;
    return CueDataFile{name, sizeFor(name)};
  });
  if (!r.sheet) {
    check(!r.error.empty());
    return 0;
  }
  check(!r.sheet->tracks.empty() && r.sheet->tracks.size() <= static_cast<std::size_t>(kMaxCueTracks));
  for (const CueTrack& t : r.sheet->tracks) {
    check(t.sectors > 0 && (t.sectorSize == 2048 || t.sectorSize == 2352));
    check(t.offset + t.sectors * t.sectorSize <= sizeFor(t.file.string()));
    check(!t.indexes.empty() && t.indexes.front().sector == 0);
    for (const CueIndex& i : t.indexes) check(i.sector < t.sectors);
  }
  return 0;
}
