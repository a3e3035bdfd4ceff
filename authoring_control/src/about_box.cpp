/*
 * Fills the dialog in its constructor: picture and version text side by side, OK button below.
 * Each widget ends up owned by the dialog and is deleted with it.
 */
#include "about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "morvecast_resources.h"

namespace morvecast {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About morvecast Control"));
  auto* icon = new QLabel(this);
  icon->setPixmap(controlIcon().pixmap(32, 32));
  auto* text = new QLabel(QStringLiteral("%1, Version %2")
                              .arg(QString::fromLatin1(kVersionInfo.fileDescription),
                                   QString::fromLatin1(kVersionInfo.fileVersion)),
                          this);
  text->setObjectName(QStringLiteral("aboutText"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  // Stretch 1 hands spare width to the text.
  row->addWidget(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

}  // namespace morvecast
