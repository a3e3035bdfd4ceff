/*
 * Plans the order of the files in /VIDEO_TS, with a fixed sector where the IFO files give one, and
 * builds a compilation from such a folder on disk. The planner first maps upper-case names to data
 * items, then takes them out one by one as it places them, so no item is planned twice and what is
 * left goes at the end. Sectors count from VIDEO_TS.IFO, which gets 0.
 */
#include "dvd_video.h"

#include "vantiro/mastering/dvd_video.h"
#include "vantiro/mastering/errors.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace vantiro::mastering {
namespace {

constexpr std::uint64_t kSector = 2048;

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::uint32_t be32(const std::vector<std::uint8_t>& d, std::size_t at) {
  // A field past the bytes read gives 0, which the planner takes as no menu, no titles or no title
  // table.
  if (at + 4 > d.size()) return 0;
  return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) | (std::uint32_t(d[at + 2]) << 8) | d[at + 3];
}

std::vector<std::uint8_t> readItem(const DataItem& item, std::size_t length, SourceReader& reader) {
  std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(item.size, length));
  if (!bytes.empty()) reader.read(item, 0, bytes.size(), bytes.data(), {});
  return bytes;
}

// The sector after the last one of a set (IFO offset 0x0C holds its last sector).
std::optional<std::uint64_t> backupSector(const std::vector<std::uint8_t>& ifo, const DataItem* backup) {
  const std::uint32_t last = be32(ifo, 0x0C);
  const std::uint64_t blocks = backup ? (backup->size + kSector - 1) / kSector : 0;
  // With a last sector of 99 and a backup of 10 sectors the backup starts at 90 and ends at 99. A
  // backup larger than the set gets no sector, as the subtraction would wrap.
  if (!backup || last + 1 < blocks) return std::nullopt;
  return last + 1 - blocks;
}

}  // namespace

std::vector<DvdPlacement> planDvdVideo(const Entry& root, const DataTable& data, SourceReader& reader) {
  const Entry* folder = root.child("VIDEO_TS");
  std::map<std::string, std::size_t> items;  // upper-case name -> data item
  if (folder && folder->isFolder()) {
    for (const auto& c : folder->children()) {
      // The lookup throws for a file without a data item, so the table must be filled before
      // planning.
      if (!c->isFolder()) items[upper(c->name())] = data.indexOf.at(c.get());
    }
  }
  // Later code uses this item without testing for null.
  if (!items.count("VIDEO_TS.IFO")) throw MasteringError(ErrorKind::Settings, "The disc has no VIDEO_TS/VIDEO_TS.IFO");
  auto item = [&](const std::string& name) -> const DataItem* {
    auto it = items.find(name);
    return it == items.end() ? nullptr : &data.items[it->second];
  };

  std::vector<DvdPlacement> plan;
  auto place = [&](const std::string& name, std::optional<std::uint64_t> sector) {
    auto it = items.find(name);
    // Missing files are passed over, so callers can name every file a set might have.
    if (it == items.end()) return;
    plan.push_back({it->second, sector});
    items.erase(it);
  };

  // The video manager: IFO, menu VOB, backup IFO at the end of the set.
  const auto vmg = readItem(*item("VIDEO_TS.IFO"), 64 * kSector, reader);
  const std::uint32_t vmgMenu = be32(vmg, 0xC0);
  const auto vmgBackup = backupSector(vmg, item("VIDEO_TS.BUP"));
  // Title set starts from the title search pointer table.
  std::map<int, std::uint64_t> titleSets;
  // Widened before multiplying, so that a large sector number fails the bounds check instead of
  // wrapping into range.
  const std::uint64_t srpt = std::uint64_t(be32(vmg, 0xC4)) * kSector;
  if (srpt && srpt + 8 <= vmg.size()) {
    const unsigned titles = (vmg[srpt] << 8) | vmg[srpt + 1];
    // Stops at the table's own count or at the end of the bytes read, whichever comes first.
    for (unsigned t = 0; t < titles && srpt + 8 + 12 * (t + 1) <= vmg.size(); ++t) {
      const std::size_t e = srpt + 8 + 12 * t;
      // Titles of one set repeat its number; emplace keeps the first start sector seen.
      titleSets.emplace(vmg[e + 6], be32(vmg, e + 8));
    }
  }
  place("VIDEO_TS.IFO", 0);
  place("VIDEO_TS.VOB", vmgMenu ? std::optional<std::uint64_t>(vmgMenu) : std::nullopt);
  place("VIDEO_TS.BUP", vmgBackup);

  for (int n = 1; n <= 99; ++n) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "VTS_%02d_", n);
    const std::string p = prefix;
    // Files of a set without an IFO stay in the map and are placed at the end.
    if (!item(p + "0.IFO")) continue;
    const auto start = titleSets.count(n) ? std::optional<std::uint64_t>(titleSets[n]) : std::nullopt;
    const auto vts = readItem(*item(p + "0.IFO"), 2 * kSector, reader);
    // Sectors in a set's IFO count from the set's start: a start of 1000 and a value of 50 give
    // 1050. Without a known start nothing in the set can be fixed.
    auto within = [&](std::uint32_t sector) -> std::optional<std::uint64_t> {
      if (!start || sector == 0) return std::nullopt;
      return *start + sector;
    };
    place(p + "0.IFO", start);
    place(p + "0.VOB", within(be32(vts, 0xC0)));
    place(p + "1.VOB", within(be32(vts, 0xC4)));
    // These parts get no sector of their own; their place in the plan puts them right after part
    // 1.
    for (int part = 2; part <= 9; ++part) place(p + std::to_string(part) + ".VOB", std::nullopt);
    const auto backup = backupSector(vts, item(p + "0.BUP"));
    place(p + "0.BUP", start && backup ? std::optional<std::uint64_t>(*start + *backup) : std::nullopt);
  }
  for (const auto& [name, index] : items) plan.push_back({index, std::nullopt});  // anything else, by name
  return plan;
}

Compilation makeDvdVideoCompilation(const std::string& videoTsFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(videoTsFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  // An error ends the loop above just as the last file does, so it has to be tested here before
  // the list is used.
  if (ec) throw MasteringError(ErrorKind::SourceFile, ec.message(), videoTsFolder);
  std::sort(files.begin(), files.end());
  Compilation c;
  bool ifo = false;
  for (const auto& f : files) {
    // Names differing only in case become the same here, and the one later in sort order replaces
    // the earlier.
    const std::string name = upper(f.filename().string());
    ifo = ifo || name == "VIDEO_TS.IFO";
    c.addFile("/VIDEO_TS/" + name, f.string());
  }
  if (!ifo) throw MasteringError(ErrorKind::SourceFile, "No VIDEO_TS.IFO in the folder", videoTsFolder);
  c.addFolder("/AUDIO_TS");
  return c;
}

}  // namespace vantiro::mastering
