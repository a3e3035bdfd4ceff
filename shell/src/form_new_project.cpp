#include "vantiro/shell/form_new_project.h"

#include "vantiro/core/url_opener.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/shell/web_pages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace vantiro::shell {

namespace {

// Every project type the selection knows: the summary shown, the caption
// handed back, whether older Windows refuse it, and its reference page (a
// path on the encyclopedia server, or a full address).
struct ProjectType {
  const char* text;
  const char* summary;
  const char* caption;
  bool video;
  const char* page;
};

const ProjectType kProjectTypes[] = {
    {"Data Disc", "Data Disc - 64 Char - Max File Size 4.2GB - Blu-Ray, Dual Layer, DVD, CD", "Data Disc", false,
     "/wiki/ISO_9660"},
    {"UDF Data Disc", "UDF Data Disc - 128 Char - Max File Size 8.5GB - Blu-Ray, Dual Layer, DVD, CD",
     "UDF Data Disc", false, "/wiki/Universal_Disk_Format"},
    {"ISO9660 Disc", "Max of 11 = 8 + 3 Chars - Max File Size 8.5GB - Blu-Ray, Dual Layer, DVD, CD", "ISO9660 Disc",
     false, "/wiki/ISO_9660"},
    {"Video DVD", "Video Disc: Blu-Ray Disc, Dual Layer DVD, DVD, and CD", "Video Disc", true, "/wiki/DVD-Video"},
    {"Audio to CD", "Audio to CD: CD-R, CD-RW", "Audio CD", false, "/wiki/Compact_disc"},
    {"MP3 Disc", "MP3 Disc: Blu-Ray Disc, Dual Layer DVD, DVD, and CD", "MP3 Disc", false, "/wiki/MP3_CD"},
    {"WMA Disc", "WMA Disc: Blu-Ray Disc, Dual Layer DVD, DVD, and CD", "WMA Disc", false,
     "/wiki/Windows_Media_Audio"},
    {"Burn ISO", "Burn a CD/DVD ISO Image File", "Burn ISO", false, "/wiki/ISO_image"},
    {"ISO Viewer", "View a CD/DVD ISO Image File", "ISO Viewer", false, "/wiki/ISO_image"},
    {"Create ISO", "Create a CD/DVD ISO Image File", "Create ISO", false, "/wiki/ISO_image"},
    {"Open ISO", "Open a CD/DVD ISO Image File", "Open ISO", false, "/wiki/ISO_image"},
    {"Disc Image", "Create a Raw ISO Disc Image from a CD/DVD Disc", "Disc Image", false, "/wiki/ISO_image"},
    {"Burn IMG", "Burn a CD/DVD IMG Image File", "Burn IMG", false, "/wiki/.img#.IMG"},
    {"Open IMG", "Open a CD/DVD IMG Image File", "Open IMG", false, "/wiki/.img#.IMG"},
    {"Boot CD/DVD", "Burn a Bootable CD/DVD", "Boot CD/DVD", false, "/wiki/El_Torito_(CD-ROM_standard)"},
    {"Copy a Disc", "Performs a Raw Disc Copy of a CD/DVD including boot sectors", "Copy a Disc", false,
     "/wiki/ISO_9660"},
    {"Copy Audio CD", "Copy Audio CD: CD-R and CD-RW", "Copy Audio CD", false, "/wiki/Compact_disc"},
    {"Erase Disc", "Erase: Blu-Ray BD-RE, DVD-RAM, DVD-RW, DVD+RW, CD-RW", "Erase Disc", false, "/wiki/CD-RW"},
    {"Burn Bin/Cue", "Burn a Bin/Cue Image File: CD-RW, or CD-R", "Burn Bin/Cue", false,
     "/wiki/Disk_image#.BIN.2F.CUE"},
    {"DVD Maker",
     "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP, MOV to DVD format - For burning as a Video DVD",
     "Zurodi VOD Izeri", true, kDvdMakerPage},
    {"Convert Video", "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP, MOV to other formats", "Convert Video", true,
     "/wiki/Video"},
    {"Video to Audio", "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP, MOV to Audio", "Video2Audio", true,
     "/wiki/Video"},
    {"Convert Audio", "Convert audio files to MP3, MP2, WMA, OGG, and WAV format", "Convert Audio", false,
     "/wiki/MP3"},
};

const ProjectType* projectTypeOf(const QString& text) {
  for (const ProjectType& type : kProjectTypes) {
    if (text == QLatin1String(type.text)) return &type;
  }
  return nullptr;
}

QString pageAddress(const ProjectType* type) {
  if (!type) return QString();
  const QString page = QString::fromLatin1(type->page);
  return page.startsWith('/') ? QLatin1String(kEncyclopediaServer) + page : page;
}

}  // namespace

FormNewProject::FormNewProject(MainForm& main) : forms::FormDialog(&main), main_(main) {}

FormNewProject::~FormNewProject() = default;

