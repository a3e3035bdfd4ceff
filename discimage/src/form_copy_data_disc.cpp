// The disc copy and raw disc image forms: their window, the StarBurnX source
// list and its readiness test, the hidden compilation's differences, closing.
#include "vantiro/discimage/form_copy_data_disc.h"

#include "vantiro/core/temp_root.h"
#include "vantiro/core/twips.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/forms/file_icons.h"
#include "vantiro/shell/burner_banner.h"
#include "vantiro/shell/compilation_views.h"
#include "vantiro/shell/drive_info_functions.h"
#include "vantiro/shell/dvd_engine_x_globals.h"
#include "vantiro/shell/module_browse_folders.h"
#include "vantiro/shell/shell_api.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace vantiro::discimage {

using core::twipsToPixels;

namespace {

// One slot shared by all the forms, built on first use. While it is empty, volumeOf asks the real
// drive.
FormCopyDataDisc::VolumeQuery& volumeQuerySlot() {
  static FormCopyDataDisc::VolumeQuery query;
  return query;
}

// Sets only what differs from the family's defaults. The raw image form, which burns nothing,
// lists every device.
shell::DataBurnerProfile familyProfile(const DiscCopyVariant& variant) {
  shell::DataBurnerProfile profile;
  profile.tagName = variant.tagName;
  profile.logsLoad = false;
  profile.logsDriveLoading = false;
  profile.logsDriveInfo = false;
  profile.openAndBurnActions = false;
  profile.refreshOnRecorderChange = false;
  profile.listsEveryDevice = !variant.burnsAfterGrab;
  return profile;
}

}  // namespace

DiscCopyVariant DiscCopyVariant::copy() {
  return {.tagName = "copy_data_disc", .caption = "Copy Data Disc", .burnsAfterGrab = true,
          .bracketedLetters = true, .showsDestination = true};
}

DiscCopyVariant DiscCopyVariant::rawImage() {
  return {.tagName = "raw_disc_image", .caption = "Raw Disc Image", .burnsAfterGrab = false,
          .bracketedLetters = false, .showsDestination = false};
}

// The base class is initialised first, so familyProfile reads the variant before it is moved into
// variant_.
FormCopyDataDisc::FormCopyDataDisc(shell::ShellApi& shell, DiscCopyVariant variant, QWidget* parent)
    : DataBurnerForm(shell, familyProfile(variant), parent), variant_(std::move(variant)) {
  setWindowTitle(variant_.caption);
  TimerStartBurn = new QTimer(this);
  TimerStartBurn->setObjectName("TimerStartBurn");
  TimerStartBurn->setInterval(kStartBurnIntervalMs);
  TimerStartBurn->setSingleShot(true);
  connect(TimerStartBurn, &QTimer::timeout, this, &FormCopyDataDisc::TimerStartBurn_Timer);
  buildControls();
}

FormCopyDataDisc::~FormCopyDataDisc() = default;

