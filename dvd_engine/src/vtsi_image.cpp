/*
 * Builds the title-set information in two passes. The first places every table on the sector grid
 * from its size alone, because the header has to name the sectors of tables that are filled later.
 * The second fills the header and then the tables in the order they were placed, asking the report
 * callback after each stage whether to stop. A title set without a menu keeps its menu PGC table,
 * but has no menu cell or VOBU address tables.
 */
#include "vtsi_image.h"

#include <cstring>
#include <new>

#include "field_encoders.h"
#include "ifo_fields.h"
#include "ostrevane/error_codes.h"

namespace ostrevane {

using namespace ifo;

int32_t ComposeVtsi(const VtsiInputs& in, std::vector<uint8_t>& image, const StepReport& report) {
  const VobSetLayout& movie = *in.movie;
  const VobSetLayout* menu = in.menu;

  TableLayout layout;
  layout.Place(vtsi::kMatSize);
  const uint32_t pttSrpt = layout.Place(table::kHeaderSize + ptt::kTitleOffsetSize +
                                    ptt::kEntrySize * static_cast<size_t>(in.chapterCount));
  const uint32_t pgcit = layout.Place(PgcTableSize(in.titlePgc));
  const uint32_t menuPgciUt = layout.Place(MenuPgcUnitTableSize(in.menuPgc));
  // Sector 0 holds the header, so 0 can stand for an absent table in the pointers below.
  const uint32_t menuCadt = menu ? layout.Place(CellAddressTableSize(*menu)) : 0;
  const uint32_t menuAdmap = menu ? layout.Place(VobuAddressMapSize(*menu)) : 0;
  const uint32_t cadt = layout.Place(CellAddressTableSize(movie));
  const uint32_t admap = layout.Place(VobuAddressMapSize(movie));
  const uint32_t sectors = layout.Sectors();

  image.clear();
  try {
    // Zeroed up front, so padding and fields that are not written read as 0. The data pointer
    // below relies on the image keeping this size.
    image.assign(static_cast<size_t>(sectors) * kSectorSize, 0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  int percent = 10;
  auto step = [&]() {
    const int answer = report ? report(percent) : 0;
    percent += 10;
    return answer;
  };
  if (step()) {
    return kCancelled;
  }

  uint8_t* data = image.data();
  auto at = [data](uint32_t sector) { return data + static_cast<size_t>(sector) * kSectorSize; };
  const uint32_t menuSectors = menu ? menu->sectors : 0;

  // VTSI_MAT
  std::memcpy(At(data, mat::kIdentifier), "DVDVIDEO-VTS", mat::kIdentifier.size);
  // The information counts twice, as a DVD title set ends with a backup copy of it. With 10
  // information, 100 menu and 1000 movie sectors the last sector is 1119, the menu starts at 10
  // and the movie at 110.
  Put(data, mat::kLastSectorOfSet, movie.sectors + 2 * sectors + menuSectors - 1);
  Put(data, mat::kLastSectorOfInfo, sectors - 1);
  Put(data, mat::kVersion, 0x0011);
  Put(data, mat::kLastByteOfMat, vtsi::kMatSize - 1);
  Put(data, mat::kMenuVobs, menu ? sectors : 0);
  Put(data, vtsi::kTitleVobs, sectors + menuSectors);
  Put(data, vtsi::kPartOfTitleTable, pttSrpt);
  Put(data, vtsi::kPgcTable, pgcit);
  Put(data, vtsi::kMenuPgcUnitTable, menuPgciUt);
  Put(data, vtsi::kMenuCellAddressTable, menuCadt);
  Put(data, vtsi::kMenuVobuAddressMap, menuAdmap);
  Put(data, vtsi::kCellAddressTable, cadt);
  Put(data, vtsi::kVobuAddressMap, admap);
  FillMenuAttributes(data, menu, menu ? 1 : 0);
  EncodeVideoAttributes(&movie.video, At(data, vtsi::kVideoAttributes));
  Put(data, vtsi::kAudioCount, static_cast<uint32_t>(movie.audioCount));
  // The attribute table is filled for at most 8 streams.
  for (int k = 0; k < movie.audioCount && k < 8; ++k) {
    EncodeAudioAttributes(&movie.audio[static_cast<size_t>(k)],
                          At(data, vtsi::kAudioAttributes) + vtsi::kAudioAttributesStride * static_cast<size_t>(k));
  }
  Put(data, vtsi::kSubpictureCount, 0);
  if (step()) {
    return kCancelled;
  }

  // VTS_PTT_SRPT: one title, every chapter a program of its one PGC.
  uint8_t* pttTable = at(pttSrpt);
  const size_t chapters = static_cast<size_t>(in.chapterCount);
  const size_t firstChapter = table::kHeaderSize + ptt::kTitleOffsetSize;
  Put(pttTable, table::kEntryCount, 1);
  // Offsets count from the start of this table, and the last byte is inclusive, hence the - 1.
  Put(pttTable, table::kLastByte, static_cast<uint32_t>(firstChapter + ptt::kEntrySize * chapters - 1));
  WriteBE32(pttTable + table::kHeaderSize, static_cast<uint32_t>(firstChapter));
  for (size_t c = 0; c < chapters; ++c) {
    uint8_t* entry = pttTable + firstChapter + ptt::kEntrySize * c;
    Put(entry, ptt::kPgcNumber, 1);
    // Programs are numbered from 1: three chapters give programs 1, 2 and 3, all in PGC 1.
    Put(entry, ptt::kProgramNumber, static_cast<uint32_t>(c + 1));
  }
  if (step()) {
    return kCancelled;
  }

  FillPgcTable(at(pgcit), kCategoryTitleEntry, in.titlePgc);
  if (step()) {
    return kCancelled;
  }
  FillMenuPgcUnitTable(at(menuPgciUt), kCategoryRootMenuEntry, in.menuPgc);
  if (step()) {
    return kCancelled;
  }
  if (menu) {
    FillCellAddressTable(at(menuCadt), *menu);
  }
  // Reported with or without a menu, so the percentages after it stay the same.
  if (step()) {
    return kCancelled;
  }
  if (menu) {
    FillVobuAddressMap(at(menuAdmap), *menu);
  }
  if (step()) {
    return kCancelled;
  }
  FillCellAddressTable(at(cadt), movie);
  if (step()) {
    return kCancelled;
  }
  FillVobuAddressMap(at(admap), movie);
  if (step()) {
    return kCancelled;
  }
  return kOk;
}

}  // namespace ostrevane
