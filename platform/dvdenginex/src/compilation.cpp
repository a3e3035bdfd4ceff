/*
 * Keeps a tree of folders and files in memory, owned from the root down through unique_ptr. Paths
 * are normalized, split at slashes and followed down through each folder's case-folded hash;
 * parent pointers lead back up to rebuild a path. A change must keep the owning vector, the hash
 * and the parent pointer in step. Order is lazy: a change at most flags the folder, and the next
 * walk through children() sorts it. Listings hand out items built from the nodes, so callers can
 * detach a node and still report what it was.
 */
#include "compilation.h"

#include <QStringList>
#include <algorithm>

namespace vantiro::dvdenginex {

namespace {

bool nameLess(const std::unique_ptr<Compilation::Node>& a, const std::unique_ptr<Compilation::Node>& b) {
  const int folded = QString::compare(a->name, b->name, Qt::CaseInsensitive);
  // Names that differ only in case are ordered by exact comparison, so "Docs" comes before "docs"
  // instead of counting as equal.
  return folded != 0 ? folded < 0 : a->name < b->name;
}

// Two names are one name when they compare equal without letter case; the
// case-folded text is the index key that says the same.
QString foldedKey(const QString& name) { return name.toCaseFolded(); }

}  // namespace

// The root keeps an empty name and a null parent; the null parent is what pathOf() stops at and
// postOrder() tests.
Compilation::Compilation() { root_.isFolder = true; }

bool Compilation::validName(const QString& name) {
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

Compilation::Node* Compilation::child(Node& folder, const QString& name) {
  return folder.childByFoldedName.value(foldedKey(name), nullptr);
}

const std::vector<std::unique_ptr<Compilation::Node>>& Compilation::children(const Node& folder) {
  if (folder.childrenUnsorted) {
    // Only the owning pointers move. The nodes keep their addresses, so the hash and the parent
    // pointers stay valid.
    std::stable_sort(folder.children.begin(), folder.children.end(), nameLess);
    folder.childrenUnsorted = false;
  }
  return folder.children;
}

Compilation::Node* Compilation::find(const QString& path) {
  Node* node = &root_;
  for (const QString& part : normalizeImagePath(path).split('/', Qt::SkipEmptyParts)) {
    // A file in the middle of a path ends the search: "/a.txt/b" finds nothing. A path without
    // parts returns the root.
    if (!node->isFolder) return nullptr;
    node = child(*node, part);
    if (!node) return nullptr;
  }
  return node;
}

QString Compilation::pathOf(const Node& node) const {
  QStringList parts;
  for (const Node* n = &node; n && n->parent; n = n->parent) parts.prepend(n->name);
  return "/" + parts.join('/');
}

ImageItem Compilation::itemOf(const Node& node) const { return itemAt(node, pathOf(node)); }

ImageItem Compilation::itemAt(const Node& node, const QString& path, bool dated) {
  ImageItem item;
  item.IsFolder = node.isFolder;
  item.ImagePath = path;
  item.Name = node.name;
  item.SourcePath = node.sourcePath;
  item.Size = node.size;
  if (dated) item.FileDate = node.date.toDateTime();
  item.Origin = node.origin;
  return item;
}

Compilation::Node* Compilation::ensureFolder(const QString& path, QList<ImageItem>* created) {
  Node* node = &root_;
  for (const QString& part : normalizeImagePath(path).split('/', Qt::SkipEmptyParts)) {
    Node* next = child(*node, part);
    if (!next) {
      // Checked only for a part about to be created. Folders made for earlier parts stay in the
      // tree, and in created, when a later part fails.
      if (!validName(part)) return nullptr;
      auto folder = std::make_unique<Node>();
      folder->name = part;
      folder->isFolder = true;
      folder->date = QDateTime::currentDateTime();
      next = &insert(*node, std::move(folder));
      if (created) created->append(itemOf(*next));
    } else if (!next->isFolder) {
      return nullptr;
    }
    node = next;
  }
  return node;
}

Compilation::Node& Compilation::insert(Node& folder, std::unique_ptr<Node> node) {
  node->parent = &folder;
  // Comparing with the last child is enough: "a", "c" stays in order, then "b" sets the flag, and
  // a later "d" leaves it set. This must come before the node is moved into the vector.
  if (!folder.children.empty() && nameLess(node, folder.children.back())) folder.childrenUnsorted = true;
  Node& added = *node;
  // Inserting an equal key replaces the old entry, so the caller must have made sure the name is
  // free. Otherwise the older child would stay in the vector but no longer be found by name.
  folder.childByFoldedName.insert(foldedKey(added.name), &added);
  folder.children.push_back(std::move(node));
  return added;
}

std::unique_ptr<Compilation::Node> Compilation::detach(Node& node) {
  Node* parent = node.parent;
  auto& siblings = parent->children;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == &node; });
  // Ownership is taken before the erase, which would otherwise destroy the node. The node needs a
  // parent, so the root cannot be detached.
  std::unique_ptr<Node> owned = std::move(*it);
  siblings.erase(it);  // removing keeps the others' order
  parent->childByFoldedName.remove(foldedKey(owned->name));
  owned->parent = nullptr;
  return owned;
}

void Compilation::rename(Node& node, const QString& name) {
  Node& folder = *node.parent;
  // The key comes from the name, so it goes before the name changes. For "docs" to "Docs" both
  // keys are equal, and removing after inserting would lose the entry.
  folder.childByFoldedName.remove(foldedKey(node.name));
  node.name = name;
  folder.childByFoldedName.insert(foldedKey(name), &node);
  folder.childrenUnsorted = true;
}

void Compilation::clear() {
  root_.children.clear();
  root_.childByFoldedName.clear();
  root_.childrenUnsorted = false;
}

QList<ImageItem> Compilation::preOrder(const Node& node) const {
  QList<ImageItem> items;
  // The root passes an empty path, not the "/" of pathOf(): a slash is put before each name, and
  // "/" would give "//docs".
  appendPreOrder(node, node.parent ? pathOf(node) : QString(), items, true);
  return items;
}

QList<ImageItem> Compilation::allUndated() const {
  QList<ImageItem> items;
  appendPreOrder(root_, QString(), items, false);
  return items;
}

// Each entry's path is its folder's path and its name: nothing is walked
// back up to the root, and the list grows in place.
void Compilation::appendPreOrder(const Node& node, const QString& path, QList<ImageItem>& items, bool dated) {
  for (const auto& c : children(node)) {
    QString childPath;
    childPath.reserve(path.size() + 1 + c->name.size());
    childPath.append(path).append(u'/').append(c->name);
    items.append(itemAt(*c, childPath, dated));
    if (c->isFolder) appendPreOrder(*c, childPath, items, dated);
  }
}

QList<ImageItem> Compilation::postOrder(const Node& node) const {
  QList<ImageItem> items;
  // Contents come before their folder: "/docs/a.txt", then "/docs". The root adds no item of its
  // own.
  for (const auto& c : children(node)) items += postOrder(*c);
  if (node.parent) items.append(itemOf(node));
  return items;
}

}  // namespace vantiro::dvdenginex
