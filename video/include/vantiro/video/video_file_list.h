#pragma once

#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

namespace vantiro::video {

// `ListView1` of the video projects: a report list with the columns "File"
// and "Path". A file row holds the file name, its full path and a tag (""
// for the whole file, or "start,stop" in seconds from the trim dialog); an
// instruction row holds text only and an empty path. Files dropped on it from
// the browser pane (or any file manager) arrive through `filesDropped`.
class VideoFileList : public QTreeWidget {
  Q_OBJECT
 public:
  explicit VideoFileList(QWidget* parent = nullptr);

  void addFileRow(const QString& path, const QString& name);
  void addInstructionRow(const QString& text);

  // Rows are numbered from 1, as the forms count them.
  int rowCount() const { return topLevelItemCount(); }
  QTreeWidgetItem* row(int number) const;
  QString rowText(int number) const;
  QString rowPath(int number) const;
  QString rowTag(int number) const;
  QStringList filePaths() const;  // the paths of every file row, in order

  // Every row keeps a number of its own for its life, so a dialog can find
  // it again later and notice when it is gone.
  quint64 rowId(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* rowById(quint64 id) const;
  static QString tagOf(const QTreeWidgetItem* item);
  static void setTagOf(QTreeWidgetItem* item, const QString& tag);

 signals:
  void filesDropped(const QStringList& paths);

 protected:
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  quint64 nextId_ = 1;
};

// A list row as a dialog holds it while the user works: the row may be
// removed meanwhile, and then writing its tag does nothing.
class VideoRowRef {
 public:
  VideoRowRef() = default;
  VideoRowRef(VideoFileList* list, QTreeWidgetItem* item) : list_(list), id_(list ? list->rowId(item) : 0) {}

  bool isValid() const { return item() != nullptr; }
  QTreeWidgetItem* item() const { return list_ ? list_->rowById(id_) : nullptr; }
  // False, and nothing written, when the row is gone.
  bool setTag(const QString& tag) const;
  QString tag() const;

 private:
  QPointer<VideoFileList> list_;
  quint64 id_ = 0;
};

}  // namespace vantiro::video
