// A path in a box of fixed width: shown whole where it fits, cut in the middle
// where it does not, and always the whole path to the form that reads it.
#include "vantiro/forms/path_label.h"
#include "vantiro/forms/text_fit.h"

#include <QFont>
#include <QWidget>

#include <gtest/gtest.h>

namespace vantiro::forms {
namespace {

TEST(PathLabel, ShowsWhatFitsAndKeepsThePathWhole) {
  const QString shortPath = "/tmp/rips";
  const QString longPath = "/home/someone/.cache/a folder with a rather long name/and another one below it/temp";
  struct Case {
    const char* name;
    QString path;
    int points;
    int width;
    bool cut;
  };
  const Case cases[] = {
      {"short", shortPath, 9, 430, false},
      {"long in a narrow box", longPath, 9, 200, true},
      {"long at a larger font", longPath, 12, 430, true},
      {"long in a box wide enough", longPath, 9, 1200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget frame;
    QFont font = frame.font();
    font.setPointSize(c.points);
    frame.setFont(font);
    PathLabel label(c.path, &frame);
    label.setFrameShape(QFrame::StyledPanel);
    label.setGeometry(15, 10, c.width, 22);
    frame.show();
    EXPECT_EQ(label.text(), c.path) << "the form's value";
    const QString shown = label.QLabel::text();
    EXPECT_EQ(shown != c.path, c.cut) << shown.toStdString();
    EXPECT_EQ(label.toolTip(), c.cut ? c.path : QString());
    // What is shown fits, so fitting the texts leaves the box as designed.
    EXPECT_LE(textSizeNeeded(&label).width(), c.width) << shown.toStdString();
    if (c.cut) {
      EXPECT_TRUE(shown.startsWith(c.path.left(3))) << shown.toStdString();
      EXPECT_TRUE(shown.endsWith(c.path.right(3))) << shown.toStdString();
    }
  }
}

TEST(PathLabel, FollowsItsWidthAndANewPath) {
  const QString longPath = "/home/someone/.cache/a folder with a rather long name/and another one below it/temp";
  QWidget frame;
  PathLabel label(longPath, &frame);
  label.setGeometry(0, 0, 150, 22);
  frame.show();
  EXPECT_NE(label.QLabel::text(), longPath);
  label.resize(2000, 22);
  EXPECT_EQ(label.QLabel::text(), longPath);
  label.setText("/a\nb");  // a line break from a folder's name is not shown as one
  EXPECT_EQ(label.text(), "/a\nb");
  EXPECT_FALSE(label.QLabel::text().contains('\n'));
}

}  // namespace
}  // namespace vantiro::forms
