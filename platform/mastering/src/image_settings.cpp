/*
 * Works out which chosen file systems can hold a file: above kIsoMaxSection, ISO 9660 and Joliet
 * need level 3.
 */
#include "vantiro/mastering/image_settings.h"

#include "iso_tree.h"

namespace vantiro::mastering {

int fileSystemsHolding(int fileSystems, int isoLevel, std::uint64_t fileSize) {
  int held = fileSystems & kUdf;
  if (fileSize <= kIsoMaxSection || isoLevel == 3) held |= fileSystems & (kIso9660 | kJoliet);
  return held;
}

}  // namespace vantiro::mastering
