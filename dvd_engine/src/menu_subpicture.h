#pragma once
// What the VOB writer inserts into a menu: the subpicture packs of its buttons
// and the encoder of the buttons' navigation commands.

#include <cstdint>

#include "model.h"
#include "ostrevane/ostrevane.h"
#include "vob_source.h"

namespace ostrevane {

// 0; -1005 when the buttons cannot be drawn (a mask bitmap that is unreadable,
// not 24-bit or no longer of its stored size); -1006 when the packs cannot be
// made (a box 720 pixels wide or 576 high, a unit above the players' limit).
int32_t MakeMenuSubpicture(int32_t buttonCount, const CDVDMenuButton* buttons, const BtnClrSchemes* schemes,
                           MenuSubpicture* subpicture);

}  // namespace ostrevane
