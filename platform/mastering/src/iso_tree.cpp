/*
 * Turns the compilation's entries into an ISO 9660 or Joliet directory tree and renders its
 * directories, path tables and Rock Ridge continuation areas. The constructor settles identifiers,
 * order and sizes; block addresses come later, from placeDirectories and placeContinuations.
 * Rendering writes those addresses, so both the tree and the file extents must be placed first.
 * The breadth-first list directories_ ties the steps together: numbering, placing and rendering
 * all follow its order.
 */
#include "iso_tree.h"

#include "byte_codec.h"
#include "vantiro/mastering/errors.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace vantiro::mastering {
namespace {

constexpr std::uint8_t kFlagDirectory = 0x02;
constexpr std::uint8_t kFlagMultiExtent = 0x80;
// Marks a node without a data item. It must be tested before dataIndex is used as an index.
constexpr std::size_t kNoData = static_cast<std::size_t>(-1);

// The 33 fixed bytes plus the identifier, padded to an even length: 11 characters give 44 bytes,
// 12 give 46.
std::uint32_t recordLength(std::size_t idLength) {
  return static_cast<std::uint32_t>(33 + idLength + (idLength % 2 == 0 ? 1 : 0));
}

// A record with its system use area, kept at an even length.
std::uint32_t recordLength(std::size_t idLength, const rockridge::SystemUse& su) {
  const std::size_t n = su.inRecord.size();
  return recordLength(idLength) + static_cast<std::uint32_t>(n + n % 2);
}

// Room for system use entries in a record of this identifier.
std::size_t systemUseRoom(std::size_t idLength) {
  // 254 is the largest even length that the one-byte length field can hold. A 12-character
  // identifier leaves 254 - 46 = 208 bytes; the test keeps the subtraction from wrapping below
  // zero.
  const std::uint32_t base = recordLength(idLength);
  return base >= 254 ? 0 : 254 - base;
}

// The caller must have made sure that the whole record fits at p. Clearing it first supplies the
// padding bytes after the identifier and the system use area.
void writeRecord(std::uint8_t* p, std::string_view id, std::uint64_t lba, std::uint64_t length, std::time_t date,
                 std::uint8_t flags, const rockridge::SystemUse& su) {
  const std::uint32_t len = recordLength(id.size(), su);
  std::memset(p, 0, len);
  p[0] = static_cast<std::uint8_t>(len);
  codec::both32(p + 2, static_cast<std::uint32_t>(lba));
  codec::both32(p + 10, static_cast<std::uint32_t>(length));
  codec::recordDate(p + 18, date);
  p[25] = flags;
  codec::both16(p + 28, 1);
  p[32] = static_cast<std::uint8_t>(id.size());
  std::memcpy(p + 33, id.data(), id.size());
  std::memcpy(p + recordLength(id.size()), su.inRecord.data(), su.inRecord.size());
}

}  // namespace

