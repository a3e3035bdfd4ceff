/*
 * Translates between media names, Profile numbers and display names, and groups profiles by what
 * can be done with such a disc. The functions keep no state besides a constant table, so the order
 * of calls does not matter. SimulatedMedium starts from the name lookup and later asks whether the
 * profile is recordable.
 */
#include "vantiro/burndrive/medium.h"

#include <QHash>

namespace vantiro::burndrive {

// Case does not matter, and a name missing from the table gives Profile::None. "dvd-rw" gives
// DvdRw, so DvdRwOverwrite and DvdRDualLayerJump never come from here.
int profileFromMediaName(const QString& name) {
  static const QHash<QString, int> profiles = {
      {"cd-rom", Profile::CdRom},   {"cd-r", Profile::CdR},       {"cd-rw", Profile::CdRw},
      {"dvd-rom", Profile::DvdRom}, {"dvd-r", Profile::DvdR},     {"dvd-rw", Profile::DvdRw},
      {"dvd-r-dl", Profile::DvdRDualLayer}, {"dvd+r", Profile::DvdPlusR}, {"dvd+r-dl", Profile::DvdPlusRDualLayer},
      {"dvd+rw", Profile::DvdPlusRw}, {"dvd-ram", Profile::DvdRam}, {"bd-rom", Profile::BdRom},
      {"bd-r", Profile::BdR},       {"bd-re", Profile::BdRe},
  };
  return profiles.value(name.toLower(), Profile::None);
}

QString profileName(int profile) {
  switch (profile) {
    case Profile::CdRom: return "CD-ROM";
    case Profile::CdR: return "CD-R";
    case Profile::CdRw: return "CD-RW";
    case Profile::DvdRom: return "DVD-ROM";
    case Profile::DvdR: return "DVD-R";
    case Profile::DvdRam: return "DVD-RAM";
    case Profile::DvdRwOverwrite: return "DVD-RW";
    case Profile::DvdRw: return "DVD-RW";
    case Profile::DvdRDualLayer: return "DVD-R DL";
    case Profile::DvdRDualLayerJump: return "DVD-R DL";
    case Profile::DvdPlusRw: return "DVD+RW";
    case Profile::DvdPlusR: return "DVD+R";
    case Profile::DvdPlusRDualLayer: return "DVD+R DL";
    case Profile::BdRom: return "BD-ROM";
    case Profile::BdR: return "BD-R";
    case Profile::BdRe: return "BD-RE";
    case Profile::HdDvdR: return "HD DVD-R";
    // None and numbers without a name here give an empty string.
    default: return {};
  }
}

// A range check: it relies on CdR being numbered between CdRom and CdRw, and on no other profile
// lying there.
bool isCdProfile(int profile) { return profile >= Profile::CdRom && profile <= Profile::CdRw; }

bool isErasableProfile(int profile) {
  return profile == Profile::CdRw || profile == Profile::DvdRw || profile == Profile::DvdRwOverwrite ||
         isOverwritableProfile(profile);
}

bool isOverwritableProfile(int profile) {
  return profile == Profile::DvdPlusRw || profile == Profile::DvdRam || profile == Profile::BdRe ||
         profile == Profile::DvdRwOverwrite;
}

// Works by exclusion: a number other than these four counts as recordable, known or not.
bool isRecordableProfile(int profile) {
  return profile != Profile::None && profile != Profile::CdRom && profile != Profile::DvdRom &&
         profile != Profile::BdRom;
}

}  // namespace vantiro::burndrive
