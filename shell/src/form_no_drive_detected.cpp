#include "vantiro/shell/form_no_drive_detected.h"

#include "vantiro/shell/web_pages.h"

#include "vantiro/shell/banner_picture.h"
#include "link_label.h"
#include "twips_geometry.h"
#include "vantiro/core/twips.h"
#include "vantiro/core/url_opener.h"
#include "vantiro/forms/form_runtime.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace vantiro::shell {

namespace {

// The label belongs to the given parent, which deletes it, so callers need not free it.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// A framed picture standing in for a screenshot of a settings window.
QLabel* addScreenshot(QWidget* parent, const char* name, const QString& text) {
  auto* picture = addLabel(parent, name, text);
  picture->setFrameShape(QFrame::Box);
  picture->setAlignment(Qt::AlignCenter);
  picture->setWordWrap(true);
  picture->setAutoFillBackground(true);
  return picture;
}

}  // namespace

FormNoDriveDetected::FormNoDriveDetected(QWidget* parent) : FormDialog(parent) {
  setWindowTitle(QString());
  setFixedSize(core::twipsToPixels(kWidthTwips), core::twipsToPixels(kHeightTwips));
  buildControls();
}

void FormNoDriveDetected::buildControls() {
  Picture1 = addLabel(this, "Picture1", QString());
  // The banner is made in the same pixel size the label is given below, so it fills the label
  // without scaling. A change to 1140 has to be made in both places.
  Picture1->setPixmap(bannerPicture(core::twipsToPixels(kWidthTwips), core::twipsToPixels(1140)));
  placeInTwips(Picture1, 0, 0, kWidthTwips, 1140);

  Label4 = addLabel(this, "Label4",
                    "Step 1 - Make sure that your computer has a CD or DVD Burner Drive Installed - The Hardware");
  placeInTwips(Label4, 240, 1260, 8100, 300);
  Label5 = addLabel(this, "Label5", "Step 2 - Get Latest Version");
  placeInTwips(Label5, 240, 1680, 3300, 300);
  Label7 = addLabel(this, "Label7", "Step 3 - Install DOD Uvazar to allow Non-Admin users to Burn Disc's");
  placeInTwips(Label7, 240, 2100, 6000, 300);
  Label1 = addLabel(this, "Label1", "Windows Vista Users or Windows 7");
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  placeInTwips(Label1, 240, 2580, 3800, 300);
  Label2 = addLabel(this, "Label2",
                    "Right click on the Vantiro Shortcut Icon, and select the option that says \"Run as "
                    "Administrator\".");
  placeInTwips(Label2, 240, 2940, 8100, 300);
  Label3 = addLabel(this, "Label3",
                    "And select the Combo Box with the option that says \"Windows XP (Service Pack 2)\".");
  placeInTwips(Label3, 240, 3300, 6700, 300);

  auto* website = new LinkLabel("Website Link", this);
  website->setObjectName("LabelWebsiteLink");
  // The handler captures nothing, since it opens a fixed page and needs no state from the form.
  // LinkLabel runs it when the left button is released inside the label.
  website->onClick = [] { core::urlOpener().openUrl(QUrl(QString::fromLatin1(kWebsitePage))); };
  placeInTwips(website, 3700, 1680, 1800, 300);
  LabelWebsiteLink = website;

  auto* security = new LinkLabel("Security Link", this);
  security->setObjectName("LabelSecurity");
  security->onClick = [] { core::urlOpener().openUrl(QUrl(QString::fromLatin1(kBurnRightsPage))); };
  placeInTwips(security, 6360, 2100, 1800, 300);
  LabelSecurity = security;

  auto* showMeLink = new LinkLabel("Show Me", this);
  showMeLink->setObjectName("LabelShowMe");
  // Capturing the form is sound because the link is its child and is destroyed with it, so the
  // handler cannot outlive the form.
  showMeLink->onClick = [this] { showMe(); };
  placeInTwips(showMeLink, 4200, 2580, 1200, 300);
  LabelShowMe = showMeLink;

  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setDefault(true);
  placeInTwips(btnOk, 7080, 3480, 1215, 420);
  connect(btnOk, &QPushButton::clicked, this, [this] { forms::forms().unload(this); });

  Picture4 = new QWidget(this);
  Picture4->setObjectName("Picture4");
  // The panel starts below the OK button, whose lower edge is at 3480 + 420 = 3900 twips.
  placeInTwips(Picture4, 0, 4125, kWidthTwips, 4740);
  Picture2 = addScreenshot(Picture4, "Picture2",
                           "Vantiro shortcut > right click\n\nOpen\nRun as Administrator\nProperties");
  // Positions in here are relative to Picture4 and not to the window: a top of 120 lies at 4125 +
  // 120 = 4245 twips in the form.
  placeInTwips(Picture2, 120, 120, 4005, 4500);
  Picture3 = addScreenshot(Picture4, "Picture3",
                           "Properties > Compatibility\n\n[x] Run this program in compatibility mode for:\n"
                           "Windows XP (Service Pack 2)");
  // The second picture begins 240 twips after the first one ends, as 120 + 4005 + 240 = 4365.
  placeInTwips(Picture3, 4365, 120, 4005, 4500);
}

// The constructor fixed the height, so a plain resize could not go beyond it; a new fixed height
// is needed. The width stays the same, and a second click has no further effect.
void FormNoDriveDetected::showMe() { setFixedHeight(core::twipsToPixels(kShowMeHeightTwips)); }

}  // namespace vantiro::shell
