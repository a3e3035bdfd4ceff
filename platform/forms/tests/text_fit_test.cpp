#include "vantiro/forms/printable_text.h"
#include "vantiro/forms/text_fit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

using namespace vantiro::forms;

namespace {

QLabel* placedLabel(QWidget* parent, const QString& text, QRect at) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(at);
  return label;
}

}  // namespace

// Design positions too narrow for the font: the control takes the width its
// text needs, its row's neighbours move along as far as they would be
// covered, other rows stay, and a dialog grows to hold them.
TEST(TextFit, ControlsTakeTheirTextsWidthAndPushTheirRowAlong) {
  QDialog dialog;
  dialog.setFixedSize(300, 120);
  auto* banner = placedLabel(&dialog, QString(), QRect(0, 0, 300, 20));
  auto* longLabel = placedLabel(&dialog, "A step that says a good deal more than its design width", QRect(10, 30, 60, 20));
  auto* link = placedLabel(&dialog, "Link", QRect(80, 30, 40, 20));
  auto* farAway = placedLabel(&dialog, "Far", QRect(250, 60, 40, 20));
  auto* box = new QCheckBox("Settings", &dialog);
  box->setGeometry(10, 60, 20, 20);

  fitTexts(&dialog);

  EXPECT_GE(longLabel->width(), longLabel->sizeHint().width());
  EXPECT_EQ(link->x(), longLabel->x() + longLabel->width() + 6);  // pushed, a small gap kept
  EXPECT_EQ(link->y(), 30);
  EXPECT_GE(box->width(), box->sizeHint().width());
  EXPECT_EQ(farAway->pos(), QPoint(250, 60));  // far enough already: stays
  EXPECT_GE(dialog.width(), link->x() + link->width());
  EXPECT_EQ(dialog.minimumWidth(), dialog.maximumWidth());  // still fixed
  EXPECT_EQ(banner->width(), dialog.width());               // full-width strips follow

  // Fitting again changes nothing.
  const QRect fitted = link->geometry();
  fitTexts(&dialog);
  EXPECT_EQ(link->geometry(), fitted);
}

// A row pushed along keeps its order and its gaps: each control behind the
// one before it, however close they stood.
TEST(TextFit, ARowPushedAlongKeepsItsOrder) {
  QWidget form;
  auto* devices = new QComboBox(&form);
  devices->addItem("E: A recorder with a long name");
  devices->setGeometry(40, 3, 60, 21);
  auto* speedLabel = placedLabel(&form, "Speed", QRect(120, 6, 36, 17));
  auto* speed = new QComboBox(&form);
  speed->addItem("MAX");
  speed->setGeometry(158, 3, 65, 21);

  fitTexts(&form);

  EXPECT_GE(speedLabel->x(), devices->geometry().right() + 1);
  EXPECT_GE(speed->x(), speedLabel->geometry().right() + 1);
  EXPECT_LE(speed->x() - (speedLabel->x() + speedLabel->width()), 6);
}

// A drop-down list narrower than its widest entry widens to it, keeping its
// height; an editable list is the user's to type in and stays.
TEST(TextFit, DropDownListsTakeTheirWidestEntry) {
  QWidget form;
  auto* frequency = new QComboBox(&form);
  frequency->addItems({"8 000 Hz", "44 100 Hz and a long tail", "22 050 Hz"});
  frequency->setGeometry(10, 10, 60, 22);
  auto* next = placedLabel(&form, "Next", QRect(80, 10, 40, 20));
  auto* editable = new QComboBox(&form);
  editable->setEditable(true);
  editable->addItem("a long entry the user may type over");
  editable->setGeometry(10, 40, 60, 22);

  fitTexts(&form);

  EXPECT_GT(frequency->width(), 60);
  EXPECT_GE(frequency->width(), frequency->fontMetrics().horizontalAdvance("44 100 Hz and a long tail"));
  EXPECT_EQ(frequency->height(), 22);
  EXPECT_GT(next->x(), frequency->geometry().right());
  EXPECT_EQ(editable->width(), 60);
}

TEST(TextFit, ControlsALayoutPlacesAreLeftToIt) {
  QWidget form;
  auto* row = new QHBoxLayout(&form);
  auto* button = new QPushButton("A button with a long caption", &form);
  row->addWidget(button);
  form.resize(40, 30);
  form.show();
  const int before = form.width();
  fitTexts(&form);
  EXPECT_EQ(form.width(), before);  // a child form is not widened here
}

// A list a layout places, filled after it was first shown (its least width
// then stays that of its first entries), keeps its longest entry whole.
TEST(TextFit, ALaidOutListFilledLaterKeepsItsEntriesWhole) {
  QWidget form;
  auto* row = new QHBoxLayout(&form);
  auto* devices = new QComboBox(&form);
  devices->addItem("D:");
  row->addWidget(devices);
  row->addWidget(new QLabel("Speed", &form));
  form.show();
  keepTextsFitted(&form);
  QCoreApplication::processEvents();

  devices->addItem("E: A recorder with a long name");
  QCoreApplication::processEvents();
  form.resize(form.minimumSizeHint());
  QCoreApplication::processEvents();
  EXPECT_GE(devices->width(), textSizeNeeded(devices).width());
}

