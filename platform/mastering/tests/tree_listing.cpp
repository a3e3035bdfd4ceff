/*
 * Describes a compilation and a disk folder in the same strings, so tests can check an image's
 * tree against its source by comparing two sets.
 */
#include "tree_listing.h"

#include <filesystem>

namespace vantiro::mastering::testing {
namespace {
void walk(const Entry& e, std::set<std::string>& out) {
  for (const auto& c : e.children()) {
    out.insert(c->isFolder() ? c->imagePath() + "/" : c->imagePath() + " " + std::to_string(c->size));
    if (c->isFolder()) walk(*c, out);
  }
}
}  // namespace

std::set<std::string> listing(const Compilation& tree) {
  std::set<std::string> out;
  walk(tree.root(), out);
  return out;
}

std::set<std::string> listing(const std::string& diskFolder) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(diskFolder)) {
    // The added slash matches imagePath(): sub/a becomes /sub/a.
    const std::string rel = "/" + std::filesystem::relative(e.path(), diskFolder).string();
    out.insert(e.is_directory() ? rel + "/" : rel + " " + std::to_string(e.file_size()));
  }
  return out;
}

}  // namespace vantiro::mastering::testing
