/*
 * Draws a pixmap with a blue gradient, darker at the left, and bold white text over it.
 */
#include "vantiro/shell/banner_picture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace vantiro::shell {

QPixmap bannerPicture(int width, int height, const QString& text) {
  // At least 1 by 1, since QPainter cannot paint on a null pixmap.
  QPixmap picture(qMax(1, width), qMax(1, height));
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, picture.width(), 0);
  gradient.setColorAt(0.0, QColor(0x10, 0x2a, 0x6b));
  gradient.setColorAt(1.0, QColor(0x4f, 0x8f, 0xd8));
  painter.fillRect(picture.rect(), gradient);
  QFont font = painter.font();
  font.setBold(true);
  // Half the height but never under 8: 48 gives 24, 10 gives 8.
  font.setPixelSize(qMax(8, picture.height() / 2));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(picture.rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
  return picture;
}

}  // namespace vantiro::shell
