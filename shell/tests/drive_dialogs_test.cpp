// The no-drive notice, the drive-loading box, the verify report and the
// hidden FoxBurner host.
#include "vantiro/core/twips.h"
#include "vantiro/core/url_opener.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/foxburner/fake_fox_burner.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/form_auto_verify_report.h"
#include "vantiro/shell/form_fox_drive_data.h"
#include "vantiro/shell/form_loading_drive_data.h"
#include "vantiro/shell/form_no_drive_detected.h"
#include "vantiro/shell/shell_dialogs.h"

#include <gtest/gtest.h>

#include "vantiro/shell/web_pages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vantiro::shell {
namespace {

using core::twipsToPixels;
using forms::forms;

// Each test runs against a form registry bound to the fake shell and a URL opener that records
// addresses instead of starting a browser. The registry and the installed opener are global, so
// TearDown has to undo both before the next test.
class DriveDialogsTest : public ::testing::Test {
 protected:
  // The registry is emptied before the dialogs are registered, so the registrations do not land on
  // top of forms left by an earlier test.
  void SetUp() override {
    forms().reset();
    registerShellDialogs(forms(), shell);
    // The call hands back the opener installed so far. It has to be kept, because the recording
    // opener is a member of the fixture and the global pointer would dangle once the fixture is
    // destroyed.
    previousOpener = core::installUrlOpener(&opener);
  }
  void TearDown() override {
    core::installUrlOpener(previousOpener);
    // Tests may leave forms open, so their widgets are deleted here while the fake shell, which
    // the dialogs were registered with, still exists. Members are destroyed only after TearDown.
    for (forms::Form* form : forms().loadedForms()) delete form->widget();
    // Objects released with deleteLater normally wait for an event loop. None runs between tests,
    // so their deletions are delivered by hand before the registry is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms().reset();
  }

  FakeShellApi shell;
  core::RecordingUrlOpener opener;
  core::UrlOpener* previousOpener = nullptr;
};

TEST_F(DriveDialogsTest, NoDriveNoticeShowsItsStepsAndOpensItsLinks) {
  auto* notice = forms().loadAs<FormNoDriveDetected>("FormNoDriveDetected");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->windowTitle(), "");
  // As high as designed; as wide as designed or as its texts need with this font.
  EXPECT_EQ(notice->height(), twipsToPixels(4035));
  EXPECT_GE(notice->width(), twipsToPixels(8490));
  // The second label holds a long sentence, so it is the one checked for being cut off at the
  // right edge when the font is wide.
  EXPECT_LE(notice->Label2->geometry().right(), notice->width());
  EXPECT_EQ(notice->Label4->text(),
            "Step 1 - Make sure that your computer has a CD or DVD Burner Drive Installed - The Hardware");
  EXPECT_EQ(notice->Label5->text(), "Step 2 - Get Latest Version");
  EXPECT_EQ(notice->Label7->text(), "Step 3 - Install DOD Uvazar to allow Non-Admin users to Burn Disc's");
  EXPECT_EQ(notice->Label1->text(), "Windows Vista Users or Windows 7");
  EXPECT_EQ(notice->Label2->text(),
            "Right click on the Vantiro Shortcut Icon, and select the option that says \"Run as Administrator\".");
  EXPECT_EQ(notice->Label3->text(),
            "And select the Combo Box with the option that says \"Windows XP (Service Pack 2)\".");
  EXPECT_EQ(notice->btnOk->text(), "OK");
  EXPECT_TRUE(notice->btnOk->isDefault());
  // The three links are plain labels, so the hand cursor is what tells a user that they can be
  // clicked.
  for (QLabel* link : {notice->LabelWebsiteLink, notice->LabelSecurity, notice->LabelShowMe}) {
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor) << link->text().toStdString();
  }
  EXPECT_EQ(notice->LabelWebsiteLink->text(), "Website Link");
  EXPECT_EQ(notice->LabelSecurity->text(), "Security Link");
  EXPECT_EQ(notice->LabelShowMe->text(), "Show Me");
  EXPECT_GE(notice->Picture4->y(), notice->height()) << "the screenshots start below the window";

  notice->show();
  QTest::mouseClick(notice->LabelWebsiteLink, Qt::LeftButton);
  QTest::mouseClick(notice->LabelSecurity, Qt::LeftButton);
  // The count is asserted, not just expected, because indexing a shorter list below would be out
  // of range. The order of the entries follows the order of the two clicks.
  ASSERT_EQ(opener.opened.size(), 2);
  EXPECT_EQ(opener.opened[0], QUrl(kWebsitePage));
  EXPECT_EQ(opener.opened[1], QUrl(kBurnRightsPage));
}

