/*
 * Draws the buttons into one pixel map with its rectangle, then encodes that map into packs and
 * copies them to the caller's struct. The packs are cleared first, so a later failure leaves them
 * empty although the command encoder is already set.
 */
#include "menu_subpicture.h"

#include <vector>

#include "nav_commands.h"
#include "subpicture.h"

namespace ostrevane {

int32_t MakeMenuSubpicture(int32_t buttonCount, const CDVDMenuButton* buttons, const BtnClrSchemes* schemes,
                           MenuSubpicture* subpicture) {
  if (subpicture == nullptr) {
    return kErrNullPointer;
  }
  subpicture->packs.clear();
  subpicture->encodeButtonCommand = EncodeButtonCommand;
  std::vector<uint8_t> map;
  SpuRect rect;
  if (RenderButtonMask(buttonCount, buttons, &map, &rect) != kOk) {
    return kErrButtonMask;
  }
  CSpuBlock block;
  if (block.BuildSpuPacks(map.data(), rect.Width(), rect.Height(), rect, schemes) != kOk) {
    return kErrPacksOrPrograms;
  }
  subpicture->packs.assign(block.Data(), block.Data() + block.Size());
  return kOk;
}

}  // namespace ostrevane
