/*
 * Looks up strings by id and paints the module's pictures in code, so no image file is needed.
 * Both pictures come from drawPicture, which derives its measures from the pixel size.
 */
#include "morvecast_resources.h"

#include <QPainter>

namespace morvecast {

QString loadString(int id) {
  switch (id) {
    case IDS_MORVECAST:
      return QStringLiteral("Morvecast ActiveX Control");
    case IDS_MORVECAST_PPG:
      return QStringLiteral("morvecast Property Page");
    case IDS_MORVECAST_PPG_CAPTION:
      return QStringLiteral("General");
    default:
      // An unknown id gives a null string.
      return {};
  }
}

// A disc with a film frame: the control's picture at any size.
static QPixmap drawPicture(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(192, 192, 192));
  // The outline is 2 pixels at size 32 and 1 at 16; qMax keeps smaller sizes at 1.
  painter.setPen(QPen(Qt::black, qMax(1, size / 16)));
  painter.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPointF(size / 2.0, size / 2.0), size / 8.0, size / 8.0);
  painter.setBrush(QColor(200, 0, 0));
  painter.setPen(Qt::NoPen);
  painter.drawRect(QRectF(size * 0.55, size * 0.55, size * 0.4, size * 0.3));
  return picture;
}

QPixmap toolboxBitmap() { return drawPicture(16); }

QIcon controlIcon() {
  // Holds both sizes, so neither has to be scaled from the other.
  QIcon icon;
  icon.addPixmap(drawPicture(32));
  icon.addPixmap(drawPicture(16));
  return icon;
}

}  // namespace morvecast
