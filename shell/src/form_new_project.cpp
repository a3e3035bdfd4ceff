/*
 * The dialog in which the user picks the kind of project to start. onLoad builds the controls,
 * fills the list from the project catalogue and selects the first entry. Clicks, keys and the OK
 * button all lead to selectProject, which shows the summary and stores the kind's caption in the
 * main window. The dialog returns no result of its own: once it has closed,
 * MainForm::openProjectChooser opens whatever project that stored caption names. Cancelling
 * therefore has to clear the caption.
 */
#include "vantiro/shell/form_new_project.h"

#include "vantiro/core/url_opener.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/shell/project_kinds.h"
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

// The reference page: a path on the encyclopedia server, or a full address.
QString pageAddress(const ProjectKind* kind) {
  // Without a kind the address is empty, and moreInfoclicked hands it on as an empty QUrl.
  if (!kind) return QString();
  const QString page = QString::fromLatin1(kind->chooser.page);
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
  // Keeps Cancel from becoming the default button when it gets the focus, so OK remains the
  // default.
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
  // itemClicked covers the mouse only; selection by keyboard reaches selectProject through the
  // event filter.
  connect(ListView1, &QListWidget::itemClicked, this, [this] { selectProject(); });
  connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { okClicked(); });
  ListView1->installEventFilter(this);
  // A QLabel has no clicked signal, so the filter watches for the mouse release on it.
  LabelMoreInfo->installEventFilter(this);

  loadListView();
  // Making the first row current in code does not emit itemClicked, so the selection is applied by
  // hand. Pressing OK straight away then opens the first project.
  selectProject();
}

void FormNewProject::loadListView() {
  WriteLog("FormNewProject.loadListView");
  // Has to exist before selectProject runs, which asks it for the Windows name when a video kind
  // is chosen.
  osType = std::make_unique<DetectOsType>();
  WriteLog("FormNewProject.DetectOsType");
  LabelSummary->clear();
  LabelMoreInfo->hide();
  for (const ProjectKind* kind : listedInChooser()) {
    auto* item = new QListWidgetItem(projectIcon(kind->chooser.icon), kind->chooser.text, ListView1);
    item->setData(Qt::UserRole, QString(kind->chooser.text));  // the item's key
  }
  // The list makes its first item current when it is filled.
  ListView1->setCurrentRow(0);
  WriteLog("FormNewProject - Loaded");
  ListView1->setFlow(QListView::LeftToRight);
  ListView1->setWrapping(true);
}

// The project images the list uses: 11 video, 12 audio, 5 audio CD.
QIcon FormNewProject::projectIcon(int number) const {
  switch (number) {
    case 11: return style()->standardIcon(QStyle::SP_MediaPlay);
    case 12: return style()->standardIcon(QStyle::SP_MediaVolume);
    case 5: return style()->standardIcon(QStyle::SP_DriveCDIcon);
    // An unknown number gives an empty icon; the entry still appears with its text.
    default: return QIcon();
  }
}

QString FormNewProject::currentText() const {
  const QListWidgetItem* item = ListView1->currentItem();
  // An empty list has no current item, hence the check before reading its text.
  return item ? item->text() : QString();
}

void FormNewProject::selectProject() {
  WriteLog("Begin FormNewProject.selectProject");
  WriteLog("ListView1.SelectedItem.Text " + currentText());
  LabelMoreInfo->show();
  // The kind is looked up by the text shown in the list. If none matches, the summary and the
  // stored caption stay as they were.
  const ProjectKind* kind = kindOfChooserText(currentText().trimmed());
  if (kind) {
    const ChooserItem& type = kind->chooser;
    if (QLatin1String(type.text) == QLatin1String("Data Disc")) WriteLog("Before - Case Data Disc");
    if (type.video) {
      const QString windows = osType->WindowsName();
      // On these Windows versions a video kind only brings up the message. The early return comes
      // before the caption is stored, so the main window is not told to open that kind.
      if (windows == "98" || windows == "98SE" || windows == "Me") {
        forms::prompts().messageBox("System Requirements - Windows 2000/XP/Vista", forms::MsgButtons::Ok,
                                    forms::MsgIcon::Information, "System Requirements");
        return;
      }
    }
    LabelSummary->setText(type.summary);
    // Stores the caption and not the list text, because MainForm::switchProjectByCaption looks the
    // kind up by caption.
    main_.setNewProjectSelected(type.caption);
    WriteLog(QString("FormNewProject.selectProject - ") + type.caption);
  }
  WriteLog("End FormNewProject.selectProject");
}

void FormNewProject::moreInfoclicked() {
  WriteLog("Begin FormNewProject.moreInfoclicked");
  WriteLog("ListView1.SelectedItem.Text " + currentText());
  const QString address = pageAddress(kindOfChooserText(currentText().trimmed()));
  WriteLog("Before ShellExecute");
  core::urlOpener().openUrl(QUrl(address));
  WriteLog("End FormNewProject.moreInfoclicked");
}

void FormNewProject::okClicked() {
  // Applies the current item once more, so the stored caption matches it however it came to be
  // current.
  selectProject();
  forms::forms().unload(this);
}

void FormNewProject::cancelClicked() {
  // Selecting an item, including the first one on loading, has already stored a caption. Without
  // this reset, openProjectChooser would go on to open that project after a cancel.
  main_.setNewProjectSelected(QString());
  forms::forms().unload(this);
}

bool FormNewProject::eventFilter(QObject* watched, QEvent* event) {
  // Waits for the key's release because the list has moved its current item by then; at the press
  // it would still be the old one. The event then goes on to the base class.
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
    // Goes through the button so that cancelClicked clears the stored caption. The event ends
    // here, and the base class does not act on the key as well.
    btnCancel->click();
    return;
  }
  forms::FormDialog::keyPressEvent(event);
}

}  // namespace vantiro::shell
