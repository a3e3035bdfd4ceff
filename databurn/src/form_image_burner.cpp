/*
 * Burns a ready-made image file, ISO or IMG, to a disc; one class serves both, and an
 * ImageBurnerKind supplies the names, the texts and the isIso switch. The file label doubles as
 * the state: while it shows the placeholder, no file is chosen. burnDisc takes the path from
 * there, has the disc checked against the file's size in whole blocks, and then starts the burn.
 */
#include "vantiro/databurn/form_image_burner.h"

#include "vantiro/core/twips.h"
#include "vantiro/shell/burner_banner.h"
#include "vantiro/forms/prompts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace vantiro::databurn {

using core::twipsToPixels;

const ImageBurnerKind kIsoBurner{"FormIsoBurner", "iso_disc", true, "Burn an ISO Disc",
                                 "Please select the ISO File... Thank you"};
const ImageBurnerKind kImgBurner{"FormImgBurner", "img_disc", false, "Burn an IMG Disc",
                                 "Please select the IMG File... Thank you"};

namespace {

shell::DataBurnerProfile profileOf(const ImageBurnerKind& kind) {
  shell::DataBurnerProfile profile;
  profile.tagName = kind.tagName;
  profile.openAndBurnActions = false;
  profile.contextMenu = false;
  // A recorder change recomputes the space line for the new disc.
  profile.refreshOnRecorderChange = true;
  return profile;
}

constexpr qint64 kBlockBytes = 2048;

}  // namespace

FormImageBurner::FormImageBurner(shell::ShellApi& shell, const ImageBurnerKind& kind, QWidget* parent)
    : DataBurnerForm(shell, profileOf(kind), parent), kind_(kind) {
  setWindowTitle(kind.isIso ? "ISO Disc" : "IMG Disc");
  buildControls();
}

void FormImageBurner::buildControls() {
  // cboDevices and cboWriteSpeed belong to the base class and must exist before their widths are
  // set and they are placed in the grid.
  buildDriveControls();
  const shell::BurnerBanner banner = shell::makeBurnerBanner(this, kind_.title);
  VantiroBanner = banner.VantiroBanner;
  picDataBurner = banner.picDataBurner;
  Label1 = banner.title;

  LabelDrive = new QLabel("Drive", this);
  LabelDrive->setObjectName("LabelDrive");
  LabelSpeed = new QLabel("Speed", this);
  LabelSpeed->setObjectName("LabelSpeed");
  LabelFile = new QLabel("File", this);
  LabelFile->setObjectName("LabelFile");
  // A label, not an edit field, so the path can be selected and copied but comes only from the
  // file picker.
  txtIsoFile = new QLabel(kind_.placeholder, this);
  txtIsoFile->setObjectName("txtIsoFile");
  txtIsoFile->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  txtIsoFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
  txtIsoFile->setMinimumWidth(twipsToPixels(3000));
  btnSelectFile = new QPushButton("Browse", this);
  btnSelectFile->setObjectName("btnSelectFile");
  connect(btnSelectFile, &QPushButton::clicked, this, [this] { selectIsoFile(kind_.isIso); });
  cboDevices->setMinimumWidth(twipsToPixels(3000));
  cboWriteSpeed->setFixedWidth(twipsToPixels(1000));

  auto* rows = new QGridLayout;
  rows->setContentsMargins(twipsToPixels(120), twipsToPixels(120), twipsToPixels(120), 0);
  rows->setHorizontalSpacing(twipsToPixels(90));
  rows->setVerticalSpacing(twipsToPixels(120));
  rows->addWidget(LabelDrive, 0, 0);
  rows->addWidget(cboDevices, 0, 1);
  auto* speed = new QHBoxLayout;
  speed->addWidget(LabelSpeed);
  speed->addWidget(cboWriteSpeed);
  rows->addLayout(speed, 0, 2);
  rows->addWidget(LabelFile, 1, 0);
  rows->addWidget(txtIsoFile, 1, 1);
  rows->addWidget(btnSelectFile, 1, 2);
  rows->setColumnStretch(1, 1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(VantiroBanner);
  column->addLayout(rows);
  column->addStretch(1);
}

// RecalcImageSize comes after the base has created the image, so it works on the new one.
void FormImageBurner::createDataImage() {
  DataBurnerForm::createDataImage();
  RecalcImageSize();
}

void FormImageBurner::selectIsoFile(bool isIso) {
  forms::FileDialogRequest request;
  request.title = isIso ? "Burn ISO File" : "Burn IMG File";
  request.fileName = isIso ? "MyISO.iso" : "MyIMG.img";
  request.filter = isIso ? "ISO file (*.iso)|*.iso" : "IMG file (*.img)|*.img";
  // Cancelling returns no path and the label keeps its text, be it a path or the placeholder.
  if (const auto path = forms::prompts().openFile(request)) txtIsoFile->setText(*path);
}

void FormImageBurner::burnDisc() {
  const QString path = txtIsoFile->text();
  if (path == QLatin1String(kind_.placeholder)) {
    forms::prompts().messageBox("Please select an ISO File to burn... Thank you");
    return;
  }
  // The disc may have changed since the form became ready.
  RecalcImageSize();
  // The disc must take the file in whole blocks.
  const qint64 size = QFileInfo(path).size();
  // Rounds up to a multiple of 2048: 5000 bytes give (5000 + 2047) / 2048 = 3 blocks, so 6144,
  // while 4096 stays 4096. The division must stay in integers, since in double it would not drop
  // the remainder.
  const double required = static_cast<double>((size + kBlockBytes - 1) / kBlockBytes * kBlockBytes);
  if (!CheckWriteDisc(required)) return;
  try {
    startImageFileBurn(path);
  } catch (const std::exception&) {
    forms::prompts().messageBox("Disc Write could not be started.", forms::MsgButtons::Ok, forms::MsgIcon::Critical);
    // finishBurn follows the message box, so the clean-up waits until the user has closed it.
    finishBurn();
  }
}

}  // namespace vantiro::databurn
