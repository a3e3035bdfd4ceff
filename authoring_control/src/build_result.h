#pragma once

namespace morvecast {

// BuildDVDImage's answer for a refused SetTitle: the control's own small
// codes for the refusals it knows, any other engine code as it is.
int buildResultOfSetTitle(int engineCode);

}  // namespace morvecast
