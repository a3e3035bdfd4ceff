/*
 * Groups media type codes, finds a code from its name and turns a speed in kB/s into a multiple of
 * the medium's single speed. The functions keep no state between calls apart from a constant name
 * table. An unknown name becomes MediaType::None, which speedFactorFor() counts at the CD rate.
 */
#include "vantiro/dvdenginex/engine_codes.h"

#include <QHash>

namespace vantiro::dvdenginex {

bool isCdMedia(long mediaType) {
  return mediaType == MediaType::CdRom || mediaType == MediaType::CdR || mediaType == MediaType::CdRw;
}

bool isRewritableMedia(long mediaType) {
  return mediaType == MediaType::CdRw || mediaType == MediaType::DvdRw || mediaType == MediaType::DvdPlusRw ||
         mediaType == MediaType::DvdRam || mediaType == MediaType::BdRe;
}

long mediaTypeFromName(const QString& name) {
  static const QHash<QString, long> types = {
      {"cd-rom", MediaType::CdRom},   {"cd-r", MediaType::CdR},
      {"cd-rw", MediaType::CdRw},     {"dvd-rom", MediaType::DvdRom},
      {"dvd-r", MediaType::DvdR},     {"dvd-rw", MediaType::DvdRw},
      {"dvd-r-dl", MediaType::DvdRDualLayer}, {"dvd+r", MediaType::DvdPlusR},
      {"dvd+r-dl", MediaType::DvdPlusRDualLayer}, {"dvd+rw", MediaType::DvdPlusRw},
      {"dvd-ram", MediaType::DvdRam}, {"bd-rom", MediaType::BdRom},
      {"bd-r", MediaType::BdR},       {"bd-re", MediaType::BdRe},
  };
  // Spaces around the name and letter case don't matter: " DVD+R " finds "dvd+r".
  return types.value(name.trimmed().toLower(), MediaType::None);
}

double speedFactorFor(long mediaType, long speedKBps) {
  // 1x is 176.4 kB/s on a CD, 1385 kB/s on a DVD and 4495.5 kB/s on a BD; a
  // drive without a disc counts in CD speeds.
  double single = 176.4;
  switch (mediaType) {
    case MediaType::DvdRom:
    case MediaType::DvdRam:
    case MediaType::DvdR:
    case MediaType::DvdRw:
    case MediaType::DvdPlusRw:
    case MediaType::DvdPlusR:
    case MediaType::DvdPlusRDualLayer:
    case MediaType::DvdRDualLayer:
    case MediaType::HdDvdR:
      single = 1385.0;
      break;
    case MediaType::BdRom:
    case MediaType::BdR:
    case MediaType::BdRe:
      single = 4495.5;
      break;
    default:
      break;
  }
  // The result is not rounded: 5540 kB/s on a DVD is 5540 / 1385 = 4.0, while 7056 kB/s on a CD is
  // 7056 / 176.4 = 40. Zero or negative speeds give 0.0.
  return speedKBps <= 0 ? 0.0 : speedKBps / single;
}

}  // namespace vantiro::dvdenginex
