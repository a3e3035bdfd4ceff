#include "layout.h"

#include "dvd_video.h"
#include "el_torito.h"
#include "iso_tree.h"
#include "names.h"
#include "udf_format.h"
#include "udf_tree.h"
#include "vantiro/mastering/errors.h"
#include "volume_descriptors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <optional>

namespace vantiro::mastering {
namespace {

constexpr std::uint64_t kSystemAreaBlocks = 16;

std::uint64_t blocksFor(std::uint64_t bytes) { return (bytes + kBlockSize - 1) / kBlockSize; }

names::Style isoStyle(int level) {
  switch (level) {
    case 1: return names::Style::IsoLevel1;
    case 2: return names::Style::IsoLevel2;
    case 3: return names::Style::IsoLevel3;
    default: throw MasteringError(ErrorKind::Settings, "ISO level must be 1, 2 or 3");
  }
}

}  // namespace

void Layout::collect(const Entry& folder, const ImageSettings& settings) {
  for (const Entry* k : childrenByName(folder, true)) {
    if (k->posix && k->fromEarlierSession) carriesRockRidge_ = true;
    if (k->isFolder()) {
      collect(*k, settings);
      continue;
    }
    if (k->isSymlink()) continue;  // no data
    DataItem item;
    item.source = k->source;
    item.size = k->size;
    const bool blockAligned = std::all_of(k->source.extents.begin(), k->source.extents.end(),
                                          [](const Extent& e) { return e.offset == 0; });
    if (settings.append && k->source.medium && k->source.medium == settings.append->medium && blockAligned) {
      item.onMedium = true;
      item.extents = k->source.extents;
    } else if (k->size > 0) {
      item.extents = {Extent{0, k->size}};
    }
    data_.indexOf[k] = data_.items.size();
    data_.items.push_back(std::move(item));
  }
}

std::uint64_t Layout::allocate(std::uint64_t blocks) {
  // Nothing may cover UDF's anchor at block 256 of the session.
  if (anchor_ && cursor_ <= *anchor_ && cursor_ + blocks > *anchor_) cursor_ = *anchor_ + 1;
  const std::uint64_t lba = cursor_;
  cursor_ += blocks;
  return lba;
}

void Layout::addBytes(std::uint64_t lba, std::vector<std::uint8_t> bytes) {
  Segment s;
  s.first = lba;
  s.blocks = blocksFor(bytes.size());
  bytes.resize(s.blocks * kBlockSize, 0);
  s.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  segments_.push_back(std::move(s));
}

// The directory trees of one session, alive while the layout is made.
struct Layout::Trees {
  std::optional<IsoTree> iso, joliet;
  std::optional<UdfTree> udf;
  std::optional<eltorito::BootImage> boot;
  std::size_t bootItem = 0;
  std::time_t now = 0;
};

// Where the metadata of the session goes.
struct Layout::Addresses {
  std::uint64_t firstDescriptor = 0, pvd = 0, bootRecord = 0, joliet = 0, enhanced = 0, terminator = 0;
  std::uint64_t recognition = 0, mainVds = 0, reserveVds = 0, integrity = 0, catalog = 0;
  std::uint64_t isoL = 0, isoM = 0, jolietL = 0, jolietM = 0, isoContinuations = 0;
  std::uint64_t partitionStart = 0, udfEntries = 0, lastAnchor = 0;
};

namespace {

void checkSettings(const ImageSettings& settings) {
  const int fsBits = settings.fileSystems;
  const bool hasIso = fsBits & kIso9660, hasUdf = fsBits & kUdf;
  if ((!hasIso && !hasUdf) || ((fsBits & kJoliet) && !hasIso) || (fsBits & ~(kIso9660 | kJoliet | kUdf))) {
    throw MasteringError(ErrorKind::Settings, "This file system combination cannot be written");
  }
  if (hasIso) isoStyle(settings.isoLevel);
  if (hasUdf && settings.append) {
    // UDF 1.02 has no way to continue a volume in a later session.
    throw MasteringError(ErrorKind::Settings, "A later session cannot hold UDF; write it as ISO 9660 or Joliet");
  }
  if (settings.append && !settings.append->medium) {
    throw MasteringError(ErrorKind::Settings, "A later session needs the medium it is appended to");
  }
  if (settings.boot && !hasIso) throw MasteringError(ErrorKind::Settings, "A bootable disc needs ISO 9660");
  if (settings.dvdVideo && !(hasIso && hasUdf)) {
    throw MasteringError(ErrorKind::Settings, "A DVD-Video disc needs UDF with ISO 9660");
  }
}

}  // namespace

Layout::Layout(const Compilation& compilation, const ImageSettings& settings) {
  checkSettings(settings);
  Trees trees;
  trees.now = settings.writeTime ? settings.writeTime : std::time(nullptr);
  start_ = settings.append ? settings.append->startLba : 0;
  cursor_ = start_ + kSystemAreaBlocks;
  if (settings.fileSystems & kUdf) anchor_ = start_ + udf::kAnchorLba;

  const std::size_t files = compilation.fileCount();
  data_.items.reserve(files + 1);  // and the boot image
  data_.indexOf.reserve(files);
  collect(compilation.root(), settings);
  if (settings.boot) {
    trees.boot = eltorito::inspect(*settings.boot);
    trees.bootItem = data_.items.size();
    DataItem item;
    item.source.diskPath = settings.boot->imageFile;
    item.size = trees.boot->size;
    item.extents = {Extent{0, trees.boot->size}};
    data_.items.push_back(std::move(item));
  }
  const Entry& root = compilation.root();
  if (settings.fileSystems & kIso9660) {
    const bool rockRidge = settings.rockRidge || carriesRockRidge_;
    trees.iso.emplace(root, data_,
                      IsoTreeOptions{isoStyle(settings.isoLevel), settings.isoVersionSuffix, settings.useFileDates,
                                     trees.now, rockRidge});
  }
  if (settings.fileSystems & kJoliet) {
    trees.joliet.emplace(root, data_,
                         IsoTreeOptions{settings.longJolietNames ? names::Style::JolietLong : names::Style::Joliet,
                                        false, settings.useFileDates, trees.now});
  }
  if (settings.fileSystems & kUdf) trees.udf.emplace(root, data_, settings.useFileDates, trees.now);

  Addresses at;
  placeMetadata(trees, at, settings);
  std::vector<Segment> dataSegments =
      placeData(compilation, settings, trees.boot ? std::optional<std::size_t>(trees.bootItem) : std::nullopt);
  if (trees.udf) at.lastAnchor = allocate(1);
  end_ = cursor_;
  if (end_ > 0xFFFFFFFFULL) throw MasteringError(ErrorKind::Settings, "The image is too large");

  renderDescriptors(trees, at, settings);
  if (trees.udf) renderUdf(trees, at, settings);
  if (trees.boot) {
    std::vector<std::uint8_t> catalog(kBlockSize, 0);
    eltorito::renderCatalog(catalog.data(), *settings.boot, *trees.boot,
                            static_cast<std::uint32_t>(data_.items[trees.bootItem].extents[0].lba));
    addBytes(at.catalog, std::move(catalog));
  }
  if (trees.iso) {
    addBytes(at.isoL, trees.iso->renderPathTable(false));
    addBytes(at.isoM, trees.iso->renderPathTable(true));
    addBytes(trees.iso->rootLba(), trees.iso->renderDirectories(data_));
    if (trees.iso->continuationBlocks()) addBytes(at.isoContinuations, trees.iso->renderContinuations());
  }
  if (trees.joliet) {
    addBytes(at.jolietL, trees.joliet->renderPathTable(false));
    addBytes(at.jolietM, trees.joliet->renderPathTable(true));
    addBytes(trees.joliet->rootLba(), trees.joliet->renderDirectories(data_));
  }

  for (auto& s : dataSegments) segments_.push_back(std::move(s));
  std::sort(segments_.begin(), segments_.end(), [](const Segment& a, const Segment& b) { return a.first < b.first; });
}

void Layout::placeMetadata(Trees& trees, Addresses& at, const ImageSettings& settings) {
  // Volume recognition: the ISO 9660 descriptor set, then UDF's extended area.
  at.firstDescriptor = cursor_;
  if (trees.iso) {
    at.pvd = allocate(1);
    if (trees.boot) at.bootRecord = allocate(1);  // El Torito wants it right after the primary
    if (trees.joliet) at.joliet = allocate(1);
    if (settings.isoLevel == 3) at.enhanced = allocate(1);
    at.terminator = allocate(1);
  }
  if (trees.udf) at.recognition = allocate(3);
  descriptorBlocks_ = static_cast<std::uint32_t>(cursor_ - at.firstDescriptor);

  if (trees.udf) {
    cursor_ = std::max(cursor_, start_ + 32);
    at.mainVds = allocate(udf::kVolumeSequenceBlocks);
    at.reserveVds = allocate(udf::kVolumeSequenceBlocks);
    at.integrity = allocate(2);
  }
  if (trees.boot) at.catalog = allocate(1);
  if (trees.iso) {
    at.isoL = allocate(trees.iso->pathTableBlocks());
    at.isoM = allocate(trees.iso->pathTableBlocks());
  }
  if (trees.joliet) {
    at.jolietL = allocate(trees.joliet->pathTableBlocks());
    at.jolietM = allocate(trees.joliet->pathTableBlocks());
  }
  if (trees.iso) trees.iso->placeDirectories(allocate(trees.iso->directoryBlocks()));
  if (trees.iso && trees.iso->continuationBlocks()) {
    at.isoContinuations = allocate(trees.iso->continuationBlocks());
    trees.iso->placeContinuations(at.isoContinuations);
  }
  if (trees.joliet) trees.joliet->placeDirectories(allocate(trees.joliet->directoryBlocks()));

  // The UDF partition holds the file set, the file entries, the folders and
  // (placed next) all file data.
  if (trees.udf) {
    cursor_ = std::max(cursor_, *anchor_ + 1);
    at.partitionStart = allocate(2);
    at.udfEntries = allocate(trees.udf->entryBlocks());
    trees.udf->place(at.partitionStart, at.udfEntries, allocate(trees.udf->directoryBlocks()));
  }
}

std::vector<Layout::Segment> Layout::placeData(const Compilation& compilation, const ImageSettings& settings,
                                               std::optional<std::size_t> bootItem) {
  // Each item once: the boot image first, so that it lies inside the UDF
  // partition ahead of the files (readers of UDF take blocks that no file
  // holds between the last file and the closing anchor for a damaged image);
  // then the DVD-Video files when asked; then the rest in the order of the tree.
  std::vector<DvdPlacement> order;
  if (bootItem) order.push_back({*bootItem, std::nullopt});
  if (settings.dvdVideo) {
    for (const auto& p : planDvdVideo(compilation.root(), data_, reader_)) order.push_back(p);
  }
  std::vector<bool> placed(data_.items.size(), false);
  for (const auto& p : order) placed[p.item] = true;
  for (std::size_t i = 0; i < data_.items.size(); ++i) {
    if (!placed[i]) order.push_back({i, std::nullopt});
  }
  std::vector<Segment> segments;
  std::uint64_t videoTsIfo = 0;
  for (const auto& p : order) {
    DataItem& item = data_.items[p.item];
    if (item.onMedium) continue;
    if (p.sector) {
      // A set that starts later than the files before it end leaves a gap of zeros.
      if (*p.sector == 0) videoTsIfo = cursor_;
      const std::uint64_t at = videoTsIfo + *p.sector;
      if (at < cursor_) {
        throw MasteringError(ErrorKind::Settings, "The IFO files place a title set over the files before it");
      }
      cursor_ = at;
    }
    if (item.extents.empty()) continue;
    item.extents[0].lba = allocate(blocksFor(item.size));
    segments.push_back(Segment{item.extents[0].lba, blocksFor(item.size), nullptr, p.item});
  }
  return segments;
}

void Layout::renderDescriptors(const Trees& trees, const Addresses& at, const ImageSettings& settings) {
  std::vector<std::uint8_t> descriptors(std::size_t(descriptorBlocks_) * kBlockSize, 0);
  auto block = [&](std::uint64_t lba) { return descriptors.data() + (lba - at.firstDescriptor) * kBlockSize; };
  if (trees.iso) {
    std::uint8_t isoRoot[34], jolietRoot[34];
    trees.iso->renderRootRecord(isoRoot);
    descriptors::VolumeFields primary;
    primary.volumeId = names::isoVolumeId(settings.volumeLabel);
    primary.volumeSpaceSize = static_cast<std::uint32_t>(end_);
    primary.pathTableBytes = trees.iso->pathTableBytes();
    primary.pathTableL = static_cast<std::uint32_t>(at.isoL);
    primary.pathTableM = static_cast<std::uint32_t>(at.isoM);
    primary.rootRecord = isoRoot;
    primary.created = trees.now;
    descriptors::renderVolume(block(at.pvd), primary);
    if (settings.isoLevel == 3) {
      // ISO 9660:1999 shares the primary's tree, whose names already are the long ones.
      descriptors::VolumeFields enhanced = primary;
      enhanced.kind = descriptors::Kind::Enhanced;
      descriptors::renderVolume(block(at.enhanced), enhanced);
    }
    if (trees.joliet) {
      trees.joliet->renderRootRecord(jolietRoot);
      descriptors::VolumeFields fields = primary;
      fields.kind = descriptors::Kind::Joliet;
      fields.volumeId = names::jolietVolumeId(settings.volumeLabel);
      fields.pathTableBytes = trees.joliet->pathTableBytes();
      fields.pathTableL = static_cast<std::uint32_t>(at.jolietL);
      fields.pathTableM = static_cast<std::uint32_t>(at.jolietM);
      fields.rootRecord = jolietRoot;
      descriptors::renderVolume(block(at.joliet), fields);
    }
    if (trees.boot) eltorito::renderBootRecord(block(at.bootRecord), static_cast<std::uint32_t>(at.catalog));
    descriptors::renderTerminator(block(at.terminator));
  }
  if (trees.udf) {
    udf::renderRecognition(block(at.recognition), "BEA01");
    udf::renderRecognition(block(at.recognition + 1), "NSR02");
    udf::renderRecognition(block(at.recognition + 2), "TEA01");
  }
  addBytes(at.firstDescriptor, std::move(descriptors));
}

void Layout::renderUdf(const Trees& trees, const Addresses& at, const ImageSettings& settings) {
  udf::VolumeInfo info;
  info.label = settings.volumeLabel;
  info.created = trees.now;
  info.partitionStart = static_cast<std::uint32_t>(at.partitionStart);
  info.partitionLength = static_cast<std::uint32_t>(at.lastAnchor - at.partitionStart);
  info.integrityLocation = static_cast<std::uint32_t>(at.integrity);
  info.files = trees.udf->files();
  info.folders = trees.udf->folders();
  info.nextUniqueId = trees.udf->nextUniqueId();
  std::vector<std::uint8_t> sequence(6 * kBlockSize);
  udf::renderVolumeSequence(sequence.data(), static_cast<std::uint32_t>(at.mainVds), info);
  addBytes(at.mainVds, sequence);
  udf::renderVolumeSequence(sequence.data(), static_cast<std::uint32_t>(at.reserveVds), info);
  addBytes(at.reserveVds, std::move(sequence));
  std::vector<std::uint8_t> integrity(2 * kBlockSize);
  udf::renderIntegrity(integrity.data(), static_cast<std::uint32_t>(at.integrity), info);
  addBytes(at.integrity, std::move(integrity));
  for (const std::uint64_t anchor : {*anchor_, at.lastAnchor}) {
    std::vector<std::uint8_t> block(kBlockSize);
    udf::renderAnchor(block.data(), static_cast<std::uint32_t>(anchor), static_cast<std::uint32_t>(at.mainVds),
                      static_cast<std::uint32_t>(at.reserveVds));
    addBytes(anchor, std::move(block));
  }
  std::vector<std::uint8_t> fileSet(2 * kBlockSize);
  udf::renderFileSet(fileSet.data(), info, trees.udf->rootEntryLbn());
  addBytes(at.partitionStart, std::move(fileSet));
  addBytes(at.udfEntries, trees.udf->renderEntries(data_));
  if (trees.udf->directoryBlocks()) {
    addBytes(at.udfEntries + trees.udf->entryBlocks(), trees.udf->renderDirectories());
  }
}

void Layout::read(std::uint64_t index, std::uint32_t count, std::byte* out) {
  if (index > blockCount() || count > blockCount() - index) {
    throw MasteringError(ErrorKind::Settings, "Read beyond the end of the image");
  }
  auto* p = reinterpret_cast<std::uint8_t*>(out);
  std::uint64_t lba = start_ + index;
  const std::uint64_t end = lba + count;
  auto it = std::upper_bound(segments_.begin(), segments_.end(), lba,
                             [](std::uint64_t v, const Segment& s) { return v < s.first; });
  if (it != segments_.begin()) --it;
  while (lba < end) {
    while (it != segments_.end() && it->first + it->blocks <= lba) ++it;
    std::uint64_t n;
    if (it == segments_.end() || it->first > lba) {
      // A gap (system area, or the tail of a segment list): zeros.
      const std::uint64_t until = it == segments_.end() ? end : std::min(end, it->first);
      n = until - lba;
      std::memset(p, 0, n * kBlockSize);
    } else {
      n = std::min(end, it->first + it->blocks) - lba;
      const std::uint64_t offset = (lba - it->first) * kBlockSize;
      if (it->bytes) {
        std::memcpy(p, it->bytes->data() + offset, n * kBlockSize);
      } else {
        reader_.read(data_.items[it->item], offset, n * kBlockSize, p, onProblem);
      }
    }
    p += n * kBlockSize;
    lba += n;
  }
}

}  // namespace vantiro::mastering

