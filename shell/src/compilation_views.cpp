/*
 * Tree widget for the compilation's folders and files, in which each item can carry a string key
 * in a data role. Items are found by key through a map of persistent indexes, which setKey fills
 * and a tree walk rebuilds when an entry is missing or stale. The view changes nothing in the
 * compilation itself: drops, label edits, right clicks and focus go out as signals, and the owner
 * decides what becomes of them.
 */
#include "vantiro/shell/compilation_views.h"

#include "vantiro/forms/dropped_files.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaProperty>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace vantiro::shell {

namespace {

// Hands the edited text to the view's owner instead of writing it into the
// item: the compilation decides what the name becomes.
class LabelEditDelegate : public QStyledItemDelegate {
 public:
  explicit LabelEditDelegate(CompilationView& view) : QStyledItemDelegate(&view), view_(view) {}

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    // The user property is the one an editor marks as its value, "text" for a line edit. An editor
    // that marks none is read through "text".
    const QByteArray property = editor->metaObject()->userProperty().name();
    const QString text = editor->property(property.isEmpty() ? "text" : property.constData()).toString();
    if (QTreeWidgetItem* item = view_.itemFromIndex(index)) emit view_.labelEdited(item, text);
  }

 private:
  CompilationView& view_;
};

}  // namespace

CompilationView::CompilationView(QWidget* parent) : QTreeWidget(parent) {
  // Clearing the tree resets its model, so the map is emptied just before the items behind its
  // indexes go away.
  connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { byKey_.clear(); });
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DropOnly);
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setItemDelegate(new LabelEditDelegate(*this));
}

// The model goes with the base class and announces its reset then: the index is gone by that time.
CompilationView::~CompilationView() { disconnect(model(), nullptr, this, nullptr); }

QString CompilationView::keyOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, kKeyRole).toString() : QString();
}

void CompilationView::setKey(QTreeWidgetItem* item, const QString& key) {
  item->setData(0, kKeyRole, key);
  // An item that is not in a tree yet only gets its key stored. The walk in itemByKey finds it
  // once it has been inserted.
  if (auto* view = qobject_cast<CompilationView*>(item->treeWidget())) view->remember(item, key);
}

void CompilationView::remember(QTreeWidgetItem* item, const QString& key) {
  byKey_.insert(key, QPersistentModelIndex(indexFromItem(item)));
}

QList<QTreeWidgetItem*> CompilationView::allItems() const {
  QList<QTreeWidgetItem*> items;
  QList<QTreeWidgetItem*> pending;
  // Pushed last to first, since takeLast pops from the end: the result runs from top to bottom,
  // with each parent ahead of its children.
  for (int i = topLevelItemCount() - 1; i >= 0; --i) pending.append(topLevelItem(i));
  while (!pending.isEmpty()) {
    QTreeWidgetItem* item = pending.takeLast();
    items.append(item);
    for (int i = item->childCount() - 1; i >= 0; --i) pending.append(item->child(i));
  }
  return items;
}

QTreeWidgetItem* CompilationView::itemByKey(const QString& key) const {
  if (const auto known = byKey_.constFind(key); known != byKey_.cend() && known->isValid()) {
    QTreeWidgetItem* item = itemFromIndex(*known);
    // A valid index is not enough: after a rename the old key still leads to the item, which now
    // carries another key. Comparing the two catches that.
    if (item && keyOf(item) == key) return item;
  }
  // Not indexed, or the index is out of date: walk the tree once and index it anew.
  byKey_.clear();
  QTreeWidgetItem* found = nullptr;
  for (QTreeWidgetItem* item : allItems()) {
    const QString itemKey = keyOf(item);
    // Items without a key stay out of the map, so an empty key finds nothing.
    if (itemKey.isEmpty()) continue;
    byKey_.insert(itemKey, QPersistentModelIndex(indexFromItem(item)));
    if (!found && itemKey == key) found = item;
  }
  return found;
}

void CompilationView::startLabelEdit(QTreeWidgetItem* item) {
  if (!item) return;
  setCurrentItem(item);
  editItem(item, 0);
}

void CompilationView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CompilationView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CompilationView::dropEvent(QDropEvent* event) {
  const QStringList paths = forms::droppedFilePaths(*event->mimeData());
  event->acceptProposedAction();
  // Sent for a drop without usable paths too, with false, and ahead of filesDropped.
  emit dropArrived(!paths.isEmpty());
  if (!paths.isEmpty()) emit filesDropped(paths);
}

void CompilationView::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  // The base class goes first, so that the row under the pointer is already current when the owner
  // opens a menu for it.
  if (event->button() == Qt::RightButton) emit rightButtonPressed(event->globalPosition().toPoint());
}

void CompilationView::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  emit gotFocus();
}

}  // namespace vantiro::shell
