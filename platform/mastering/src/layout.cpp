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
  std::vector<const Entry*> kids;
  for (const auto& c : folder.children()) kids.push_back(c.get());
  std::sort(kids.begin(), kids.end(), [](const Entry* a, const Entry* b) { return a->name() < b->name(); });
  for (const Entry* k : kids) {
    if (k->isFolder()) {
      collect(*k, settings);
      continue;
    }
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

Layout::Layout(const Compilation& compilation, const ImageSettings& settings) {
  const int fsBits = settings.fileSystems;
  const bool hasIso = fsBits & kIso9660, hasJoliet = fsBits & kJoliet, hasUdf = fsBits & kUdf;
  if ((!hasIso && !hasUdf) || (hasJoliet && !hasIso) || (fsBits & ~(kIso9660 | kJoliet | kUdf))) {
    throw MasteringError(ErrorKind::Settings, "This file system combination cannot be written");
  }
  if (hasUdf && settings.append) {
    // UDF 1.02 has no way to continue a volume in a later session.
    throw MasteringError(ErrorKind::Settings, "A later session cannot hold UDF; write it as ISO 9660 or Joliet");
  }
  if (settings.boot && !hasIso) throw MasteringError(ErrorKind::Settings, "A bootable disc needs ISO 9660");
  if (settings.dvdVideo && !(hasIso && hasUdf)) {
    throw MasteringError(ErrorKind::Settings, "A DVD-Video disc needs UDF with ISO 9660");
  }
  const names::Style style = hasIso ? isoStyle(settings.isoLevel) : names::Style::IsoLevel1;
  const std::time_t now = settings.writeTime ? settings.writeTime : std::time(nullptr);
  start_ = settings.append ? settings.append->startLba : 0;
  if (settings.append && !settings.append->medium) {
    throw MasteringError(ErrorKind::Settings, "A later session needs the medium it is appended to");
  }
  cursor_ = start_ + kSystemAreaBlocks;
  if (hasUdf) anchor_ = start_ + udf::kAnchorLba;

  collect(compilation.root(), settings);
  std::optional<eltorito::BootImage> boot;
  std::size_t bootItem = 0;
  if (settings.boot) {
    boot = eltorito::inspect(*settings.boot);
    bootItem = data_.items.size();
    DataItem item;
    item.source.diskPath = settings.boot->imageFile;
    item.size = boot->size;
    item.extents = {Extent{0, boot->size}};
    data_.items.push_back(std::move(item));
  }

  std::optional<IsoTree> iso, joliet;
  if (hasIso) iso.emplace(compilation.root(), data_, IsoTreeOptions{style, settings.isoVersionSuffix, settings.useFileDates, now});
  if (hasJoliet) {
    joliet.emplace(compilation.root(), data_,
                   IsoTreeOptions{settings.longJolietNames ? names::Style::JolietLong : names::Style::Joliet, false,
                                  settings.useFileDates, now});
  }
  std::optional<UdfTree> udfTree;
  if (hasUdf) udfTree.emplace(compilation.root(), data_, settings.useFileDates, now);

  // Volume recognition: the ISO 9660 descriptor set, then UDF's extended area.
  const std::uint64_t firstDescriptor = cursor_;
  const std::uint64_t pvdLba = hasIso ? allocate(1) : 0;
  const std::uint64_t bootRecordLba = boot ? allocate(1) : 0;
  const std::uint64_t jolietLba = joliet ? allocate(1) : 0;
  const std::uint64_t evdLba = hasIso && settings.isoLevel == 3 ? allocate(1) : 0;
  const std::uint64_t terminatorLba = hasIso ? allocate(1) : 0;
  const std::uint64_t recognitionLba = hasUdf ? allocate(3) : 0;
  descriptorBlocks_ = static_cast<std::uint32_t>(cursor_ - firstDescriptor);

  std::uint64_t mainVds = 0, reserveVds = 0, integrity = 0;
  if (hasUdf) {
    cursor_ = std::max(cursor_, start_ + 32);
    mainVds = allocate(udf::kVolumeSequenceBlocks);
    reserveVds = allocate(udf::kVolumeSequenceBlocks);
    integrity = allocate(2);
  }
  const std::uint64_t catalogLba = boot ? allocate(1) : 0;
  std::uint64_t isoL = 0, isoM = 0, jolietL = 0, jolietM = 0;
  if (iso) {
    isoL = allocate(iso->pathTableBlocks());
    isoM = allocate(iso->pathTableBlocks());
  }
  if (joliet) {
    jolietL = allocate(joliet->pathTableBlocks());
    jolietM = allocate(joliet->pathTableBlocks());
  }
  if (iso) iso->placeDirectories(allocate(iso->directoryBlocks()));
  if (joliet) joliet->placeDirectories(allocate(joliet->directoryBlocks()));

  // The UDF partition holds the file set, the file entries, the folders and all file data.
  std::uint64_t partitionStart = 0;
  if (udfTree) {
    cursor_ = std::max(cursor_, *anchor_ + 1);
    partitionStart = allocate(2);
    const std::uint64_t entries = allocate(udfTree->entryBlocks());
    udfTree->place(partitionStart, entries, allocate(udfTree->directoryBlocks()));
  }

  // File data, each item once: the DVD-Video files first when asked, then the
  // rest in the order of the tree.
  std::vector<DvdPlacement> order;
  if (settings.dvdVideo) order = planDvdVideo(compilation.root(), data_, reader_);
  std::vector<bool> placed(data_.items.size(), false);
  for (const auto& p : order) placed[p.item] = true;
  for (std::size_t i = 0; i < data_.items.size(); ++i) {
    if (!placed[i]) order.push_back({i, std::nullopt});
  }
  std::vector<Segment> dataSegments;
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
    dataSegments.push_back(Segment{item.extents[0].lba, blocksFor(item.size), nullptr, p.item});
  }
  const std::uint64_t lastAnchor = udfTree ? allocate(1) : 0;
  end_ = cursor_;
  if (end_ > 0xFFFFFFFFULL) throw MasteringError(ErrorKind::Settings, "The image is too large");

  // Metadata, now that every address is known.
  std::vector<std::uint8_t> descriptors(std::size_t(descriptorBlocks_) * kBlockSize, 0);
  auto block = [&](std::uint64_t lba) { return descriptors.data() + (lba - firstDescriptor) * kBlockSize; };
  if (iso) {
    std::uint8_t isoRoot[34], jolietRoot[34];
    iso->renderRootRecord(isoRoot);
    descriptors::VolumeFields primary;
    primary.volumeId = names::isoVolumeId(settings.volumeLabel);
    primary.volumeSpaceSize = static_cast<std::uint32_t>(end_);
    primary.pathTableBytes = iso->pathTableBytes();
    primary.pathTableL = static_cast<std::uint32_t>(isoL);
    primary.pathTableM = static_cast<std::uint32_t>(isoM);
    primary.rootRecord = isoRoot;
    primary.created = now;
    descriptors::renderVolume(block(pvdLba), primary);
    if (settings.isoLevel == 3) {
      descriptors::VolumeFields enhanced = primary;
      enhanced.kind = descriptors::Kind::Enhanced;
      descriptors::renderVolume(block(evdLba), enhanced);
    }
    if (joliet) {
      joliet->renderRootRecord(jolietRoot);
      descriptors::VolumeFields fields = primary;
      fields.kind = descriptors::Kind::Joliet;
      fields.volumeId = names::jolietVolumeId(settings.volumeLabel);
      fields.pathTableBytes = joliet->pathTableBytes();
      fields.pathTableL = static_cast<std::uint32_t>(jolietL);
      fields.pathTableM = static_cast<std::uint32_t>(jolietM);
      fields.rootRecord = jolietRoot;
      descriptors::renderVolume(block(jolietLba), fields);
    }
    if (boot) eltorito::renderBootRecord(block(bootRecordLba), static_cast<std::uint32_t>(catalogLba));
    descriptors::renderTerminator(block(terminatorLba));
  }
  if (udfTree) {
    udf::renderRecognition(block(recognitionLba), "BEA01");
    udf::renderRecognition(block(recognitionLba + 1), "NSR02");
    udf::renderRecognition(block(recognitionLba + 2), "TEA01");
  }
  addBytes(firstDescriptor, std::move(descriptors));

  if (udfTree) {
    udf::VolumeInfo info;
    info.label = settings.volumeLabel;
    info.created = now;
    info.partitionStart = static_cast<std::uint32_t>(partitionStart);
    info.partitionLength = static_cast<std::uint32_t>(lastAnchor - partitionStart);
    info.integrityLocation = static_cast<std::uint32_t>(integrity);
    info.files = udfTree->files();
    info.folders = udfTree->folders();
    info.nextUniqueId = udfTree->nextUniqueId();
    std::vector<std::uint8_t> sequence(6 * kBlockSize);
    udf::renderVolumeSequence(sequence.data(), static_cast<std::uint32_t>(mainVds), info);
    addBytes(mainVds, sequence);
    udf::renderVolumeSequence(sequence.data(), static_cast<std::uint32_t>(reserveVds), info);
    addBytes(reserveVds, std::move(sequence));
    std::vector<std::uint8_t> integrityBlocks(2 * kBlockSize);
    udf::renderIntegrity(integrityBlocks.data(), static_cast<std::uint32_t>(integrity), info);
    addBytes(integrity, std::move(integrityBlocks));
    for (const std::uint64_t at : {*anchor_, lastAnchor}) {
      std::vector<std::uint8_t> anchorBlock(kBlockSize);
      udf::renderAnchor(anchorBlock.data(), static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(mainVds),
                        static_cast<std::uint32_t>(reserveVds));
      addBytes(at, std::move(anchorBlock));
    }
    std::vector<std::uint8_t> fileSet(2 * kBlockSize);
    udf::renderFileSet(fileSet.data(), info, udfTree->rootEntryLbn());
    addBytes(partitionStart, std::move(fileSet));
  }

  if (boot) {
    std::vector<std::uint8_t> catalog(kBlockSize, 0);
    eltorito::renderCatalog(catalog.data(), *settings.boot, *boot,
                            static_cast<std::uint32_t>(data_.items[bootItem].extents[0].lba));
    addBytes(catalogLba, std::move(catalog));
  }
  if (iso) {
    addBytes(isoL, iso->renderPathTable(false));
    addBytes(isoM, iso->renderPathTable(true));
    addBytes(iso->rootLba(), iso->renderDirectories(data_));
  }
  if (joliet) {
    addBytes(jolietL, joliet->renderPathTable(false));
    addBytes(jolietM, joliet->renderPathTable(true));
    addBytes(joliet->rootLba(), joliet->renderDirectories(data_));
  }
  if (udfTree) {
    const std::uint64_t entries = partitionStart + 2;
    addBytes(entries, udfTree->renderEntries(data_));
    if (udfTree->directoryBlocks()) addBytes(entries + udfTree->entryBlocks(), udfTree->renderDirectories());
  }

  for (auto& s : dataSegments) segments_.push_back(std::move(s));
  std::sort(segments_.begin(), segments_.end(), [](const Segment& a, const Segment& b) { return a.first < b.first; });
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
