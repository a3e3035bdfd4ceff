#include "vantiro/shell/data_burner_form.h"

#include "vantiro/core/twips.h"
#include "vantiro/forms/work_list.h"
#include "vantiro/forms/wrapping_row_layout.h"
#include "vantiro/shell/compilation_views.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>

namespace vantiro::shell {

namespace {

using core::twipsToPixels;

constexpr int kMinPaneTwips = 1500;

QLabel* namedLabel(const char* text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

QHBoxLayout* labelled(QLabel* label, QWidget* control) {
  auto* pair = new QHBoxLayout;
  pair->addWidget(label);
  pair->addWidget(control, 1);
  return pair;
}

// A line edit wide enough for `text` with its frame and inner margins.
int lineEditWidthFor(const QLineEdit* edit, const QString& text) {
  const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
  const QMargins margins = edit->textMargins();
  return edit->fontMetrics().horizontalAdvance(text) + 2 * frame + 4 + margins.left() + margins.right();
}

}  // namespace

DataBurnerForm::CompilationWindow DataBurnerForm::layOutCompilationWindow() {
  CompilationWindow window;
  window.LabelDiscID = namedLabel("Disc ID", "LabelDiscID", this);
  window.LabelDrive = namedLabel("Drive", "LabelDrive", this);
  window.LabelSpeed = namedLabel("Speed", "LabelSpeed", this);
  // The box keeps its design width while the row has room and gives it up
  // down to what the data disc's label "New Disc" needs; the recorder list
  // shows its names whole.
  txtVolIdentifier->setMaximumWidth(twipsToPixels(1900));
  txtVolIdentifier->setMinimumWidth(lineEditWidthFor(txtVolIdentifier, QStringLiteral("New Disc")));
  txtVolIdentifier->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  cboWriteSpeed->setFixedWidth(twipsToPixels(1000));
  // Its least width is its longest name, which the row then never cuts.
  cboDevices->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  // Each label with its control, on one line or, in a narrow window, wrapped.
  auto* top = new forms::WrappingRowLayout;
  top->setContentsMargins(twipsToPixels(60), 0, twipsToPixels(60), 0);
  top->setSpacing(twipsToPixels(120));
  top->addGroup(labelled(window.LabelDiscID, txtVolIdentifier));
  top->addGroup(labelled(window.LabelDrive, cboDevices), 1);
  top->addGroup(labelled(window.LabelSpeed, cboWriteSpeed));

  window.imgSplitter = new QSplitter(Qt::Horizontal, this);
  window.imgSplitter->setObjectName("imgSplitter");
  window.imgSplitter->setChildrenCollapsible(false);
  window.imgSplitter->setHandleWidth(twipsToPixels(75));
  window.imgSplitter->addWidget(tvwFolders);
  window.imgSplitter->addWidget(lvwImageFiles);
  tvwFolders->setMinimumWidth(twipsToPixels(kMinPaneTwips));
  lvwImageFiles->setMinimumWidth(twipsToPixels(kMinPaneTwips));
  forms::keepWorkListRows(tvwFolders);
  forms::keepWorkListRows(lvwImageFiles);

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
