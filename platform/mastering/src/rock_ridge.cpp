/*
 * Reads and writes the Rock Ridge entries that give ISO directory records their POSIX names,
 * attributes, link targets and dates. On reading, read walks the entries of a record and follows
 * CE entries from area to area on the medium, gathering split names and links. On writing,
 * attributesOf settles the attributes, entriesFor builds the entries and pack divides them between
 * the record and its continuation areas. The position of each area must then be set in placed
 * before linkContinuations fills in the CE entries.
 */
#include "rock_ridge.h"

#include "byte_codec.h"
#include "vantiro/mastering/errors.h"

#include <vector>

namespace vantiro::mastering::rockridge {
namespace {

// Round 0 is the record's own area, so up to 32 continuations are read and a CE in the last of
// them is an error. This also ends a chain that leads back to itself.
constexpr int kMaxContinuations = 32;
constexpr std::uint32_t kMaxContinuationBytes = 64 * 1024;

[[noreturn]] void malformed(const char* message) { throw MasteringError(ErrorKind::MalformedImage, message); }

constexpr std::uint8_t kContinue = 0x01, kCurrent = 0x02, kParent = 0x04, kRoot = 0x08;

// Appends the components of one SL entry to target; a component marked to
// continue is joined to the next one without a separator.
void readLinkComponents(const std::uint8_t* p, std::size_t length, std::string& target, bool& joinNext) {
  for (std::size_t i = 0; i + 2 <= length;) {
    const std::uint8_t flags = p[i];
    const std::size_t n = p[i + 1];
    if (i + 2 + n > length) break;  // some writers overflow long links: keep what is whole
    std::string part;
    if (flags & kCurrent) part = ".";
    else if (flags & kParent) part = "..";
    else if (!(flags & kRoot)) part.assign(reinterpret_cast<const char*>(p + i + 2), n);
    if (flags & kRoot) {
      // A root component contributes the slash itself, and the component after it then adds no
      // second one: root, "usr", "lib" gives "/usr/lib".
      if (target.empty() || target.back() != '/') target += '/';
    } else {
      if (!target.empty() && !joinNext && target.back() != '/') target += '/';
      target += part;
    }
    joinNext = (flags & kContinue) != 0;
    i += 2 + n;
  }
}

// length counts the whole entry, these four bytes included, and is stored in one byte, so it may
// not exceed 255.
std::string header(const char* signature, std::size_t length) {
  std::string e(4, '\0');
  e[0] = signature[0];
  e[1] = signature[1];
  e[2] = static_cast<char>(length);
  e[3] = 1;
  return e;
}

void putBoth32(std::string& e, std::uint32_t v) {
  std::uint8_t b[8];
  codec::both32(b, v);
  e.append(reinterpret_cast<const char*>(b), 8);
}

// Four header bytes, then block, offset and length at 8 bytes each.
constexpr std::size_t kContinuationEntry = 28;

}  // namespace

// Recognises an SP entry by its check bytes BE EF. The result is the number of bytes to pass over
// before the entries, which read takes as skip; nullopt means the area does not begin with SP.
std::optional<std::size_t> suspSkip(std::string_view su) {
  if (su.size() >= 7 && su.substr(0, 2) == "SP" && static_cast<unsigned char>(su[4]) == 0xBE &&
      static_cast<unsigned char>(su[5]) == 0xEF) {
    return static_cast<unsigned char>(su[6]);
  }
  return std::nullopt;
}

Fields read(BlockReader& medium, std::string_view systemUse, std::size_t skip) {
  Fields f;
  std::string name, link;
  bool naming = false, linking = false, joinNext = false;
  std::string area(systemUse.size() > skip ? systemUse.substr(skip) : std::string_view());
  for (int round = 0; round <= kMaxContinuations; ++round) {
    // A CE is noted here and followed after the rest of the area has been read, so entries behind
    // it still count.
    std::optional<std::uint64_t> ceBlock;
    std::uint32_t ceOffset = 0, ceLength = 0;
    for (std::size_t i = 0; i + 4 <= area.size();) {
      const auto* e = reinterpret_cast<const std::uint8_t*>(area.data() + i);
      const std::size_t len = e[2];
      if (len < 4 || i + len > area.size()) break;  // padding or the end of the area
      const std::string_view sig(area.data() + i, 2);
      if (sig == "ST") break;
      if (sig == "NM" && len >= 5) {
        const std::uint8_t flags = e[4];
        if (!(flags & 0x06)) {  // not "." or ".."
          // Pieces of a long name are joined in the order they are met, whatever their continue
          // flag says.
          name.append(reinterpret_cast<const char*>(e + 5), len - 5);
          naming = true;
        }
      } else if (sig == "CE" && len >= 28) {
        ceBlock = codec::readLe32(e + 4);
        ceOffset = codec::readLe32(e + 12);
        ceLength = codec::readLe32(e + 20);
      } else if (sig == "PX" && len >= 36) {
        PosixAttributes a;
        a.mode = codec::readLe32(e + 4);
        a.links = codec::readLe32(e + 12);
        a.uid = codec::readLe32(e + 20);
        a.gid = codec::readLe32(e + 28);
        f.posix = a;
      } else if (sig == "SL" && len >= 5) {
        readLinkComponents(e + 5, len - 5, link, joinNext);
        linking = true;
      } else if (sig == "TF" && len >= 5) {
        // Time stamps in the order creation, modification, ...; 7 or 17 bytes each.
        const std::uint8_t flags = e[4];
        const std::size_t size = (flags & 0x80) ? 17 : 7;
        // A creation stamp comes first if present: with flags 03 and 7-byte stamps, the
        // modification time is at 5 + 7 = 12. The 17-byte form is passed over.
        const std::size_t at = 5 + ((flags & 0x01) ? size : 0);
        if ((flags & 0x02) && size == 7 && at + 7 <= len) f.modified = codec::parseRecordDate(e + at);
      } else if (sig == "CL" && len >= 12) {
        f.childLink = codec::readLe32(e + 4);
      } else if (sig == "RE") {
        f.relocated = true;
      }
      i += len;
    }
    if (!ceBlock) break;
    if (round == kMaxContinuations) malformed("Too many Rock Ridge continuation areas");
    if (ceLength > kMaxContinuationBytes || ceOffset >= kBlockSize) malformed("Broken Rock Ridge continuation area");
    // Counted from the start of the first block, so an area that crosses a block boundary gets
    // both blocks.
    const std::uint64_t blocks = (ceOffset + ceLength + kBlockSize - 1) / kBlockSize;
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (*ceBlock > medium.blockCount() || blocks > medium.blockCount() - *ceBlock) {
      malformed("Rock Ridge continuation beyond the end of the medium");
    }
    std::vector<std::byte> bytes(blocks * kBlockSize);
    if (blocks) medium.read(*ceBlock, static_cast<std::uint32_t>(blocks), bytes.data());
    area.assign(reinterpret_cast<const char*>(bytes.data()) + ceOffset, ceLength);
  }
  if (naming && !name.empty()) f.name = name;
  if (linking && !link.empty()) f.linkTarget = link;
  return f;
}

}  // namespace vantiro::mastering::rockridge

