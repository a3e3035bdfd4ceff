// The converter's window: loading, option lists, the format rule, drops,
// editing the list, layout and what is stored at unload.
#include "converter_fixture.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/core/temp_root.h"
#include "vantiro/core/twips.h"
#include "vantiro/nctaudiofile/fake_audio_file.h"
#include "vantiro/shell/log.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace vantiro::audio {
namespace {

using core::twipsToPixels;

class MainConverterFormTest : public testing::ConverterFixture {
 protected:
  nctaudiofile::FakeAudioComponent component;
  // Refers to component, so it has to stay declared after it: members are destroyed in reverse
  // order, and the fake is taken out of use before it goes away.
  nctaudiofile::ScopedFakeAudioComponent installed{component};
};

QStringList comboItems(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

TEST_F(MainConverterFormTest, FirstStartShowsTheDefaultsTheInstructionsAndTheStatus) {
  // Starts switched off, so that the check below proves loading switches it on.
  shell.toolbarEnabled = false;
  ASSERT_TRUE(core::ensureTempRoot());  // where the log is written
  MainConverter* form = load();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->TagName, "audio_converter");
  EXPECT_TRUE(form->mblnUnloadOk);
  EXPECT_TRUE(shell.toolbarEnabled);
  EXPECT_EQ(shell.statusText(1), "Please drag in the files you would like to Convert");
  // With nothing stored, place and size come from fixed defaults in twips, 1440 to the inch. Each
  // value is converted separately, so the test does the same to avoid differences in rounding.
  EXPECT_EQ(form->geometry(), QRect(twipsToPixels(400), twipsToPixels(400), twipsToPixels(11550), twipsToPixels(7200)));
  EXPECT_EQ(comboItems(form->ComboAudioFormat), QStringList({"WAV", "MP2", "MP3", "OGG", "WMA"}));
  EXPECT_EQ(comboItems(form->cboChannels), QStringList({"Mono", "Stereo"}));
  EXPECT_EQ(comboItems(form->ComboFrequency), QStringList({" 8 000 Hz", "11 025 Hz", "12 000 Hz", "16 000 Hz", "22 050 Hz",
                                                           "24 000 Hz", "32 000 Hz", "44 100 Hz", "48 000 Hz"}));
  EXPECT_EQ(comboItems(form->cboBitRate),
            QStringList({"8 kbit", "16 kbit", "24 kbit", "32 kbit", "48 kbit", "56 kbit", "64 kbit", "96 kbit", "112 kbit",
                         "128 kbit", "160 kbit", "192 kbit", "224 kbit", "256 kbit", "320 kbit"}));
  // The defaults are the list positions 2, 7, 1 and 9 for format, frequency, channels and bit
  // rate. Stored choices that cannot be used fall back to the same four.
  EXPECT_EQ(form->ComboAudioFormat->currentText(), "MP3");
  EXPECT_EQ(form->ComboFrequency->currentText(), "44 100 Hz");
  EXPECT_EQ(form->cboChannels->currentText(), "Stereo");
  EXPECT_EQ(form->cboBitRate->currentText(), "128 kbit");
  EXPECT_FALSE(form->cboBitRate->isHidden());
  EXPECT_FALSE(form->lblBitRate->isHidden());
  // The instructions are five ordinary rows in the list, two of them blank, with nothing in the
  // path column.
  EXPECT_EQ(rowTexts(*form), QStringList({"Instructions", "", "To add files, drag them into this window",
                                          "from the file browser on the right     <----", ""}));
  EXPECT_EQ(rowTexts(*form, 1), QStringList({"", "", "", "", ""}));
  EXPECT_EQ(form->ListView1->headerItem()->text(0), "File");
  EXPECT_EQ(form->ListView1->headerItem()->text(1), "Path");
  for (QLabel* label : {form->lblFormat, form->LabelChannels, form->lblFrequency, form->lblBitRate}) {
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  }
  EXPECT_EQ(component.calls.mid(0, 2), QStringList({"EnableWma(True)", "EnableWma(True)"}));
  QFile log(shell::logFilePath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString written = QString::fromUtf8(log.readAll());
  // Searching from the last hit is what checks the order. A missing line gives -1, and max then
  // keeps the old position, so the later lines are still searched from the right place.
  int at = 0;
  for (const char* line : {"Load FileW", "Load FileR", "Load WMA", "Load AudioInformation", "Load AudioInfo",
                           "GetSetting 1", "ComboBox", "GetSetting 2", "DetectOsType"}) {
    const int found = written.indexOf(line, at);
    EXPECT_GE(found, 0) << line << " in order";
    at = std::max(at, found);
  }
}

TEST_F(MainConverterFormTest, StoredChoicesAreRestoredAndAnUnreadableOneTakesItsDefault) {
  struct Case {
    const char* format;
    const char* frequency;
    const char* channels;
    const char* bitRate;
    int expected[4];
  };
  // The four values are judged one by one. In the last case format 3 and frequency 2 are kept,
  // while "x" falls back to 1 and "99", beyond the fifteen bit rates, to 9. Format "5" is just
  // past the last index, 4.
  const Case cases[] = {
      {"4", "0", "0", "14", {4, 0, 0, 14}},
      {"1", "8", "1", "0", {1, 8, 1, 0}},
      {"5", "3", "0", "2", {2, 3, 0, 2}},      // out of range
      {"0", "-1", "0", "2", {0, 7, 0, 2}},
      {"3", "2", "x", "99", {3, 2, 1, 9}},     // no number, too large
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + c.frequency + c.channels + c.bitRate);
    {
      core::SettingsStore settings;
      settings.saveSetting("Settings", "ComboAudioFormat", c.format);
      settings.saveSetting("Settings", "ComboFrequency", c.frequency);
      settings.saveSetting("Settings", "cboChannels", c.channels);
      settings.saveSetting("Settings", "cboBitRate", c.bitRate);
    }
    MainConverter* form = load();
    EXPECT_EQ(form->ComboAudioFormat->currentIndex(), c.expected[0]);
    EXPECT_EQ(form->ComboFrequency->currentIndex(), c.expected[1]);
    EXPECT_EQ(form->cboChannels->currentIndex(), c.expected[2]);
    EXPECT_EQ(form->cboBitRate->currentIndex(), c.expected[3]);
    EXPECT_TRUE(form->mblnUnloadOk) << "loading always finishes";
    EXPECT_EQ(form->ListView1->topLevelItemCount(), 5);
    forms::forms().unload(form);
    // Runs the deletions that Qt has put off, so the old form is really gone before the next case
    // loads a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(MainConverterFormTest, BitRateIsShownForMp2Mp3AndOggOnlyAndKeepsItsChoice) {
  MainConverter* form = load();
  form->cboBitRate->setCurrentIndex(12);
  // The order makes the bit rate appear or disappear at every step, so a change that was not
  // noticed cannot pass. Index -1 means no format is selected and counts as hidden.
  const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {4, false}, {2, true}, {-1, false}, {3, true}};
  for (const auto& [index, shown] : cases) {
    form->ComboAudioFormat->setCurrentIndex(index);
    // Asks isHidden and not isVisible, because the form itself is not shown here and isVisible
    // would be false for all its children.
    EXPECT_EQ(!form->cboBitRate->isHidden(), shown) << index;
    EXPECT_EQ(!form->lblBitRate->isHidden(), shown) << index;
    EXPECT_EQ(form->cboBitRate->currentIndex(), 12);
  }
}

TEST_F(MainConverterFormTest, DropsAddMusicFilesOnlyAndCountEveryRow) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("sub");
  MainConverter* form = load();
  const QString song = dir.filePath("Song.MP3");
  // Only the directory exists on disk; Song.MP3 and notes.txt are just paths. A file is therefore
  // taken by its name, with upper case allowed, and the first one accepted replaces the
  // instruction rows.
  form->dropFiles({song, dir.filePath("notes.txt"), dir.filePath("sub")});
  EXPECT_EQ(rowTexts(*form), QStringList({"Song.MP3"}));
  EXPECT_EQ(rowTexts(*form, 1), QStringList({song}));
  EXPECT_FALSE(form->ListView1->topLevelItem(0)->icon(0).isNull());
  EXPECT_EQ(shell.statusText(1), "1 items added");
  form->dropFiles({dir.filePath("b.ogg")});
  // The number is the total of rows in the list, not of the files just dropped: this drop added
  // one and the text says 2.
  EXPECT_EQ(shell.statusText(1), "2 items added");
  form->dropFiles({song});
  EXPECT_EQ(rowTexts(*form), QStringList({"Song.MP3", "b.ogg", "Song.MP3"})) << "the same file twice is two rows";
  form->Remove();
  EXPECT_EQ(form->ListView1->topLevelItemCount(), 3) << "nothing selected: nothing removed";
  form->ListView1->topLevelItem(1)->setSelected(true);
  form->Remove();
  EXPECT_EQ(rowTexts(*form), QStringList({"Song.MP3", "Song.MP3"}));
  form->RemoveAll();
  form->dropFiles({dir.filePath("c.wav")});
  EXPECT_EQ(rowTexts(*form), QStringList({"c.wav"})) << "no instructions come back";
  EXPECT_EQ(shell.statusText(1), "1 items added");
}

