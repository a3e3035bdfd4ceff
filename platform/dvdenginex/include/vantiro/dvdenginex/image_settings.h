#pragma once

#include <QString>

namespace vantiro::dvdenginex {

// El Torito boot options of a data image.
struct ImageBootOptions {
  long Platform = 0;   // 0 80x86, 1 PowerPC, 2 Mac
  long Emulation = 0;  // 0 none, 1 1.2 MB, 2 1.44 MB, 3 2.88 MB floppy, 4 hard disk
  short LoadSegment = 0x07C0;  // the usual BIOS load segment
  short SectorCount = 4;  // 512-byte sectors loaded (no emulation)
  QString BootImageFile;
};

struct ImageVolumeInfo {
  QString VolumeLabel;
};

// Everything a data write takes from its image besides the compilation.
struct DataImageSettings {
  long FileSystem = 3;  // FileSystem bits
  long IsoLevel = 1;
  bool IsoDelimiters = false;
  bool AllowLongJolietNames = false;
  bool UseFileDates = true;
  long ImageSettingA = 0;
  long ImageSettingB = 0;
  long WriteSpeed = 0;  // kB/s; 0 = the fastest
  bool AutoVerify = false;
  bool UseCache = false;
  bool TestWrite = false;
  bool Finalize = false;
  bool OptionalWriteFeature = false;
  long WriteMode = 2;
  ImageVolumeInfo VolumeInfo;
  ImageBootOptions BootOptions;
  bool BootEnabled = false;
};

struct AudioImageSettings {
  long AudioSettingA = 0;
  long WriteSpeed = 0;
  bool UseCache = false;
  bool TestWrite = false;
  bool OptionalWriteFeature = false;
  long WriteMode = 2;
};

}  // namespace vantiro::dvdenginex
