/*
 * Composes the disc's video-manager information as one zero-filled image. ComposeVmgi first places
 * every table to learn its start sector and the total size, because the header fields and the
 * title sets' disc positions depend on them, and only then writes the contents. Sizes and fills of
 * the menu tables come in pairs that must agree, since the layout reserves exactly what was asked
 * for. Progress reports between the stages can stop the work.
 */
#include "vmgi_image.h"

#include <cstring>
#include <new>

#include "field_encoders.h"
#include "ifo_fields.h"
#include "ostrevane/error_codes.h"

namespace ostrevane {

using namespace ifo;

int32_t ComposeVmgi(const VmgiInputs& in, std::vector<uint8_t>& image, const StepReport& report) {
  const VobSetLayout* menu = in.mainMenu;
  const auto titles = static_cast<uint32_t>(in.titleSets.size());
  const size_t firstPlayEnd = vmgi::kFirstPlayPgcOffset + in.firstPlayPgc.size();

  TableLayout layout;
  // The header and the first-play PGC are placed first so that they start the image, where the
  // fixed offsets below expect them.
  layout.Place(firstPlayEnd);
  const uint32_t ttSrpt = layout.Place(table::kHeaderSize + title_entry::kSize * titles);
  const uint32_t pgciUt = layout.Place(MenuPgcUnitTableSize(in.menuPgc));
  const uint32_t atrt =
      layout.Place(table::kHeaderSize + (attribute_record::kOffsetSize + attribute_record::kSize) * titles);
  // Sector 0 holds the header, so 0 in these two pointers can stand for a table that is absent
  // because there is no main menu.
  const uint32_t cadt = menu ? layout.Place(CellAddressTableSize(*menu)) : 0;
  const uint32_t admap = menu ? layout.Place(VobuAddressMapSize(*menu)) : 0;
  const uint32_t sectors = layout.Sectors();

  image.clear();
  try {
    image.assign(static_cast<size_t>(sectors) * kSectorSize, 0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  // An empty report is skipped. A nonzero answer stops here with the image already sized but not
  // completely filled, so it must not be used after kCancelled.
  if (report && report(10)) {
    return kCancelled;
  }

  uint8_t* data = image.data();
  auto at = [data](uint32_t sector) { return data + static_cast<size_t>(sector) * kSectorSize; };
  const uint32_t menuSectors = menu ? menu->sectors : 0;

  // VMGI_MAT with the first-play PGC after it.
  std::memcpy(At(data, mat::kIdentifier), "DVDVIDEO-VMG", mat::kIdentifier.size);
  // The information file is counted twice, once for its backup, with the menu VOBs between. With 4
  // sectors of information and 100 of menu, the menu starts at sector 4, the backup at 104, and
  // the last sector is 107.
  Put(data, mat::kLastSectorOfSet, 2 * sectors + menuSectors - 1);
  Put(data, mat::kLastSectorOfInfo, sectors - 1);
  Put(data, mat::kVersion, 0x0011);
  Put(data, vmgi::kVolumeCount, 1);
  Put(data, vmgi::kVolumeNumber, 1);
  Put(data, vmgi::kSide, 1);
  Put(data, vmgi::kTitleSetCount, titles);
  Put(data, mat::kLastByteOfMat, static_cast<uint32_t>(firstPlayEnd - 1));
  Put(data, vmgi::kFirstPlayPgc, vmgi::kFirstPlayPgcOffset);
  Put(data, mat::kMenuVobs, menu ? sectors : 0);
  Put(data, vmgi::kTitleSearchTable, ttSrpt);
  Put(data, vmgi::kMenuPgcUnitTable, pgciUt);
  Put(data, vmgi::kTitleSetAttributeTable, atrt);
  Put(data, vmgi::kMenuCellAddressTable, cadt);
  Put(data, vmgi::kMenuVobuAddressMap, admap);
  FillMenuAttributes(data, menu, 1);
  std::memcpy(data + vmgi::kFirstPlayPgcOffset, in.firstPlayPgc.data(), in.firstPlayPgc.size());

  // TT_SRPT: title sets follow VIDEO_TS.BUP one after another.
  uint8_t* search = at(ttSrpt);
  Put(search, table::kEntryCount, titles);
  // Last-byte fields are inclusive and count from the start of their own table, hence the - 1.
  Put(search, table::kLastByte, static_cast<uint32_t>(table::kHeaderSize + title_entry::kSize * titles - 1));
  // The first sector after the backup: 108 in the example above. If the first title set has 5000
  // sectors, the second starts at 5108, so each entry's sectors must cover the complete set.
  uint32_t start = 2 * sectors + menuSectors;
  for (uint32_t i = 0; i < titles; ++i) {
    uint8_t* entry = search + table::kHeaderSize + title_entry::kSize * i;
    Put(entry, title_entry::kPlaybackType, 0x3C);  // one sequential PGC; jump, link and call commands present
    Put(entry, title_entry::kAngleCount, 1);
    Put(entry, title_entry::kChapterCount, static_cast<uint32_t>(in.titleSets[i].chapterCount));
    // Each title set holds a single title, so the disc-wide set number rises while the title
    // number within the set stays 1.
    Put(entry, title_entry::kTitleSetNumber, i + 1);
    Put(entry, title_entry::kTitleInSet, 1);
    Put(entry, title_entry::kTitleSetSector, start);
    start += in.titleSets[i].sectors;
  }

  FillMenuPgcUnitTable(at(pgciUt), kCategoryVmgMenuEntry, in.menuPgc);
  if (report && report(50)) {
    return kCancelled;
  }

  // VTS_ATRT: each title set's attribute block.
  uint8_t* attributes = at(atrt);
  const size_t offsets = table::kHeaderSize + attribute_record::kOffsetSize * titles;
  Put(attributes, table::kEntryCount, titles);
  Put(attributes, table::kLastByte, static_cast<uint32_t>(offsets + attribute_record::kSize * titles - 1));
  for (uint32_t i = 0; i < titles; ++i) {
    // Record offsets also count from the start of this table, past the header and the whole offset
    // list.
    const auto offset = static_cast<uint32_t>(offsets + attribute_record::kSize * i);
    WriteBE32(attributes + table::kHeaderSize + attribute_record::kOffsetSize * i, offset);
    uint8_t* record = attributes + offset;
    Put(record, attribute_record::kLastByte, attribute_record::kSize - 1);
    // Each title set's attributes pointer is read here without a test, so it must point at a full
    // attribute block until this call returns.
    std::memcpy(At(record, attribute_record::kAttributes), in.titleSets[i].attributes,
                attribute_record::kAttributes.size);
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