IsoTree::IsoTree(const Entry& root, const DataTable& data, const IsoTreeOptions& options)
    : options_(options),
      unit_(options.style == names::Style::Joliet || options.style == names::Style::JolietLong ? 2 : 1) {
  root_.folder = true;
  root_.id = std::string(1, '\0');
  root_.date = options.writeTime;
  // Has to come before the walk below, which relies on children that are already sorted.
  build(root_, root, data);

  // Path table order: level by level, each level by parent number, then by
  // identifier, which a breadth-first walk over sorted children gives.
  std::deque<Node*> queue{&root_};
  while (!queue.empty()) {
    Node* d = queue.front();
    queue.pop_front();
    directories_.push_back(d);
    // Folder numbers are 16 bits wide in the path table, so 65535 is the last usable one.
    if (directories_.size() > 0xFFFF) {
      throw MasteringError(ErrorKind::Settings, "Too many folders for an ISO 9660 path table");
    }
    // Taken after the push, so the root is number 1 and a parent is numbered before its children.
    d->number = static_cast<std::uint16_t>(directories_.size());
    for (auto& c : d->children) {
      if (c->folder) queue.push_back(c.get());
    }
  }
  if (options_.rockRidge) {
    // Done after build because the attributes take in the number of subfolders. For the root it
    // fills in the attributes only.
    addSystemUse(root_, root);
    // The root's "." record announces Rock Ridge: SP first, then the extension's name.
    auto entries = rockridge::entriesFor(root_.rr->attributes, {}, {});
    entries.insert(entries.begin(), rockridge::indicatorEntry());
    entries.push_back(rockridge::extensionEntry());
    root_.rr->dotSu = rockridge::pack(entries, systemUseRoom(1));
    // A separate pass, since build finishes children before their parents and a ".." entry needs
    // the parent's attributes. The root is its own parent.
    for (Node* d : directories_) {
      const Node& parent = d->parent ? *d->parent : *d;
      d->rr->dotdotSu = rockridge::pack(rockridge::entriesFor(parent.rr->attributes, {}, {}), systemUseRoom(1));
    }
    // Must pack exactly as placeContinuations does. Areas of 1500, 600 and 400 bytes give 2
    // blocks: the second does not fit after the first, and the third joins the second.
    std::uint64_t areas = 0, offset = 0;
    forEachSystemUse([&](rockridge::SystemUse& su) {
      for (const auto& a : su.areas) {
        if (offset + a.size() > 2048) {
          ++areas;
          offset = 0;
        }
        offset += a.size();
      }
    });
    continuationBlocks_ = offset ? areas + 1 : areas;
  }
  // Measured last, because record lengths include the system use areas packed above.
  for (Node* d : directories_) {
    d->bytes = measureDirectory(*d);
    directoryBlocks_ += d->bytes / 2048;
    const std::size_t idLen = d == &root_ ? 1 : d->id.size();
    pathTableBytes_ += static_cast<std::uint32_t>(8 + idLen + (idLen % 2));
  }
}

// Works depth first: a subfolder is complete before its own system use is made. Identifiers and
// entries correspond by index until the sort at the end.
void IsoTree::build(Node& node, const Entry& entry, const DataTable& data) {
  const auto kids = childrenByName(entry, options_.rockRidge && unit_ == 1);
  std::vector<names::Sibling> siblings;
  siblings.reserve(kids.size());
  for (const Entry* k : kids) siblings.push_back({k->name(), k->isFolder(), k->fromEarlierSession});
  auto ids = names::mapSiblings(siblings, options_.style);
  node.children.reserve(kids.size());
  for (std::size_t i = 0; i < kids.size(); ++i) {
    auto child = std::make_unique<Node>();
    child->parent = &node;
    child->folder = kids[i]->isFolder();
    child->id = std::move(ids[i]);
    // A missing date falls back to the write time, as does every date when file dates are not
    // wanted.
    child->date = options_.useFileDates && kids[i]->modified ? kids[i]->modified : options_.writeTime;
    if (child->folder) {
      build(*child, *kids[i], data);
    } else {
      // Joliet needs the suffix in two-byte characters. Its zero bytes would end a plain C string,
      // hence the explicit length of 4.
      if (options_.versionSuffix) child->id += unit_ == 2 ? std::string("\0;\0001", 4) : std::string(";1");
      if (const auto it = data.indexOf.find(kids[i]); it != data.indexOf.end()) {
        child->dataIndex = it->second;
        // An empty file has no pieces but still needs one directory record.
        child->pieces = std::max<std::size_t>(1, pieceCount(data.items[child->dataIndex].extents, kIsoMaxSection));
      } else {
        child->dataIndex = kNoData;  // a symbolic link
      }
    }
    // Must follow both branches above: the room depends on the final identifier with its version
    // suffix, and the attributes on the finished children.
    if (options_.rockRidge) addSystemUse(*child, *kids[i]);
    node.children.push_back(std::move(child));
  }
  // Each identifier is split once; the sort then only compares.
  std::vector<std::pair<names::IdentifierKey, std::unique_ptr<Node>>> order;
  order.reserve(node.children.size());
  // Moving the pointers leaves empty ones in node.children until the last loop refills it. The
  // nodes themselves stay where they are, so the parent pointers remain valid.
  for (auto& c : node.children) order.emplace_back(names::identifierKey(c->id, unit_), std::move(c));
  std::sort(order.begin(), order.end(), [this](const auto& a, const auto& b) {
    return names::identifierKeyLess(a.first, b.first, unit_);
  });
  for (std::size_t i = 0; i < order.size(); ++i) node.children[i] = std::move(order[i].second);
}

