#include "build_result.h"

namespace morvecast {

int buildResultOfSetTitle(int engineCode) {
  switch (engineCode) {
    case -2011:  // invalid title number
      return -3;
    case -4003:  // movie file missing
      return -4;
    case -2008:  // invalid chapter count
      return -5;
    case -2009:  // chapters less than 2 seconds apart
      return -6;
    case -2006:  // start times missing
      return -7;
    default:
      return engineCode;
  }
}

}  // namespace morvecast
