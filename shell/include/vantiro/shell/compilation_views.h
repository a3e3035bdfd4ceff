#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

namespace vantiro::shell {

// The folder tree and the file list of a data compilation. Both are tree
// widgets: the list is a flat one in report view. Items carry their image
// path ("/a/b") as key. Each takes file drops and hands their local paths on,
// and reports a finished label edit instead of keeping the text itself.
class CompilationView : public QTreeWidget {
  Q_OBJECT
 public:
  static constexpr int kKeyRole = Qt::UserRole + 1;

  explicit CompilationView(QWidget* parent = nullptr);
  ~CompilationView() override;

  // The item whose key is `key`; nothing when there is none. Keys set on
  // items in the view are indexed, so a listing of thousands of folders does
  // not walk the tree once per folder.
  QTreeWidgetItem* itemByKey(const QString& key) const;
  static QString keyOf(const QTreeWidgetItem* item);
  static void setKey(QTreeWidgetItem* item, const QString& key);

  // Every item, parents before children.
  QList<QTreeWidgetItem*> allItems() const;

  // Starts editing the first column's text of `item`.
  void startLabelEdit(QTreeWidgetItem* item);

 signals:
  // Local files and folders dropped on the view, in the order given.
  void filesDropped(const QStringList& paths);
  // Any drop at all, also one that carries no local files.
  void dropArrived(bool carriesFiles);
  // The user finished editing an item's name; the item still shows its old text.
  void labelEdited(QTreeWidgetItem* item, const QString& newText);
  void rightButtonPressed(const QPoint& globalPosition);
  void gotFocus();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void remember(QTreeWidgetItem* item, const QString& key);
  // Key -> item; an entry whose item is gone or re-keyed is found out on use.
  mutable QHash<QString, QPersistentModelIndex> byKey_;
};

}  // namespace vantiro::shell
