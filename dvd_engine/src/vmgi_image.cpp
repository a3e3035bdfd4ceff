#include "vmgi_image.h"

#include <cstring>
#include <new>

#include "field_encoders.h"
#include "ostrevane/error_codes.h"

namespace ostrevane {
namespace {

constexpr size_t kFirstPlayOffset = 1024;
constexpr size_t kTitleSetAttributesSize = 776;  // end address, category and the 768-byte block

}  // namespace

int32_t ComposeVmgi(const VmgiInputs& in, std::vector<uint8_t>& image, const StepReport& report) {
  const VobSetLayout* menu = in.mainMenu;
  const auto titles = static_cast<uint32_t>(in.titleSets.size());

  TableLayout layout;
  layout.Place(kFirstPlayOffset + in.firstPlayPgc.size());
  const uint32_t ttSrpt = layout.Place(8 + 12 * static_cast<size_t>(titles));
  const uint32_t pgciUt = layout.Place(MenuPgcUnitTableSize(in.menuPgc));
  const uint32_t atrt = layout.Place(8 + (4 + kTitleSetAttributesSize) * titles);
  const uint32_t cadt = menu ? layout.Place(CellAddressTableSize(*menu)) : 0;
  const uint32_t admap = menu ? layout.Place(VobuAddressMapSize(*menu)) : 0;
  const uint32_t sectors = layout.Sectors();

  image.clear();
  try {
    image.assign(static_cast<size_t>(sectors) * kSectorSize, 0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  if (report && report(10)) {
    return kCancelled;
  }

  uint8_t* data = image.data();
  auto at = [data](uint32_t sector) { return data + static_cast<size_t>(sector) * kSectorSize; };
  const uint32_t menuSectors = menu ? menu->sectors : 0;

  // VMGI_MAT with the first-play PGC after it.
  std::memcpy(data, "DVDVIDEO-VMG", 12);
  WriteBE32(data + 12, 2 * sectors + menuSectors - 1);
  WriteBE32(data + 28, sectors - 1);
  WriteBE16(data + 32, 0x0011);
  WriteBE16(data + 38, 1);  // volumes
  WriteBE16(data + 40, 1);  // this volume
  data[42] = 1;             // side
  WriteBE16(data + 62, titles);
  WriteBE32(data + 128, static_cast<uint32_t>(kFirstPlayOffset + in.firstPlayPgc.size() - 1));
  WriteBE32(data + 132, kFirstPlayOffset);
  WriteBE32(data + 192, menu ? sectors : 0);
  WriteBE32(data + 196, ttSrpt);
  WriteBE32(data + 200, pgciUt);
  WriteBE32(data + 208, atrt);
  WriteBE32(data + 216, cadt);
  WriteBE32(data + 220, admap);
  FillMenuAttributes(data, menu, 1);
  std::memcpy(data + kFirstPlayOffset, in.firstPlayPgc.data(), in.firstPlayPgc.size());

  // TT_SRPT: title sets follow VIDEO_TS.BUP one after another.
  uint8_t* search = at(ttSrpt);
  WriteBE16(search, titles);
  WriteBE32(search + 4, 12 * titles + 7);
  uint32_t start = 2 * sectors + menuSectors;
  for (uint32_t i = 0; i < titles; ++i) {
    uint8_t* entry = search + 8 + 12 * i;
    entry[0] = 0x3C;  // one sequential PGC; jump, link and call commands present
    entry[1] = 1;     // angles
    WriteBE16(entry + 2, static_cast<uint32_t>(in.titleSets[i].chapterCount));
    entry[6] = static_cast<uint8_t>(i + 1);
    entry[7] = 1;
    WriteBE32(entry + 8, start);
    start += in.titleSets[i].sectors;
  }

  FillMenuPgcUnitTable(at(pgciUt), kCategoryVmgMenuEntry, in.menuPgc);
  if (report && report(50)) {
    return kCancelled;
  }

  // VTS_ATRT: each title set's attribute block.
  uint8_t* attributes = at(atrt);
  WriteBE16(attributes, titles);
  WriteBE32(attributes + 4, static_cast<uint32_t>((4 + kTitleSetAttributesSize) * titles + 7));
  for (uint32_t i = 0; i < titles; ++i) {
    const auto offset = static_cast<uint32_t>(8 + 4 * titles + kTitleSetAttributesSize * i);
    WriteBE32(attributes + 8 + 4 * i, offset);
    uint8_t* record = attributes + offset;
    WriteBE32(record, kTitleSetAttributesSize - 1);
    std::memcpy(record + 8, in.titleSets[i].attributes, 768);
  }
  if (menu) {
    FillCellAddressTable(at(cadt), *menu);
    FillVobuAddressMap(at(admap), *menu);
  }
  if (report && report(90)) {
    return kCancelled;
  }
  return kOk;
}

}  // namespace ostrevane
