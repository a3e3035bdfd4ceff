// Boot <drive letter and colon | image file>
// Writes the disc's El Torito boot image to BootSector.bin in the temp root
// and prints "emulation,loadsegment,sectorcount"; exits 0 only when it found one.
#include "boot_extractor.h"

#include "vantiro/core/temp_root.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QStringList args = app.arguments();
  if (args.size() != 2) {
    err << "usage: Boot <drive letter>: | <image file>\n";
    return 2;
  }
  QString why;
  if (!vantiro::core::ensureTempRoot(&why)) {
    err << "Boot: " << why << "\n";
    return 1;
  }
  const QString medium = vantiro::tools::mediumPathOf(args[1]);
  const auto found =
      vantiro::tools::extractBootImage(medium, vantiro::core::tempFilePath("BootSector.bin"), &why);
  if (!found) {
    err << "Boot: " << args[1] << ": " << why << "\n";
    return 1;
  }
  out << vantiro::tools::reportLine(*found) << "\n";
  return 0;
}