// The base class's controls must be built first, because the combo boxes it makes are moved into
// Frame1 further down.
void FormCopyDataDisc::buildControls() {
  buildDriveControls();
  buildCompilationViews();
  // The compilation is state only in these projects.
  txtVolIdentifier->setText("New");
  // Hidden, not left out: burnDisc writes the volume label into the edit and addFileRow still
  // fills the list.
  for (QWidget* hidden : std::initializer_list<QWidget*>{txtVolIdentifier, tvwFolders, lvwImageFiles}) hidden->hide();

  const shell::BurnerBanner banner =
      shell::makeBurnerBanner(this, variant_.burnsAfterGrab ? "Copy a Data Disc" : "Create a Raw Disc Image", "Label1",
                              {.heightTwips = 1245, .sideMarginTwips = 120, .pictureMarginTwips = 180});
  VantiroBanner = banner.VantiroBanner;
  picDataBurner = banner.picDataBurner;
  Label1 = banner.title;

  Frame1 = new QGroupBox(variant_.burnsAfterGrab ? "Select the Source and Destination Drives" : "Select the Source Drive",
                         this);
  Frame1->setObjectName("Frame1");
  Label2 = new QLabel("Source Drive", Frame1);
  Label2->setObjectName("Label2");
  cmbDrives = new QComboBox(Frame1);
  cmbDrives->setObjectName("cmbDrives");
  // The activated signal comes only from a user's choice, not from setCurrentIndex. Code that
  // changes the index therefore calls cmbDrives_Click itself.
  connect(cmbDrives, &QComboBox::activated, this, [this] { cmbDrives_Click(); });
  LabelDrive = new QLabel("Destination Drive", Frame1);
  LabelDrive->setObjectName("LabelDrive");
  cboDevices->setParent(Frame1);
  cboWriteSpeed->setParent(Frame1);
  cboWriteSpeed->setFixedWidth(twipsToPixels(1100));

  auto* grid = new QGridLayout(Frame1);
  grid->addWidget(Label2, 0, 0);
  grid->addWidget(cmbDrives, 0, 1, 1, 2);
  grid->addWidget(LabelDrive, 1, 0);
  grid->addWidget(cboDevices, 1, 1);
  grid->addWidget(cboWriteSpeed, 1, 2);
  grid->setColumnStretch(1, 1);

  Label3 = new QLabel(variant_.burnsAfterGrab
                          ? "Note: After inserting a disc to be copied... Please wait for it to load up before beginning."
                          : "Note: After inserting a CD to be copied... Please wait for it to load up before beginning.",
                      this);
  Label3->setObjectName("Label3");
  Label3->setWordWrap(true);
  // Starts as the temp root, so a copy has an image folder without any browsing.
  Text1 = new QLabel(core::tempRootPath(), this);
  Text1->setObjectName("Text1");
  Text1->setFrameShape(QFrame::StyledPanel);
  Text1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  btnBrowse = new QPushButton("Browse", this);
  btnBrowse->setObjectName("btnBrowse");
  connect(btnBrowse, &QPushButton::clicked, this, &FormCopyDataDisc::chooseImageFolder);
  chkIgnoreBadBlock = new QCheckBox("Ignore bad blocks", this);
  chkIgnoreBadBlock->setObjectName("chkIgnoreBadBlock");
  // Checked and out of sight: runGrabStep reads this box, so grabs skip bad blocks unless code
  // unchecks it.
  chkIgnoreBadBlock->setChecked(true);
  chkIgnoreBadBlock->hide();

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(Text1, 1);
  folderRow->addWidget(btnBrowse);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(VantiroBanner);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(twipsToPixels(240), twipsToPixels(120), twipsToPixels(240), twipsToPixels(120));
  body->setSpacing(twipsToPixels(120));
  body->addWidget(Frame1);
  body->addWidget(Label3);
  body->addLayout(folderRow);
  body->addStretch(1);
  column->addLayout(body, 1);

  // The raw image form only hides these controls, because shared code still reads and writes them;
  // Text1, for one, receives the chosen file path.
  if (!variant_.showsDestination) {
    for (QWidget* hidden : std::initializer_list<QWidget*>{LabelDrive, cboDevices, cboWriteSpeed, Label3, Text1, btnBrowse}) {
      hidden->hide();
    }
  }
}

// ---- load, activation, closing ---------------------------------------------

void FormCopyDataDisc::onLoaded() {
  objStarBurnX = starburnx::StarBurnXEngine::create(this);
  // A grabber that is still there is kept, so its progress signal is not connected twice.
  if (!objDataGrabber) {
    objDataGrabber = starburnx::StarBurnDataGrabber::create(this);
    connect(objDataGrabber, &starburnx::StarBurnDataGrabber::OnProgress, this,
            &FormCopyDataDisc::objDataGrabber_OnProgress);
  }
  mIsReadDriveReady = false;
  setIsReadDriveReady();
}

bool FormCopyDataDisc::event(QEvent* event) {
  // The first activation fills the source list once the window is up.
  if ((event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) && !objDrivesBuff) {
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
  }
  return DataBurnerForm::event(event);
}

void FormCopyDataDisc::Form_Activate() {
  if (objDrivesBuff || !objStarBurnX) return;
  QCoreApplication::processEvents();
  beginBusy();
  loadReadDrives();
  endBusy();
}