// A laid-out label given a least width by hand, narrower than its text (the
// layout then takes that width, not the text's, as its minimum), keeps its
// text whole when its form is made narrow.
TEST(TextFit, ALaidOutLabelWithAMinimumBelowItsTextKeepsItWhole) {
  QWidget form;
  auto* row = new QHBoxLayout(&form);
  auto* file = new QLabel("Please select the file to burn... Thank you", &form);
  file->setMinimumWidth(40);
  row->addWidget(new QLabel("File", &form));
  row->addWidget(file, 1);
  form.show();
  fitTexts(&form);
  form.resize(form.minimumSizeHint());
  QCoreApplication::processEvents();
  EXPECT_GE(file->width(), textSizeNeeded(file).width());
}

TEST(TextFit, ListColumnsWidenToTheirRowsAndTheLastScrolls) {
  QWidget form;
  QTreeWidget& list = *new QTreeWidget(&form);
  list.setColumnCount(2);
  list.setHeaderLabels({"File", "Path"});
  list.resize(200, 200);
  list.header()->resizeSection(0, 60);
  list.addTopLevelItem(new QTreeWidgetItem({"from the file browser on the right", ""}));
  list.addTopLevelItem(new QTreeWidgetItem({"", "Control Panel -> System -> Advanced -> Virtual Memory"}));
  form.show();
  fitTexts(&form);
  for (int column = 0; column < 2; ++column) {
    for (int row = 0; row < 2; ++row) {
      const QModelIndex index = list.model()->index(row, column);
      EXPECT_LE(itemWidthNeeded(&list, index) + (column == 0 ? list.indentation() : 0), list.header()->sectionSize(column)) << row << " " << column;
    }
  }
  EXPECT_FALSE(list.header()->stretchLastSection());
}

// A text whose width is a fraction of a pixel past a whole one: the view lays
// it out rounded up, so a column fitted to the rounded-down width elides it.
TEST(TextFit, AColumnHoldsItsRowsAsTheViewItselfMeasuresThem) {
  struct MeasuredList : QTreeWidget {
    using QTreeWidget::sizeHintForColumn;
  };
  QWidget form;
  auto& list = *new MeasuredList;
  list.setParent(&form);
  list.setColumnCount(2);
  list.setRootIsDecorated(false);
  list.resize(200, 400);
  // Texts of many widths: some land just past a whole pixel at any font.
  QString text = "from the file browser on the right";
  for (int i = 0; i < 12; ++i) {
    auto* item = new QTreeWidgetItem({text, QString()});
    item->setIcon(0, list.style()->standardIcon(QStyle::SP_MessageBoxInformation));
    list.addTopLevelItem(item);
    text += QString(" <-%1").arg(QChar('a' + i));
  }
  for (const int points : {9, 10, 11}) {
    SCOPED_TRACE(points);
    QFont font = list.font();
    font.setPointSize(points);
    list.setFont(font);
    list.header()->resizeSection(0, 40);
    form.show();
    fitTexts(&form);
    EXPECT_GE(list.header()->sectionSize(0), list.sizeHintForColumn(0));
  }
}

// A form inside another window whose controls, fitted to their texts, reach
// past its edge takes them as its minimum size, so that its window keeps them
// in sight; a form whose controls fit keeps setting none.
TEST(TextFit, AChildFormHoldsTheControlsThatReachPastItsEdge) {
  QWidget window;
  auto* form = new QWidget(&window);
  form->setGeometry(0, 0, 200, 60);
  placedLabel(form, "Fits", QRect(8, 8, 60, 20));
  fitTexts(form);
  EXPECT_EQ(form->minimumSize(), QSize(0, 0));

  auto* rate = new QComboBox(form);
  rate->addItems({"128 kbit", "a bit rate with a long name"});
  rate->setGeometry(150, 40, 40, 30);
  fitTexts(form);
  EXPECT_GE(form->minimumWidth(), rate->x() + rate->width() + 8);
  EXPECT_GE(form->minimumHeight(), rate->y() + rate->height() + 8);
  EXPECT_GE(form->width(), form->minimumWidth());
}

TEST(PrintableText, OnlyPrintableCharactersOfAFileAreShown) {
  const QChar replaced = QChar::ReplacementCharacter;
  struct Case {
    QString from;
    QString shown;
  };
  const Case cases[] = {
      {"FILE \"a.bin\" BINARY", "FILE \"a.bin\" BINARY"},
      {QString::fromLatin1("\x01\x02MZ\x7f\x1b[2J", 9), QString(2, replaced) + "MZ" + replaced + replaced + "[2J"},
      {QString::fromUtf8("Track\tone\nÜber €"), QString::fromUtf8("Track\tone\nÜber €")},  // lines, tabs, letters stay
      {QString("a") + QChar(0x0000) + "b\r", QString("a") + replaced + "b" + replaced},
      {QString::fromUtf8("\xF0\x9F\x8E\xB5 song"), QString::fromUtf8("\xF0\x9F\x8E\xB5 song")},  // a pair stays whole
      {QString(QChar(0xD800)) + "x", QString(replaced) + "x"},                                // a lone half does not
  };
  for (const Case& c : cases) EXPECT_EQ(printableText(c.from), c.shown) << c.from.toStdString();

  FileTextLabel label;
  label.setText(QString::fromLatin1("CUE sheet line 1: \"\x89PNG\x1a\" is not a CUE command", 42));
  EXPECT_FALSE(label.text().contains(QChar(0x1a)));
  EXPECT_TRUE(label.text().startsWith("CUE sheet line 1: \""));
}
