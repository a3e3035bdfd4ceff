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
    const QByteArray property = editor->metaObject()->userProperty().name();
    const QString text = editor->property(property.isEmpty() ? "text" : property.constData()).toString();
    if (QTreeWidgetItem* item = view_.itemFromIndex(index)) emit view_.labelEdited(item, text);
  }

 private:
  CompilationView& view_;
};

}  // namespace

CompilationView::CompilationView(QWidget* parent) : QTreeWidget(parent) {
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DropOnly);
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setItemDelegate(new LabelEditDelegate(*this));
}

QString CompilationView::keyOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, kKeyRole).toString() : QString();
}

void CompilationView::setKey(QTreeWidgetItem* item, const QString& key) { item->setData(0, kKeyRole, key); }

QList<QTreeWidgetItem*> CompilationView::allItems() const {
  QList<QTreeWidgetItem*> items;
  QList<QTreeWidgetItem*> pending;
  for (int i = topLevelItemCount() - 1; i >= 0; --i) pending.append(topLevelItem(i));
  while (!pending.isEmpty()) {
    QTreeWidgetItem* item = pending.takeLast();
    items.append(item);
    for (int i = item->childCount() - 1; i >= 0; --i) pending.append(item->child(i));
  }
  return items;
}

QTreeWidgetItem* CompilationView::itemByKey(const QString& key) const {
  for (QTreeWidgetItem* item : allItems()) {
    if (keyOf(item) == key) return item;
  }
  return nullptr;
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
  emit dropArrived(!paths.isEmpty());
  if (!paths.isEmpty()) emit filesDropped(paths);
}

void CompilationView::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  if (event->button() == Qt::RightButton) emit rightButtonPressed(event->globalPosition().toPoint());
}

void CompilationView::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  emit gotFocus();
}

}  // namespace vantiro::shell
