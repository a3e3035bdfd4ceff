#include "compilation.h"

#include <QStringList>
#include <algorithm>

namespace vantiro::dvdenginex {

namespace {

bool nameLess(const std::unique_ptr<Compilation::Node>& a, const std::unique_ptr<Compilation::Node>& b) {
  const int folded = QString::compare(a->name, b->name, Qt::CaseInsensitive);
  return folded != 0 ? folded < 0 : a->name < b->name;
}

}  // namespace

Compilation::Compilation() { root_.isFolder = true; }

bool Compilation::validName(const QString& name) {
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

Compilation::Node* Compilation::child(Node& folder, const QString& name) {
  for (auto& c : folder.children) {
    if (QString::compare(c->name, name, Qt::CaseInsensitive) == 0) return c.get();
  }
  return nullptr;
}

Compilation::Node* Compilation::find(const QString& path) {
  Node* node = &root_;
  for (const QString& part : normalizeImagePath(path).split('/', Qt::SkipEmptyParts)) {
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

ImageItem Compilation::itemOf(const Node& node) const {
  ImageItem item;
  item.IsFolder = node.isFolder;
  item.ImagePath = pathOf(node);
  item.Name = node.name;
  item.SourcePath = node.sourcePath;
  item.Size = node.size;
  item.FileDate = node.date;
  item.Origin = node.origin;
  return item;
}

Compilation::Node* Compilation::ensureFolder(const QString& path, QList<ImageItem>* created) {
  Node* node = &root_;
  for (const QString& part : normalizeImagePath(path).split('/', Qt::SkipEmptyParts)) {
    Node* next = child(*node, part);
    if (!next) {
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
  auto at = std::upper_bound(folder.children.begin(), folder.children.end(), node, nameLess);
  return **folder.children.insert(at, std::move(node));
}

std::unique_ptr<Compilation::Node> Compilation::detach(Node& node) {
  Node* parent = node.parent;
  auto& siblings = parent->children;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == &node; });
  std::unique_ptr<Node> owned = std::move(*it);
  siblings.erase(it);
  owned->parent = nullptr;
  return owned;
}

void Compilation::resort(Node& folder) {
  std::stable_sort(folder.children.begin(), folder.children.end(), nameLess);
}

void Compilation::clear() { root_.children.clear(); }

QList<ImageItem> Compilation::preOrder(const Node& node) const {
  QList<ImageItem> items;
  for (const auto& c : node.children) {
    items.append(itemOf(*c));
    if (c->isFolder) items += preOrder(*c);
  }
  return items;
}

QList<ImageItem> Compilation::postOrder(const Node& node) const {
  QList<ImageItem> items;
  for (const auto& c : node.children) items += postOrder(*c);
  if (node.parent) items.append(itemOf(node));
  return items;
}

}  // namespace vantiro::dvdenginex