TEST_F(MainConverterFormTest, ListTakesAFileListDroppedOnItAndNothingElse) {
  QTemporaryDir dir;
  MainConverter* form = load();
  form->show();
  QWidget* target = form->ListView1->viewport();
  // Returns whether the drag was accepted. A refused drag sends no drop, as with a real mouse, so
  // false also means the list got nothing.
  const auto drop = [&](QMimeData& data) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return true;
  };
  QMimeData text;
  text.setText("just text");
  EXPECT_FALSE(drop(text));
  EXPECT_EQ(form->ListView1->topLevelItemCount(), 5) << "instructions stay";
  QMimeData files;
  // The blank and the # are escaped in a URL, and a bare # would begin a fragment. The row must
  // show the plain local name again, so the list has to convert the URL back to a path.
  files.setUrls({QUrl::fromLocalFile(dir.filePath("a b#1.wma")), QUrl::fromLocalFile(dir.filePath("book.aa"))});
  EXPECT_TRUE(drop(files));
  EXPECT_EQ(rowTexts(*form), QStringList({"a b#1.wma", "book.aa"}));
}

TEST_F(MainConverterFormTest, MusicFileTestLooksAtTheLastThreeCharacters) {
  // There is no search for a dot, which explains the odd rows: "/m/mp3" passes without an
  // extension, "book.aa" is matched as ".aa" and "a.aifc" as "ifc", while "a.flac" ends in "lac"
  // and is refused. Case does not matter, and an empty path is simply no music.
  const std::pair<const char*, bool> cases[] = {
      {"/m/a.mp3", true},  {"/m/a.OGG", true},   {"/m/a.wma", true},  {"/m/a.wav", true},  {"/m/a.mp2", true},
      {"/m/a.vox", true},  {"/m/a.raw", true},   {"/m/a.aifc", true}, {"/m/a.avi", true},  {"/m/book.aa", true},
      {"/m/mp3", true},    {"/m/a.flac", false}, {"/m/a.aiff", false}, {"/m/a.txt", false}, {"", false},
  };
  for (const auto& [path, music] : cases) EXPECT_EQ(MainConverter::isMusicFile(path), music) << path;
  EXPECT_EQ(MainConverter::GetLastPathItem("/music/a/Song.mp3"), "Song.mp3");
  EXPECT_EQ(MainConverter::GetLastPathItem("Song.mp3"), "Song.mp3");
  EXPECT_TRUE(MainConverter::isWmaFile("/x/a.WMA"));
  EXPECT_FALSE(MainConverter::isWmaFile("/x/a.wav"));
}

