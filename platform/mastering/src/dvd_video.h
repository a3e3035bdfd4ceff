#pragma once

// Where the files of a VIDEO_TS folder go: the order players expect, and the
// sectors (counted from VIDEO_TS.IFO) that the IFO files name for them.

#include "data_items.h"
#include "source_reader.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vantiro::mastering {

struct DvdPlacement {
  std::size_t item = 0;
  std::optional<std::uint64_t> sector;  // from the start of VIDEO_TS.IFO
};

// The VIDEO_TS files of the compilation in player order, with the sectors
// their IFOs require. Throws MasteringError (kind Settings) without a VIDEO_TS.IFO.
std::vector<DvdPlacement> planDvdVideo(const Entry& root, const DataTable& data, SourceReader& reader);

}  // namespace vantiro::mastering
