#pragma once

#include <QString>

#include <optional>

namespace vantiro::tools {

struct BootExtraction {
  int emulation = 0;
  int loadSegment = 0;
  int sectorCount = 0;
  QString imagePath;  // where the boot image was written
};

// The medium the argument names: "D:" (or "D") is a drive of the drive
// registry, read through its device node or its stdio: file; anything else
// is the path of an image file.
QString mediumPathOf(const QString& argument);

// Reads the boot catalogue of the medium and writes the boot image it points
// at to `outputPath`. Nothing when the medium cannot be read or is not
// bootable; `error` then says why.
std::optional<BootExtraction> extractBootImage(const QString& mediumPath, const QString& outputPath,
                                               QString* error = nullptr);

// "emulation,loadsegment,sectorcount" in decimal, as the boot options dialog reads it.
QString reportLine(const BootExtraction& extraction);

}  // namespace vantiro::tools
