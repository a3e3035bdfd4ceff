/*
 * Turns the entries of a compilation into UDF file entries and folder contents, ready to be
 * written as 2048-byte blocks. The constructor walks the entries depth first, adds a node for each
 * folder and file with parents ahead of their children, then sizes the folders. Next, place()
 * gives the nodes their blocks, and the render methods lay out their buffers in that same node
 * order. Since the recorded block numbers are relative to the partition, place() must run before
 * rendering or rootEntryLbn(). Nodes keep only an index into the DataTable, so renderEntries()
 * needs the table the tree was built from, with its extents placed by then.
 */
#include "udf_tree.h"

#include "names.h"
#include "udf_format.h"
#include "vantiro/mastering/errors.h"

#include <algorithm>
#include <cstring>

namespace vantiro::mastering {
namespace {

constexpr std::uint8_t kFileTypeDirectory = 4;
constexpr std::uint8_t kFileTypeFile = 5;
constexpr std::uint8_t kCharDirectory = 0x02;
constexpr std::uint8_t kCharParent = 0x08;
// Allocation descriptors start here, 8 bytes each, so a 2048-byte entry has room for (2048 - 176)
// / 8 = 234 of them.
constexpr std::size_t kEntryFixed = 176;

// Read (and search, for folders) for owner, group and others.
constexpr std::uint32_t kFilePermissions = 0x4 | (0x4 << 5) | (0x4 << 10);
constexpr std::uint32_t kFolderPermissions = 0x5 | (0x5 << 5) | (0x5 << 10);

}  // namespace

UdfTree::UdfTree(const Entry& root, const DataTable& data, bool useFileDates, std::time_t writeTime) {
  Node& r = build(root, nullptr, data, useFileDates, writeTime);
  // The root takes the write time even when file dates are in use, replacing what build() chose.
  r.date = writeTime;
  // Folder contents: the parent's identifier, then one per child.
  for (const auto& n : nodes_) {
    if (!n->folder) continue;
    // An empty folder still has its parent descriptor of 40 bytes. A child with a 5-byte
    // identifier adds 44, as 38 + 5 is rounded up to a multiple of 4, and the total of 84 bytes
    // takes one block.
    std::uint32_t bytes = fidLength(0);
    for (const Node* c : n->children) bytes += fidLength(c->id.size());
    n->directoryBytes = bytes;
    directoryBlocks_ += (bytes + 2047) / 2048;
  }
}

// Adds the entry and everything below it, and returns its node. The reference and the parent
// pointers stay valid while nodes_ grows, because the vector moves only its unique_ptrs and not
// the nodes.
UdfTree::Node& UdfTree::build(const Entry& entry, Node* parent, const DataTable& data, bool useFileDates,
                              std::time_t writeTime) {
  nodes_.push_back(std::make_unique<Node>());
  Node& node = *nodes_.back();
  node.parent = parent;
  node.folder = entry.isFolder();
  // An entry without a modification time (0) gets the write time too.
  node.date = useFileDates && entry.modified ? entry.modified : writeTime;
  node.uniqueId = parent ? nextUniqueId_++ : 0;
  if (!node.folder) {
    ++files_;
    node.dataIndex = data.indexOf.at(&entry);
    const std::size_t pieces = pieceCount(data.items[node.dataIndex].extents, udf::kMaxExtent);
    // Refused here because renderEntries() writes the descriptors without a bounds check: a 235th
    // piece would run into the next node's block.
    if (kEntryFixed + pieces * 8 > 2048) {
      throw MasteringError(ErrorKind::Settings, "A file is too fragmented for a UDF file entry", entry.imagePath());
    }
    return node;
  }
  ++folders_;
  const auto kids = childrenByName(entry, false);  // links are recorded by Rock Ridge only
  std::vector<names::Sibling> siblings;
  siblings.reserve(kids.size());
  for (const Entry* k : kids) siblings.push_back({k->name(), k->isFolder(), k->fromEarlierSession});
  auto ids = names::mapSiblings(siblings, names::Style::Udf);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Node& child = build(*kids[i], &node, data, useFileDates, writeTime);
    // Identifiers are matched to children by position, so siblings and kids must keep the same
    // order.
    child.id = std::move(ids[i]);
    node.children.push_back(&child);
    if (child.folder) ++node.subfolders;
  }
  return node;
}

void UdfTree::place(std::uint64_t partitionStart, std::uint64_t firstEntryLba, std::uint64_t firstDirectoryLba) {
  partitionStart_ = partitionStart;
  std::uint64_t entry = firstEntryLba, dir = firstDirectoryLba;
  // Must step exactly as the render methods do: one block per node, and whole blocks per folder,
  // so 2100 bytes of contents take two.
  for (auto& n : nodes_) {
    n->entryLba = entry++;
    if (n->folder) {
      n->directoryLba = dir;
      dir += (n->directoryBytes + 2047) / 2048;
    }
  }
}

