/*
 * Path arithmetic for entries of a disc image: parent, name and join all pass through
 * normalizeImagePath, so they work on one spelling with a leading slash and no doubled or trailing
 * ones.
 */
#include "vantiro/dvdenginex/image_item.h"

#include <QStringList>

namespace vantiro::dvdenginex {

// "a//b/" becomes "/a/b"; an empty path becomes "/".
QString normalizeImagePath(const QString& path) {
  const QStringList parts = path.split('/', Qt::SkipEmptyParts);
  return "/" + parts.join('/');
}

QString imageParentPath(const QString& path) {
  const QString normal = normalizeImagePath(path);
  const qsizetype slash = normal.lastIndexOf('/');
  // For "/a" the only slash is at 0, and left(0) would give an empty string instead of the root.
  return slash <= 0 ? QString(kImageRoot) : normal.left(slash);
}

QString imageName(const QString& path) {
  const QString normal = normalizeImagePath(path);
  return normal.mid(normal.lastIndexOf('/') + 1);
}

QString joinImagePath(const QString& folder, const QString& name) {
  return normalizeImagePath(folder + "/" + name);
}

QString uniqueImageName(const QString& name, const QDateTime& when, const std::function<bool(const QString&)>& taken) {
  if (!taken(name)) return name;
  const QString suffixed = name + "-" + when.toString("MM-dd-yyyy-HH-mm-ss");
  QString candidate = suffixed;
  // Ends only when taken says no; the first clash of the suffixed name gets "-2".
  for (int n = 2; taken(candidate); ++n) candidate = suffixed + "-" + QString::number(n);
  return candidate;
}

ImageItem ImageItem::ParentFolder() const {
  ImageItem parent;
  parent.IsFolder = true;
  parent.ImagePath = imageParentPath(ImagePath);
  parent.Name = imageName(parent.ImagePath);
  return parent;
}

}  // namespace vantiro::dvdenginex
