#pragma once

#include "vantiro/mastering/compilation.h"
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_settings.h"

#include <string>
#include <unordered_map>

namespace vantiro::mastering {

// Where a reader finds each file of a compilation once it is written with
// these settings. A file system records a name its own way: shortened to
// what it holds (Joliet 64 or 103 characters, ISO 9660 level 1 8+3, UDF 127
// or 254), mapped to its characters, and numbered where two siblings came out
// the same. `read` is the session as readSession read it back, which says
// the tree it took the names from. Keys are the files' paths in the
// compilation, values their paths in read.tree.
std::unordered_map<std::string, std::string> recordedFilePaths(const Compilation& compilation,
                                                               const ImageSettings& settings, const ReadSession& read);

}  // namespace vantiro::mastering
