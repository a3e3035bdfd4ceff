/*
 * Finds a UDF volume on a medium and adds its folders and files to the session's tree. The anchor
 * leads to a volume descriptor sequence, which sets the partition bounds that every later block
 * lookup needs, and from there to the file set and the root folder. Folders wait in a list instead
 * of recursing, while files are read straight from their folder's listing. File contents stay
 * where they are: an entry keeps the medium and its extents. Broken or unsupported structures
 * throw MalformedImage, and entries added before that are not taken back here.
 */
#include "udf_reader.h"

#include "shown_names.h"
#include "udf_format.h"
#include "vantiro/mastering/errors.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace vantiro::mastering {
namespace {

constexpr std::uint16_t kExtendedFileEntry = 266;
// Sizes and counts come from the medium, so they are capped: 64 MiB for one folder's listing and
// 4194304 entries in all.
constexpr std::uint64_t kMaxDirectoryBytes = 64ULL << 20;
constexpr std::size_t kMaxEntries = 4u << 20;
constexpr std::size_t kMaxDepth = 1000;
constexpr std::size_t kMaxExtents = 4096;

[[noreturn]] void malformed(const std::string& message) { throw MasteringError(ErrorKind::MalformedImage, message); }

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

class UdfReader {
 public:
  UdfReader(const std::shared_ptr<BlockReader>& medium, std::uint64_t start, ReadSession& out)
      : medium_(medium), start_(start), out_(out) {}

  void read() {
    const std::uint64_t total = medium_->blockCount();
    std::vector<std::uint8_t> anchor;
    // Tries the session's own anchor first, then the places counted from the end: with 10000
    // blocks, 9999 and 9743. The tag check decides which one counts.
    for (const std::uint64_t at : {start_ + udf::kAnchorLba, total - 1, total > 257 ? total - 257 : 0}) {
      if (at >= total) continue;
      auto b = block(at);
      if (udf::tagValid(b.data(), 512, udf::kAnchor)) {
        anchor = std::move(b);
        break;
      }
    }
    if (anchor.empty()) malformed("No UDF anchor");
    // The reserve sequence is tried when the main one is incomplete; an unsupported feature in the
    // main one throws at once.
    if (!readSequence(u32(&anchor[20]), u32(&anchor[16])) && !readSequence(u32(&anchor[28]), u32(&anchor[24]))) {
      malformed("No usable UDF volume descriptor sequence");
    }
    const auto fsd = block(partitionLba(fileSetLbn_));
    if (!udf::tagValid(fsd.data(), 2048, udf::kFileSet)) malformed("No UDF file set descriptor");
    out_.volumeBlocks = partitionStart_ + partitionLength_;
    readEntry(u32(&fsd[404]), "", 0, true);
    while (!pending_.empty()) {
      // Copied before the pop, because readEntry() can push to the same vector.
      auto [lbn, path, depth] = pending_.back();
      pending_.pop_back();
      readEntry(lbn, path, depth, true);
    }
  }

 private:
  struct Pending {
    std::uint32_t lbn;
    std::string path;
    std::size_t depth;
  };

  std::vector<std::uint8_t> block(std::uint64_t lba) {
    if (lba >= medium_->blockCount()) malformed("UDF descriptor beyond the end of the medium");
    std::vector<std::uint8_t> b(kBlockSize);
    medium_->read(lba, 1, reinterpret_cast<std::byte*>(b.data()));
    return b;
  }

  std::uint64_t partitionLba(std::uint64_t lbn) const {
    // Pointers inside the volume count from the partition's start: with a start of 300, block 5 is
    // block 305 of the medium. Needs the bounds set by readSequence().
    if (lbn >= partitionLength_) malformed("UDF block outside its partition");
    return partitionStart_ + lbn;
  }

