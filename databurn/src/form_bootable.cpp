/*
 * Lets the user edit the boot settings of a data disc image in a modal dialog and writes them back
 * when OK is pressed. showBootOptions is the entry: it keeps the image pointer and the drive
 * letter, fills the lists, copies the image's settings into the fields and opens the dialog. Until
 * applyBootOptions runs, edits and presets live in the widgets alone, so Cancel leaves the image
 * as it was. A second path runs an extractor on a disc, parses its report and rewrites it as
 * readable text; the parsed values sit in one static record shared by every instance.
 */
#include "vantiro/databurn/form_bootable.h"

#include "vantiro/core/paths.h"
#include "vantiro/core/registry_file.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/core/url_opener.h"
#include "vantiro/databurn/boot_value_parsers.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/module_wait_for_process.h"
#include "vantiro/shell/web_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vantiro::databurn {

namespace {

using forms::MsgButtons;
using forms::MsgIcon;

struct ListEntry {
  const char* text;
  long value;
};
// The values are what the image stores and do not follow the list order: NoEmulation is the last
// row but has value 0. Code must therefore go through the item data or the text, never the row
// number.
constexpr ListEntry kEmulations[] = {
    {"Floppy1_20MB", 1}, {"Floppy1_44MB", 2}, {"Floppy2_88MB", 3}, {"HardDisc", 4}, {"NoEmulation", 0},
};
constexpr ListEntry kIsoLevels[] = {
    {"Level1 (8+3)", 1}, {"Level2 (31 max)", 2}, {"ISO9660::1999 (unrestricted)", 3},
};
constexpr const char* kPlatforms[] = {"80x86 PC", "POWER PC", "MAC"};

// The emulation and isoLevel texts must match entries of kEmulations and kIsoLevels to the letter,
// because applyPreset finds the rows by text; a text without a match gives row -1 and empties the
// selection.
struct Preset {
  const char* name;
  const char* emulation;
  const char* loadSegment;
  const char* sectors;
  const char* isoLevel;
  bool disableDelimiters;
  bool longJolietNames;
};
constexpr Preset kPresets[] = {
    {"Windows XP", "NoEmulation", "7C0", "4", "Level2 (31 max)", true, true},
    {"FreeDOS!", "Floppy1_44MB", "7C0", "1", "Level1 (8+3)", false, false},
};

constexpr const char* kNotSet = "Boot options could not be set...Please check options!";

struct Extracted {
  QString emulation;
  QString loadSegment;
  QString sectorCount;
};
// One record for the whole program, created on first use. The values outlive the dialog, so they
// can be asked for after it has closed, until forgetExtractedValues or a later report replaces
// them.
Extracted& extracted() {
  static Extracted values;
  return values;
}

void inform(const QString& text) { forms::prompts().messageBox(text, MsgButtons::Ok, MsgIcon::Information); }

// An unknown value leaves the selection alone. Right after fillBootLists that means no row is
// selected, and applyBootOptions refuses to store until the user picks one.
void selectByValue(QComboBox* list, long value) {
  const int index = list->findData(static_cast<qlonglong>(value));
  if (index >= 0) list->setCurrentIndex(index);
}

// The # target leads nowhere; the anchor is there so that a click raises linkActivated, which
// buildControls connects to the action.
QLabel* linkLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel("<a href=\"#\">" + text.toHtmlEscaped() + "</a>", parent);
  label->setTextFormat(Qt::RichText);
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

}  // namespace

FormBootable::FormBootable() {
  setWindowTitle(kCaption);
  setModal(true);
  buildControls();
}