void FormCopyDataDisc::onQueryUnload(bool& cancel, forms::UnloadMode mode) {
  // The base class decides first. If the close is cancelled, the form lives on and still needs its
  // StarBurnX objects.
  DataBurnerForm::onQueryUnload(cancel, mode);
  if (!cancel) releaseStarBurnObjects();
}

// The drive list and the grabber go before the engine, which is shut down before it is deleted.
// The pointers are nulled because other methods test them, and a second call then finds nothing to
// do.
void FormCopyDataDisc::releaseStarBurnObjects() {
  objDrivesBuff.reset();
  delete objDataGrabber;
  objDataGrabber = nullptr;
  if (objStarBurnX) {
    objStarBurnX->Shutdown();
    delete objStarBurnX;
    objStarBurnX = nullptr;
  }
}

// ---- the source drives -------------------------------------------------------

void FormCopyDataDisc::loadReadDrives() {
  cmbDrives->clear();
  try {
    objDrivesBuff = objStarBurnX->Drives();
    // Rows are added in the order of the drive list, so a row's index is also the drive's index.
    // getSelectedReadDrive relies on that.
    for (const starburnx::StarBurnDriveRef& drive : *objDrivesBuff) {
      const starburnx::StarBurnDriveInfo info = drive->Info();
      const QString name = info.Vendor + " " + info.Product;
      // cmbDrives_Click takes the drive letter back out of this text by position, so the two must
      // change together.
      cmbDrives->addItem(variant_.bracketedLetters ? "[" + info.Letter + ":] " + name : info.Letter + ": " + name);
    }
  } catch (const starburnx::StarBurnError&) {
    // What was listed before the failure stays.
  }
  // After a failed load an empty list is stored, so that later activations do not try again each
  // time.
  if (!objDrivesBuff) objDrivesBuff = starburnx::StarBurnDriveList{};
  cmbDrives->setEnabled(cmbDrives->count() > 0);
  if (cmbDrives->count() > 0) {
    cmbDrives->setCurrentIndex(0);
    cmbDrives_Click();
  }
}

void FormCopyDataDisc::cmbDrives_Click() {
  const QString text = cmbDrives->currentText();
  // The letter is the second character of "[D:] name" and the first of "D: name". An empty combo
  // box gives an empty letter, which volumeOf answers with no volume.
  mSourceDriveLetter = variant_.bracketedLetters ? text.mid(1, 1) : text.left(1);
  setIsReadDriveReady();
}

void FormCopyDataDisc::refreshDrives() {
  if (!objStarBurnX) return;
  beginBusy();
  // Read before loadReadDrives clears the combo box and selects the first row.
  const int remembered = cmbDrives->currentIndex();
  objStarBurnX->RefreshDrives();
  loadReadDrives();
  const int count = objDrivesBuff ? objDrivesBuff->Count() : 0;
  // The selection is restored by position, not by drive. A remembered index of 2 is restored among
  // three drives, but with only two left nothing is selected. If nothing was selected before, the
  // first row chosen by loadReadDrives stays.
  if (count == 0 || remembered >= count) {
    cmbDrives->setCurrentIndex(-1);
  } else if (remembered >= 0) {
    cmbDrives->setCurrentIndex(remembered);
    cmbDrives_Click();
  }
  endBusy();
}

// Gives an empty reference when nothing is selected or the lookup fails; validateGrabSource
// reports that as a drive not specified.
starburnx::StarBurnDriveRef FormCopyDataDisc::getSelectedReadDrive() const {
  const int index = cmbDrives->currentIndex();
  if (index < 0 || !objDrivesBuff) return {};
  try {
    return objDrivesBuff->Item(index);
  } catch (const starburnx::StarBurnError&) {
    return {};
  }
}

// Replaces the volume lookup for all forms at once; an empty function brings back the real drive
// query.
void FormCopyDataDisc::setVolumeQuery(VolumeQuery query) { volumeQuerySlot() = std::move(query); }