  bool readSequence(std::uint32_t location, std::uint32_t length) {
    bool partition = false, volume = false;
    const std::uint32_t blocks = std::min<std::uint32_t>(length / kBlockSize, 64);
    for (std::uint32_t i = 0; i < blocks; ++i) {
      if (location + i >= medium_->blockCount()) return false;
      const auto d = block(location + i);
      const std::uint16_t id = u16(d.data());
      // An id of zero is taken as unrecorded space and ends the sequence as a terminator does.
      if (id == udf::kTerminating || id == 0) break;
      // A descriptor with a bad tag is passed over, and a later valid one of the same kind
      // replaces an earlier one.
      if (id == udf::kPartition && udf::tagValid(d.data(), 2048, udf::kPartition)) {
        partitionNumber_ = u16(&d[22]);
        partitionStart_ = u32(&d[188]);
        partitionLength_ = u32(&d[192]);
        partition = true;
      } else if (id == udf::kLogicalVolume && udf::tagValid(d.data(), 2048, udf::kLogicalVolume)) {
        if (u32(&d[212]) != kBlockSize) malformed("Unsupported UDF block size");
        fileSetLbn_ = u32(&d[252]);
        out_.volumeLabel = udf::readDstring(&d[84], 128);
        // Only plain (type 1) partition maps: virtual, sparable and metadata partitions are not read.
        if (u32(&d[268]) < 1 || d[440] != 1) malformed("Unsupported UDF partition map");
        volume = true;
      }
    }
    // The start is tested first, so the subtraction can't wrap.
    if (partition && (partitionStart_ >= medium_->blockCount() || partitionLength_ > medium_->blockCount() - partitionStart_)) {
      malformed("UDF partition beyond the end of the medium");
    }
    return partition && volume;
  }

  // Reads a file entry; a folder's children are queued, a file is added.
  void readEntry(std::uint32_t lbn, const std::string& path, std::size_t depth, bool folderExpected) {
    if (depth > kMaxDepth) malformed("Folders nested too deeply");
    // Only folders are remembered: a file entry may be listed under several names, but a folder
    // reached twice would be walked again, perhaps without end.
    if (folderExpected && !visited_.insert(lbn).second) malformed("UDF folder cycle");
    const auto fe = block(partitionLba(lbn));
    const std::uint16_t tag = u16(fe.data());
    const bool extended = tag == kExtendedFileEntry;
    if (!(tag == udf::kFileEntry && udf::tagValid(fe.data(), 2048, udf::kFileEntry)) &&
        !(extended && udf::tagValid(fe.data(), 2048, static_cast<udf::Tag>(kExtendedFileEntry)))) {
      malformed("Broken UDF file entry");
    }
    if (u16(&fe[20]) != 4) malformed("Unsupported UDF strategy");
    const std::uint8_t type = fe[27];
    const std::uint64_t size = udf::getU64(&fe[56]);
    // The extended entry has a longer fixed part; in both forms the two lengths are its last 8
    // bytes.
    const std::size_t fixed = extended ? 216 : 176;
    const std::uint32_t eaLength = u32(&fe[extended ? 208 : 168]);
    const std::uint32_t adLength = u32(&fe[extended ? 212 : 172]);
    // Summed in 64 bits so that large lengths can't wrap. The reads of the allocation area below
    // rely on this check.
    if (std::uint64_t(fixed) + eaLength + adLength > kBlockSize) malformed("UDF file entry overflows its block");
    const std::uint8_t* ads = &fe[fixed + eaLength];
    const std::time_t modified = udf::readTimestamp(&fe[extended ? 92 : 84]);

    std::vector<Extent> extents;
    const int adType = u16(&fe[34]) & 7;
    if (adType == 3) {
      if (size > adLength) malformed("Embedded UDF data longer than its room");
      // Embedded data lies in the entry's own block, so the extent points there with a byte
      // offset: 176 for a plain entry without extended attributes.
      if (size) extents.push_back({partitionLba(lbn), size, static_cast<std::uint32_t>(fixed + eaLength)});
    } else if (adType == 0 || adType == 1) {
      const std::size_t adSize = adType == 0 ? 8 : 16;
      std::uint64_t left = size;
      for (std::size_t off = 0; off + adSize <= adLength && left > 0; off += adSize) {
        const std::uint32_t raw = u32(ads + off);
        // The low 30 bits are the length and the top two the extent type: 0x40000800 is 2048 bytes
        // of type 1, which is refused below.
        const std::uint32_t length = raw & 0x3FFFFFFF;
        if (length == 0) break;
        if (raw >> 30) malformed("Unsupported UDF allocation (unrecorded or continued extents)");
        if (adType == 1 && u16(ads + off + 8) != 0) malformed("Unsupported UDF partition reference");
        const std::uint64_t first = partitionLba(u32(ads + off + 4));
        const std::uint64_t blocks = (length + kBlockSize - 1) / kBlockSize;
        if (blocks > partitionStart_ + partitionLength_ - first) malformed("UDF extent beyond its partition");
        // The last extent may be longer than what is left of the file: 100 bytes left of a
        // 2048-byte extent take 100.
        const std::uint64_t take = std::min<std::uint64_t>(left, length);
        extents.push_back({first, take, 0});
        left -= take;
        if (extents.size() > kMaxExtents) malformed("Too many UDF extents");
      }
      if (left > 0) malformed("UDF file shorter than its size");
    } else {
      malformed("Unsupported UDF allocation descriptors");
    }

    if (type == 4) {
      // A folder that its listing gave as a file is skipped, which also keeps the calls between
      // readEntry() and readFolder() from nesting further.
      if (!folderExpected) return;
      // The root has an empty path and gets no entry of its own.
      if (path.size()) {
        Entry& folder = out_.tree.addFolder(path);
        folder.modified = modified;
        folder.fromEarlierSession = true;
      }
      readFolder(extents, size, path, depth);
    } else if (type == 5 && !path.empty()) {
      // A folder already at this path keeps its place.
      if (Entry* e = out_.tree.find(path); e && e->isFolder()) return;
      out_.tree.addFileFromImage(path, size, modified, medium_, std::move(extents)).fromEarlierSession = true;
    }
  }

