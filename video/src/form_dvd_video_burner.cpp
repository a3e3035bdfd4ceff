/*
 * Shows the window for burning an existing VIDEO_TS folder and leaves the work to a
 * DvdVideoBurning object, which gets pointers to the window's controls. Browse writes the folder
 * into txtVideoDir, and the burn later reads it from there. onLoad makes the engine, the burner
 * and the drive list in that order, and onQueryUnload releases them. The layout is fixed in twips
 * except for the banner, which moves with the window's height.
 */
#include "vantiro/video/form_dvd_video_burner.h"

#include "vantiro/core/twips.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/module_browse_folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

namespace vantiro::video {

namespace {

int tw(int twips) { return core::twipsToPixels(twips); }

// chkdoubleLayer, the lowest control above, ends at 3960 + 300 = 4260; one margin of 240 more
// gives 4500.
constexpr int kBannerTopTwips = 4500;
constexpr int kMarginTwips = 240;

// Takes its measures in twips and returns the widget with its own type, so a control can be
// created, named, placed and stored in one expression.
template <typename T>
T* place(T* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(tw(left), tw(top), tw(width), tw(height));
  return widget;
}

}  // namespace

FormDvdVideoBurner::FormDvdVideoBurner(shell::ShellApi& shell, QWidget* parent) : ProjectForm(shell, parent) {
  setWindowTitle(QStringLiteral("Video DVD"));
  picDataBurner = place(new QLabel(this), "picDataBurner", 240, 240, 720, 720);
  picDataBurner->setPixmap(style()->standardIcon(QStyle::SP_DriveDVDIcon).pixmap(tw(720)));
  Label1 = place(new QLabel(QStringLiteral("Burn a Video DVD"), this), "Label1", 1140, 300, 5000, 480);
  QFont heading(QStringLiteral("Arial"));
  heading.setPointSize(16);
  heading.setBold(true);
  Label1->setFont(heading);
  Label2 = place(new QLabel(QStringLiteral("Note: We recommend using a DVD-R for compatibility with the most home DVD "
                                           "players."),
                            this),
                 "Label2", 240, 1200, 8400, 300);
  lbDrive = place(new QLabel(QStringLiteral("Drive:"), this), "lbDrive", 240, 1800, 900, 300);
  cmbDrives = place(new QComboBox(this), "cmbDrives", 1140, 1740, 4800, 330);
  btnRefreshDrive = place(new QPushButton(QStringLiteral("Refresh"), this), "btnRefreshDrive", 6120, 1720, 1200, 370);
  lbDriveSpeed = place(new QLabel(QStringLiteral("Speed:"), this), "lbDriveSpeed", 240, 2340, 900, 300);
  cmbWriteSpeeds = place(new QComboBox(this), "cmbWriteSpeeds", 1140, 2280, 2400, 330);
  txtVideoDir = place(new QLabel(QString::fromLatin1(kFolderPrompt), this), "txtVideoDir", 240, 2940, 7080, 330);
  txtVideoDir->setFrameShape(QFrame::Box);
  btnSelectFile = place(new QPushButton(QStringLiteral("Browse"), this), "btnSelectFile", 7440, 2920, 1200, 370);
  Label3 = place(new QLabel(QStringLiteral("Disc Name"), this), "Label3", 240, 3540, 900, 300);
  Label3->hide();
  TextDiscName = place(new QLineEdit(QStringLiteral("Video DVD"), this), "TextDiscName", 1140, 3500, 2400, 330);
  // Hidden, but still in use: burning_ gets this field and reads the disc's label from it, so it
  // must exist and keep a sensible text. The same goes for the hidden check box below.
  TextDiscName->hide();
  chkdoubleLayer = place(
      new QCheckBox(QStringLiteral("DVD+R double layer compatible mode - Only needed for Dual Layer DVD+R Disc's"), this),
      "chkdoubleLayer", 240, 3960, 8400, 300);
  chkdoubleLayer->hide();
  VantiroBanner = place(new QLabel(this), "VantiroBanner", 240, kBannerTopTwips, 8400, 600);
  QPixmap banner(tw(8400), tw(600));
  banner.fill(QColor(0x1f, 0x4e, 0x8c));
  {
    // The inner block ends the painter before the pixmap is handed to the label.
    QPainter painter(&banner);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(banner.rect(), Qt::AlignCenter, QStringLiteral("Vantiro Video DVD"));
  }
  VantiroBanner->setPixmap(banner);
  resize(tw(8900), tw(5400));
  // Shorter than its design, the window still holds every control and the
  // banner below them.
  setMinimumSize(tw(8400 + 2 * kMarginTwips),
                 bottomAboveBanner() + tw(kMarginTwips) + VantiroBanner->height() + tw(kMarginTwips));

  connect(btnSelectFile, &QPushButton::clicked, this, [this] { selectFolder(); });
  // VideoTsFolder makes the checks demand a folder named VIDEO_TS, and the empty suffix burns that
  // folder as chosen. The controls must exist by now, since their pointers are copied into the
  // struct.
  burning_ = new DvdVideoBurning(shell,
                                 DvdBurningConfig{.checks = DvdBurningConfig::Checks::VideoTsFolder,
                                                  .statusDialog = "BurnStatusDialog",
                                                  .progressBar = "prgTotalProgress",
                                                  .folderSuffix = QString(),
                                                  .writesLog = false,
                                                  .setsStage = false,
                                                  .hidesMainWindow = true},
                                 DvdBurningControls{this, cmbDrives, cmbWriteSpeeds, btnRefreshDrive, txtVideoDir,
                                                    chkdoubleLayer, TextDiscName},
                                 this);
}

void FormDvdVideoBurner::onLoad() {
  burning_->createEngine();
  burning_->InitializeDVDVideoBurner();
  forms::Form* form = forms::forms().load(QStringLiteral("FormLoadingDriveData"));
  // The QPointer notices if the loading window is destroyed while the drives are listed; the bare
  // form pointer is then not used again.
  const QPointer<QWidget> loading = form ? form->widget() : nullptr;
  if (loading) loading->show();
  burning_->loadDrivesOnce();
  if (loading) forms::forms().unload(form);
  mblnUnloadOk = true;
}

// The base class decides first. Releasing before that would leave a form whose unload was
// cancelled without engine and drives.
void FormDvdVideoBurner::onQueryUnload(bool& cancel, forms::UnloadMode mode) {
  ProjectForm::onQueryUnload(cancel, mode);
  if (!cancel) burning_->releaseBurningObjects();
}

void FormDvdVideoBurner::resizeEvent(QResizeEvent* event) {
  ProjectForm::resizeEvent(event);
  placeBanner();
}

int FormDvdVideoBurner::bottomAboveBanner() const {
  int bottom = 0;
  for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // isHidden rather than isVisible: the constructor calls this before the window is shown, when
    // no child is visible yet. Controls hidden on purpose take no room.
    if (child != VantiroBanner && !child->isWindow() && !child->isHidden()) {
      // QRect::bottom is the last row inside, so top 10 and height 20 give 29, and the 1 makes it
      // 30, the first free row.
      bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
  }
  return bottom;
}

// The banner keeps its design place while the window is tall enough for it
// and rises towards the controls above when the window is shorter.
void FormDvdVideoBurner::placeBanner() {
  // In twips, a window 5400 high gives 5400 - 240 - 600 = 4560, so the banner stays at 4500; at
  // 4800 high it gives 3960 and the banner rises to that.
  const int lowest = height() - tw(kMarginTwips) - VantiroBanner->height();
  const int highest = bottomAboveBanner() + tw(kMarginTwips);
  // The outer max lets the controls win: in a window too short for both, the banner stays below
  // them, even past the bottom edge.
  VantiroBanner->move(VantiroBanner->x(), std::max(highest, std::min(tw(kBannerTopTwips), lowest)));
}

void FormDvdVideoBurner::burnDisc() { burning_->burnDisc(); }

void FormDvdVideoBurner::Cancel() { burning_->endBurn(); }

void FormDvdVideoBurner::refreshDrives() { burning_->refreshDrives(); }

// An empty result leaves the folder chosen before in place.
void FormDvdVideoBurner::selectFolder() {
  const QString chosen = shell::BrowseForFolder(this, QStringLiteral("Please Select a Folder"), txtVideoDir->text());
  if (!chosen.isEmpty()) txtVideoDir->setText(chosen);
}

bool FormDvdVideoBurner::IsPathDirectory(const QString& path) { return QFileInfo(path).isDir(); }

// /films/VIDEO_TS gives VIDEO_TS, a path without a slash comes back whole, and one that ends in a
// slash gives an empty text.
QString FormDvdVideoBurner::GetLastPathItem(const QString& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace vantiro::video