namespace vantiro::mastering::rockridge {

PosixAttributes attributesOf(const Entry& entry, std::uint32_t subfolders) {
  PosixAttributes a;
  if (entry.posix) a = *entry.posix;
  std::uint32_t type = kModeFile;
  if (entry.isFolder()) {
    type = kModeFolder;
    // One link for the folder's name, one for its own "." and one for the ".." of each subfolder;
    // a recorded count is replaced.
    a.links = 2 + subfolders;
  } else if (entry.isSymlink()) {
    type = kModeLink;
  } else if (a.mode && ((a.mode & kModeType) == 0010000 || (a.mode & kModeType) == 0140000)) {
    type = a.mode & kModeType;  // a FIFO or socket stays one: it holds no data either way
  }
  if (!entry.posix) a.mode = entry.isFolder() ? 0555 : entry.isSymlink() ? 0777 : 0444;
  // Keeps the permission bits and replaces the type, so a recorded mode cannot contradict the kind
  // of entry.
  a.mode = (a.mode & 07777) | type;
  if (!a.links) a.links = 1;
  return a;
}

std::vector<std::string> entriesFor(const PosixAttributes& attributes, std::string_view name,
                                    std::string_view linkTarget, std::optional<std::time_t> modified) {
  std::vector<std::string> out;
  std::string px = header("PX", 36);
  putBoth32(px, attributes.mode);
  putBoth32(px, attributes.links);
  putBoth32(px, attributes.uid);
  putBoth32(px, attributes.gid);
  out.push_back(std::move(px));
  if (modified) {
    std::string tf = header("TF", 12);
    tf += '\x02';  // the modification time only
    std::uint8_t date[7];
    codec::recordDate(date, *modified);
    tf.append(reinterpret_cast<const char*>(date), 7);
    out.push_back(std::move(tf));
  }
  // Names of up to 250 bytes per NM entry, the ones before the last marked to continue.
  for (std::size_t at = 0; at < name.size(); at += 250) {
    const std::string_view piece = name.substr(at, 250);
    std::string nm = header("NM", 5 + piece.size());
    nm += static_cast<char>(at + 250 < name.size() ? kContinue : 0);
    nm += piece;
    out.push_back(std::move(nm));
  }
  if (!linkTarget.empty()) {
    // Components split at "/", each at most 248 bytes (longer ones continue),
    // as many to an SL entry as fit in 255 bytes.
    std::vector<std::string> components;
    std::size_t i = 0;
    if (linkTarget.front() == '/') {
      components.push_back(std::string{static_cast<char>(kRoot), 0});
      i = 1;
    }
    // Running up to the size itself gives a target ending in "/" a last empty component, which
    // readLinkComponents turns back into that slash. Empty parts in the middle, as in "a//b", are
    // dropped.
    while (i <= linkTarget.size()) {
      std::size_t j = linkTarget.find('/', i);
      if (j == std::string_view::npos) j = linkTarget.size();
      const std::string_view part = linkTarget.substr(i, j - i);
      if (part == ".") {
        components.push_back(std::string{static_cast<char>(kCurrent), 0});
      } else if (part == "..") {
        components.push_back(std::string{static_cast<char>(kParent), 0});
      } else if (!part.empty() || j == linkTarget.size()) {
        // A part of 300 bytes gives 248 marked to continue and then 52. The longest component is
        // 250 bytes with its flags and length, and 5 + 250 = 255, so the loop below does not flush
        // an empty SL entry.
        for (std::size_t k = 0; k < part.size() || k == 0; k += 248) {
          const std::string_view bit = part.substr(k, 248);
          std::string c{static_cast<char>(k + 248 < part.size() ? kContinue : 0), static_cast<char>(bit.size())};
          c += bit;
          components.push_back(std::move(c));
          if (part.empty()) break;
        }
      }
      i = j + 1;
    }
    std::string sl;
    auto flush = [&](bool more) {
      std::string e = header("SL", 5 + sl.size());
      e += static_cast<char>(more ? kContinue : 0);
      e += sl;
      out.push_back(std::move(e));
      sl.clear();
    };
    for (const auto& c : components) {
      if (5 + sl.size() + c.size() > 255) flush(true);
      sl += c;
    }
    flush(false);
  }
  return out;
}

std::string indicatorEntry() {
  std::string sp = header("SP", 7);
  sp += static_cast<char>(0xBE);
  sp += static_cast<char>(0xEF);
  // The skip count that suspSkip returns: entries start at once.
  sp += '\0';
  return sp;
}

std::string extensionEntry() {
  static constexpr std::string_view id = "RRIP_1991A";
  static constexpr std::string_view descriptor =
      "THE ROCK RIDGE INTERCHANGE PROTOCOL PROVIDES SUPPORT FOR POSIX FILE SYSTEM SEMANTICS";
  static constexpr std::string_view source =
      "PLEASE CONTACT DISC PUBLISHER FOR SPECIFICATION SOURCE.  SEE PUBLISHER IDENTIFIER IN PRIMARY VOLUME "
      "DESCRIPTOR FOR CONTACT INFORMATION.";
  std::string er = header("ER", 8 + id.size() + descriptor.size() + source.size());
  er += static_cast<char>(id.size());
  er += static_cast<char>(descriptor.size());
  er += static_cast<char>(source.size());
  er += '\1';
  er += id;
  er += descriptor;
  er += source;
  return er;
}

// Entries are not split here. When they do not all fit, room must hold at least a CE.
SystemUse pack(const std::vector<std::string>& entries, std::size_t room) {
  SystemUse su;
  std::size_t total = 0;
  for (const auto& e : entries) total += e.size();
  if (total <= room) {
    for (const auto& e : entries) su.inRecord += e;
    return su;
  }
  // Fill the record, then areas of one block, each part keeping room for its CE.
  std::string* part = &su.inRecord;
  std::size_t limit = room;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t rest = 0;
    for (std::size_t k = i; k < entries.size(); ++k) rest += entries[k].size();
    // The last part needs no CE and may use its full limit. With room 100 and entries of 36, 12
    // and 60, the first two go in the record, as 48 + 28 fits; the third would make 108, so the
    // record ends at 76 with a blank CE and the third opens an area.
    const bool fitsAll = part->size() + rest <= limit;
    if (!fitsAll && part->size() + entries[i].size() + kContinuationEntry > limit) {
      *part += std::string(kContinuationEntry, '\0');
      su.areas.emplace_back();
      part = &su.areas.back();
      limit = kBlockSize;
    }
    *part += entries[i];
  }
  return su;
}

// Needs a block and an offset in placed for each area. A part's blank CE is its last 28 bytes and
// is overwritten in place, so no size changes and the positions stay true.
void linkContinuations(SystemUse& su) {
  std::string* part = &su.inRecord;
  for (std::size_t i = 0; i < su.areas.size(); ++i) {
    std::string ce = header("CE", kContinuationEntry);
    putBoth32(ce, su.placed[i].first);
    putBoth32(ce, su.placed[i].second);
    // This size includes the area's own trailing CE, if it has one, so a reader gets that far and
    // can follow it.
    putBoth32(ce, static_cast<std::uint32_t>(su.areas[i].size()));
    part->replace(part->size() - kContinuationEntry, kContinuationEntry, ce);
    part = &su.areas[i];
  }
}

}  // namespace vantiro::mastering::rockridge
