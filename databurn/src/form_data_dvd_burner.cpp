#include "vantiro/databurn/form_data_dvd_burner.h"

#include "vantiro/core/twips.h"
#include "vantiro/shell/compilation_views.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace vantiro::databurn {

using core::twipsToPixels;

FormDataDvdBurner::FormDataDvdBurner(shell::ShellApi& shell, QWidget* parent) : DataBurnerForm(shell, {}, parent) {
  setWindowTitle("Data Disc");
  buildControls();
}

void FormDataDvdBurner::buildControls() {
  buildDriveControls();
  buildCompilationViews();

  LabelDiscID = new QLabel("Disc ID", this);
  LabelDiscID->setObjectName("LabelDiscID");
  LabelDrive = new QLabel("Drive", this);
  LabelDrive->setObjectName("LabelDrive");
  LabelSpeed = new QLabel("Speed", this);
  LabelSpeed->setObjectName("LabelSpeed");
  txtVolIdentifier->setFixedWidth(twipsToPixels(1900));
  cboWriteSpeed->setFixedWidth(twipsToPixels(1000));
  cboDevices->setMinimumWidth(twipsToPixels(1000));

  auto* top = new QHBoxLayout;
  top->setContentsMargins(twipsToPixels(60), 0, twipsToPixels(60), 0);
  top->addWidget(LabelDiscID);
  top->addWidget(txtVolIdentifier);
  top->addSpacing(twipsToPixels(120));
  top->addWidget(LabelDrive);
  top->addWidget(cboDevices, 1);
  top->addSpacing(twipsToPixels(120));
  top->addWidget(LabelSpeed);
  top->addWidget(cboWriteSpeed);

  imgSplitter = new QSplitter(Qt::Horizontal, this);
  imgSplitter->setObjectName("imgSplitter");
  imgSplitter->setChildrenCollapsible(false);
  imgSplitter->setHandleWidth(twipsToPixels(75));
  imgSplitter->addWidget(tvwFolders);
  imgSplitter->addWidget(lvwImageFiles);
  tvwFolders->setMinimumWidth(twipsToPixels(kMinPaneTwips));
  lvwImageFiles->setMinimumWidth(twipsToPixels(kMinPaneTwips));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, twipsToPixels(60), 0, 0);
  column->setSpacing(twipsToPixels(60));
  column->addLayout(top);
  column->addWidget(imgSplitter, 1);
}

// The bar starts in the middle; after that the user places it.
void FormDataDvdBurner::resizeEvent(QResizeEvent* event) {
  DataBurnerForm::resizeEvent(event);
  if (splitterPlaced_ || event->size().width() <= 0) return;
  splitterPlaced_ = true;
  const int width = event->size().width();
  const int tree = qMax(twipsToPixels(kMinPaneTwips), width / 2 - twipsToPixels(100));
  imgSplitter->setSizes({tree, qMax(twipsToPixels(kMinPaneTwips), width - tree)});
}

}  // namespace vantiro::databurn
