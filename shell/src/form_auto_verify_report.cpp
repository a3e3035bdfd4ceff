#include "vantiro/shell/form_auto_verify_report.h"

#include "twips_geometry.h"
#include "vantiro/core/twips.h"
#include "vantiro/forms/form_runtime.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

namespace vantiro::shell {

namespace {

constexpr int kMargin = 120;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;

}  // namespace

FormAutoVerifyReport::FormAutoVerifyReport(QWidget* parent) : FormDialog(parent) {
  setWindowTitle(kCaption);
  setSizeGripEnabled(true);

  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName("Text1");
  Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  placeInTwips(Text1, kMargin, kMargin, kWidthTwips - 400, kHeightTwips - 1300);

  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setAutoDefault(false);
  placeInTwips(btnOk, kWidthTwips - 1500, kHeightTwips - 1000, kButtonWidth, kButtonHeight);
  connect(btnOk, &QPushButton::clicked, this, [this] { forms::forms().unload(this); });

  resize(core::twipsToPixels(kWidthTwips), core::twipsToPixels(kHeightTwips));
}

void FormAutoVerifyReport::resizeEvent(QResizeEvent* event) {
  FormDialog::resizeEvent(event);
  layoutControls();
}

// The text box takes the window less a fixed border, the button keeps its
// place at the bottom right. A size that would be negative (a window smaller
// than the border) is left as it was; the other steps still run.
void FormAutoVerifyReport::layoutControls() {
  const double width = core::pixelsToTwips(this->width());
  const double height = core::pixelsToTwips(this->height());
  const double textWidth = width - 400;
  const double textHeight = height - 1300;
  if (textWidth >= 0) Text1->resize(core::twipsToPixels(textWidth), Text1->height());
  if (textHeight >= 0) Text1->resize(Text1->width(), core::twipsToPixels(textHeight));
  btnOk->move(core::twipsToPixels(width - 1500), core::twipsToPixels(height - 1000));
}

}  // namespace vantiro::shell
