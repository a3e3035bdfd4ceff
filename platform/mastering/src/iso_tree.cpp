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

std::uint32_t recordLength(std::size_t idLength) {
  return static_cast<std::uint32_t>(33 + idLength + (idLength % 2 == 0 ? 1 : 0));
}

void writeRecord(std::uint8_t* p, std::string_view id, std::uint64_t lba, std::uint64_t length, std::time_t date,
                 std::uint8_t flags) {
  const std::uint32_t len = recordLength(id.size());
  std::memset(p, 0, len);
  p[0] = static_cast<std::uint8_t>(len);
  codec::both32(p + 2, static_cast<std::uint32_t>(lba));
  codec::both32(p + 10, static_cast<std::uint32_t>(length));
  codec::recordDate(p + 18, date);
  p[25] = flags;
  codec::both16(p + 28, 1);
  p[32] = static_cast<std::uint8_t>(id.size());
  std::memcpy(p + 33, id.data(), id.size());
}

}  // namespace

IsoTree::IsoTree(const Entry& root, const DataTable& data, const IsoTreeOptions& options)
    : options_(options),
      unit_(options.style == names::Style::Joliet || options.style == names::Style::JolietLong ? 2 : 1) {
  root_.folder = true;
  root_.id = std::string(1, '\0');
  root_.date = options.writeTime;
  build(root_, root, data);

  // Path table order: level by level, each level by parent number, then by
  // identifier, which a breadth-first walk over sorted children gives.
  std::deque<Node*> queue{&root_};
  while (!queue.empty()) {
    Node* d = queue.front();
    queue.pop_front();
    directories_.push_back(d);
    if (directories_.size() > 0xFFFF) {
      throw MasteringError(ErrorKind::Settings, "Too many folders for an ISO 9660 path table");
    }
    d->number = static_cast<std::uint16_t>(directories_.size());
    for (auto& c : d->children) {
      if (c->folder) queue.push_back(c.get());
    }
  }
  for (Node* d : directories_) {
    d->bytes = measureDirectory(*d);
    directoryBlocks_ += d->bytes / 2048;
    const std::size_t idLen = d == &root_ ? 1 : d->id.size();
    pathTableBytes_ += static_cast<std::uint32_t>(8 + idLen + (idLen % 2));
  }
}

void IsoTree::build(Node& node, const Entry& entry, const DataTable& data) {
  std::vector<const Entry*> kids;
  for (const auto& c : entry.children()) kids.push_back(c.get());
  // Mapping in the order of the original names makes clash numbering independent
  // of the order in which the user added things.
  std::sort(kids.begin(), kids.end(), [](const Entry* a, const Entry* b) { return a->name() < b->name(); });
  std::vector<names::Sibling> siblings;
  for (const Entry* k : kids) siblings.push_back({k->name(), k->isFolder(), k->fromEarlierSession});
  const auto ids = names::mapSiblings(siblings, options_.style);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    auto child = std::make_unique<Node>();
    child->parent = &node;
    child->folder = kids[i]->isFolder();
    child->id = ids[i];
    child->date = options_.useFileDates && kids[i]->modified ? kids[i]->modified : options_.writeTime;
    if (child->folder) {
      build(*child, *kids[i], data);
    } else {
      if (options_.versionSuffix) child->id += unit_ == 2 ? std::string("\0;\0001", 4) : std::string(";1");
      child->dataIndex = data.indexOf.at(kids[i]);
      child->pieces = std::max<std::size_t>(1, splitExtents(data.items[child->dataIndex].extents, kIsoMaxSection).size());
    }
    node.children.push_back(std::move(child));
  }
  std::sort(node.children.begin(), node.children.end(),
            [this](const auto& a, const auto& b) { return names::identifierLess(a->id, b->id, unit_); });
}

std::uint32_t IsoTree::measureDirectory(const Node& dir) const {
  std::uint32_t offset = 34 + 34;  // "." and ".."
  auto add = [&offset](std::uint32_t len) {
    if (offset % 2048 + len > 2048) offset = (offset / 2048 + 1) * 2048;
    offset += len;
  };
  for (const auto& c : dir.children) {
    for (std::size_t i = 0; i < c->pieces; ++i) add(recordLength(c->id.size()));
  }
  return (offset + 2047) / 2048 * 2048;
}

void IsoTree::placeDirectories(std::uint64_t firstLba) {
  std::uint64_t lba = firstLba;
  for (Node* d : directories_) {
    d->lba = lba;
    lba += d->bytes / 2048;
  }
}

std::uint64_t IsoTree::rootLba() const { return root_.lba; }
std::uint32_t IsoTree::rootBytes() const { return root_.bytes; }

void IsoTree::renderRootRecord(std::uint8_t* out) const {
  writeRecord(out, root_.id, root_.lba, root_.bytes, root_.date, kFlagDirectory);
}

std::vector<std::uint8_t> IsoTree::renderDirectories(const DataTable& data) const {
  std::vector<std::uint8_t> out(directoryBlocks_ * 2048, 0);
  std::uint64_t base = 0;
  for (const Node* d : directories_) {
    std::uint8_t* p = out.data() + base;
    std::uint32_t offset = 0;
    auto put = [&](std::string_view id, std::uint64_t lba, std::uint64_t length, std::time_t date,
                   std::uint8_t flags) {
      const std::uint32_t len = recordLength(id.size());
      if (offset % 2048 + len > 2048) offset = (offset / 2048 + 1) * 2048;
      writeRecord(p + offset, id, lba, length, date, flags);
      offset += len;
    };
    const Node* parent = d->parent ? d->parent : d;
    put(std::string(1, '\0'), d->lba, d->bytes, d->date, kFlagDirectory);
    put(std::string(1, '\1'), parent->lba, parent->bytes, parent->date, kFlagDirectory);
    for (const auto& c : d->children) {
      if (c->folder) {
        put(c->id, c->lba, c->bytes, c->date, kFlagDirectory);
        continue;
      }
      const auto pieces = splitExtents(data.items[c->dataIndex].extents, kIsoMaxSection);
      if (pieces.empty()) {
        put(c->id, 0, 0, c->date, 0);
        continue;
      }
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        put(c->id, pieces[i].lba, pieces[i].length, c->date, i + 1 < pieces.size() ? kFlagMultiExtent : 0);
      }
    }
    base += d->bytes;
  }
  return out;
}

std::vector<std::uint8_t> IsoTree::renderPathTable(bool bigEndian) const {
  std::vector<std::uint8_t> out(pathTableBlocks() * 2048, 0);
  std::size_t offset = 0;
  for (const Node* d : directories_) {
    const std::string_view id = d == &root_ ? std::string_view("\0", 1) : std::string_view(d->id);
    std::uint8_t* p = out.data() + offset;
    p[0] = static_cast<std::uint8_t>(id.size());
    const std::uint16_t parent = d->parent ? d->parent->number : 1;
    if (bigEndian) {
      codec::be32(p + 2, static_cast<std::uint32_t>(d->lba));
      codec::be16(p + 6, parent);
    } else {
      codec::le32(p + 2, static_cast<std::uint32_t>(d->lba));
      codec::le16(p + 6, parent);
    }
    std::memcpy(p + 8, id.data(), id.size());
    offset += 8 + id.size() + (id.size() % 2);
  }
  return out;
}

}  // namespace vantiro::mastering
