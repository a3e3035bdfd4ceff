/*
 * Reads one session of a disc image back into a tree of entries. readSession scans the volume
 * descriptors, chooses one set of names (Rock Ridge, Joliet, UDF or plain ISO 9660) and lets
 * SessionReader or readUdf fill the ReadSession. SessionReader walks folders from a list of
 * pending ones instead of by recursion, and records where file contents lie without reading them.
 * readEntryData and readBootImage fetch contents later, on request. Structures that contradict
 * themselves or the medium's size end in a MalformedImage error.
 */
#include "vantiro/mastering/image_reader.h"

#include "byte_codec.h"
#include "el_torito.h"
#include "names.h"
#include "rock_ridge.h"
#include "shown_names.h"
#include "source_reader.h"
#include "udf_reader.h"
#include "vantiro/mastering/errors.h"

#include <cstring>
#include <set>
#include <vector>

namespace vantiro::mastering {
namespace {

// Ceilings for damaged or endless structures. Reaching kMaxDescriptors merely ends the scan, while
// exceeding one of the others throws.
constexpr int kMaxDescriptors = 64;
constexpr std::uint64_t kMaxDirectoryBytes = 64ULL << 20;
constexpr std::size_t kMaxEntries = 4u << 20;
constexpr std::size_t kMaxDepth = 1000;
constexpr std::uint64_t kMaxBootImageBytes = 64ULL << 20;

[[noreturn]] void malformed(const std::string& message) {
  throw MasteringError(ErrorKind::MalformedImage, message);
}

// The range test subtracts instead of adding, so a huge lba or count cannot wrap around and pass.
// A count of 0 gives an empty buffer without touching the medium.
std::vector<std::uint8_t> readBlocks(BlockReader& medium, std::uint64_t lba, std::uint64_t count) {
  if (lba > medium.blockCount() || count > medium.blockCount() - lba) malformed("Extent beyond the end of the medium");
  std::vector<std::uint8_t> out(count * kBlockSize);
  if (count) medium.read(lba, static_cast<std::uint32_t>(count), reinterpret_cast<std::byte*>(out.data()));
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// A directory record with its fields decoded. The identifier and system use area remain raw bytes,
// so a Joliet identifier still has two bytes per character.
struct Record {
  std::uint32_t length = 0;
  std::uint64_t lba = 0;
  std::uint64_t size = 0;
  std::time_t date = 0;
  std::uint8_t flags = 0;
  std::string id;
  std::string systemUse;
};

// Serves one readTree call: the visited blocks, the entry count and the Rock Ridge state all
// belong to a single walk and are not reset.
class SessionReader {
 public:
  SessionReader(const std::shared_ptr<BlockReader>& medium, ReadSession& out, bool joliet)
      : medium_(medium), out_(out), joliet_(joliet) {}

  void readTree(const std::uint8_t* rootRecord) {
    const Record root = parse(rootRecord, 34);
    if (!(root.flags & 0x02)) malformed("The root is not a directory");
    // The root has to be read first, because its "." record decides whether the system use areas
    // of all later records are interpreted.
    readDirectory(root.lba, root.size, "", 0);
    while (!pending_.empty()) {
      Pending p = std::move(pending_.back());
      pending_.pop_back();
      readDirectory(p.lba, p.size, p.path, p.depth);
    }
  }

 private:
  struct Pending {
    std::uint64_t lba, size;
    std::string path;
    std::size_t depth;
  };

  // The room is what is left of the block or directory at p. The length is tested before p[32] is
  // read, so a cut-off record throws instead of being read past its end.
  Record parse(const std::uint8_t* p, std::size_t room) const {
    Record r;
    r.length = p[0];
    if (r.length < 34 || r.length > room || p[32] + 33u > r.length) malformed("Broken directory record");
    // Numbers are stored in both byte orders, little-endian first; only that half is read.
    r.lba = codec::readLe32(p + 2);
    r.size = codec::readLe32(p + 10);
    r.date = codec::parseRecordDate(p + 18);
    r.flags = p[25];
    r.id.assign(reinterpret_cast<const char*>(p + 33), p[32]);
    // An identifier of even length is followed by a padding byte, so lengths 4 and 5 both put the
    // system use area at byte 38.
    const std::size_t su = 33 + p[32] + (p[32] % 2 == 0 ? 1 : 0);
    if (su < r.length) r.systemUse.assign(reinterpret_cast<const char*>(p + su), r.length - su);
    return r;
  }

  // A Rock Ridge name wins over the identifier, which may have been shortened or changed to fit
  // ISO 9660.
  std::string displayName(const Record& r, const rockridge::Fields& rr) const {
    if (rr.name) return shownName(*rr.name);
    return shownIsoName(r.id, joliet_, r.flags & 0x02);
  }

  void readDirectory(std::uint64_t lba, std::uint64_t size, const std::string& path, std::size_t depth) {
    if (depth > kMaxDepth) malformed("Directories nested too deeply");
    // Tested before the read, since the size from the record decides how much memory is allocated.
    if (size > kMaxDirectoryBytes) malformed("Directory too large");
    // Folders are recognised by their first block, so two records that lead to the same folder are
    // refused just like a true loop.
    if (!visited_.insert(lba).second) malformed("Directory cycle");
    const auto bytes = readBlocks(*medium_, lba, (size + kBlockSize - 1) / kBlockSize);
    std::vector<Extent> extents;  // sections of a multi-extent file so far
    std::string extentsName;
    std::size_t off = 0;
    std::size_t relocated = 0;
    while (off < size) {
      const std::size_t blockEnd = (off / kBlockSize + 1) * kBlockSize;
      if (bytes[off] == 0) {
        off = blockEnd;  // records never cross a block; the rest of the block is padding
        continue;
      }
      // Limiting the room to the nearer of block end and directory end rejects a record that
      // crosses either.
      Record r = parse(&bytes[off], std::min<std::size_t>(blockEnd, size) - off);
      // Advanced before any of the skips below, so that a skipped record cannot be met again.
      off += r.length;
      // The identifiers 0 and 1 stand for "." and "..", which name no new entry.
      if (r.id.size() == 1 && (r.id[0] == '\0' || r.id[0] == '\1')) {
        // Rock Ridge announces itself in the root's "." record.
        if (depth == 0 && r.id[0] == '\0' && !joliet_) {
          rockRidgeSkip_ = rockridge::suspSkip(r.systemUse);
          if (rockRidgeSkip_) {
            out_.hasRockRidge = true;
            // No other record carries the root's attributes, so they are taken from here.
            out_.tree.root().posix = rockridge::read(*medium_, r.systemUse, *rockRidgeSkip_).posix;
          }
        }
        continue;
      }
      // Counts records, not files: associated files and the single sections of a large file count
      // too.
      if (++entries_ > kMaxEntries) malformed("Too many entries");
      if (r.flags & 0x04) continue;  // associated file
      rockridge::Fields rr;
      if (rockRidgeSkip_) rr = rockridge::read(*medium_, r.systemUse, *rockRidgeSkip_);
      if (rr.relocated) {
        ++relocated;
        continue;  // listed where its link is
      }
      if (rr.childLink) {
        // A deep folder moved away: its own "." record gives its size.
        const auto first = readBlocks(*medium_, *rr.childLink, 1);
        // The first record of a directory is its own ".", whose size field is the size of the
        // whole directory.
        const Record dot = parse(first.data(), kBlockSize);
        // The link is recorded as a file; setting the directory flag sends it through the folder
        // branch below.
        r.flags |= 0x02;
        r.lba = *rr.childLink;
        r.size = dot.size;
      }
      if (rr.modified) r.date = *rr.modified;
      const std::string name = displayName(r, rr);
      const std::string childPath = path + "/" + name;
      if (r.flags & 0x02) {
        // A file already holding this name wins, and the folder's contents are then not read
        // either.
        if (Entry* e = out_.tree.find(childPath); e && !e->isFolder()) continue;
        Entry& folder = out_.tree.addFolder(childPath);
        folder.modified = r.date;
        folder.fromEarlierSession = true;
        folder.posix = rr.posix;
        // Only queued here. The depth travels along because the folders are not read in nested
        // calls.
        pending_.push_back({r.lba, r.size, childPath, depth + 1});
        continue;
      }
      if (rr.linkTarget) {
        // A folder already holding this name is kept and the link dropped; files below follow the
        // same rule.
        if (Entry* e = out_.tree.find(childPath); e && e->isFolder()) continue;
        Entry& link = out_.tree.addSymlink(childPath, *rr.linkTarget);
        link.modified = r.date;
        link.fromEarlierSession = true;
        link.posix = rr.posix;
        continue;
      }
      // The address of an empty file is not tested, as nothing will be read from it.
      if (r.size > 0) {
        if (r.lba > medium_->blockCount() || (r.size + kBlockSize - 1) / kBlockSize > medium_->blockCount() - r.lba) {
          malformed("File extent beyond the end of the medium");
        }
      }
      // Sections of one file follow each other under the same name. A new name means that the
      // earlier run never got its last section, so it is dropped.
      if (!extents.empty() && extentsName != name) extents.clear();
      extents.push_back({r.lba, r.size});
      extentsName = name;
      if (r.flags & 0x80) continue;  // more sections follow
      // Sections of 6144 and 100 bytes make one file of 6244 bytes. Empty sections are left out,
      // so an empty file ends up with no extents.
      std::uint64_t total = 0;
      std::vector<Extent> kept;
      for (const Extent& e : extents) {
        total += e.length;
        if (e.length) kept.push_back(e);
      }
      extents.clear();
      if (Entry* e = out_.tree.find(childPath); e && e->isFolder()) continue;
      // The entry gets the extents and the medium they lie on; the date and attributes are those
      // of the last section's record.
      Entry& file = out_.tree.addFileFromImage(childPath, total, r.date, medium_, std::move(kept));
      file.fromEarlierSession = true;
      file.posix = rr.posix;
    }
    // The folder that only holds moved folders ("rr_moved") is no folder of the user's.
    if (relocated && depth == 1) {
      // Only folders directly below the root qualify, and one that holds anything else stays.
      if (Entry* e = out_.tree.find(path); e && e->children().empty()) out_.tree.remove(path);
    }
  }

  std::shared_ptr<BlockReader> medium_;
  ReadSession& out_;
  bool joliet_;
  std::set<std::uint64_t> visited_;
  std::vector<Pending> pending_;
  std::size_t entries_ = 0;
  // Set from the root's "." record only. While it is empty, as it stays for Joliet, system use
  // areas are ignored.
  std::optional<std::size_t> rockRidgeSkip_;
};

// True when the first record of the root directory (its ".") opens with SP.
bool carriesRockRidge(BlockReader& medium, const std::uint8_t* rootRecord) {
  // An address beyond the medium gives false rather than an error, so readSession can still turn
  // to Joliet or UDF.
  const std::uint64_t lba = codec::readLe32(rootRecord + 2);
  if (lba >= medium.blockCount()) return false;
  const auto first = readBlocks(medium, lba, 1);
  const std::size_t length = first[0];
  if (length < 34 || first[32] != 1) return false;
  const std::size_t su = 34;  // a one-byte identifier and its padding
  if (su >= length) return false;
  return rockridge::suspSkip(std::string_view(reinterpret_cast<const char*>(first.data() + su), length - su))
      .has_value();
}

// The three escape sequences announce UCS-2 at levels 1, 2 and 3. Other supplementary descriptors
// are not Joliet.
bool isJolietEscape(const std::uint8_t* b) {
  return b[88] == '%' && b[89] == '/' && (b[90] == '@' || b[90] == 'C' || b[90] == 'E');
}

}  // namespace

ReadSession readSession(const std::shared_ptr<BlockReader>& medium, std::uint64_t sessionStart) {
  if (!medium) malformed("No medium");
  ReadSession session;
  session.sessionStart = sessionStart;
  std::vector<std::uint8_t> primary, joliet;
  std::optional<std::uint32_t> catalogLba;
  bool udf = false;
  // The volume recognition sequence: ISO 9660 descriptors up to their
  // terminator, then UDF's extended area (BEA01, NSR02 or NSR03, TEA01).
  for (int i = 0; i < kMaxDescriptors; ++i) {
    if (sessionStart + 16 + i >= medium->blockCount()) {
      if (i == 0) malformed("Not a disc image");
      break;
    }
    auto block = readBlocks(*medium, sessionStart + 16 + i, 1);
    const std::string_view id(reinterpret_cast<const char*>(block.data() + 1), 5);
    if (id == "CD001") {
      const std::uint8_t type = block[0];
      // The first descriptor of each kind counts; later ones are ignored.
      if (type == 1 && primary.empty()) primary = block;
      if (type == 2 && block[6] == 1 && joliet.empty() && isJolietEscape(block.data())) joliet = block;
      if (type == 0 && eltorito::isBootRecord(block.data()) && !catalogLba) {
        catalogLba = eltorito::catalogLbaOf(block.data());
      }
      // The ISO 9660 terminator also comes through here, which lets the scan go on to the UDF
      // identifiers behind it.
      continue;
    }
    if (id == "NSR02" || id == "NSR03") udf = true;
    if (id == "BEA01" || id == "NSR02" || id == "NSR03" || id == "BOOT2" || id == "CDW02") continue;
    if (i == 0) malformed("Not a disc image");
    break;  // TEA01, or the end of the sequence
  }
  // A medium with UDF alone is accepted, so the code below must test primary before using it.
  if (primary.empty() && !udf) malformed("No primary volume descriptor");
  if (!primary.empty()) {
    if (codec::readLe16(primary.data() + 128) != kBlockSize) malformed("Unsupported logical block size");
    session.volumeBlocks = codec::readLe32(primary.data() + 80);
  }
  // Rock Ridge names first: they are the names as they were, with the links
  // and attributes. Then Joliet's, then UDF's, whose names are as long; plain
  // ISO 9660 last.
  session.hasJoliet = !joliet.empty();
  // Set before the tree is chosen: the Joliet label is kept even when the names come from Rock
  // Ridge. The field holds 16 characters of two bytes.
  if (!joliet.empty()) {
    session.volumeLabel =
        trimmed(names::ucs2beToUtf8(std::string(reinterpret_cast<const char*>(joliet.data() + 40), 32)));
  }
  if (!primary.empty() && carriesRockRidge(*medium, primary.data() + 156)) {
    if (joliet.empty()) session.volumeLabel = trimmed(std::string(reinterpret_cast<const char*>(primary.data() + 40), 32));
    SessionReader(medium, session, false).readTree(primary.data() + 156);
  } else if (!joliet.empty()) {
    SessionReader(medium, session, true).readTree(joliet.data() + 156);
  } else if (udf) {
    session.hasUdf = true;
    readUdf(medium, sessionStart, session);
  } else {
    session.volumeLabel = trimmed(std::string(reinterpret_cast<const char*>(primary.data() + 40), 32));
    SessionReader(medium, session, false).readTree(primary.data() + 156);
  }
  // An address beyond the medium leaves the session without a boot entry instead of failing the
  // whole read.
  if (catalogLba && *catalogLba < medium->blockCount()) {
    const auto catalog = readBlocks(*medium, *catalogLba, 1);
    session.boot = eltorito::parseCatalog(catalog.data(), *catalogLba);
  }
  return session;
}

// The reader and the DataItem live for this call only, so nothing is kept between reads.
void readEntryData(const Entry& file, std::uint64_t offset, std::size_t length, std::byte* out) {
  DataItem item;
  item.source = file.source;
  item.size = file.size;
  SourceReader reader;
  reader.read(item, offset, length, reinterpret_cast<std::uint8_t*>(out), {});
}

// The catalogue stores no image size, so it is worked out from the emulation: fixed for floppies,
// from the partition table for a hard disk, from the sector count otherwise.
std::vector<std::byte> readBootImage(BlockReader& medium, const BootEntry& entry) {
  std::uint64_t bytes = eltorito::floppyBytes(entry.emulation);
  if (entry.emulation == BootEmulation::HardDisk) {
    const auto mbr = readBlocks(medium, entry.imageLba, 1);
    bytes = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t* part = mbr.data() + 446 + 16 * i;
      if (part[4] == 0) continue;
      // The image must reach to the end of the furthest partition. One that starts at sector 63
      // with 2048 sectors ends at 2111 * 512 = 1080832 bytes. The cast keeps the sum from wrapping
      // at 32 bits.
      const std::uint64_t end = (std::uint64_t(codec::readLe32(part + 8)) + codec::readLe32(part + 12)) * 512;
      bytes = std::max(bytes, end);
    }
  } else if (entry.emulation == BootEmulation::None) {
    bytes = std::uint64_t(entry.sectorCount) * 512;
  }
  // Reached by a sector count of 0 without emulation, or by a partition table with no used entry.
  if (bytes == 0) malformed("The boot entry gives no image size");
  if (bytes > kMaxBootImageBytes) malformed("Boot image too large");
  // Reads whole blocks, then cuts: 5120 bytes take 3 blocks, of which the last 1024 bytes are
  // dropped.
  const auto blocks = readBlocks(medium, entry.imageLba, (bytes + kBlockSize - 1) / kBlockSize);
  std::vector<std::byte> out(bytes);
  std::memcpy(out.data(), blocks.data(), bytes);
  return out;
}

}  // namespace vantiro::mastering