std::uint32_t UdfTree::rootEntryLbn() const { return static_cast<std::uint32_t>(nodes_[0]->entryLba - partitionStart_); }

std::vector<std::uint8_t> UdfTree::renderEntries(const DataTable& data) const {
  std::vector<std::uint8_t> out(nodes_.size() * 2048, 0);
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = *nodes_[i];
    std::uint8_t* d = out.data() + i * 2048;
    const auto lbn = static_cast<std::uint32_t>(n.entryLba - partitionStart_);
    // ICB tag: strategy 4, one entry, short allocation descriptors.
    udf::putU32(d + 16, 0);
    udf::putU16(d + 20, 4);
    udf::putU16(d + 24, 1);
    d[27] = n.folder ? kFileTypeDirectory : kFileTypeFile;
    udf::putU32(d + 28, n.parent ? static_cast<std::uint32_t>(n.parent->entryLba - partitionStart_) : 0);
    udf::putU16(d + 34, 0);
    udf::putU32(d + 36, 0xFFFFFFFF);  // no owner
    udf::putU32(d + 40, 0xFFFFFFFF);  // no group
    udf::putU32(d + 44, n.folder ? kFolderPermissions : kFilePermissions);
    // Links are counted as the identifiers that point here: one from the parent, or the root's own
    // parent descriptor, and one from each subfolder's parent descriptor. A folder with two
    // subfolders gets 3.
    udf::putU16(d + 48, static_cast<std::uint16_t>(n.folder ? 1 + n.subfolders : 1));
    std::vector<Extent> pieces;
    std::uint64_t length;
    if (n.folder) {
      length = n.directoryBytes;
      pieces.push_back({n.directoryLba, n.directoryBytes});
    } else {
      length = data.items[n.dataIndex].size;
      pieces = splitExtents(data.items[n.dataIndex].extents, udf::kMaxExtent);
    }
    udf::putU64(d + 56, length);
    udf::putU64(d + 64, (length + 2047) / 2048);
    udf::timestamp(d + 72, n.date);
    udf::timestamp(d + 84, n.date);
    udf::timestamp(d + 96, n.date);
    udf::putU32(d + 108, 1);
    udf::regid(d + 128, "*Vantiro", udf::RegidSuffix::Implementation);
    udf::putU64(d + 160, n.uniqueId);
    udf::putU32(d + 168, 0);
    std::size_t ad = kEntryFixed;
    for (const Extent& e : pieces) {
      // A descriptor of length zero would end the list early for a reader. An empty file therefore
      // records no descriptors at all.
      if (e.length == 0) continue;
      udf::putU32(d + ad, static_cast<std::uint32_t>(e.length));
      udf::putU32(d + ad + 4, static_cast<std::uint32_t>(e.lba - partitionStart_));
      ad += 8;
    }
    udf::putU32(d + 172, static_cast<std::uint32_t>(ad - kEntryFixed));
    // Comes last, since the tag's CRC covers the bytes filled in above.
    udf::finishTag(d, udf::kFileEntry, lbn, ad);
  }
  return out;
}

std::vector<std::uint8_t> UdfTree::renderDirectories() const {
  std::vector<std::uint8_t> out(directoryBlocks_ * 2048, 0);
  std::size_t base = 0;
  for (const auto& n : nodes_) {
    if (!n->folder) continue;
    std::size_t off = 0;
    auto put = [&](const Node& target, std::uint8_t characteristics, const std::string& id) {
      std::uint8_t* f = out.data() + base + off;
      const std::uint32_t len = fidLength(id.size());
      udf::putU16(f + 16, 1);
      f[18] = characteristics;
      f[19] = static_cast<std::uint8_t>(id.size());
      udf::putU32(f + 20, 2048);
      udf::putU32(f + 24, static_cast<std::uint32_t>(target.entryLba - partitionStart_));
      udf::putU16(f + 36, 0);
      std::memcpy(f + 38, id.data(), id.size());
      // Descriptors may run across a block boundary, and the tag names the block where one starts:
      // offset 2080 lies in the folder's second block.
      const auto blockLbn = static_cast<std::uint32_t>(n->directoryLba - partitionStart_ + off / 2048);
      udf::finishTag(f, udf::kFileIdentifier, blockLbn, len);
      off += len;
    };
    // The root has no parent and names itself.
    const Node& parent = n->parent ? *n->parent : *n;
    put(parent, kCharDirectory | kCharParent, std::string());
    for (const Node* c : n->children) put(*c, c->folder ? kCharDirectory : 0, c->id);
    // Skips to the next whole block, where place() put the next folder.
    base += (n->directoryBytes + 2047) / 2048 * 2048;
  }
  return out;
}

}  // namespace vantiro::mastering
