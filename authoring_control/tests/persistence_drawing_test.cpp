// Persistence of EnableAutoNextTitle, drawing at design and run time, the
// about box and the property page.
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

#include "control_fixture.h"
#include "morvecast_prop_page.h"

using MorvecastPersistenceTest = ControlTest;

TEST_F(MorvecastPersistenceTest, RoundTripAndReset) {
  EXPECT_TRUE(control_->enableAutoNextTitle());
  // Taken before any change, so these bytes stand for the default, true.
  const QByteArray fresh = control_->saveState();
  control_->setProperty("EnableAutoNextTitle", false);
  EXPECT_TRUE(control_->isModified());
  const QByteArray saved = control_->saveState();
  // Saving clears the modified flag that the property write had set.
  EXPECT_FALSE(control_->isModified());

  // A second control with its own engine shows that the value travels in the bytes alone. Loading
  // false and then true proves that a load replaces the value in both directions.
  CmorvecastCtrl other(std::make_unique<ScriptedEngine>());
  EXPECT_TRUE(other.enableAutoNextTitle());
  ASSERT_TRUE(other.loadState(saved));
  EXPECT_FALSE(other.enableAutoNextTitle());
  ASSERT_TRUE(other.loadState(fresh));
  EXPECT_TRUE(other.enableAutoNextTitle());

  control_->resetState();
  EXPECT_TRUE(control_->enableAutoNextTitle());
  // Bytes that are not a saved state change nothing.
  control_->setProperty("EnableAutoNextTitle", false);
  // The flag is set to false first because true is the default: a failed load that fell back to
  // the defaults would show up in the next line.
  EXPECT_FALSE(control_->loadState("garbage"));
  EXPECT_FALSE(control_->enableAutoNextTitle());
}

TEST_F(MorvecastPersistenceTest, DesignModeTellsTheContainerAboutAutoNext) {
  QSignalSpy changed(control_.get(), &vantiro::automation::AutomationControl::propertyChanged);
  control_->setProperty("EnableAutoNextTitle", false);
  // At run time the change is not announced; the same write in design mode gives exactly one
  // signal.
  EXPECT_EQ(changed.size(), 0);
  control_->setAmbientUserMode(false);
  control_->setProperty("EnableAutoNextTitle", true);
  ASSERT_EQ(changed.size(), 1);
  // The signal carries the member's number, and 7 is EnableAutoNextTitle in the type library.
  EXPECT_EQ(changed[0][0].toInt(), 7);
}

using MorvecastDrawingTest = ControlTest;

TEST_F(MorvecastDrawingTest, RunTimeKeepsOnePixel) {
  QWidget window;
  control_->setParent(&window);
  control_->move(30, 40);
  control_->resize(200, 100);
  window.show();
  // The request for 200 by 100 is overruled, while the position set by move is kept.
  EXPECT_EQ(control_->size(), QSize(1, 1));
  EXPECT_EQ(control_->pos(), QPoint(30, 40));
  // The control must leave the window before the window is destroyed, since a QWidget deletes its
  // children and control_ still holds this one.
  control_->setParent(nullptr);
}

TEST_F(MorvecastDrawingTest, DesignModeShowsBlackBoxWithRedCaption) {
  // Design mode has to come before resize, because at run time the control stays at one pixel.
  control_->setAmbientUserMode(false);
  control_->resize(300, 60);
  EXPECT_EQ(control_->size(), QSize(300, 60));
  const QImage image = control_->grab().toImage();
  ASSERT_EQ(image.size(), QSize(300, 60));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(299, 59), QColor(Qt::black));
  // Red text, centred: red pixels on both halves around the middle row.
  int redLeft = 0, redRight = 0, redFar = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Smoothed glyph edges blend into the black, so a pixel counts as red from 128 up, with at
      // most 64 of green and blue.
      if (c.red() < 128 || c.green() > 64 || c.blue() > 64) continue;
      (x < 150 ? redLeft : redRight)++;
      // The middle row is 30, so the caption must stay within 20 rows of it on either side.
      if (y < 10 || y > 50) ++redFar;
    }
  EXPECT_GT(redLeft, 10);
  EXPECT_GT(redRight, 10);
  EXPECT_EQ(redFar, 0);

  // Back to run time: one pixel.
  control_->setAmbientUserMode(true);
  // The switch alone shrinks the control; no resize call is needed.
  EXPECT_EQ(control_->size(), QSize(1, 1));
}

TEST_F(MorvecastDrawingTest, AboutBoxShowsNameAndVersion) {
  QString shown;
  // AboutBox blocks until its dialog is closed, so the check is queued beforehand and runs inside
  // the dialog's own event loop. Without the close at its end the call below would not return.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    if (auto* text = dialog->findChild<QLabel*>("aboutText")) shown = text->text();
    dialog->close();
  });
  ASSERT_TRUE(QMetaObject::invokeMethod(control_.get(), "AboutBox"));
  EXPECT_EQ(shown, "Morvecast ActiveX Control, Version 4.5.0.1");
}

TEST_F(MorvecastDrawingTest, PropertyPageIsGeneralAndEmpty) {
  CmorvecastPropPage page;
  EXPECT_EQ(page.windowTitle(), "General");
  EXPECT_TRUE(page.findChildren<QWidget*>().isEmpty());
  EXPECT_GT(page.width(), page.height());
}

TEST_F(MorvecastDrawingTest, PropertiesVerbOpensThePage) {
  QString caption;
  bool hasPage = false;
  // As with the about box, the dialog is examined and closed from a queued call, because
  // showPropertiesVerb returns only after that.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    caption = dialog->windowTitle();
    hasPage = dialog->findChild<CmorvecastPropPage*>() != nullptr;
    dialog->close();
  });
  control_->showPropertiesVerb();
  EXPECT_EQ(caption, "General");
  EXPECT_TRUE(hasPage);
}
