/*
 * Maps the path of each file in the compilation to the path it is read back under. rulesOf decides
 * which tree's names count, then collect walks the folders from the root, mapping the children of
 * one folder together and extending both paths side by side. The mapping has to repeat what the
 * trees do, with the same siblings in the same order, or the numbers given to clashing names would
 * differ.
 */
#include "vantiro/mastering/recorded_paths.h"

#include "data_items.h"
#include "names.h"
#include "shown_names.h"
#include "udf_format.h"

#include <optional>
#include <vector>

namespace vantiro::mastering {
namespace {

// The tree readSession takes the names from, and how that tree maps them.
struct NameRules {
  std::optional<names::Style> style;  // none: Rock Ridge, which keeps every name as it is
  bool joliet = false;
  bool udf = false;
};

NameRules rulesOf(const ImageSettings& settings, const ReadSession& read) {
  // The first tree present wins: Rock Ridge, Joliet, UDF, then plain ISO, where an isoLevel other
  // than 1 or 2 counts as level 3.
  if (read.hasRockRidge) return {};
  if (read.hasJoliet) return {settings.longJolietNames ? names::Style::JolietLong : names::Style::Joliet, true, false};
  if (read.hasUdf) return {names::Style::Udf, false, true};
  const names::Style iso = settings.isoLevel == 1   ? names::Style::IsoLevel1
                           : settings.isoLevel == 2 ? names::Style::IsoLevel2
                                                    : names::Style::IsoLevel3;
  return {iso, false, false};
}

void collect(const Entry& folder, const std::string& ownPath, const std::string& recordedPath, const NameRules& rules,
             std::unordered_map<std::string, std::string>& out) {
  // The same siblings in the same order as the trees map them.
  const auto kids = childrenByName(folder, false);
  // ids[i] belongs to kids[i], as mapSiblings keeps the order; with Rock Ridge it stays empty and
  // is not indexed.
  std::vector<std::string> ids;
  if (rules.style) {
    std::vector<names::Sibling> siblings;
    siblings.reserve(kids.size());
    for (const Entry* k : kids) siblings.push_back({k->name(), k->isFolder(), k->fromEarlierSession});
    ids = names::mapSiblings(siblings, *rules.style);
  }
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const Entry& kid = *kids[i];
    std::string shown = !rules.style ? kid.name()
                        : rules.udf  ? shownName(udf::uncompressUnicode(ids[i]))
                                     : shownIsoName(ids[i], rules.joliet, kid.isFolder());
    const std::string own = ownPath + "/" + kid.name();
    const std::string recorded = recordedPath + "/" + shown;
    if (kid.isFolder()) {
      // Folders are followed but get no entry of their own.
      collect(kid, own, recorded, rules, out);
    } else {
      out.emplace(own, recorded);
    }
  }
}

}  // namespace

std::unordered_map<std::string, std::string> recordedFilePaths(const Compilation& compilation,
                                                               const ImageSettings& settings, const ReadSession& read) {
  std::unordered_map<std::string, std::string> out;
  collect(compilation.root(), "", "", rulesOf(settings, read), out);
  return out;
}

}  // namespace vantiro::mastering