void FormNewProject::onLoad() {
  WriteLog(QString(48, '-'));
  WriteLog(QString(17, ' ') + "FormNewProject");
  WriteLog(QString(48, '-'));
  WriteLog(QString());
  WriteLog("FormNewProject.Form_Load");

  setWindowTitle("New Project");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel("Projects:", this);
  Label1->setObjectName("Label1");
  ListView1 = new QListWidget(this);
  ListView1->setObjectName("ListView1");
  ListView1->setViewMode(QListView::IconMode);
  ListView1->setIconSize(QSize(48, 48));
  ListView1->setGridSize(QSize(110, 90));
  ListView1->setMovement(QListView::Static);
  ListView1->setResizeMode(QListView::Adjust);
  ListView1->setWordWrap(true);
  LabelSummary = new QLabel("Summary", this);
  LabelSummary->setObjectName("LabelSummary");
  LabelSummary->setWordWrap(true);
  LabelMoreInfo = new QLabel("<u>More Info</u>", this);
  LabelMoreInfo->setObjectName("LabelMoreInfo");
  LabelMoreInfo->setCursor(Qt::PointingHandCursor);
  LabelMoreInfo->setStyleSheet("color: blue");
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabelMoreInfo);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(ListView1, 1, 0);
  grid->addWidget(LabelSummary, 2, 0);
  grid->addLayout(buttons, 3, 0);
  setFixedSize(520, 330);

  connect(btnOK, &QPushButton::clicked, this, &FormNewProject::okClicked);
  connect(btnCancel, &QPushButton::clicked, this, &FormNewProject::cancelClicked);
  connect(ListView1, &QListWidget::itemClicked, this, [this] { selectProject(); });
  connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { okClicked(); });
  ListView1->installEventFilter(this);
  LabelMoreInfo->installEventFilter(this);

  loadListView();
  selectProject();
}

void FormNewProject::loadListView() {
  WriteLog("FormNewProject.loadListView");
  osType = std::make_unique<DetectOsType>();
  WriteLog("FormNewProject.DetectOsType");
  LabelSummary->clear();
  LabelMoreInfo->hide();
  // Icons 11 (video), 12 (audio) and 5 (audio CD) of the project images.
  QStyle* look = style();
  const QIcon video = look->standardIcon(QStyle::SP_MediaPlay);
  const QIcon audio = look->standardIcon(QStyle::SP_MediaVolume);
  const QIcon audioCd = look->standardIcon(QStyle::SP_DriveCDIcon);
  const std::pair<const char*, QIcon> items[] = {
      {"Convert Video", video}, {"Video to Audio", video}, {"Convert Audio", audio}, {"Audio to CD", audioCd}};
  for (const auto& [text, icon] : items) {
    auto* item = new QListWidgetItem(icon, text, ListView1);
    item->setData(Qt::UserRole, QString(text));  // the item's key
  }
  // The list makes its first item current when it is filled.
  ListView1->setCurrentRow(0);
  WriteLog("FormNewProject - Loaded");
  ListView1->setFlow(QListView::LeftToRight);
  ListView1->setWrapping(true);
}

QString FormNewProject::currentText() const {
  const QListWidgetItem* item = ListView1->currentItem();
  return item ? item->text() : QString();
}

void FormNewProject::selectProject() {
  WriteLog("Begin FormNewProject.selectProject");
  WriteLog("ListView1.SelectedItem.Text " + currentText());
  LabelMoreInfo->show();
  const ProjectType* type = projectTypeOf(currentText().trimmed());
  if (type) {
    if (QLatin1String(type->text) == QLatin1String("Data Disc")) WriteLog("Before - Case Data Disc");
    if (type->video) {
      const QString windows = osType->WindowsName();
      if (windows == "98" || windows == "98SE" || windows == "Me") {
        forms::prompts().messageBox("System Requirements - Windows 2000/XP/Vista", forms::MsgButtons::Ok,
                                    forms::MsgIcon::Information, "System Requirements");
        return;
      }
    }
    LabelSummary->setText(type->summary);
    main_.setNewProjectSelected(type->caption);
    WriteLog(QString("FormNewProject.selectProject - ") + type->caption);
  }
  WriteLog("End FormNewProject.selectProject");
}

void FormNewProject::moreInfoclicked() {
  WriteLog("Begin FormNewProject.moreInfoclicked");
  WriteLog("ListView1.SelectedItem.Text " + currentText());
  const QString address = pageAddress(projectTypeOf(currentText().trimmed()));
  WriteLog("Before ShellExecute");
  core::urlOpener().openUrl(QUrl(address));
  WriteLog("End FormNewProject.moreInfoclicked");
}

void FormNewProject::okClicked() {
  selectProject();
  forms::forms().unload(this);
}

void FormNewProject::cancelClicked() {
  main_.setNewProjectSelected(QString());
  forms::forms().unload(this);
}

bool FormNewProject::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1 && event->type() == QEvent::KeyRelease) {
    selectProject();
  } else if (watched == LabelMoreInfo && event->type() == QEvent::MouseButtonRelease) {
    moreInfoclicked();
  }
  return forms::FormDialog::eventFilter(watched, event);
}

// Escape is the Cancel button; the window's close box is not.
void FormNewProject::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    btnCancel->click();
    return;
  }
  forms::FormDialog::keyPressEvent(event);
}

}  // namespace vantiro::shell
