#include "layout.h"

#include "el_torito.h"
#include "iso_tree.h"
#include "names.h"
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
    if (settings.append && k->source.medium && k->source.medium == settings.append->medium) {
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
  if (!(settings.fileSystems & kIso9660)) {
    throw MasteringError(ErrorKind::Settings, "This file system combination cannot be written");
  }
  if (settings.fileSystems & kUdf) throw MasteringError(ErrorKind::Settings, "UDF cannot be written yet");
  const names::Style style = isoStyle(settings.isoLevel);
  const std::time_t now = settings.writeTime ? settings.writeTime : std::time(nullptr);
  start_ = settings.append ? settings.append->startLba : 0;
  if (settings.append && !settings.append->medium) {
    throw MasteringError(ErrorKind::Settings, "A later session needs the medium it is appended to");
  }
  cursor_ = start_ + kSystemAreaBlocks;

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

  IsoTree iso(compilation.root(), data_, {style, settings.isoVersionSuffix, settings.useFileDates, now});
  std::optional<IsoTree> joliet;
  if (settings.fileSystems & kJoliet) {
    joliet.emplace(compilation.root(), data_,
                   IsoTreeOptions{settings.longJolietNames ? names::Style::JolietLong : names::Style::Joliet, false,
                                  settings.useFileDates, now});
  }

  // Volume descriptor set.
  const std::uint64_t pvdLba = allocate(1);
  const std::uint64_t bootRecordLba = boot ? allocate(1) : 0;
  const std::uint64_t jolietLba = joliet ? allocate(1) : 0;
  const std::uint64_t evdLba = settings.isoLevel == 3 ? allocate(1) : 0;
  const std::uint64_t terminatorLba = allocate(1);
  descriptorBlocks_ = static_cast<std::uint32_t>(cursor_ - pvdLba);
  const std::uint64_t catalogLba = boot ? allocate(1) : 0;

  const std::uint64_t isoL = allocate(iso.pathTableBlocks());
  const std::uint64_t isoM = allocate(iso.pathTableBlocks());
  const std::uint64_t jolietL = joliet ? allocate(joliet->pathTableBlocks()) : 0;
  const std::uint64_t jolietM = joliet ? allocate(joliet->pathTableBlocks()) : 0;
  iso.placeDirectories(allocate(iso.directoryBlocks()));
  if (joliet) joliet->placeDirectories(allocate(joliet->directoryBlocks()));

  // File data, each item once, in the order of the tree.
  std::vector<Segment> dataSegments;
  for (std::size_t i = 0; i < data_.items.size(); ++i) {
    DataItem& item = data_.items[i];
    if (item.onMedium || item.extents.empty()) continue;
    item.extents[0].lba = allocate(blocksFor(item.size));
    dataSegments.push_back(Segment{item.extents[0].lba, blocksFor(item.size), nullptr, i});
  }
  end_ = cursor_;
  if (end_ > 0xFFFFFFFFULL) throw MasteringError(ErrorKind::Settings, "The image is too large for ISO 9660");

  // Metadata, now that every address is known.
  std::vector<std::uint8_t> descriptors(std::size_t(descriptorBlocks_) * kBlockSize, 0);
  auto block = [&](std::uint64_t lba) { return descriptors.data() + (lba - pvdLba) * kBlockSize; };
  std::uint8_t isoRoot[34], jolietRoot[34];
  iso.renderRootRecord(isoRoot);
  descriptors::VolumeFields primary;
  primary.volumeId = names::isoVolumeId(settings.volumeLabel);
  primary.volumeSpaceSize = static_cast<std::uint32_t>(end_);
  primary.pathTableBytes = iso.pathTableBytes();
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
  addBytes(pvdLba, std::move(descriptors));

  if (boot) {
    std::vector<std::uint8_t> catalog(kBlockSize, 0);
    eltorito::renderCatalog(catalog.data(), *settings.boot, *boot,
                            static_cast<std::uint32_t>(data_.items[bootItem].extents[0].lba));
    addBytes(catalogLba, std::move(catalog));
  }
  addBytes(isoL, iso.renderPathTable(false));
  addBytes(isoM, iso.renderPathTable(true));
  if (joliet) {
    addBytes(jolietL, joliet->renderPathTable(false));
    addBytes(jolietM, joliet->renderPathTable(true));
  }
  addBytes(iso.rootLba(), iso.renderDirectories(data_));
  if (joliet) addBytes(joliet->rootLba(), joliet->renderDirectories(data_));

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
