/*
 * Shows video files and plain instruction rows in one two-column list, and passes dropped files on
 * as a signal instead of adding rows itself. Callers can address a row by its 1-based position,
 * which shifts as rows change, or by an id stored in the item, which stays with it. A free-form
 * tag sits beside that id, and VideoRowRef reads and writes it through the static helpers here.
 * Lookups that find no row give null, an empty string or 0.
 */
#include "vantiro/video/video_file_list.h"

#include "vantiro/forms/dropped_files.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QStyle>

namespace vantiro::video {

namespace {
// Both roles are stored on kFileColumn. Item data is kept per column, so reading a role from
// kPathColumn would find nothing.
constexpr int kTagRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kFileColumn = 0;
constexpr int kPathColumn = 1;
}  // namespace

VideoFileList::VideoFileList(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("ListView1");
  setColumnCount(2);
  setHeaderLabels({QStringLiteral("File"), QStringLiteral("Path")});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);  // drops arrive at the viewport
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DropOnly);
  header()->resizeSection(kFileColumn, 260);
}

void VideoFileList::addFileRow(const QString& path, const QString& name) {
  auto* item = new QTreeWidgetItem({name, path});
  item->setIcon(kFileColumn, style()->standardIcon(QStyle::SP_MediaPlay));
  // The counter only moves forward here, so removing a row does not free its id for a later one.
  item->setData(kFileColumn, kIdRole, nextId_++);
  addTopLevelItem(item);
}

void VideoFileList::addInstructionRow(const QString& text) {
  // The empty path is what marks this row as not being a file; filePaths() relies on it.
  auto* item = new QTreeWidgetItem({text, QString()});
  item->setIcon(kFileColumn, style()->standardIcon(QStyle::SP_MessageBoxInformation));
  item->setData(kFileColumn, kIdRole, nextId_++);
  addTopLevelItem(item);
}

QTreeWidgetItem* VideoFileList::row(int number) const {
  // With three rows, 1 gives index 0 and 3 gives index 2, while 0 and 4 give null.
  return number >= 1 && number <= rowCount() ? topLevelItem(number - 1) : nullptr;
}

QString VideoFileList::rowText(int number) const {
  const QTreeWidgetItem* item = row(number);
  return item ? item->text(kFileColumn) : QString();
}

QString VideoFileList::rowPath(int number) const {
  const QTreeWidgetItem* item = row(number);
  return item ? item->text(kPathColumn) : QString();
}

QString VideoFileList::rowTag(int number) const { return tagOf(row(number)); }

QStringList VideoFileList::filePaths() const {
  QStringList paths;
  for (int number = 1; number <= rowCount(); ++number) {
    if (!rowPath(number).isEmpty()) paths.append(rowPath(number));
  }
  return paths;
}

quint64 VideoFileList::rowId(const QTreeWidgetItem* item) const {
  return item ? item->data(kFileColumn, kIdRole).toULongLong() : 0;
}

QTreeWidgetItem* VideoFileList::rowById(quint64 id) const {
  // 0 is what rowId() returns for a null item, so it can't name a row.
  if (id == 0) return nullptr;
  for (int index = 0; index < topLevelItemCount(); ++index) {
    if (rowId(topLevelItem(index)) == id) return topLevelItem(index);
  }
  return nullptr;
}

QString VideoFileList::tagOf(const QTreeWidgetItem* item) {
  return item ? item->data(kFileColumn, kTagRole).toString() : QString();
}

void VideoFileList::setTagOf(QTreeWidgetItem* item, const QString& tag) {
  if (item) item->setData(kFileColumn, kTagRole, tag);
}

// A scroll area takes drops on its viewport only and passes those on its
// header by; files dropped on the header belong to the list all the same.
bool VideoFileList::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
      dragEnterEvent(static_cast<QDragEnterEvent*>(event));
      // Returning true only says the event was handled; whether the drag is welcome is carried by
      // the accept or ignore set in the handler.
      return true;
    case QEvent::DragMove:
      dragMoveEvent(static_cast<QDragMoveEvent*>(event));
      return true;
    case QEvent::Drop:
      dropEvent(static_cast<QDropEvent*>(event));
      return true;
    default:
      return QTreeWidget::event(event);
  }
}

void VideoFileList::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void VideoFileList::dragMoveEvent(QDragMoveEvent* event) {
  // Moves need their own answer, since the base class would judge them by whether the model can
  // take the data at that spot.
  if (event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void VideoFileList::dropEvent(QDropEvent* event) {
  const QStringList paths = forms::droppedFilePaths(*event->mimeData());
  event->acceptProposedAction();
  // The base handler is not called, so no row appears unless a receiver adds it. The list is sent
  // even when empty.
  emit filesDropped(paths);
}

bool VideoRowRef::setTag(const QString& tag) const {
  QTreeWidgetItem* row = item();
  if (!row) return false;
  VideoFileList::setTagOf(row, tag);
  return true;
}

// A missing row and an untagged one both read as an empty string; setTag() tells them apart by
// returning false for the missing row.
QString VideoRowRef::tag() const { return VideoFileList::tagOf(item()); }

}  // namespace vantiro::video
