#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace vantiro::dvdenginex {

// Paths inside a disc image are '/'-separated and absolute; the root is "/".
inline constexpr char kImageRoot[] = "/";

// "/a//b/" -> "/a/b"; "" and "/" -> "/"; a missing leading '/' is added.
QString normalizeImagePath(const QString& path);
QString imageParentPath(const QString& path);  // "/a/b" -> "/a"; "/a" -> "/"; "/" -> "/"
QString imageName(const QString& path);        // last component; "" for the root
QString joinImagePath(const QString& folder, const QString& name);

// The name an entry takes in a folder where `taken` says its own is already
// used (names compare without letter case, as on the discs): the name with
// "-" and the date and time of `when` behind it, extension included
// ("report.doc" -> "report.doc-05-17-2009-14-03-59"), then "-2", "-3", ...
// behind that while that is taken too. A free name comes back unchanged.
QString uniqueImageName(const QString& name, const QDateTime& when, const std::function<bool(const QString&)>& taken);

// Where the data of an entry from an opened image file or an imported disc
// session lies. The back end that read the entry makes it and alone looks
// inside; the compilation keeps it with the entry (through renames) and hands
// it back with the write.
struct ImageOrigin {
  virtual ~ImageOrigin() = default;
};

// One entry of a data image as the engine's events report it.
struct ImageItem {
  bool IsFolder = false;
  QString ImagePath;     // full path inside the image
  QString Name;          // last component of ImagePath
  QString SourcePath;    // file or folder on disk; empty for entries of an opened image or session
  QString PreviousPath;  // ImagePath before a rename (ItemRenamed only)
  double Size = 0;       // bytes
  QDateTime FileDate;
  std::shared_ptr<const ImageOrigin> Origin;  // entries of an opened image or imported session

  // The folder holding this entry (IsFolder, ImagePath and Name filled).
  ImageItem ParentFolder() const;
};

}  // namespace vantiro::dvdenginex
