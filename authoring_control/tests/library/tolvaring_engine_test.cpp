// The control's adapter over the real engine: strings and colour records
// cross the engine's interface intact.
#include "tolvaring_engine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using morvecast::ButtonSchemes;
using morvecast::MenuPalette;
using morvecast::TolvaringEngine;

namespace {

class MorvecastEngineAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString file(const QString& name) {
    QFile f(dir_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return f.fileName();
  }
  QTemporaryDir dir_;
  // Used directly, with no control in between, so the answers below are the engine's own codes. It
  // is destroyed before the folder.
  TolvaringEngine engine_;
};

TEST_F(MorvecastEngineAdapterTest, WideStringsRoundTrip) {
  // The name mixes accented letters, a long dash and Japanese characters, so a conversion through
  // a narrow one-byte encoding would change it.
  const QString movie = file(QStringLiteral("Fïlm – ü 映画.mpg"));
  // A single chapter needs no start times, so null is accepted. The answer is the new title's
  // number, 1.
  ASSERT_EQ(engine_.AddTitle(movie, 1, nullptr), 1);
  EXPECT_EQ(engine_.GetMovieFileName(1), movie);
  // A title number that does not exist gives an empty string and no error.
  EXPECT_EQ(engine_.GetMovieFileName(2), QString());
  const float starts[] = {0.0f, 5.0f};
  EXPECT_EQ(engine_.SetTitle(1, movie, 2, starts), 0);
  // SetTitle changes only titles that exist. Number 2 was never added, so the answer is -2011,
  // which the control turns into -3.
  EXPECT_EQ(engine_.SetTitle(2, movie, 2, starts), -2011);
  // The output folder has to exist already: the engine refuses a missing one and does not create
  // it.
  EXPECT_EQ(engine_.SetOutputDir(dir_.filePath("missing")), -4002);
  EXPECT_EQ(engine_.SetOutputDir(dir_.path()), 0);
}

TEST_F(MorvecastEngineAdapterTest, ColourRecordsKeepTheirFields) {
  MenuPalette palette;
  ButtonSchemes schemes;
  // There is no main menu yet, so the palette can't be read. The same question succeeds once
  // AddMainMenu has run.
  EXPECT_EQ(engine_.GetPalette(engine_.GetMenuID(1, 0), &palette, &schemes), -2018);
  ASSERT_EQ(engine_.AddMainMenu(file("menu.mpg")), 1);
  ASSERT_EQ(engine_.GetMenuID(1, 0), 1);
  ASSERT_EQ(engine_.GetPalette(1, &palette, &schemes), 0);
  // The engine's defaults, through its lossy colour conversion.
  EXPECT_EQ(palette.colors[0], 0x000000u);
  EXPECT_EQ(palette.colors[1], 0xFFFFFFu);
  EXPECT_EQ(palette.colors[5], 0x0001FFu);
  const ButtonSchemes defaults{{{0, 7, 5, 2}, {0, 15, 0, 15}}, {{0, 8, 5, 4}, {0, 15, 15, 15}},
                               {{0, 9, 5, 4}, {0, 15, 15, 15}}};
  EXPECT_EQ(schemes, defaults);

  ButtonSchemes changed = defaults;
  // The three schemes get different values, 9, 10 and 11, so a mix-up between normal, selected and
  // activated would show when they are read back.
  changed.normal.colorIndex[1] = 9;
  changed.selected.colorIndex[1] = 10;
  changed.activated.colorIndex[1] = 11;
  changed.activated.contrast[3] = 3;
  MenuPalette custom = palette;
  // The last of the palette's entries, so a copy that stops short would miss it. This grey comes
  // back exactly despite the lossy conversion.
  custom.colors[15] = 0x404040;
  ASSERT_EQ(engine_.SetMenuColors(1, &custom, &changed), 0);
  // Read into fresh records, so values left over from the first read can't pass for the engine's
  // answer.
  ButtonSchemes readSchemes;
  MenuPalette readPalette;
  ASSERT_EQ(engine_.GetPalette(1, &readPalette, &readSchemes), 0);
  EXPECT_EQ(readSchemes, changed);
  EXPECT_EQ(readPalette.colors[15], 0x404040u);
  // A null part stays as it was.
  ASSERT_EQ(engine_.SetMenuColors(1, nullptr, &defaults), 0);
  ASSERT_EQ(engine_.GetPalette(1, &readPalette, &readSchemes), 0);
  // The schemes are back at their defaults, while colour 15 keeps the grey from the call before:
  // each part is set on its own.
  EXPECT_EQ(readSchemes, defaults);
  EXPECT_EQ(readPalette.colors[15], 0x404040u);
}

TEST_F(MorvecastEngineAdapterTest, ButtonsWithAndWithoutMask) {
  ASSERT_EQ(engine_.AddMainMenu(file("menu.mpg")), 1);
  // An empty mask name means no mask, and the button is accepted with its rectangle alone.
  EXPECT_EQ(engine_.AddMenuBtn(1, 40, 40, 41, 41, 3, 0xFFFFFFFFu, QString()), 0);
  // A mask that is named must exist. The refused call adds nothing, so the count below is still 1.
  EXPECT_EQ(engine_.AddMenuBtn(1, 100, 50, 0, 0, 1, 1, dir_.filePath("missing.bmp")), -4003);
  EXPECT_EQ(engine_.GetButtonCount(1), 1);
  // Buttons are numbered from 1, like titles and menus.
  EXPECT_EQ(engine_.DeleteButton(1, 1), 0);
  EXPECT_EQ(engine_.GetButtonCount(1), 0);
}

}  // namespace