void FormBootable::buildControls() {
  ComboPresets = new QComboBox(this);
  ComboPresets->setObjectName("ComboPresets");
  for (const Preset& preset : kPresets) ComboPresets->addItem(preset.name);

  fraOptions = new QGroupBox("Boot Image Properties", this);
  fraOptions->setObjectName("fraOptions");
  cboISOLevel = new QComboBox(fraOptions);
  cboISOLevel->setObjectName("cboISOLevel");
  chkDisableISODelimiters = new QCheckBox("Disable ISO File Delimiters (;1)", fraOptions);
  chkDisableISODelimiters->setObjectName("chkDisableISODelimiters");
  chkAllowLongJolietNames = new QCheckBox("Allow Long Joliet Names", fraOptions);
  chkAllowLongJolietNames->setObjectName("chkAllowLongJolietNames");
  txtBootImageFile = new QLineEdit(fraOptions);
  txtBootImageFile->setObjectName("txtBootImageFile");
  btnBrowse = new QPushButton("Browse", fraOptions);
  btnBrowse->setObjectName("btnBrowse");
  txtLoadSegment = new QLineEdit(fraOptions);
  txtLoadSegment->setObjectName("txtLoadSegment");
  txtSectors = new QLineEdit(fraOptions);
  txtSectors->setObjectName("txtSectors");
  txtPlatform = new QLineEdit(fraOptions);
  txtPlatform->setObjectName("txtPlatform");
  txtPlatform->setReadOnly(true);
  QPalette grey = txtPlatform->palette();
  grey.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
  txtPlatform->setPalette(grey);
  cboEmulationType = new QComboBox(fraOptions);
  cboEmulationType->setObjectName("cboEmulationType");

  auto* grid = new QGridLayout(fraOptions);
  // row moves on with the last widget of each line, so the label and field before it share the
  // same number. Fields without a button span columns 1 and 2.
  int row = 0;
  grid->addWidget(new QLabel("ISO Level:", fraOptions), row, 0);
  grid->addWidget(cboISOLevel, row++, 1, 1, 2);
  grid->addWidget(chkDisableISODelimiters, row++, 1, 1, 2);
  grid->addWidget(chkAllowLongJolietNames, row++, 1, 1, 2);
  grid->addWidget(new QLabel("Boot Image:", fraOptions), row, 0);
  grid->addWidget(txtBootImageFile, row, 1);
  grid->addWidget(btnBrowse, row++, 2);
  grid->addWidget(new QLabel("Emulation type:", fraOptions), row, 0);
  grid->addWidget(cboEmulationType, row++, 1, 1, 2);
  grid->addWidget(new QLabel("Load Segment:", fraOptions), row, 0);
  grid->addWidget(txtLoadSegment, row++, 1, 1, 2);
  grid->addWidget(new QLabel("Sectors:", fraOptions), row, 0);
  grid->addWidget(txtSectors, row++, 1, 1, 2);
  grid->addWidget(new QLabel("Platform:", fraOptions), row, 0);
  grid->addWidget(txtPlatform, row++, 1, 1, 2);

  LabelExtract = linkLabel("Extract a Boot Image from my Disc?", this);
  LabelExtract->setObjectName("LabelExtract");
  LabelBootImage = linkLabel("Need a Boot Image?", this);
  LabelBootImage->setObjectName("LabelBootImage");
  LabelHelp = linkLabel("Help", this);
  LabelHelp->setObjectName("LabelHelp");
  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton("Cancel", this);
  cmdCancel->setObjectName("cmdCancel");

  auto* presets = new QHBoxLayout;
  presets->addWidget(new QLabel("Preset Options:", this));
  presets->addWidget(ComboPresets, 1);
  auto* links = new QHBoxLayout;
  links->addWidget(LabelExtract);
  links->addStretch();
  links->addWidget(LabelBootImage);
  links->addStretch();
  links->addWidget(LabelHelp);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* column = new QVBoxLayout(this);
  column->addLayout(presets);
  column->addWidget(fraOptions);
  column->addLayout(links);
  column->addLayout(buttons);

  // activated comes from a user's action, not from setCurrentIndex, so showing a preset by code
  // changes no field. It also fires when the user picks the row already shown, which makes the
  // initially displayed preset usable.
  connect(ComboPresets, &QComboBox::activated, this, [this](int index) { applyPreset(ComboPresets->itemText(index)); });
  connect(btnBrowse, &QPushButton::clicked, this, &FormBootable::btnBrowse_Click);
  connect(cmdOK, &QPushButton::clicked, this, &FormBootable::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &FormBootable::cmdCancel_Click);
  connect(LabelExtract, &QLabel::linkActivated, this, [this] { extractBootImage(); });
  connect(LabelBootImage, &QLabel::linkActivated, this, [this] { openBootImagePage(); });
  connect(LabelHelp, &QLabel::linkActivated, this, [this] { openHelpPage(); });
}

