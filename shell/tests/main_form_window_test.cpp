/*
 * Covers the main window's stored position, its closing, the tiling of its child windows, and the
 * capacity bar and status text. Positions are stored in twips, 15 to a pixel, and converted on the
 * way in and out. A close first needs a current project form that agrees, which is why tests that
 * expect it to succeed call addProject beforehand. A refused close leaves the stored rectangle as
 * it was.
 */
#include "main_form_fixture.h"

#include "vantiro/forms/form_widget.h"
#include "vantiro/shell/capacity_bar.h"

#include <QAction>
#include <QSignalSpy>

using namespace vantiro;
using namespace vantiro::shell;
using namespace vantiro::shell::testing;

namespace {

QStringList storedRectangle() {
  QStringList values;
  for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"}) {
    values.append(core::SettingsStore().getSetting("Settings", key, "<missing>"));
  }
  return values;
}

// Takes the values that move() and resize() set, so the result can be compared with them whatever
// frame surrounds the window.
QRect rectangleOf(const QWidget& window) { return QRect(window.pos(), window.size()); }

}  // namespace

TEST_F(MainFormTest, WindowRectangleDefaultsAndSurvivesRunsWithoutDrift) {
  MainForm& first = start();
  // 400 twips are 26.67 pixels and round to 27; 11550 / 15 = 770 and 7200 / 15 = 480.
  EXPECT_EQ(rectangleOf(first), QRect(27, 27, 770, 480));  // 400, 400, 11550, 7200 twips
  addProject(first);
  ASSERT_TRUE(first.close());
  // Converting 27 pixels back would give 405. An unmoved window has to keep its 400 twips, or the
  // position would creep with each run.
  EXPECT_EQ(storedRectangle(), (QStringList{"400", "400", "11550", "7200"}));

  MainForm& second = start();
  EXPECT_EQ(rectangleOf(second), QRect(27, 27, 770, 480));
  second.move(100, 50);
  second.resize(640, 401);
  addProject(second, "FormTest2");
  ASSERT_TRUE(second.close());
  // 100, 50, 640 and 401 pixels times 15. These divide evenly, so the third run restores and
  // stores them unchanged.
  EXPECT_EQ(storedRectangle(), (QStringList{"1500", "750", "9600", "6015"}));

  MainForm& third = start();
  EXPECT_EQ(rectangleOf(third), QRect(100, 50, 640, 401));
  addProject(third, "FormTest3");
  ASSERT_TRUE(third.close());
  EXPECT_EQ(storedRectangle(), (QStringList{"1500", "750", "9600", "6015"}));
}

TEST_F(MainFormTest, UnreadableStoredSideStopsTheRestoreThere) {
  struct Case { const char* left; const char* top; const char* width; QRect expected; };
  // Sides are read in the order left, top, width, and the first bad one ends the restore. In the
  // first row left gives 1500 / 15 = 100, "abc" stops it, and the valid width of 9000 is never
  // applied, so 27 and 770 remain. A negative or huge width counts as unreadable, while fractions
  // are rounded. Height is not stored here and stays 480.
  const Case cases[] = {
      {"1500", "abc", "9000", QRect(100, 27, 770, 480)},
      {"", "750", "9000", QRect(27, 27, 770, 480)},
      {"1500", "750", "-300", QRect(100, 50, 770, 480)},
      {"1500", "750", "1e30", QRect(100, 50, 770, 480)},
      {"1500.4", "749.6", "9000", QRect(100, 50, 600, 480)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left + std::string("/") + c.top + "/" + c.width);
    vantiro::testing::resetSandbox();
    store("Settings", "MainLeft", c.left);
    store("Settings", "MainTop", c.top);
    store("Settings", "MainWidth", c.width);
    EXPECT_EQ(rectangleOf(start()), c.expected);
  }
}

TEST_F(MainFormTest, MinimisedCloseKeepsTheStoredRectangle) {
  store("Settings", "MainLeft", "1500");
  MainForm& main = start();
  addProject(main);
  // A normal close would now store 300 * 15 = 4500. The unchanged 1500 and the three missing keys
  // show that a minimised close writes nothing.
  main.move(300, 300);
  main.setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(main.close());
  EXPECT_EQ(storedRectangle(), (QStringList{"1500", "<missing>", "<missing>", "<missing>"}));
}

// The blocks share one store that is not cleared between them. The three refused closes can expect
// "<missing>" because nothing has been saved yet, so the block with the successful close has to
// stay last.
TEST_F(MainFormTest, CloseIsRefusedOrCarriedOut) {
  // No current project form: refused, and the close is over.
  {
    MainForm& main = start();
    main.show();
    QSignalSpy closed(&main, &MainForm::closed);
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    // The flag set for the close must be taken back on this refusal, as it would otherwise keep
    // later resizes from tiling the children.
    EXPECT_FALSE(main.mdiUnloading);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(storedRectangle().first(), "<missing>");
  }
  // The project form refuses in its own unload handling: everything stays.
  {
    MainForm& main = start();
    main.show();
    TestProjectForm& form = addProject(main);
    form.refuse = true;
    form.mblnUnloadOk = false;
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.mdiUnloading);  // until the browser pane's unload resets it
    EXPECT_EQ(forms::forms().find("FormTest"), &form);
    EXPECT_EQ(form.unloads, 0);
    EXPECT_EQ(storedRectangle().first(), "<missing>");
    form.refuse = false;  // let the next case's teardown go
    forms::forms().unload(&form);
  }
  // The form lets itself be unloaded but reports it must not be closed:
  // the main window stays.
  {
    MainForm& main = start();
    main.show();
    TestProjectForm& form = addProject(main, "FormBusy");
    // `refuse` stays false here, so the form's unload handling agrees and this flag alone holds
    // the main window open.
    form.mblnUnloadOk = false;
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(storedRectangle().first(), "<missing>");
  }
  // The form allows: every other window is unloaded, the rectangle saved.
  {
    MainForm& main = start();
    main.show();
    TestProjectForm& form = addProject(main, "FormDone");
    // An additional window that is not the project form, to show that closing unloads the others
    // as well.
    forms::forms().registerForm("Dialog", [] { return new forms::FormDialog; });
    forms::forms().load("Dialog");
    QSignalSpy closed(&main, &MainForm::closed);
    EXPECT_TRUE(main.close());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(form.unloads, 1);
    EXPECT_EQ(forms::forms().find("FormDone"), nullptr);
    EXPECT_EQ(forms::forms().find("Dialog"), nullptr);
    EXPECT_EQ(storedRectangle().first(), "400");
  }
}