TEST_F(MainConverterFormTest, ColumnsTakeAQuarterEachAndANegativeWidthKeepsThePreviousOne) {
  MainConverter* form = load();
  form->show();
  form->resize(twipsToPixels(8000), twipsToPixels(6000));
  // A quarter of the 8000 twips is 2000. Labels take 110 less, 1890, and boxes 220 less, 1780.
  // Each column starts 100 after the one before, so the second is at 1990 and the third at 3980.
  const int quarter = twipsToPixels(2000 - 110);
  EXPECT_EQ(form->lblFormat->geometry(), QRect(twipsToPixels(45), twipsToPixels(90), quarter, twipsToPixels(195)));
  EXPECT_EQ(form->cboBitRate->width(), twipsToPixels(2000 - 220));
  EXPECT_EQ(form->cboChannels->x(), twipsToPixels(1890 + 100));
  EXPECT_EQ(form->ComboFrequency->x(), twipsToPixels(1890 + 100 + 1890 + 100));
  EXPECT_EQ(form->ListView1->geometry().top(), twipsToPixels(900));
  EXPECT_EQ(form->ListView1->height(), twipsToPixels(6000 - 1400));
  EXPECT_EQ(form->ListView1->width(), twipsToPixels(8000 - 150));
  const int bitRateWidth = form->cboBitRate->width();
  // A quarter is now 200 twips. The label still gets 200 - 110 = 90, but the box would get 200 -
  // 220 = -20, so its last valid width stays.
  form->resize(twipsToPixels(800), twipsToPixels(6000));
  EXPECT_EQ(form->lblFormat->width(), twipsToPixels(90));
  EXPECT_EQ(form->cboBitRate->width(), bitRateWidth) << "800 / 4 - 220 cannot be applied";
}

