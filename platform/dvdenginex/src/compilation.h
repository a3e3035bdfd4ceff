#pragma once

#include "vantiro/dvdenginex/image_item.h"

#include <QHash>
#include <QList>
#include <memory>
#include <vector>

namespace vantiro::dvdenginex {

// The tree of a data compilation. Names compare without letter case, as on
// the discs' file systems; children come out sorted by name. Callers look
// entries up by path for every step and keep no node across an event, since
// an event handler may change the tree.
//
// Each folder indexes its children by case-folded name, so finding or adding
// one child costs the same in a folder of 50,000 as in a folder of 5. New
// children are appended and the folder is sorted once when it is next walked
// (a listing adds in its own order, which is seldom the compilation's).
class Compilation {
 public:
  // A date as a node keeps it. A file's date from the disk stays the instant
  // the file system gave until an item is handed out: making local time of
  // it costs the C library a look at the zone file each time, which a folder
  // of thousands of files would pay per file on adding and again on writing.
  class Date {
   public:
    Date() = default;
    Date(QDateTime date) : date_(std::move(date)) {}  // NOLINT: a node's date is set from either
    static Date fromMSecsSinceEpoch(qint64 msecs) {
      Date d;
      d.msecs_ = msecs;
      d.fromDisk_ = true;
      return d;
    }
    QDateTime toDateTime() const { return fromDisk_ ? QDateTime::fromMSecsSinceEpoch(msecs_) : date_; }

   private:
    QDateTime date_;
    qint64 msecs_ = 0;
    bool fromDisk_ = false;
  };

  struct Node {
    QString name;
    bool isFolder = false;
    QString sourcePath;
    double size = 0;
    Date date;
    std::shared_ptr<const ImageOrigin> origin;  // data on another medium (opened image, imported session)
    Node* parent = nullptr;
    // Read through Compilation::children(), which puts them in name order.
    mutable std::vector<std::unique_ptr<Node>> children;
    mutable bool childrenUnsorted = false;
    QHash<QString, Node*> childByFoldedName;
  };

  Compilation();

  Node* find(const QString& path);
  Node* child(Node& folder, const QString& name);
  QString pathOf(const Node& node) const;
  ImageItem itemOf(const Node& node) const;

  // The folder at path, creating missing ones; each created folder's item is
  // appended to created. nullptr when a file is in the way.
  Node* ensureFolder(const QString& path, QList<ImageItem>* created);
  Node& insert(Node& folder, std::unique_ptr<Node> node);
  std::unique_ptr<Node> detach(Node& node);
  // Renames a node in its folder; the caller has checked for a clash.
  void rename(Node& node, const QString& name);
  // A folder's children in name order.
  static const std::vector<std::unique_ptr<Node>>& children(const Node& folder);
  void clear();

  // Every entry below node (not node itself), parents before children.
  QList<ImageItem> preOrder(const Node& node) const;
  // Every entry, as all() gives them but without their dates: a write takes
  // each file's date from the file itself when it lays the image out.
  QList<ImageItem> allUndated() const;
  // Every entry below node and node itself, deepest first.
  QList<ImageItem> postOrder(const Node& node) const;
  QList<ImageItem> all() const { return preOrder(root_); }

  static bool validName(const QString& name);

 private:
  static ImageItem itemAt(const Node& node, const QString& path, bool dated = true);
  static void appendPreOrder(const Node& node, const QString& path, QList<ImageItem>& items, bool dated);
  Node root_;
};

}  // namespace vantiro::dvdenginex
