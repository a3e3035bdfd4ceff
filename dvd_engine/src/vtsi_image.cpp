#include "vtsi_image.h"

#include <cstring>
#include <new>

#include "field_encoders.h"
#include "ostrevane/error_codes.h"

namespace ostrevane {

int32_t ComposeVtsi(const VtsiInputs& in, std::vector<uint8_t>& image, const StepReport& report) {
  const VobSetLayout& movie = *in.movie;
  const VobSetLayout* menu = in.menu;

  TableLayout layout;
  layout.Place(2048);
  const uint32_t ptt = layout.Place(12 + 4 * static_cast<size_t>(in.chapterCount));
  const uint32_t pgcit = layout.Place(PgcTableSize(in.titlePgc));
  const uint32_t menuPgciUt = layout.Place(MenuPgcUnitTableSize(in.menuPgc));
  const uint32_t menuCadt = menu ? layout.Place(CellAddressTableSize(*menu)) : 0;
  const uint32_t menuAdmap = menu ? layout.Place(VobuAddressMapSize(*menu)) : 0;
  const uint32_t cadt = layout.Place(CellAddressTableSize(movie));
  const uint32_t admap = layout.Place(VobuAddressMapSize(movie));
  const uint32_t sectors = layout.Sectors();

  image.clear();
  try {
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
  std::memcpy(data, "DVDVIDEO-VTS", 12);
  WriteBE32(data + 12, movie.sectors + 2 * sectors + menuSectors - 1);
  WriteBE32(data + 28, sectors - 1);
  WriteBE16(data + 32, 0x0011);
  WriteBE32(data + 128, 2047);
  WriteBE32(data + 192, menu ? sectors : 0);
  WriteBE32(data + 196, sectors + menuSectors);
  WriteBE32(data + 200, ptt);
  WriteBE32(data + 204, pgcit);
  WriteBE32(data + 208, menuPgciUt);
  WriteBE32(data + 216, menuCadt);
  WriteBE32(data + 220, menuAdmap);
  WriteBE32(data + 224, cadt);
  WriteBE32(data + 228, admap);
  FillMenuAttributes(data, menu, menu ? 1 : 0);
  EncodeVideoAttributes(&movie.video, data + 512);
  WriteBE16(data + 514, static_cast<uint32_t>(movie.audioCount));
  for (int k = 0; k < movie.audioCount && k < 8; ++k) {
    EncodeAudioAttributes(&movie.audio[static_cast<size_t>(k)], data + 516 + 8 * k);
  }
  WriteBE16(data + 596, 0);
  if (step()) {
    return kCancelled;
  }

  // VTS_PTT_SRPT: every chapter is a program of the title's one PGC.
  uint8_t* pttTable = at(ptt);
  WriteBE16(pttTable, 1);
  WriteBE32(pttTable + 4, 4 * static_cast<uint32_t>(in.chapterCount) + 11);
  WriteBE32(pttTable + 8, 12);
  for (int c = 0; c < in.chapterCount; ++c) {
    WriteBE16(pttTable + 12 + 4 * c, 1);
    WriteBE16(pttTable + 14 + 4 * c, static_cast<uint32_t>(c + 1));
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