TEST_F(DriveDialogsTest, ShowMeUncoversTheScreenshotsAndStaysAtItsHeight) {
  auto* notice = forms().loadAs<FormNoDriveDetected>("FormNoDriveDetected");
  notice->show();
  // The width is taken after show() and not computed, since it depends on the font. Show Me may
  // change the height but not this value.
  const int width = notice->width();
  // The second press shows that the height is set and not added to or toggled: it is 9200 twips
  // after both presses.
  for (int press = 1; press <= 2; ++press) {
    QTest::mouseClick(notice->LabelShowMe, Qt::LeftButton);
    EXPECT_EQ(notice->height(), twipsToPixels(9200)) << "press " << press;
    EXPECT_EQ(notice->width(), width);
  }
  EXPECT_LE(notice->Picture4->geometry().bottom(), notice->height());
}

TEST_F(DriveDialogsTest, NoDriveNoticeIsModalUntilOk) {
  auto* notice = forms().loadAs<FormNoDriveDetected>("FormNoDriveDetected");
  // showModal() does not return until the notice closes, so the click has to be queued beforehand.
  // A zero timer fires as soon as the dialog's own event loop runs, and passing the notice as
  // context cancels it if the notice is gone by then.
  QTimer::singleShot(0, notice, [notice] {
    EXPECT_TRUE(notice->isModal());
    notice->btnOk->click();
  });
  notice->showModal();
  // The notice is looked up by name and its pointer is not used again, because OK unloads the
  // form.
  EXPECT_EQ(forms().find("FormNoDriveDetected"), nullptr);
  EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(DriveDialogsTest, LoadingDriveDataIsABorderlessWaitBox) {
  auto* box = forms().loadAs<FormLoadingDriveData>("FormLoadingDriveData");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(box->windowTitle(), "Please wait... loading drive data");
  EXPECT_EQ(box->height(), twipsToPixels(1455));
  EXPECT_GE(box->width(), twipsToPixels(5835));
  EXPECT_EQ(box->cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(box->Label1->text(), "Please wait... loading drive data");
  EXPECT_TRUE(box->Label1->font().bold());
  EXPECT_EQ(box->Label2->text(), "Note 1- If this message displays for more than 15 seconds eject the disc .");
  EXPECT_EQ(box->Label3->text(), "Note 2 - If the disc will not eject reboot the system.");
  box->show();
  // show() returns at once and leaves the box non-modal, so the caller can go on loading while the
  // box is visible. The caller therefore has to unload it, as the next line does.
  EXPECT_FALSE(box->isModal());
  EXPECT_TRUE(forms().unload(box));
}

TEST_F(DriveDialogsTest, VerifyReportLaysOutByItsResizeRule) {
  auto* report = forms().loadAs<FormAutoVerifyReport>("FormAutoVerifyReport");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->windowTitle(), "Auto-Verify Report");
  EXPECT_EQ(report->btnOk->text(), "OK");
  // The text is set before the resizes so that the end of the test can show that laying out leaves
  // the contents alone.
  report->Text1->setPlainText("File: /a.txt  - Contents differ\nFile: /b.txt  - Sizes differ");
  report->show();

  // Sizes are in twips. The text box is 400 narrower and 1300 lower than the window: 6195 x 4155
  // gives 5795 x 2855. At 3000 x 1200 the width still becomes 2600, but the height would be -100,
  // so the box keeps its old height.
  struct Case {
    int widthTwips, heightTwips;
    int textWidthTwips, textHeightTwips;  // -1: left as it was
  };
  const Case cases[] = {
      {6195, 4155, 5795, 2855},
      {9000, 6000, 8600, 4700},
      {3000, 1200, 2600, -1},  // the text box would get a negative height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widthTwips);
    // The height is read before the resize because the last row compares with it. There it is the
    // 4700 twips that the 9000 x 6000 row left behind.
    const int heightBefore = report->Text1->height();
    report->resize(twipsToPixels(c.widthTwips), twipsToPixels(c.heightTwips));
    QCoreApplication::processEvents();
    // A minimum size could make the window refuse the request. The remaining checks would then
    // compare against the wrong size, so the test stops here.
    ASSERT_EQ(report->size(), QSize(twipsToPixels(c.widthTwips), twipsToPixels(c.heightTwips)));
    EXPECT_EQ(report->Text1->width(), twipsToPixels(c.textWidthTwips));
    EXPECT_EQ(report->Text1->height(), c.textHeightTwips < 0 ? heightBefore : twipsToPixels(c.textHeightTwips));
    // The button's top left corner sits 1500 twips from the right edge and 1000 from the bottom.
    // For 3000 x 1200 that is (1500, 200), so it moves even in the row where the text box keeps
    // its height.
    EXPECT_EQ(report->btnOk->pos(),
              QPoint(twipsToPixels(c.widthTwips - 1500), twipsToPixels(c.heightTwips - 1000)))
        << "the button still moves";
  }
  EXPECT_EQ(report->Text1->toPlainText(), "File: /a.txt  - Contents differ\nFile: /b.txt  - Sizes differ");
  report->btnOk->click();
  EXPECT_EQ(forms().find("FormAutoVerifyReport"), nullptr);
}

TEST_F(DriveDialogsTest, FoxDriveDataPassesProjectTypeAndLetterToItsOwnControl) {
  // The factory must be in place before the form is loaded, because the form creates its control
  // while loading. The callback gives that control two drives: D with a closed CD-RW and E with no
  // disc.
  foxburner::ScopedFakeFoxBurnerFactory factory([](foxburner::FakeFoxBurner& burner) {
    burner.addDrive({"D", "FAKE CD-RW", "CD-RW", foxburner::DiscState::Closed});
    burner.addDrive({"E", "FAKE DVD", foxburner::kNoDiscText, foxburner::DiscState::Empty});
  });
  auto* host = forms().loadAs<FormFoxDriveData>("FormFoxDriveData");
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(host->isVisible()) << "never shown";
  EXPECT_EQ(host->windowTitle(), "FormFoxDriveData");
  // Exactly one control is expected, and the assertion also guards the first() call below against
  // an empty list.
  ASSERT_EQ(factory.created().size(), 1);
  auto* burner = factory.created().first();
  EXPECT_EQ(host->FoxBurner1, burner);
  EXPECT_EQ(burner->parent(), host) << "the form owns its control";

  host->setProjectType(foxburner::ProjectType::BinCue);
  host->setDriveLetter("D");
  EXPECT_EQ(burner->projectType(), foxburner::ProjectType::BinCue);
  EXPECT_EQ(host->FoxBurner1->DriveLetter(), "D");
  EXPECT_EQ(host->FoxBurner1->MediaTypeText(), "CD-RW");
  EXPECT_EQ(host->FoxBurner1->DiscState(), foxburner::DiscState::Closed);
  // Only the first two recorded calls are compared, because later entries may come from the reads
  // made by this test. They show that the setters reach the control in the order in which they
  // were called.
  EXPECT_EQ(burner->callNames().mid(0, 2), QStringList({"SetProjectType", "DriveLetter"}));

  // Switching the letter on the same control must change what it reports: E has no disc, so the
  // CD-RW text of D may not linger.
  host->setDriveLetter("E");
  EXPECT_EQ(host->FoxBurner1->MediaTypeText(), foxburner::kNoDiscText);

  EXPECT_TRUE(forms().unload(host));
  // The control is destroyed together with the form, and a deletion that was merely posted would
  // not have happened yet without this line.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The factory's entry reads as null once its control is destroyed, so it can be checked here,
  // whereas the burner pointer taken earlier may no longer be used.
  EXPECT_EQ(factory.created().first(), nullptr) << "the control went with its form";
}

}  // namespace
}  // namespace vantiro::shell
