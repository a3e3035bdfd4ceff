#pragma once

// Reads the UDF file system of a session (file entries and extended file
// entries, short and long allocation descriptors, data embedded in entries).

#include "vantiro/mastering/image_reader.h"

#include <cstdint>
#include <memory>

namespace vantiro::mastering {

// Fills session.tree and session.volumeLabel; throws MasteringError (kind
// MalformedImage) for anything it cannot read safely.
void readUdf(const std::shared_ptr<BlockReader>& medium, std::uint64_t sessionStart, ReadSession& session);

}  // namespace vantiro::mastering
