#include "vantiro/forms/path_label.h"

#include "vantiro/forms/printable_text.h"

#include <QEvent>

#include <algorithm>

namespace vantiro::forms {

PathLabel::PathLabel(const QString& path, QWidget* parent) : QLabel(parent) { setText(path); }

void PathLabel::setText(const QString& path) {
  path_ = path;
  showPath();
}

void PathLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  showPath();
}

void PathLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) showPath();
}

void PathLabel::showPath() {
  // One line: a line break or tab of a folder's name shows as any unprintable character.
  QString printable = printableText(path_);
  printable.replace(QLatin1Char('\n'), QChar::ReplacementCharacter).replace(QLatin1Char('\t'), QChar::ReplacementCharacter);
  // A framed label indents its text by half an 'x'; a whole 'x' keeps both sides clear.
  const int room = contentsRect().width() - fontMetrics().horizontalAdvance(QLatin1Char('x'));
  const QString shown = fontMetrics().elidedText(printable, Qt::ElideMiddle, std::max(room, 0));
  if (QLabel::text() != shown) QLabel::setText(shown);
  setToolTip(shown == printable ? QString() : printable);
}

}  // namespace vantiro::forms
