// The control's looks and persistence: drawing at design and run time,
// property exchange, the about box and the Properties verb.
#include <QDialog>
#include <QPainter>
#include <QVBoxLayout>

#include "about_box.h"
#include "morvecast_ctrl.h"
#include "morvecast_prop_page.h"
#include "morvecast_resources.h"

void CmorvecastCtrl::exchangeProperties(vantiro::automation::PropertyExchange& exchange) {
  std::uint32_t version = vantiro::automation::makeVersion(1, 0);
  exchange.exchangeVersion(version);
  // The control uses no stock property, so there are none to exchange.
  exchange.exchange(QStringLiteral("EnableAutoNextTitle"), autoNext_, true);
}

void CmorvecastCtrl::onAmbientUserModeChanged() {
  keepRunTimeSize();
  update();
}

// Invisible at run time: one pixel, in place, without activation.
void CmorvecastCtrl::keepRunTimeSize() {
  if (ambientUserMode() && size() != QSize(1, 1)) resize(1, 1);
}

void CmorvecastCtrl::resizeEvent(QResizeEvent* event) {
  AutomationControl::resizeEvent(event);
  keepRunTimeSize();
}

void CmorvecastCtrl::showEvent(QShowEvent* event) {
  AutomationControl::showEvent(event);
  keepRunTimeSize();
}

void CmorvecastCtrl::paintEvent(QPaintEvent*) {
  if (ambientUserMode()) return;
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.setPen(Qt::red);
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, morvecast::loadString(morvecast::IDS_MORVECAST));
}

void CmorvecastCtrl::AboutBox() {
  morvecast::AboutDialog dialog(this);
  dialog.exec();
}

void CmorvecastCtrl::showPropertiesVerb() {
  QDialog dialog(this);
  dialog.setWindowTitle(morvecast::loadString(morvecast::IDS_MORVECAST_PPG_CAPTION));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new CmorvecastPropPage(&dialog));
  dialog.exec();
}
