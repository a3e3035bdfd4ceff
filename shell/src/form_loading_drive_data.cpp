/*
 * A small frameless notice with a bold caption and two lines of advice, laid out in twips when
 * constructed. It shows the wait cursor once loaded.
 */
#include "vantiro/shell/form_loading_drive_data.h"

#include "twips_geometry.h"
#include "vantiro/core/twips.h"

#include <QLabel>

namespace vantiro::shell {

FormLoadingDriveData::FormLoadingDriveData(QWidget* parent) : FormDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowTitle(kCaption);
  // Not modal, so the notice does not block input to the program's other windows while it is up.
  setModal(false);
  // The size is fixed in twips, the same unit the labels are placed in.
  setFixedSize(core::twipsToPixels(kWidthTwips), core::twipsToPixels(kHeightTwips));

  Label1 = new QLabel(kCaption, this);
  Label1->setObjectName("Label1");
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  placeInTwips(Label1, 240, 180, 5355, 360);
  Label2 = new QLabel("Note 1- If this message displays for more than 15 seconds eject the disc .", this);
  Label2->setObjectName("Label2");
  placeInTwips(Label2, 240, 660, 5355, 300);
  Label3 = new QLabel("Note 2 - If the disc will not eject reboot the system.", this);
  Label3->setObjectName("Label3");
  placeInTwips(Label3, 240, 1020, 5355, 300);
}

void FormLoadingDriveData::onLoad() { setCursor(Qt::WaitCursor); }

}  // namespace vantiro::shell
