#pragma once

#include "vantiro/mastering/compilation.h"

#include <set>
#include <string>

namespace vantiro::mastering::testing {

// "path/" for folders and "path size" for files, of a compilation or a disk folder.
std::set<std::string> listing(const Compilation& tree);
std::set<std::string> listing(const std::string& diskFolder);

}  // namespace vantiro::mastering::testing
