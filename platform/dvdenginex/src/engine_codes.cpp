#include "vantiro/dvdenginex/engine_codes.h"

namespace vantiro::dvdenginex {

double speedFactorFor(long mediaType, long speedKBps) {
  // 1x is 176.4 kB/s on a CD, 1385 kB/s on a DVD and 4495.5 kB/s on a BD.
  double single = 176.4;
  switch (mediaType) {
    case DiscType::DvdRom:
    case DiscType::DvdR:
    case DiscType::DvdRw:
    case DiscType::DvdRDualLayer:
    case DiscType::DvdPlusR:
    case DiscType::DvdRam:
    case DiscType::DvdPlusRw:
    case DiscType::DvdPlusRDualLayer:
    case DiscType::HdDvdR:
      single = 1385.0;
      break;
    case DiscType::BdRom:
    case DiscType::BdR:
    case DiscType::BdRe:
      single = 4495.5;
      break;
    default:
      break;
  }
  return speedKBps <= 0 ? 0.0 : speedKBps / single;
}

}  // namespace vantiro::dvdenginex