// Without Rock Ridge this gives a shared empty area, so measuring and rendering need no special
// case.
const rockridge::SystemUse& IsoTree::systemUse(const Node& node, Which which) {
  static const rockridge::SystemUse none;
  if (!node.rr) return none;
  return which == Which::Record ? node.rr->su : which == Which::Dot ? node.rr->dotSu : node.rr->dotdotSu;
}

void IsoTree::addSystemUse(Node& node, const Entry& entry) {
  std::uint32_t subfolders = 0;
  for (const auto& c : node.children) subfolders += c->folder ? 1 : 0;
  node.rr = std::make_unique<Node::RockRidge>();
  node.rr->attributes = rockridge::attributesOf(entry, subfolders);
  if (!node.parent) return;  // the root has no record of its own
  const std::size_t room = systemUseRoom(node.id.size());
  // An identifier of 157 bytes leaves exactly 64 and passes; one of 158 leaves 62 and is refused.
  if (room < 64) {
    // Not even the attributes and a continuation entry fit next to the identifier.
    throw MasteringError(ErrorKind::Settings, "A name is too long for Rock Ridge at this ISO level",
                         entry.imagePath());
  }
  // What does not fit in the record ends up in su.areas, which are placed in the continuation
  // blocks.
  node.rr->su = rockridge::pack(rockridge::entriesFor(node.rr->attributes, entry.name(), entry.linkTarget, node.date), room);
  if (node.folder) {
    node.rr->dotSu = rockridge::pack(rockridge::entriesFor(node.rr->attributes, {}, {}), systemUseRoom(1));
  }
}

// Every system use area in the order the continuation areas are placed.
template <typename F>
void IsoTree::forEachSystemUse(F&& f) {
  // Reads rr of every node, so it may only run when Rock Ridge is on.
  for (Node* d : directories_) {
    f(d->rr->dotSu);
    f(d->rr->dotdotSu);
    for (auto& c : d->children) f(c->rr->su);
  }
}

void IsoTree::placeContinuations(std::uint64_t firstLba) {
  continuationLba_ = firstLba;
  std::uint64_t block = firstLba, offset = 0;
  forEachSystemUse([&](rockridge::SystemUse& su) {
    // Clearing the old positions lets the tree be placed again at another address.
    su.placed.clear();
    for (const auto& a : su.areas) {
      // An area never crosses a block. This is the same rule by which the constructor counted
      // continuationBlocks_, the size of the rendered buffer.
      if (offset + a.size() > 2048) {
        ++block;
        offset = 0;
      }
      su.placed.emplace_back(static_cast<std::uint32_t>(block), static_cast<std::uint32_t>(offset));
      offset += a.size();
    }
    // Linking needs the positions just stored, so it comes after the loop.
    if (!su.areas.empty()) rockridge::linkContinuations(su);
  });
}

std::vector<std::uint8_t> IsoTree::renderContinuations() const {
  std::vector<std::uint8_t> out(continuationBlocks_ * 2048, 0);
  auto copy = [&](const rockridge::SystemUse& su) {
    for (std::size_t i = 0; i < su.areas.size(); ++i) {
      // An area placed in the second block at offset 600 goes to byte 2048 + 600 = 2648 of the
      // buffer.
      const std::size_t at = (su.placed[i].first - continuationLba_) * 2048 + su.placed[i].second;
      std::memcpy(out.data() + at, su.areas[i].data(), su.areas[i].size());
    }
  };
  for (const Node* d : directories_) {
    copy(d->rr->dotSu);
    copy(d->rr->dotdotSu);
    for (const auto& c : d->children) copy(c->rr->su);
  }
  return out;
}

// Must lay out records just as renderDirectories does, for the result is the space that rendering
// has for this folder.
std::uint32_t IsoTree::measureDirectory(const Node& dir) const {
  std::uint32_t offset = recordLength(1, systemUse(dir, Which::Dot)) + recordLength(1, systemUse(dir, Which::DotDot));
  auto add = [&offset](std::uint32_t len) {
    // A record may not cross a block: at offset 2000 one of 60 bytes moves to 2048 and ends at
    // 2108.
    if (offset % 2048 + len > 2048) offset = (offset / 2048 + 1) * 2048;
    offset += len;
  };
  for (const auto& c : dir.children) {
    // A file in several pieces has one record for each, all with the same identifier and system
    // use area.
    for (std::size_t i = 0; i < c->pieces; ++i) add(recordLength(c->id.size(), systemUse(*c, Which::Record)));
  }
  return (offset + 2047) / 2048 * 2048;
}