TEST_F(MainConverterFormTest, UnloadStoresTheChoicesAndAMinimizedWindowKeepsItsStoredPlace) {
  {
    core::SettingsStore settings;
    // Stored before loading, so that the later check can tell a value left alone from one written
    // again. MeWidth is deliberately not stored and must still be absent after the minimized
    // unload.
    settings.saveSetting("Settings", "MeLeft", "1500");
  }
  MainConverter* form = load();
  form->ComboAudioFormat->setCurrentIndex(4);
  form->ComboFrequency->setCurrentIndex(2);
  form->cboChannels->setCurrentIndex(0);
  form->cboBitRate->setCurrentIndex(13);
  form->showMinimized();
  form->setWindowState(Qt::WindowMinimized);
  // Unloading is what writes the settings. The choices are saved even from a minimized window;
  // only its place and size are skipped.
  ASSERT_TRUE(forms::forms().unload(form));
  core::SettingsStore settings;
  EXPECT_EQ(settings.getSetting("Settings", "ComboAudioFormat"), "4");
  EXPECT_EQ(settings.getSetting("Settings", "ComboFrequency"), "2");
  EXPECT_EQ(settings.getSetting("Settings", "cboChannels"), "0");
  EXPECT_EQ(settings.getSetting("Settings", "cboBitRate"), "13");
  EXPECT_EQ(settings.getSetting("Settings", "MeLeft"), "1500");
  EXPECT_FALSE(settings.contains("Settings", "MeWidth"));

  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  MainConverter* again = load();
  // A window in its normal state does store its place. The pixels are turned back into twips, and
  // these numbers survive the round trip: at 96 dpi a pixel is 15 twips, so 9000 is 600 pixels and
  // 300 is 20.
  again->setGeometry(twipsToPixels(600), twipsToPixels(300), twipsToPixels(9000), twipsToPixels(6000));
  ASSERT_TRUE(forms::forms().unload(again));
  EXPECT_EQ(settings.getSetting("Settings", "MeWidth"), "9000");
  EXPECT_EQ(settings.getSetting("Settings", "MeTop"), "300");
}

}  // namespace
}  // namespace vantiro::audio
