#pragma once

#include <QLayout>
#include <QList>

namespace vantiro::forms {

// A row of controls that stays one line while it fits its width and wraps onto
// further lines, in the same order, when it does not. An item goes to the next
// line when its preferred width no longer fits beside the ones before it; an
// item alone on a line narrower than it gets down to its minimum width. What a
// line leaves over goes to its stretching items. A label and its field added as
// one group (a box layout) stay on one line together.
class WrappingRowLayout : public QLayout {
 public:
  explicit WrappingRowLayout(QWidget* parent = nullptr);
  ~WrappingRowLayout() override;

  // `stretch` > 0: the item takes a share of its line's leftover width.
  void addGroup(QLayout* group, int stretch = 0);
  void addItem(QLayoutItem* item) override;

  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  struct Entry {
    QLayoutItem* item;
    int stretch;
  };
  // Places the items in `rect` when `place` is set; the height they take.
  int arrange(const QRect& rect, bool place) const;
  QList<const Entry*> shownEntries() const;

  QList<Entry> entries_;
};

}  // namespace vantiro::forms