TEST_F(MainFormTest, ResizeTilesTheChildrenByViewHorizontal) {
  for (const char* viewHorizontal : {"True", "False", ""}) {
    SCOPED_TRACE(viewHorizontal);
    vantiro::testing::resetSandbox();
    // The empty round stores nothing and expects the same side-by-side layout as "False".
    if (*viewHorizontal) store("Settings", "View Horizontal", viewHorizontal);
    MainForm& main = start();
    main.show();
    auto* browser = new forms::FormWidget;
    forms::forms().load(browser, "FormFileBrowser");
    QMdiSubWindow* left = main.mdiArea()->addSubWindow(browser);
    left->show();
    TestProjectForm& project = addProject(main);
    // The MDI area wraps the form in a subwindow, and it is the wrapper that gets tiled.
    QMdiSubWindow* right = qobject_cast<QMdiSubWindow*>(project.parentWidget());

    main.resize(900, 600);
    const QRect area = main.mdiArea()->contentsRect();
    if (QString(viewHorizontal) == "True") {
      EXPECT_EQ(left->geometry(), QRect(0, 0, area.width(), area.height() / 2));
      EXPECT_EQ(right->geometry().top(), area.height() / 2);
      EXPECT_EQ(right->geometry().width(), area.width());
    } else {
      EXPECT_EQ(left->geometry(), QRect(0, 0, area.width() / 2, area.height()));
      EXPECT_EQ(right->geometry().left(), area.width() / 2);
      EXPECT_EQ(right->geometry().height(), area.height());
    }
    EXPECT_EQ(main.mdiArea()->activeSubWindow(), right);
    // Positions are rounded as well: 100 / 15 gives 7 and 85 / 15 gives 6. The width is (900 * 15
    // - 130) / 15 = 891.33, hence 891.
    EXPECT_EQ(main.capacityBar()->geometry(), QRect(7, 6, 891, 8));  // 100, 85, width - 130, 120 twips

    // While a close is under way the children are left where they are.
    main.mdiUnloading = true;
    main.resize(700, 500);
    // The bar still follows the window during a close: (700 * 15 - 130) / 15 gives 691.
    EXPECT_EQ(main.capacityBar()->width(), 691);
    // `area` was copied before the second resize, so this expects the browser's old height, not
    // one fitting the smaller window.
    EXPECT_EQ(main.mdiArea()->subWindowList().first()->geometry().height(),
              QString(viewHorizontal) == "True" ? area.height() / 2 : area.height());
    main.mdiUnloading = false;
    project.refuse = false;
    // The next round loads forms under the same names, so both are unloaded first.
    forms::forms().unload(&project);
    forms::forms().unload(browser);
  }
}

TEST_F(MainFormTest, CapacityBarAndStatusServeTheProjectForms) {
  RecordingMainForm& main = start();
  main.show();
  main.resize(770, 480);
  main.setStatusText("Converting");
  EXPECT_EQ(main.statusText(), "Converting");
  // What a kit read from a file that is no text shows as printable characters only.
  main.setStatusText(QString::fromLatin1("Burn is Complete with errors - CUE sheet line 1: \"\x7f" "ELF\x02\x01\" is", 60));
  // The control characters 0x7f, 0x02 and 0x01 each become one replacement character, so the text
  // keeps its length. The input literal is split after \x7f because the E would otherwise be read
  // as part of the hex escape.
  EXPECT_EQ(main.statusText(), QStringLiteral("Burn is Complete with errors - CUE sheet line 1: \"\uFFFDELF\uFFFD\uFFFD\" is"));
  main.ProgressBarCapacityVal(50, 0xC000);
  const QImage drawn = main.capacityBar()->picture();
  // 0xC000 has 0xC0 in its green byte and zero for red and blue. The top left pixel lies in the
  // filled part at 50 and turns grey again once the status is reset.
  EXPECT_EQ(drawn.pixel(0, 0), qRgb(0, 0xC0, 0));
  main.resetStatus();
  EXPECT_EQ(main.statusText(), "");
  EXPECT_EQ(main.capacityBar()->picture().pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));

  main.setToolbarEnabled(false);
  EXPECT_FALSE(main.isToolbarEnabled());
  main.setMenuItemVisible("mnuHelp", false);
  EXPECT_FALSE(main.menuItem("mnuHelp")->isVisible());
  main.setMenuItemEnabled("mnuEdit", true);
  EXPECT_TRUE(main.menuItem("mnuEdit")->isEnabled());
}