void FormBootable::showBootOptions(dvdenginex::DataDiscImage* image, QWidget* owner, const QString& driveLetter) {
  image_ = image;
  driveLetter_ = driveLetter;
  ComboPresets->setCurrentIndex(1);  // shown, not applied
  installDir_ = core::RegistryFile::load().installDir();
  // The lists come first, because loadBootOptions selects rows by the values stored in them.
  fillBootLists();
  loadBootOptions();
  // setParent with the owner alone would clear the window flags and embed the form in the owner as
  // a plain child; passing the current flags keeps it a dialog.
  if (owner && parentWidget() != owner) setParent(owner, windowFlags());
  showModal();
}

// Clearing first keeps a second showing from doubling the entries, and index -1 drops the row a
// combo box selects by itself when it gets its first item.
void FormBootable::fillBootLists() {
  cboEmulationType->clear();
  for (const ListEntry& e : kEmulations) cboEmulationType->addItem(e.text, static_cast<qlonglong>(e.value));
  cboEmulationType->setCurrentIndex(-1);
  cboISOLevel->clear();
  for (const ListEntry& e : kIsoLevels) cboISOLevel->addItem(e.text, static_cast<qlonglong>(e.value));
  cboISOLevel->setCurrentIndex(-1);
}

void FormBootable::loadBootOptions() {
  if (!image_) return;
  selectByValue(cboISOLevel, image_->IsoLevel());
  // The check box has the opposite sense of the image property: ticked means no delimiters.
  // applyBootOptions inverts it again.
  chkDisableISODelimiters->setChecked(!image_->IsoDelimiters());
  chkAllowLongJolietNames->setChecked(image_->AllowLongJolietNames());
  const dvdenginex::ImageBootOptions& boot = image_->BootOptions();
  txtBootImageFile->setText(boot.BootImageFile);
  // Both numbers are stored through a signed short but stand for 0 to 65535. The cast undoes the
  // sign: a stored sector count of -25536 is shown as 40000.
  txtLoadSegment->setText(loadSegmentText(static_cast<std::uint16_t>(boot.LoadSegment)));
  txtSectors->setText(QString::number(static_cast<std::uint16_t>(boot.SectorCount)));
  if (boot.Platform >= 0 && boot.Platform <= 2) txtPlatform->setText(kPlatforms[boot.Platform]);
  selectByValue(cboEmulationType, boot.Emulation);
}

// Fills the widgets only; the image changes with OK. The boot image path stays as typed, since a
// preset has none. A name that matches no preset changes nothing.
void FormBootable::applyPreset(const QString& name) {
  for (const Preset& preset : kPresets) {
    if (name != QLatin1String(preset.name)) continue;
    cboEmulationType->setCurrentIndex(cboEmulationType->findText(preset.emulation));
    txtLoadSegment->setText(preset.loadSegment);
    txtSectors->setText(preset.sectors);
    cboISOLevel->setCurrentIndex(cboISOLevel->findText(preset.isoLevel));
    chkDisableISODelimiters->setChecked(preset.disableDelimiters);
    chkAllowLongJolietNames->setChecked(preset.longJolietNames);
  }
}

void FormBootable::cmdOK_Click() {
  applyBootOptions();
  forms::forms().unload(this);
}

void FormBootable::cmdCancel_Click() { forms::forms().unload(this); }

// Nothing reaches the image unless every field can be stored as it is.
void FormBootable::applyBootOptions() {
  if (!image_) return;
  // Both parsers return an empty result for text they do not accept, and together with the two
  // list checks this decides before the first setter runs.
  const auto segment = parseLoadSegment(txtLoadSegment->text());
  const auto sectors = parseSectorCount(txtSectors->text());
  if (cboISOLevel->currentIndex() < 0 || cboEmulationType->currentIndex() < 0 || !segment || !sectors) {
    forms::prompts().messageBox(kNotSet, MsgButtons::Ok, MsgIcon::Critical);
    return;
  }
  image_->setIsoLevel(cboISOLevel->currentData().toLongLong());
  image_->setIsoDelimiters(!chkDisableISODelimiters->isChecked());
  image_->setAllowLongJolietNames(chkAllowLongJolietNames->isChecked());
  dvdenginex::ImageBootOptions& boot = image_->BootOptions();
  boot.BootImageFile = txtBootImageFile->text().trimmed();
  // The narrowing keeps the bits of a value above 32767: 0xFFFF becomes -1 here, and
  // loadBootOptions casts it back to 65535.
  boot.LoadSegment = static_cast<short>(*segment);
  boot.SectorCount = static_cast<short>(*sectors);
  boot.Platform = 0;
  boot.Emulation = cboEmulationType->currentData().toLongLong();
  if (image_->EnableBoot(true)) {
    inform("Boot options set!");
  } else {
    forms::prompts().messageBox(kNotSet, MsgButtons::Ok, MsgIcon::Critical);
  }
}

