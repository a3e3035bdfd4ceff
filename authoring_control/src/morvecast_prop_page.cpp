#include "morvecast_prop_page.h"

#include <QFontMetrics>

#include "morvecast_resources.h"

CmorvecastPropPage::CmorvecastPropPage(QWidget* parent) : QWidget(parent) {
  setWindowTitle(morvecast::loadString(morvecast::IDS_MORVECAST_PPG_CAPTION));
  // A dialog unit is a quarter of the average character width and an eighth
  // of the character height of the dialog's font.
  const QFontMetrics metrics(font());
  const int averageWidth = metrics.horizontalAdvance(
                               QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                           52;
  setFixedSize(kDialogUnits.width() * averageWidth / 4, kDialogUnits.height() * metrics.height() / 8);
}
