/*
 * Lets the user choose an output size and a way of fitting the picture, and copies both into the
 * loaded video converter form. The constructor builds the controls and ties each size box to its
 * check, onLoad fills the frame rates, and save does the copying. Both OK and unloading call save,
 * which looks the converter up by name each time, so the dialog holds no pointer to it and writes
 * nothing when it is not found.
 */
#include "vantiro/video/custom_video_size_dialog.h"

#include "box_check.h"
#include "form_numbers.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/video/form_video_converter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vantiro::video {

namespace {

// The check of one size box: numeric, and at most `limit` once rounded.
BoxCheck sizeCheck(const QString& resetText, int limit, const QString& tooBig) {
  // The two failures put back different texts: in the width box, a text that is no plain number
  // brings back 720, while 1300 is over the limit and becomes 1280. A number that toShortRounded
  // gives no value for counts as too big.
  return [=](const QString& text) -> std::optional<BoxReset> {
    if (!isPlainNumber(text)) return BoxReset{QStringLiteral("Only numbers are accepted"), resetText};
    const std::optional<qint16> value = toShortRounded(text);
    if (!value || *value > limit) return BoxReset{tooBig, QString::number(limit)};
    return std::nullopt;
  };
}

}  // namespace

CustomVideoSizeDialog::CustomVideoSizeDialog(QWidget* parent) : FormDialog(parent) {
  setWindowTitle(QStringLiteral("Custom Video Size"));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("Video Output Size"), this);
  Label1->setObjectName("Label1");
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  layout->addWidget(Label1);

  auto* sizes = new QFormLayout;
  txtVideoWidth = new QLineEdit(QStringLiteral("720"), this);
  txtVideoWidth->setObjectName("txtVideoWidth");
  txtVideoHeight = new QLineEdit(QStringLiteral("480"), this);
  txtVideoHeight->setObjectName("txtVideoHeight");
  sizes->addRow(QStringLiteral("Width"), txtVideoWidth);
  sizes->addRow(QStringLiteral("Height"), txtVideoHeight);
  layout->addLayout(sizes);

  auto* aspect = new QGroupBox(QStringLiteral("Aspect Ratio:"), this);
  auto* aspectLayout = new QVBoxLayout(aspect);
  auto* group = new QButtonGroup(this);
  // Ids run from 0 to 3 in the order of this list, matching the mode numbers that save writes.
  int mode = 0;
  for (auto [button, name, text] :
       {std::tuple{&optaspect1, "optaspect1", "Resize to fit the screen"}, std::tuple{&optaspect2, "optaspect2", "No resize"},
        std::tuple{&optaspect3, "optaspect3", "Aspect ratio, letter box"},
        std::tuple{&optaspect4, "optaspect4", "Resize, no letter box"}}) {
    *button = new QRadioButton(QString::fromLatin1(text), aspect);
    (*button)->setObjectName(name);
    group->addButton(*button, mode++);
    aspectLayout->addWidget(*button);
  }
  // The group is exclusive, so with one button checked from the start save finds a mode to write.
  optaspect1->setChecked(true);
  layout->addWidget(aspect);

  auto* rate = new QFormLayout;
  cboFrameRate = new QComboBox(this);
  cboFrameRate->setObjectName("cboFrameRate");
  rate->addRow(QStringLiteral("Frame Rate"), cboFrameRate);
  layout->addLayout(rate);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(OKButton);
  layout->addLayout(bottom);

  // Connected after the boxes got their first texts, so building the dialog runs no check.
  watchBox(txtVideoWidth, sizeCheck(QStringLiteral("720"), 1280,
                                    QStringLiteral("The video Width is too big - 1280 is the maximum allowed")));
  watchBox(txtVideoHeight, sizeCheck(QStringLiteral("480"), 1080,
                                     QStringLiteral("The video Height is too big - 1080 is the maximum allowed")));
  connect(OKButton, &QPushButton::clicked, this, [this] {
    save();
    hide();
  });
}

void CustomVideoSizeDialog::onLoad() {
  cboFrameRate->addItems({"15", "23.976", "24", "25", "29.97", "30", "50", "59.94"});
  // The index counts from zero, so this selects 29.97; the items have to be added first.
  cboFrameRate->setCurrentIndex(4);
}

void CustomVideoSizeDialog::onUnload(bool& cancel) {
  (void)cancel;
  // Unloading saves as well, so entries reach the converter even without OK.
  save();
}

void CustomVideoSizeDialog::save() {
  auto* converter = forms::forms().findAs<FormVideoConverter>(FormVideoConverter::kFormName);
  if (!converter) return;
  // The box checks leave only numbers that fit; anything else keeps the old value.
  if (const auto height = toShortRounded(txtVideoHeight->text())) converter->m_CustomVideoHeight = *height;
  if (const auto width = toShortRounded(txtVideoWidth->text())) converter->m_CustomVideoWidth = *width;
  // The position in this list is the value written: with optaspect3 checked the loop stops at 2,
  // the converter's number for aspect ratio with letter box.
  const QList<QRadioButton*> modes{optaspect1, optaspect2, optaspect3, optaspect4};
  for (qint16 mode = 0; mode < modes.size(); ++mode) {
    if (modes[mode]->isChecked()) {
      converter->m_StretchMode = mode;
      break;
    }
  }
}

}  // namespace vantiro::video
