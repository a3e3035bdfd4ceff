#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace vantiro::dvdenginex {

// Paths inside a disc image are '/'-separated and absolute; the root is "/".
inline constexpr char kImageRoot[] = "/";

// "/a//b/" -> "/a/b"; "" and "/" -> "/"; a missing leading '/' is added.
QString normalizeImagePath(const QString& path);
QString imageParentPath(const QString& path);  // "/a/b" -> "/a"; "/a" -> "/"; "/" -> "/"
QString imageName(const QString& path);        // last component; "" for the root
QString joinImagePath(const QString& folder, const QString& name);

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