void FormBootable::btnBrowse_Click() {
  forms::FileDialogRequest request;
  request.title = "Select Boot Image";
  request.fileName = "Boot.img";
  request.filter = "Boot Image file|*.*";
  if (const auto file = forms::prompts().openFile(request)) txtBootImageFile->setText(*file);
}

void FormBootable::extractBootImage() {
  inform("Please ensure that the bootable disc is in Drive Letter: " + driveLetter_);
  core::ensureTempRoot();
  // The report path given here is the one readBootReport opens afterwards, so the process must
  // have ended before the report is read. For drive letter D the argument is "D:".
  const int status = shell::ExecAndWait(core::joinPath(installDir_, kExtractorName), {driveLetter_ + ":"},
                                        core::tempFilePath(kReportName));
  QCoreApplication::processEvents();
  if (status == 0) {
    core::urlOpener().openUrl(QUrl::fromLocalFile(core::tempRootPath()));
  } else {
    inform("No Boot Sector Found... Insert a new disc and try again... Thank you");
  }
  readBootReport();
  // Must follow readBootReport, because it truncates the same file that the raw values are read
  // from.
  writeBootReport();
  txtBootImageFile->setText(core::tempFilePath(kBootImageName));
}

// Takes the first three comma-separated pieces of the report. From "2, 1984 ,4" the emulation is
// "2", the load segment "1984" and the sector count "4" with CR LF after it. A file that cannot be
// opened or read leaves the earlier values in place; one with no comma at all clears them.
void FormBootable::readBootReport() {
  QFile file(core::tempFilePath(kReportName));
  if (!file.open(QIODevice::ReadOnly)) {
    inform("Error reading Boot.txt");
    return;
  }
  // Line by line, each line ended by CR LF again.
  QString text;
  while (!file.atEnd()) {
    // readLine keeps the line end, and the last line may have none. Stripping first and adding CR
    // LF gives all lines the same end, whether the file used LF or CR LF.
    QByteArray line = file.readLine();
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    text += QString::fromUtf8(line) + "\r\n";
  }
  if (file.error() != QFileDevice::NoError) {
    inform("Error reading Boot.txt");
    return;
  }
  // Only blanks are trimmed: a value at the end of the line keeps its line end.
  auto trimBlanks = [](QString s) {
    while (s.startsWith(' ')) s.remove(0, 1);
    while (s.endsWith(' ')) s.chop(1);
    return s;
  };
  const QStringList pieces = text.split(',');
  Extracted& values = extracted();
  if (pieces.size() < 2) {
    values = Extracted{};
    return;
  }
  values.emulation = trimBlanks(pieces[0]);
  values.loadSegment = trimBlanks(pieces[1]);
  if (pieces.size() > 2) values.sectorCount = trimBlanks(pieces[2]);
}

// Replaces the raw report with a labelled one under the same name. Feeding the result back through
// readBootReport would clear the values, as it holds no comma.
void FormBootable::writeBootReport() {
  const Extracted& values = extracted();
  const QString rule(48, '-');
  const QStringList lines = {
      rule,
      QString(14, ' ') + "Boot Image Settings",
      rule,
      QString(),
      "Emulation Type              : " + values.emulation,
      "Load Segment (In decimal)   : " + values.loadSegment,
      "Sector Count                : " + values.sectorCount,
  };
  QFile file(core::tempFilePath(kReportName));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  for (const QString& line : lines) file.write((line + "\r\n").toUtf8());
}

void FormBootable::openBootImagePage() { core::urlOpener().openUrl(QUrl(shell::kBootImagePage)); }

void FormBootable::openHelpPage() { core::urlOpener().openUrl(QUrl(shell::kBootHelpPage)); }

QString FormBootable::extractedEmulation() { return extracted().emulation; }
QString FormBootable::extractedLoadSegment() { return extracted().loadSegment; }
QString FormBootable::extractedSectorCount() { return extracted().sectorCount; }
void FormBootable::forgetExtractedValues() { extracted() = Extracted{}; }

}  // namespace vantiro::databurn