namespace vantiro::mastering {
namespace {

constexpr std::uint64_t kCopyPiece = 64ULL << 20;  // progress and cancelling between pieces
// Files from this size on go from file to file inside the kernel, one copy
// instead of two through memory, when their pages line up with the image's:
// a file that starts half a page off costs the kernel copy about half as much
// again as reading it into memory and writing it from there. Smaller files
// are cheaper staged together: each kernel copy has a set-up cost that files
// under 1 MiB do not earn back (a tree of 32 KiB files was written 15 %
// faster staged than copied file by file from 16 KiB on).
constexpr std::uint64_t kKernelCopyMin = 1ULL << 20;
// Staged writes stay just under 256 KiB: a longer write gets larger
// page-cache folios, which were measured to cost up to several times as much
// to fill (4 GiB through writes of 254 KiB: 1.8 s, as fast as a kernel copy
// of aligned files; of 1022 KiB: 3.3 s).
constexpr std::size_t kStagingBytes = (256 << 10) - kBlockSize;

bool linesUpWithPages(std::uint64_t byteOffset) {
  static const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return byteOffset % page == 0;
}

bool allZero(const std::byte* p, std::size_t n) {
  static const std::byte zeros[kBlockSize] = {};
  for (std::size_t i = 0; i < n; i += kBlockSize) {
    if (std::memcmp(p + i, zeros, kBlockSize) != 0) return false;
  }
  return true;
}

void writeAll(int fd, const std::string& path, const std::byte* data, std::size_t length, std::uint64_t at) {
  for (std::size_t done = 0; done < length;) {
    const ssize_t n = ::pwrite(fd, data + done, length - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw MasteringError(ErrorKind::OutputFile, std::strerror(errno), path);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void Layout::copyDiskFile(const DataItem& item, int fd, std::uint64_t at, std::vector<std::byte>& buffer,
                          const std::function<void(std::uint64_t)>& advance) {
  const std::string& path = item.source.diskPath;
  std::string problem;
  std::uint64_t done = 0;
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    problem = std::strerror(errno);
  } else {
    bool kernelCopy = true;
    while (done < item.size) {
      const std::uint64_t want = std::min(item.size - done, kCopyPiece);
      ssize_t n;
      if (kernelCopy) {
        loff_t from = static_cast<loff_t>(done), to = static_cast<loff_t>(at + done);
        n = ::copy_file_range(in, &from, fd, &to, want, 0);
        if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
          throw MasteringError(ErrorKind::OutputFile, std::strerror(errno), path);
        }
        if (n < 0 && errno != EINTR) {
          // Not between these files (or a read error): the same range through
          // memory, where a failing read and a failing write are told apart.
          kernelCopy = false;
          continue;
        }
      } else {
        n = ::pread(in, buffer.data(), std::min<std::uint64_t>(want, buffer.size()), static_cast<off_t>(done));
        if (n > 0) writeAll(fd, path, buffer.data(), static_cast<std::size_t>(n), at + done);
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = std::strerror(errno);
        break;
      }
      if (n == 0) {
        problem = "The file became shorter while it was written";
        break;
      }
      done += static_cast<std::uint64_t>(n);
      advance(at + done);
    }
    ::close(in);
  }
  if (!problem.empty()) {
    // What could not be read stays a hole: zeros in the new file.
    if (!onProblem || !onProblem(FileProblem{path, problem})) {
      throw MasteringError(ErrorKind::SourceFile, problem, path);
    }
  }
}

void Layout::writeNewFile(int fd, const std::string& path, const WriteProgress& progress) {
  const std::uint64_t total = blockCount();
  std::uint64_t reported = 0;
  auto advance = [&](std::uint64_t byteEnd) {
    const std::uint64_t blocks = std::min((byteEnd + kBlockSize - 1) / kBlockSize, total);
    if (blocks <= reported) return;
    reported = blocks;
    if (progress && !progress(reported, total)) throw MasteringError(ErrorKind::Cancelled, "Cancelled");
  };
  // Metadata, small files and data of other media go through the block
  // reader in large writes; chunks of zeros stay holes.
  std::vector<std::byte> buffer(kStagingBytes);
  std::uint64_t pending = 0;  // first block not yet written
  auto writeThrough = [&](std::uint64_t end) {
    while (pending < end) {
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(buffer.size() / kBlockSize, end - pending));
      const std::size_t bytes = std::size_t(n) * kBlockSize;
      read(pending, n, buffer.data());
      if (!allZero(buffer.data(), bytes)) writeAll(fd, path, buffer.data(), bytes, pending * kBlockSize);
      pending += n;
      advance(pending * kBlockSize);
    }
  };
  // Large files whose pages line up go from file to file inside the kernel.
  for (const Segment& s : segments_) {
    if (s.bytes || !data_.items[s.item].source.isOnDisk() || data_.items[s.item].size < kKernelCopyMin) continue;
    const std::uint64_t first = s.first - start_;
    if (!linesUpWithPages(first * kBlockSize)) continue;  // staged like small files
    writeThrough(first);
    copyDiskFile(data_.items[s.item], fd, first * kBlockSize, buffer, advance);
    pending = first + s.blocks;  // the last block's tail is a hole: zeros
    advance(pending * kBlockSize);
  }
  writeThrough(total);
}

}  // namespace vantiro::mastering
