// The audio CD burner on the scripted engine and audio component: drives,
// the track list, the capacity rule, the checks, and the burn job.
#include "audio_cd_fixture.h"

#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/shell/dvd_engine_x_globals.h"

#include <QMimeData>
#include <QPushButton>

namespace vantiro::audio::testing {
namespace {

using forms::MsgAnswer;
using forms::MsgIcon;
namespace Status = dvdenginex::ProgressStatus;

// Colours expected as the second half of the shell's capacity calls: green while the list fits,
// red once it is over. Red sits in the low byte, so 0xFF is full red and 0xC000 a darker green.
constexpr std::uint32_t kGreen = 0xC000, kRed = 0xFF;

class FormMainAudioTest : public AudioCdTest {};

// ---- drives ------------------------------------------------------------------------

TEST_F(FormMainAudioTest, ListsAudioRecordersWithTheirSpeeds) {
  struct Case {
    const char* name;
    QList<long> speeds;  // of the second drive's disc
    QStringList texts;
    QList<long> data;
  };
  // The texts are the raw speeds divided by 176.4, the thousands of bytes in one second of CD
  // audio: 7056 / 176.4 = 40.0, and 8467 / 176.4 = 47.999, shown as 48.0x. A disc that reports no
  // speed still gets one entry, MAX with data 0, so the box is not left empty.
  const Case cases[] = {
      {"engine speeds", {7056, 8467, 2822}, {"40.0x", "48.0x", "16.0x"}, {7056, 8467, 2822}},
      {"no speeds", {}, {"MAX"}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormMainAudio* form = openBurner([&](FakeEngineBackend& f) {
      // The drive without audio writing comes first on purpose: it must be left out of the box and
      // yet keep its place in the engine's numbering.
      FakeDrive reader = FakeDrive::recorder("D", "Plain Writer");
      reader.description.isAudioWriter = false;
      f.addDrive(reader);
      FakeDrive recorder = FakeDrive::recorder("E", "Audio Writer");
      recorder.medium.writeSpeeds = c.speeds;
      f.addDrive(recorder);
    });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Audio CD");
    EXPECT_EQ(form->TagName, "audio_cd_burner");
    ASSERT_EQ(form->cboDevices->count(), 1);
    EXPECT_EQ(form->cboDevices->itemText(0), "E: Audio Writer");
    // The item data is the engine's drive index, not the row in the box. Drive D is index 0 and
    // not listed, so the only row, row 0, carries 1.
    EXPECT_EQ(form->cboDevices->itemData(0).toInt(), 1);
    QStringList texts;
    QList<long> data;
    for (int i = 0; i < form->cboWriteSpeed->count(); ++i) {
      texts << form->cboWriteSpeed->itemText(i);
      data << static_cast<long>(form->cboWriteSpeed->itemData(i).toLongLong());
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(data, c.data);
    EXPECT_TRUE(shell.toolbarEnabled);
    // 359849 audio blocks free: 79 minutes 57 seconds.
    EXPECT_EQ(shell.statusText(), "0:00 of 79:57 Used");
    // The next case opens the burner again with another set of drives, so this form has to be
    // unloaded first.
    forms::forms().unload(form);
  }
}

TEST_F(FormMainAudioTest, WithoutARecorderTheFormStaysAndRefusesToBurn) {
  // Must exist before openBurner, because the no-drive form is shown modally while the burner is
  // still loading.
  ModalCloser closer;
  FormMainAudio* form = openBurner([](FakeEngineBackend& f) { f.addDrive(FakeDrive::reader("D", "Reader")); });
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(closer.shown, QStringList{"FormNoDriveDetected"});
  EXPECT_TRUE(forms::forms().find(FormMainAudio::kFormName));
  EXPECT_TRUE(shell.toolbarEnabled);
  // Loading has ended: the status does not go on saying it loads.
  EXPECT_EQ(shell.statusText(), QString());
  // The list does not depend on a drive: rows can be collected, and only the burn is refused, with
  // the same prompt that a missing or used disc gives.
  form->dropFiles({source("a.wav")});
  EXPECT_EQ(rows(*form), QStringList{"a.wav"});
  form->burnDisc();
  EXPECT_EQ(prompts.messages(), QStringList{"Please insert a blank disc before continuing!"});
  EXPECT_EQ(dialog(), nullptr);
}

// ---- the track list ------------------------------------------------------------------

TEST_F(FormMainAudioTest, DurationTexts) {
  // Milliseconds are cut off, not rounded, so 59999 stays 0:59. Minutes are not carried into
  // hours: 4503000 ms is 75:03.
  const QList<QPair<long, QString>> hms = {{0, "0:00"}, {59999, "0:59"}, {75 * 60000 + 3000, "75:03"}};
  for (const auto& [ms, text] : hms) EXPECT_EQ(FormMainAudio::milli2HMS(ms), text) << ms;
  // Whole minutes only: one millisecond short of 80 minutes still counts as 79. The capacity rule
  // depends on this cut.
  EXPECT_EQ(FormMainAudio::milli2Mins(79 * 60000 + 59999), "79");
}

TEST_F(FormMainAudioTest, CapacityIsMeasuredInWholeMinutesPlusOneAgainstEightyMinutes) {
  struct Case {
    QList<int> durations;  // ms per row
    int percent;
    std::uint32_t colour;
    bool over;
    QString used;
  };
  // Percent is (whole minutes + 1) / 80. At 0:59 that is 1 / 80 = 1.25, so 1; at 79:59 it is 80 /
  // 80 = 100 and still fits; at 80:00 it is 81 / 80, which is over and reported as 99 in red. An
  // empty list is 0, without the extra minute.
  const Case cases[] = {
      {{}, 0, kGreen, false, "0:00"},
      {{59999}, 1, kGreen, false, "0:59"},
      {{30000, 30000}, 2, kGreen, false, "1:00"},  // (1 + 1) / 80 = 2.5 %: halves go to even
      {{40 * 60000, 39 * 60000 + 59999}, 100, kGreen, false, "79:59"},
      {{40 * 60000, 40 * 60000}, 99, kRed, true, "80:00"},
  };
  FormMainAudio* form = openBurner();
  ASSERT_NE(form, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.used.toStdString());
    form->RemoveAll();
    QStringList paths;
    for (int i = 0; i < c.durations.size(); ++i) paths << source(QString("t%1.mp3").arg(i), c.durations[i]);
    // Cleared after RemoveAll, which reports a capacity of its own, so that the calls checked
    // below come from the drop alone.
    shell.capacityCalls.clear();
    form->dropFiles(paths);
    ASSERT_FALSE(shell.capacityCalls.empty());
    // Only the last call counts; a drop of several files may report more than once on the way.
    EXPECT_EQ(shell.capacityCalls.back(), std::make_pair(c.percent, c.colour));
    // The limit is the fixed eighty minutes, not the loaded disc: 79:59 is longer than the 79:57
    // the disc offers and still is not over.
    EXPECT_EQ(form->isOverCapacity(), c.over);
    EXPECT_EQ(shell.statusText(), c.used + " of 79:57 Used");
  }
  prompts.clear();
  // The list still holds the last case, 80:00, so the burn must stop at the capacity prompt before
  // anything reaches the engine.
  form->burnDisc();
  EXPECT_EQ(prompts.messages(), QStringList{"Exceeded the Maximum Disk Capacity! - Please remove an Audio File... Thank you"});
  EXPECT_TRUE(fake()->audioWrites().isEmpty());
}

TEST_F(FormMainAudioTest, DropsTakeMusicFilesAndNameTheOthers) {
  FormMainAudio* form = openBurner();
  ASSERT_NE(form, nullptr);
  // Two directories, one with a music extension in its name: neither may become a row, whatever it
  // is called.
  QDir(work).mkpath("music.wav");
  QDir(work).mkpath("music");
  form->dropFiles({source("a.wav", 61000), QDir(work).filePath("b.txt"), source("c.mp3", 2000),
                   QDir(work).filePath("music.wav"), QDir(work).filePath("music")});
  const QString onlyMusic = "Only .wav, .mp3, .mp2, .avi, .wma, and .ogg files are allowed for an audio disc.";
  // Three of the five paths are refused but only two prompts appear, so one of them is passed over
  // in silence. The prompt is given per path, not once for the whole drop.
  EXPECT_EQ(prompts.messages(), QStringList({onlyMusic, onlyMusic}));
  EXPECT_EQ(rows(*form, 0), QStringList({"1", "2"}));
  EXPECT_EQ(rows(*form, 1), QStringList({"a.wav", "c.mp3"}));
  EXPECT_EQ(rows(*form, 2), QStringList({"1:01", "0:02"}));
  EXPECT_EQ(form->trackPaths(), QStringList({QDir(work).filePath("a.wav"), QDir(work).filePath("c.mp3")}));

  // A file the reader cannot open is not added; OK opens the download page.
  nctaudiofile::FakeSource locked;
  // The fake reader throws on opening, which is what keeps the row out at the drop. A reader that
  // only returns a negative status lets the row in and fails later, at the burn.
  locked.open = nctaudiofile::FakeResult::Throws;
  for (MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Ok}) {
    prompts.clear();
    // The answer is queued before the drop because the prompt is raised and answered while
    // dropFiles runs.
    prompts.answerNext(answer);
    form->dropFiles({source("locked.wma", 1000, locked)});
    EXPECT_EQ(prompts.messages(),
              QStringList{"This may be an Encrypted File or Windows Media Components are not installed. Would you like "
                          "to download them now?"});
  }
  // One opened page for two rounds: Cancel opens nothing, OK opens it once.
  EXPECT_EQ(opener.opened.size(), 1);
  EXPECT_EQ(rows(*form), QStringList({"a.wav", "c.mp3"}));
}

TEST_F(FormMainAudioTest, RowsMoveToJustBeforeTheRowTheyAreDroppedOn) {
  FormMainAudio* form = openBurner();
  ASSERT_NE(form, nullptr);
  struct Case {
    int from, onto;
    QStringList order;
  };
  // The target is the row as it stood before the move. Moving 0 onto 2 takes A out and puts it
  // just before C, giving B A C and not B C A. For the same reason 0 onto 1 changes nothing, as A
  // already stands just before B.
  const Case cases[] = {{2, 0, {"C", "A", "B"}}, {0, 2, {"B", "A", "C"}}, {1, 1, {"A", "B", "C"}}, {0, 1, {"A", "B", "C"}}};
  for (const Case& c : cases) {
    form->RemoveAll();
    form->dropFiles({source("A.wav"), source("B.wav"), source("C.wav")});
    form->moveRow(c.from, c.onto);
    QStringList names = rows(*form);
    // Takes off the four characters of ".wav" so the names compare with the letters in the table.
    for (QString& name : names) name.chop(4);
    EXPECT_EQ(names, c.order) << c.from << " onto " << c.onto;
    // The number column follows the position, not the track, so it reads 1, 2, 3 after each move.
    EXPECT_EQ(rows(*form, 0), QStringList({"1", "2", "3"}));
  }

  // A row dragged with the mouse carries its position to the drop.
  form->RemoveAll();
  form->dropFiles({source("A.wav"), source("B.wav"), source("C.wav")});
  // The list has to be shown and laid out, otherwise visualItemRect gives no usable point to drop
  // on.
  form->show();
  QTreeWidget* list = form->lvwAudioTracks;
  QMimeData data;
  // The payload is the zero-based row as text. It stays "2" for both drops: C in the first, and B
  // in the second, when the order has become C, A, B.
  data.setData("application/x-vantiro-audio-track-row", "2");
  const QPoint onA = list->visualItemRect(list->topLevelItem(0)).center();
  // Plays both halves of a drag, since the enter event must be accepted before a drop can follow.
  // The events go to the viewport, which is the widget that receives them in a Qt item view.
  const auto dropAt = [&](QPoint at) {
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
  };
  dropAt(onA);
  EXPECT_EQ(rows(*form), QStringList({"C.wav", "A.wav", "B.wav"}));
  // There is no row at this point, hence nothing to insert before, and the order is left alone
  // instead of the row going to the end.
  dropAt(QPoint(5, list->viewport()->height() - 2));  // below the rows
  EXPECT_EQ(rows(*form), QStringList({"C.wav", "A.wav", "B.wav"}));
}

TEST_F(FormMainAudioTest, RemoveRenumbersAndTheContextMenuHasNoRename) {
  FormMainAudio* form = openBurner();
  ASSERT_NE(form, nullptr);
  form->dropFiles({source("A.wav", 60000), source("B.wav", 60000), source("C.wav", 60000)});
  form->Remove();  // nothing selected
  EXPECT_EQ(rows(*form).size(), 3);
  // Making an item current also selects it, and Remove works on the selection; the call above,
  // with nothing selected, left all three rows.
  form->lvwAudioTracks->setCurrentItem(form->lvwAudioTracks->topLevelItem(0));
  form->Remove();
  EXPECT_EQ(rows(*form), QStringList({"B.wav", "C.wav"}));
  EXPECT_EQ(rows(*form, 0), QStringList({"1", "2"}));
  // The used time is recomputed on removal: two rows of 60000 ms are left, so 2:00.
  EXPECT_EQ(shell.statusText(), "2:00 of 79:57 Used");
  emit form->lvwAudioTracks->customContextMenuRequested(QPoint(3, 3));
  // The default of true makes the check fail if the menu entry was never touched; it passes only
  // when rename was switched off explicitly.
  EXPECT_EQ(shell.menuEnabled.value("mnuRename", true), false);
  EXPECT_EQ(shell.editMenuPopups.size(), 1u);
  form->RemoveAll();
  EXPECT_TRUE(rows(*form).isEmpty());
  EXPECT_EQ(shell.capacityCalls.back(), std::make_pair(0, kGreen));
}

// ---- the checks --------------------------------------------------------------------

// A CD-format WAV whose samples are a hole in the file: long images cost no disk.
QString sparseWav(const QString& path, qint64 blocks) {
  // One audio block is 1/75 second, 176400 / 75 = 2352 bytes. The longest image used here, 335100
  // blocks, is about 788 million bytes and fits the 32-bit size fields of the header.
  const qint64 bytes = blocks * 2352;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // WAV fields are little-endian, so the lowest byte goes first: le(44100, 4) gives 44 AC 00 00.
  const auto le = [](quint32 v, int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i) b.append(char((v >> (8 * i)) & 0xFF));
    return b;
  };
  // The RIFF size leaves out its own first 8 bytes, so it is 36 plus the data. The format fields
  // have to agree: 2 channels of 16 bits make 4 bytes a frame, and 44100 frames make 176400 bytes
  // a second.
  file.write("RIFF" + le(quint32(36 + bytes), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(44100, 4) +
             le(176400, 4) + le(4, 2) + le(16, 2) + "data" + le(quint32(bytes), 4));
  // Grows the file past its 44-byte header without writing samples; the added part reads back as
  // zeros, which is silence.
  file.resize(44 + bytes);
  return path;
}

TEST_F(FormMainAudioTest, CheckWriteDiscComparesTheFreeTimeWithTheImage) {
  struct Case {
    const char* name;
    FakeMedium medium;
    long imageBlocks;  // of the one track, without its pause
    QString message;   // empty: passes
  };
  // The image puts a pause of 150 blocks, two seconds, before the track. Taking it off here makes
  // the image exactly 74:30 long, so one second of free space decides between passing and failing.
  const long image7430 = (74 * 60 + 30) * 75 - 150;
  FakeMedium free7429 = FakeMedium::blank(dvdenginex::MediaType::CdR, 359849);
  free7429.freeAudioBlocks = (74 * 60 + 29) * 75;
  FakeMedium free7430 = free7429;
  free7430.freeAudioBlocks = (74 * 60 + 30) * 75;
  FakeMedium free5s = free7429;
  free5s.freeAudioBlocks = 5 * 75;
  const QString blank = "Please insert a blank disc before continuing!";
  // Equal lengths pass; only a shorter disc is refused. In the five-second case the track's 300
  // blocks and the pause of 150 make 450, or 6 seconds, printed as 0:6 without padding. A disc
  // with status 1 is refused as not blank even though it has free blocks.
  const Case cases[] = {
      {"short by a second", free7429, image7430,
       "Free Space on the loaded disc is 74:29\r\nThis audio image requires 74:30 of Free Space!"},
      {"equal", free7430, image7430, ""},
      {"no leading zeros", free5s, 300, "Free Space on the loaded disc is 0:5\r\nThis audio image requires 0:6 of Free Space!"},
      {"no disc", FakeMedium::none(), 300, blank},
      {"closed disc", FakeMedium::closed(dvdenginex::MediaType::CdR), 300, blank},
      {"appendable disc", [] { FakeMedium m = FakeMedium::blank(dvdenginex::MediaType::CdR, 1000); m.discStatus = 1; return m; }(), 300, blank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormMainAudio* form = openBurner([&](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("E", "Rec", c.medium)); });
    ASSERT_NE(form, nullptr);
    form->dropFiles({source("a.mp3")});
    // The track goes straight into the image, without decoding. The required times show that only
    // image tracks are counted: the dropped row a.mp3 adds nothing to them.
    ASSERT_TRUE(form->audioImage()->AddTrack(sparseWav(QDir(work).filePath("long.wav"), c.imageBlocks), 0));
    prompts.clear();
    EXPECT_EQ(form->CheckWriteDisc(), c.message.isEmpty());
    EXPECT_EQ(prompts.messages(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    if (!c.message.isEmpty()) {
      EXPECT_EQ(prompts.records().back().message.icon, MsgIcon::Information);
    }
    forms::forms().unload(form);
  }
  FormMainAudio* form = openBurner();
  prompts.clear();
  // A good disc but no rows: the burn stops at the empty list before a job begins.
  form->burnDisc();
  EXPECT_EQ(prompts.messages(), QStringList{"Please Add audio files before continuing!"});
}

// ---- the job -----------------------------------------------------------------------------

TEST_F(FormMainAudioTest, BurnDecodesEachRowIntoItsOwnFileAndWritesThemInListOrder) {
  FormMainAudio* form = openBurner();
  ASSERT_NE(form, nullptr);
  // Two sources share the name a.mp3. Without the list number in front, the second decoded file
  // would take the place of the first.
  QDir(work).mkpath("one");
  QDir(work).mkpath("two");
  form->dropFiles({source("one/a.mp3"), source("two/a.mp3"), source("Song 1.ogg")});
  QStringList decodedInto;
  // Block 0 comes once for each source, so this notes the job's folder while it exists. It has to
  // be caught here because the folder is gone once the job ends.
  component.afterBlock = [&](const QString&, int block) {
    if (block == 0) decodedInto << QFileInfo(form->jobFolder()).fileName();
  };
  form->burnDisc();
  ASSERT_TRUE(waitForJobEnd(form->DVDEngineX1));
  ASSERT_EQ(fake()->audioWrites().size(), 1);
  // A copy of the request, with the paths as the engine got them. The files themselves are already
  // deleted, so only names and folders can be compared.
  const dvdenginex::AudioWriteRequest write = fake()->audioWrites()[0];
  QStringList names;
  for (const QString& track : write.tracks) names << QFileInfo(track).fileName();
  EXPECT_EQ(names, QStringList({"01 a.wav", "02 a.wav", "03 Song 1.wav"}));
  EXPECT_EQ(QFileInfo(write.tracks[0]).dir().dirName(), decodedInto.value(0));
  // Each of the three rows is converted to 44100 Hz, stereo, 16 bits, the format an audio CD
  // needs, whatever its source format was.
  EXPECT_EQ(component.callsOf({"SetOutputWav"}), QStringList(3, "SetOutputWav(44100,2,16)"));
  EXPECT_EQ(write.settings.AudioSettingA, 1);
  EXPECT_EQ(write.settings.WriteSpeed, 7056);
  EXPECT_TRUE(write.settings.OptionalWriteFeature);
  EXPECT_EQ(shell.statusText(), "Burning Completed!");
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_TRUE(tempFolderEntries().isEmpty()) << "the job's folder is removed";
  // The image has to be empty again, or the tracks of this job would be part of the next one.
  EXPECT_TRUE(form->audioImage()->tracks().isEmpty());
  EXPECT_EQ(fake()->ejects(), QList<int>{0}) << "Eject After Burn is on unless saved off";
  EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(FormMainAudioTest, WriteOptionsFollowTheSettings) {
  struct Case {
    bool dao, cache, test, ejectAfter;
    long mode;
  };
  // The second case turns each of the four switches the other way, so an option that ignored its
  // setting would fail in one of the two.
  const Case cases[] = {{false, false, false, true, 2}, {true, true, true, false, 232}};
  for (const Case& c : cases) {
    // Everything is set before the form opens, so the result is the same whether an option is read
    // at loading or at the burn.
    shell.isDao = c.dao;
    setOption("Cache", c.cache);
    setOption("Test Burn", c.test);
    setOption("Eject After Burn", c.ejectAfter);
    FormMainAudio* form = openBurner();
    form->dropFiles({source("a.wav")});
    form->burnDisc();
    ASSERT_TRUE(waitForJobEnd(form->DVDEngineX1));
    // One write in the second case too: the engine's records start afresh with each openBurner.
    ASSERT_EQ(fake()->audioWrites().size(), 1);
    const dvdenginex::AudioImageSettings s = fake()->audioWrites()[0].settings;
    EXPECT_EQ(s.WriteMode, c.mode);
    EXPECT_EQ(s.UseCache, c.cache);
    EXPECT_EQ(s.TestWrite, c.test);
    EXPECT_EQ(fake()->ejects().size(), c.ejectAfter ? 1 : 0);
    forms::forms().unload(form);
  }
}

TEST_F(FormMainAudioTest, CancelWhileDecodingTheSecondOfThreeTracksEndsTheJob) {
  FormMainAudio* form = openBurner();
  ASSERT_NE(form, nullptr);
  const QStringList paths = {source("1.mp3"), source("2.mp3"), source("3.mp3")};
  form->dropFiles(paths);
  component.afterBlock = [&](const QString& path, int block) {
    // Clicks Cancel from within the decoding of the second file. Blocks count from 0, so one block
    // is already through and a partial file exists.
    if (path == paths[1] && block == 1) dialog()->btnCancel->click();
  };
  shell.shutDown = true;
  // There is no wait for the job's end here: decoding runs inside burnDisc, and a job cancelled
  // during it is over when the call returns.
  form->burnDisc();
  EXPECT_EQ(component.callsOf({"OpenRead"}).filter(paths[2]).size(), 1) << "only the drop's readability test";
  EXPECT_TRUE(fake()->audioWrites().isEmpty());
  EXPECT_TRUE(form->audioImage()->tracks().isEmpty());
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(shell.mainVisible);
  // Ends with an exclamation mark, unlike the "Burning Cancelled..." that appears when the engine
  // reports a cancelled write. The text tells the two ways apart.
  EXPECT_EQ(shell.statusText(), "Burning Cancelled!");
  EXPECT_TRUE(tempFolderEntries().isEmpty());
  EXPECT_FALSE(form->flgConvert);
  // The converter must be told to drop its unfinished output. The exact number of calls is not
  // part of the rule.
  EXPECT_TRUE(component.callsOf({"Discard"}).size() >= 1);
}

TEST_F(FormMainAudioTest, TracksThatCannotBeAddedEndTheJobBeforeWriting) {
  struct Case {
    const char* name;
    nctaudiofile::FakeSource second;
    QStringList messages;
  };
  nctaudiofile::FakeSource breaks;
  // The file opens, so the drop accepts it, and block 0 decodes; the failure comes with the second
  // block, in the middle of the job.
  breaks.readThrowsAtBlock = 1;
  nctaudiofile::FakeSource unopenable;
  unopenable.open = nctaudiofile::FakeResult::NegativeStatus;
  const Case cases[] = {
      {"decode error", breaks, {"An Error occurred while converting the Audio File"}},
      {"source that does not open", unopenable, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    FormMainAudio* form = openBurner();
    const QStringList paths = {source("1.mp3"), source("2.mp3", 60000, c.second), source("3.mp3")};
    form->dropFiles(paths);
    form->burnDisc();
    QStringList expected = c.messages;
    // The list of failed files comes after any decode message. One bad track out of three is
    // enough to stop the write, so a disc is not burnt with a gap.
    expected << "These files could not be added to the disc:\n" + paths[1];
    EXPECT_EQ(prompts.messages(), expected);
    EXPECT_TRUE(fake()->audioWrites().isEmpty());
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_TRUE(tempFolderEntries().isEmpty());
    forms::forms().unload(form);
  }
}

TEST_F(FormMainAudioTest, AHundredthTrackIsRefused) {
  FormMainAudio* form = openBurner();
  QStringList paths;
  // A hundred tracks of one second are only 1:40, far below the capacity rule. What refuses the
  // last one is the CD limit of 99 tracks.
  for (int i = 1; i <= 100; ++i) paths << source(QString("t%1.wav").arg(i), 1000);
  form->dropFiles(paths);
  form->burnDisc();
  EXPECT_EQ(prompts.messages(), QStringList{"These files could not be added to the disc:\n" + paths[99]});
  EXPECT_TRUE(fake()->audioWrites().isEmpty());
  EXPECT_TRUE(tempFolderEntries().isEmpty());
}

TEST_F(FormMainAudioTest, DecodedTracksLongerThanTheFreeSpaceAreNotWritten) {
  FakeMedium small = FakeMedium::blank(dvdenginex::MediaType::CdR, 359849);
  // 500 blocks are 6.67 seconds, cut to 0:6 in the message. The space check sees the decoded
  // tracks in the image, so by then the job's folder exists and has to be removed again.
  small.freeAudioBlocks = 500;
  FormMainAudio* form = openBurner([&](FakeEngineBackend& f) { f.addDrive(FakeDrive::recorder("E", "Rec", small)); });
  form->dropFiles({source("a.wav"), source("b.wav")});
  form->burnDisc();
  // Two tracks of at least four seconds, each after its two-second pause: 12 seconds.
  EXPECT_EQ(prompts.messages(),
            QStringList{"Free Space on the loaded disc is 0:6\r\nThis audio image requires 0:12 of Free Space!"});
  EXPECT_TRUE(fake()->audioWrites().isEmpty());
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(tempFolderEntries().isEmpty());
}

TEST_F(FormMainAudioTest, AWriteThatDoesNotStartEndsTheJob) {
  FormMainAudio* form = openBurner();
  // Set after openBurner, because the engine belongs to the form just opened. The write call
  // itself reports failure, so no engine event will come to end the job, and the form has to clean
  // up by itself.
  fake()->setStartResult(false);
  form->dropFiles({source("a.wav")});
  form->burnDisc();
  EXPECT_EQ(prompts.messages(), QStringList{"Disc Write could not be started."});
  EXPECT_EQ(prompts.records().back().message.icon, MsgIcon::Critical);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_TRUE(tempFolderEntries().isEmpty());
  EXPECT_TRUE(form->audioImage()->tracks().isEmpty());
}

TEST_F(FormMainAudioTest, EngineEventsDriveTheDialogAndTheEnd) {
  dvdenginex::FileProblemInfo problem;
  problem.FilePath = "/x/01 a.wav";
  dvdenginex::EngineError error;
  error.Kind = dvdenginex::ErrorKind::Device;
  error.Message = "gone";
  struct Case {
    int finalStatus;
    QString statusText;
    QStringList messages;
  };
  // A failure gives two prompts, the engine's own error text first and then the general one.
  // Completion and cancellation only change the status text.
  const Case cases[] = {
      {Status::Complete, "Burning Completed!", {}},
      {Status::Cancelled, "Burning Cancelled...", {}},
      {Status::Failed, "Burning Error!", {shell::GetBurnErrorText(error), "Burning Error!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finalStatus);
    prompts.clear();
    FormMainAudio* form = openBurner();
    QStringList labels;
    QList<double> totals;
    // The script stops at hold, so the dialog can be checked in the middle of the write. The rest
    // of the steps run after release.
    QList<FakeStep> script = {FakeStep::progress(0, Status::PreparingImage), FakeStep::progress(10, Status::Writing, 4),
                              FakeStep::fileWarning(problem), FakeStep::progress(60, Status::CachingTrack),
                              FakeStep::progress(70, Status::ClosingTrack), FakeStep::hold()};
    if (c.finalStatus == Status::Failed) script << FakeStep::errorOccurred(error);
    // The percentage is 99 in all three cases: the job ends because of the final status, not
    // because the progress reaches 100.
    script << FakeStep::progress(99, c.finalStatus);
    fake()->setWriteScript(script);
    form->dropFiles({source("a.wav")});
    form->burnDisc();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake()->isHolding(); }, 5000));
    // Waits for the label as well, since the engine may already be holding before its last event
    // has reached the dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog()->LabelStatus->text() == "Closing Track..."; }, 5000));
    // Closing came with 70, but the bar still shows the 60 of the step before: this status changes
    // the label and leaves the bar alone.
    EXPECT_EQ(dialog()->TotalProgress()->value(), 60);
    EXPECT_EQ(shell.statusText(), "File Warning:/x/01 a.wav");
    // The warning is answered with true and without a prompt, and the write goes on to the next
    // steps.
    EXPECT_EQ(fake()->fileWarningAnswers(), QList<bool>{true});
    fake()->release();
    ASSERT_TRUE(waitForJobEnd(form->DVDEngineX1));
    EXPECT_EQ(shell.statusText(), c.statusText);
    EXPECT_EQ(prompts.messages(), c.messages);
    EXPECT_EQ(dialog(), nullptr);
    forms::forms().unload(form);
  }
}

TEST_F(FormMainAudioTest, TheWritingLabelNamesTheTrack) {
  FormMainAudio* form = openBurner();
  fake()->setWriteScript({FakeStep::progress(30, Status::Writing, 4), FakeStep::hold(), FakeStep::progress(100, Status::Complete)});
  form->dropFiles({source("a.wav")});
  form->burnDisc();
  // The dialog is tested for null first, because the wait may look before it exists or after it
  // has gone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->LabelStatus->text() == "Burning Image... Track 4"; }, 5000));
  EXPECT_EQ(dialog()->TotalProgress()->value(), 30);
  // Cancel during the write: the engine's 10 ends the job.
  shell.shutDown = true;
  dialog()->btnCancel->click();
  // The click only passes the request to the engine. The job ends when the engine reports back, so
  // the test still has to wait.
  EXPECT_EQ(fake()->abortCalls(), 1);
  ASSERT_TRUE(waitForJobEnd(form->DVDEngineX1));
  EXPECT_EQ(shell.statusText(), "Burning Cancelled...");
  // A cancelled write does not lift the shutdown request: with shutDown set, power off is asked
  // for once, after the job has ended.
  EXPECT_EQ(powerOff.requests, 1);
  EXPECT_TRUE(tempFolderEntries().isEmpty());
}

}  // namespace
}  // namespace vantiro::audio::testing