  void readFolder(const std::vector<Extent>& extents, std::uint64_t size, const std::string& path, std::size_t depth) {
    if (size > kMaxDirectoryBytes) malformed("UDF folder too large");
    std::vector<std::uint8_t> data;
    for (const Extent& e : extents) {
      const std::uint64_t blocks = (e.offset + e.length + kBlockSize - 1) / kBlockSize;
      std::vector<std::uint8_t> bytes(blocks * kBlockSize);
      medium_->read(e.lba, static_cast<std::uint32_t>(blocks), reinterpret_cast<std::byte*>(bytes.data()));
      // The extents are joined first because a file identifier may run across the end of one. The
      // offset matters for embedded listings, which start inside their block.
      data.insert(data.end(), bytes.begin() + e.offset, bytes.begin() + e.offset + e.length);
    }
    std::size_t off = 0;
    while (off + 38 <= data.size()) {
      const std::uint8_t* f = &data[off];
      const std::size_t idLength = f[19];
      const std::size_t iuLength = u16(f + 36);
      // Identifiers are padded to 4 bytes: 38 + 0 + 9 = 47 takes 48. The bounds test uses the
      // unpadded length, so the last one may lack its padding.
      const std::size_t length = (38 + iuLength + idLength + 3) / 4 * 4;
      if (off + 38 + iuLength + idLength > data.size() ||
          !udf::tagValid(f, data.size() - off, udf::kFileIdentifier)) {
        malformed("Broken UDF file identifier");
      }
      // Moves on before the tests below, whose continue would otherwise meet the same identifier
      // again.
      off += length;
      const std::uint8_t characteristics = f[18];
      if (characteristics & (0x08 | 0x04)) continue;  // parent, deleted
      if (++entries_ > kMaxEntries) malformed("Too many entries");
      if (u16(f + 28) != 0) malformed("Unsupported UDF partition reference");
      const std::string name = shownName(udf::uncompressUnicode(
          std::string_view(reinterpret_cast<const char*>(f + 38 + iuLength), idLength)));
      const std::string child = path + "/" + name;
      if (characteristics & 0x02) {
        if (Entry* e = out_.tree.find(child); e && !e->isFolder()) continue;
        // Queued with its path and depth; the tree gets the folder when read() takes it from the
        // list.
        pending_.push_back({u32(f + 24), child, depth + 1});
      } else {
        readEntry(u32(f + 24), child, depth + 1, false);
      }
    }
  }

  std::shared_ptr<BlockReader> medium_;
  std::uint64_t start_;
  ReadSession& out_;
  std::uint16_t partitionNumber_ = 0;
  std::uint64_t partitionStart_ = 0, partitionLength_ = 0;
  std::uint32_t fileSetLbn_ = 0;
  // Partition blocks of the folder entries read so far, the root included.
  std::set<std::uint32_t> visited_;
  std::vector<Pending> pending_;
  std::size_t entries_ = 0;
};

}  // namespace

// The reader and its state last for this one call. sessionStart moves only the first anchor place;
// the locations found there are used as blocks of the whole medium.
void readUdf(const std::shared_ptr<BlockReader>& medium, std::uint64_t sessionStart, ReadSession& session) {
  UdfReader(medium, sessionStart, session).read();
}

}  // namespace vantiro::mastering