// Puts the folders one after another without gaps. Only addresses change, so it can be repeated
// with another start.
void IsoTree::placeDirectories(std::uint64_t firstLba) {
  std::uint64_t lba = firstLba;
  for (Node* d : directories_) {
    d->lba = lba;
    lba += d->bytes / 2048;
  }
}

std::uint64_t IsoTree::rootLba() const { return root_.lba; }
std::uint32_t IsoTree::rootBytes() const { return root_.bytes; }

// This copy of the root's record carries no system use area, which keeps it at 34 bytes.
void IsoTree::renderRootRecord(std::uint8_t* out) const {
  writeRecord(out, root_.id, root_.lba, root_.bytes, root_.date, kFlagDirectory, {});
}

std::vector<std::uint8_t> IsoTree::renderDirectories(const DataTable& data) const {
  std::vector<std::uint8_t> out(directoryBlocks_ * 2048, 0);
  std::uint64_t base = 0;
  // Folders are written back to back in the order in which placeDirectories gave out addresses, so
  // base always matches the folder's lba.
  for (const Node* d : directories_) {
    std::uint8_t* p = out.data() + base;
    std::uint32_t offset = 0;
    auto put = [&](std::string_view id, std::uint64_t lba, std::uint64_t length, std::time_t date,
                   std::uint8_t flags, const rockridge::SystemUse& su) {
      const std::uint32_t len = recordLength(id.size(), su);
      if (offset % 2048 + len > 2048) offset = (offset / 2048 + 1) * 2048;
      writeRecord(p + offset, id, lba, length, date, flags, su);
      offset += len;
    };
    // The root's ".." record points back to the root itself.
    const Node* parent = d->parent ? d->parent : d;
    put(std::string(1, '\0'), d->lba, d->bytes, d->date, kFlagDirectory, systemUse(*d, Which::Dot));
    put(std::string(1, '\1'), parent->lba, parent->bytes, parent->date, kFlagDirectory, systemUse(*d, Which::DotDot));
    for (const auto& c : d->children) {
      if (c->folder) {
        put(c->id, c->lba, c->bytes, c->date, kFlagDirectory, systemUse(*c, Which::Record));
        continue;
      }
      // Symbolic links and empty files occupy no blocks and are recorded with address and length
      // 0.
      if (c->dataIndex == kNoData || data.items[c->dataIndex].extents.empty()) {
        put(c->id, 0, 0, c->date, 0, systemUse(*c, Which::Record));
        continue;
      }
      // Every section but the last carries the multi-extent flag.
      std::size_t i = 0;
      forEachPiece(data.items[c->dataIndex].extents, kIsoMaxSection, [&](const Extent& piece) {
        // With 3 pieces i becomes 1, 2 and 3, so the first two records get the flag and the last
        // does not.
        put(c->id, piece.lba, piece.length, c->date, ++i < c->pieces ? kFlagMultiExtent : 0,
            systemUse(*c, Which::Record));
      });
    }
    base += d->bytes;
  }
  return out;
}

// Gives the same table in either byte order; only the address and the parent number differ.
// Entries refer to parents by number, so the order of directories_ must not change after
// numbering.
std::vector<std::uint8_t> IsoTree::renderPathTable(bool bigEndian) const {
  std::vector<std::uint8_t> out(pathTableBlocks() * 2048, 0);
  std::size_t offset = 0;
  for (const Node* d : directories_) {
    const std::string_view id = d == &root_ ? std::string_view("\0", 1) : std::string_view(d->id);
    std::uint8_t* p = out.data() + offset;
    p[0] = static_cast<std::uint8_t>(id.size());
    // The root names itself, number 1, as its parent.
    const std::uint16_t parent = d->parent ? d->parent->number : 1;
    if (bigEndian) {
      codec::be32(p + 2, static_cast<std::uint32_t>(d->lba));
      codec::be16(p + 6, parent);
    } else {
      codec::le32(p + 2, static_cast<std::uint32_t>(d->lba));
      codec::le16(p + 6, parent);
    }
    std::memcpy(p + 8, id.data(), id.size());
    // Entries are padded to an even length, as pathTableBytes_ counted them: a 5-character
    // identifier takes 14 bytes.
    offset += 8 + id.size() + (id.size() % 2);
  }
  return out;
}

}  // namespace vantiro::mastering