std::optional<FormCopyDataDisc::VolumeInfo> FormCopyDataDisc::volumeOf(const QString& letter) {
  if (letter.isEmpty()) return std::nullopt;
  if (volumeQuerySlot()) return volumeQuerySlot()(letter);
  const auto volume = shell::GetDriveVolumeInfo(letter);
  if (!volume) return std::nullopt;
  return VolumeInfo{volume->totalBytes, volume->label};
}

// Ready means that the volume can be read and its total size is above zero.
void FormCopyDataDisc::setIsReadDriveReady() {
  const auto volume = volumeOf(mSourceDriveLetter);
  mIsReadDriveReady = volume && volume->totalBytes > 0;
}

// Override cursors stack, so each call needs its own endBusy. The enabled state does not stack:
// the inner end of a nested pair enables the form again. Pumping events lets the disabled look
// appear before the blocking work starts.
void FormCopyDataDisc::beginBusy() {
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QCoreApplication::processEvents();
}

void FormCopyDataDisc::endBusy() {
  setEnabled(true);
  QApplication::restoreOverrideCursor();
  QCoreApplication::processEvents();
}

void FormCopyDataDisc::chooseImageFolder() {
  const QString folder = shell::BrowseForFolder(this, "Please Select a Folder", Text1->text());
  if (!folder.isEmpty()) Text1->setText(folder);
}

// ---- the hidden compilation's differences ----------------------------------

void FormCopyDataDisc::addFileRow(const dvdenginex::ImageItem& item) {
  if (item.IsFolder) return;
  auto* row = new QTreeWidgetItem(lvwImageFiles, {item.Name});
  // A file already on the destination disc is known by its place there.
  const QString onDisc = mDriveLetter + ":" + item.ImagePath;
  // For drive E, a file at /docs/a.txt already on the disc gets the key "E:/docs/a.txt", while a
  // newly added one gets "/docs/a.txt". An empty source path tells the two apart.
  shell::CompilationView::setKey(row, item.SourcePath.isEmpty() ? onDisc : item.ImagePath);
  row->setIcon(0, forms::fileIcons().icon(QFileInfo(item.SourcePath.isEmpty() ? onDisc : item.SourcePath)));
  QLocale grouped = QLocale::c();
  // The C locale leaves out group separators by default, so that option is cleared. Kilobytes
  // count 1,000 bytes here: 1,234,567 bytes read "1,234.57 KB".
  grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
  row->setText(1, grouped.toString(item.Size / 1000.0, 'f', 2) + " KB");
  // The AP mark makes hh a 12-hour figure, so 15:05 reads "03:05:00 PM" whatever the user's
  // locale.
  row->setText(2, QLocale::c().toString(item.FileDate, "MM/dd/yyyy hh:mm:ss AP"));
}

void FormCopyDataDisc::showSpaceStatus() {
  // The raw image form leaves mIsDiscReady alone here; checkWritableMediaSpace sets it from the
  // free blocks instead.
  if (!variant_.burnsAfterGrab) {
    if (mobjDevice) mobjDevice->RefreshDisc(true);
    shell().setStatusText("Ready");
    return;
  }
  double free = 0;
  if (mobjDevice && mobjDataImage) {
    mobjDevice->RefreshDisc(true);
    free = static_cast<double>(mobjDevice->FreeBlocks(true)) * mobjDataImage->BlockSize();
  }
  const double used = requiredBytes();
  double remaining = free - used;
  // A compilation larger than the disc shows no space left instead of a negative figure: 700 MB
  // free less 800 MB used becomes 0.
  if (remaining < 1) remaining = 0;
  const QString usedText = "Used Space: " + shell::FormatBytesAsMB(used) + "   Free Space: ";
  // The test is on the disc's free space, not on what remains, so an overfull compilation still
  // leaves the disc marked ready. Without a device free is still 0, and the user is asked for a
  // disc.
  if (free == 0) {
    shell().setStatusText(usedText + shell::FormatBytesAsMB(free) + " - Load an Empty Disc");
    mIsDiscReady = false;
  } else {
    shell().setStatusText(usedText + shell::FormatBytesAsMB(remaining));
    mIsDiscReady = true;
  }
}

}  // namespace vantiro::discimage
