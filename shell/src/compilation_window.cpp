#include "vantiro/shell/data_burner_form.h"

#include "vantiro/core/twips.h"
#include "vantiro/shell/compilation_views.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>

namespace vantiro::shell {

namespace {

using core::twipsToPixels;

constexpr int kMinPaneTwips = 1500;

QLabel* namedLabel(const char* text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

DataBurnerForm::CompilationWindow DataBurnerForm::layOutCompilationWindow() {
  CompilationWindow window;
  window.LabelDiscID = namedLabel("Disc ID", "LabelDiscID", this);
  window.LabelDrive = namedLabel("Drive", "LabelDrive", this);
  window.LabelSpeed = namedLabel("Speed", "LabelSpeed", this);
  txtVolIdentifier->setFixedWidth(twipsToPixels(1900));
  cboWriteSpeed->setFixedWidth(twipsToPixels(1000));
  cboDevices->setMinimumWidth(twipsToPixels(1000));

  auto* top = new QHBoxLayout;
  top->setContentsMargins(twipsToPixels(60), 0, twipsToPixels(60), 0);
  top->addWidget(window.LabelDiscID);
  top->addWidget(txtVolIdentifier);
  top->addSpacing(twipsToPixels(120));
  top->addWidget(window.LabelDrive);
  top->addWidget(cboDevices, 1);
  top->addSpacing(twipsToPixels(120));
  top->addWidget(window.LabelSpeed);
  top->addWidget(cboWriteSpeed);

  window.imgSplitter = new QSplitter(Qt::Horizontal, this);
  window.imgSplitter->setObjectName("imgSplitter");
  window.imgSplitter->setChildrenCollapsible(false);
  window.imgSplitter->setHandleWidth(twipsToPixels(75));
  window.imgSplitter->addWidget(tvwFolders);
  window.imgSplitter->addWidget(lvwImageFiles);
  tvwFolders->setMinimumWidth(twipsToPixels(kMinPaneTwips));
  lvwImageFiles->setMinimumWidth(twipsToPixels(kMinPaneTwips));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, twipsToPixels(60), 0, 0);
  column->setSpacing(twipsToPixels(60));
  column->addLayout(top);
  column->addWidget(window.imgSplitter, 1);
  return window;
}

void DataBurnerForm::placeSplitterOnce(QSplitter* splitter, bool& placed, int width) {
  if (placed || width <= 0) return;
  placed = true;
  const int tree = qMax(twipsToPixels(kMinPaneTwips), width / 2 - twipsToPixels(100));
  splitter->setSizes({tree, qMax(twipsToPixels(kMinPaneTwips), width - tree)});
}

}  // namespace vantiro::shell
