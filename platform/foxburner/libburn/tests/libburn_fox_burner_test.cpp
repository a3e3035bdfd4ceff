// The FoxBurner back end on stdio: file drives and a virtual audio recorder:
// Bin/Cue images, ISO files and VIDEO_TS folders burned and read back by
// outside readers, and refusals that leave the disc blank.
#include "vantiro/foxburner/libburn_fox_burner.h"
#include "vantiro/testing/test_drives.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace vantiro;
using namespace vantiro::foxburner;

namespace {

// Cue times count 75 of these sectors to a second, so 00:04:00 in the sheets below means sector
// 300.
constexpr qint64 kAudioSector = 2352;

// Returns the program's exit code, or -1 when it fails to start, runs past a minute or crashes.
// Standard error is merged into the output, so a failed check can print what the tool complained
// about. When the wait fails, output keeps its earlier content.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr,
        const QString& folder = QString()) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) return -1;
  if (output) *output = QString::fromLocal8Bit(process.readAll());
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A file that cannot be opened gives the same empty array as an empty file. A max of zero or more
// reads only that many leading bytes, for comparing the start of a file that may be longer.
QByteArray readFile(const QString& path, qint64 max = -1) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return max < 0 ? file.readAll() : file.read(max);
}

// Creates the missing parent folders first. The assertion returns from this helper alone: the test
// is marked as failed but its caller runs on. The data is flushed when the file object goes out of
// scope.
void writeFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

// The same seed gives the same bytes on every run, and different seeds keep tracks apart, so a
// shifted, swapped or dropped sector shows up in a plain comparison.
QByteArray noise(qint64 bytes, quint32 seed) {
  QByteArray data(bytes, Qt::Uninitialized);
  QRandomGenerator generator(seed);
  for (qint64 i = 0; i < bytes; ++i) data[i] = char(generator.generate() & 0xff);
  return data;
}

// The source images are built once for the suite and only read by the tests; the drives, their
// media files and the burner are made anew for each test, so no burned disc carries over to the
// next.
class FoxBackEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    QString out;
    // A small data image with a volume name isoinfo reads back.
    writeFile(dir_->filePath("tree/readme.txt"), "a disc of data\n");
    writeFile(dir_->filePath("tree/sub/noise.bin"), noise(300000, 7));
    ASSERT_EQ(run("xorriso", {"-as", "mkisofs", "-quiet", "-V", "FOXDATA", "-o", dir_->filePath("data.iso"),
                              dir_->filePath("tree")}, &out), 0) << out.toStdString();
    // A VIDEO_TS folder of one short title.
    const QString mpg = dir_->filePath("clip.mpg");
    ASSERT_EQ(run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001", "-f", "lavfi",
                             "-i", "sine=frequency=440:sample_rate=48000", "-t", "1", "-target", "ntsc-dvd", "-y", mpg},
                  &out), 0) << out.toStdString();
    const QString author = dir_->filePath("MOVIE");
    // dvdauthor takes the video standard from its environment, which the child process inherits
    // from this one.
    qputenv("VIDEO_FORMAT", "NTSC");
    // Two runs in this order: the first adds the title set made from the clip, the second writes
    // the disc's table of contents, VIDEO_TS.IFO, over what is already there.
    for (const QStringList& args : {QStringList{"-t", mpg}, QStringList{"-T"}})
      ASSERT_EQ(run("dvdauthor", QStringList{"-o", author} + args, &out), 0) << out.toStdString();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(media.isValid());
    // Each temporary creates a file of zero bytes and closes it at once. That empty file is the
    // blank disc, which is why the tests take a size of 0 to mean nothing was written.
    for (const char* name : {"cdr.iso", "cdrw.iso", "dvd.iso"}) QFile(media.filePath(name)).open(QIODevice::WriteOnly);
    QDir().mkpath(media.filePath("audio"));
    // The entries become drives D to H in this order: a CD-R file, the audio recorder, a closed
    // CD-RW, a DVD+RW and a drive with no disc, whose none.iso is not created.
    testDrives.use(
        QString("stdio:%1/cdr.iso,media=cd-r;cuebin:%1/audio,media=cd-r;stdio:%1/cdrw.iso,media=cd-rw,state=closed;"
                "stdio:%1/dvd.iso,media=dvd+rw;stdio:%1/none.iso,media=none")
            .arg(media.path()));
    fox.reset(makeLibburnFoxBurner());
    // The disc has to stay in the drive after a burn, or the tests could not read its state or
    // files back.
    fox->setEjectAfterBurn("False");
  }
  void TearDown() override { fox.reset(); }

  // Runs a burn to its end: Finished's text, "(none)" when it never came.
  QString burn(short type, const QString& letter, const QString& path, bool folder = false, short layout = 0) {
    fox->SetProjectType(type);
    fox->setDriveLetter(letter);
    // Drops what an earlier call added, so one test can burn several times with the same burner.
    fox->ClearContent();
    QSignalSpy finished(fox.get(), &FoxBurner::Finished);
    // An ISO file goes straight to BurnIsoFile; the other types go through PrepareImage and then
    // Burn.
    if (type == ProjectType::IsoImage) {
      fox->AddContentFile(path, "/", "", 1, 0);
      fox->BurnIsoFile(path);
    } else {
      if (folder) {
        fox->AddContentFolder(path, layout == 2 ? "/" : "/VIDEO_TS/", "*.*", 63, 0, layout);
      } else {
        fox->AddContentFile(path, "/", "", 1, 0);
      }
      fox->PrepareImage();
      fox->Burn();
    }
    // wait() counts only signals that arrive while it runs, so Finished has to come through the
    // event loop after the burn call returns, for refusals too. One raised inside Burn would end
    // here as "(none)" after a minute.
    if (!finished.wait(60000) || finished.size() != 1) return "(none)";
    // Leaves the event loop time to deliver a second Finished, which is reported as "(twice)".
    QTest::qWait(50);
    if (finished.size() != 1) return "(twice)";
    // An empty text means the burn succeeded; otherwise it is the error message.
    return finished[0][0].toString();
  }
  // Gives the media type and the state number, such as "CD-R 0" for a blank disc and "CD-R 2" for
  // a burned one. It also leaves the burner switched to that drive.
  QString state(const QString& letter) {
    fox->setDriveLetter(letter);
    return fox->MediaTypeText() + " " + QString::number(fox->DiscState());
  }
  QString cdr() const { return media.filePath("cdr.iso"); }

  static QTemporaryDir* dir_;
  // Members are destroyed in reverse order, so the media folder and the drive list outlive the
  // burner.
  vantiro::testing::ScopedTestDrives testDrives;
  QTemporaryDir media;
  std::unique_ptr<FoxBurner> fox;
};
QTemporaryDir* FoxBackEnd::dir_ = nullptr;

TEST_F(FoxBackEnd, DrivesAndDiscsComeFromTheRegistryAndTheDriveLayer) {
  ASSERT_EQ(fox->DriveCount(1), 5);
  short index = 1;
  // Drive names are indexed from zero: 0 is D, so 1 is the recorder at E.
  EXPECT_EQ(fox->DriveName(index), foxDriveName("E", "Virtual CD-R Recorder", 1));
  // F is 2 because its entry says closed. Z is no drive at all and reads the same as H, a drive
  // without a disc.
  const std::pair<const char*, const char*> discs[] = {
      {"D", "CD-R 0"}, {"E", "CD-R 0"}, {"F", "CD-RW 2"}, {"G", "DVD+RW 0"}, {"H", "BS_NDEF 0"}, {"Z", "BS_NDEF 0"}};
  for (const auto& [letter, expected] : discs) EXPECT_EQ(state(letter), expected) << letter;
}

TEST_F(FoxBackEnd, AData2048BinCueIsWrittenAsItsBinOnAFileDrive) {
  const QString folder = media.filePath("image");
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::copy(dir_->filePath("data.iso"), folder + "/Data.BIN"));
  // The sheet names its file in another case and with a folder: only the name counts.
  writeFile(folder + "/data.cue", "REM a data disc\r\nFILE \"C:\\images\\data.bin\" BINARY\r\n  TRACK 01 MODE1/2048\r\n"
                                  "    INDEX 01 00:00:00\r\n");
  QSignalSpy progress(fox.get(), &FoxBurner::Progress);
  ASSERT_EQ(burn(ProjectType::BinCue, "D", folder + "/data.cue"), "");
  ASSERT_FALSE(progress.isEmpty());
  const QByteArray bin = readFile(folder + "/Data.BIN");
  // Only the first bin.size() bytes are compared, so padding after the image would not fail the
  // test.
  EXPECT_EQ(readFile(cdr(), bin.size()), bin);
  QString out;
  ASSERT_EQ(run("isoinfo", {"-d", "-i", cdr()}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("Volume id: FOXDATA")) << out.toStdString();
  EXPECT_EQ(state("D"), "CD-R 2");
  // A closed disc takes nothing more.
  EXPECT_TRUE(burn(ProjectType::BinCue, "D", folder + "/data.cue").contains("not blank"));
}

TEST_F(FoxBackEnd, AnAudioBinCueBecomesTheRecordersPairAndReadsBackBitExact) {
  const QString folder = media.filePath("music");
  const QByteArray one = noise(300 * kAudioSector, 1);
  // The pause lies between the tracks in the one bin: sectors 0 to 299 are track 1, 300 to 449 the
  // pause and 450 to 769 track 2. The sheet's INDEX 00 at 00:04:00 (4 x 75 = 300) and INDEX 01 at
  // 00:06:00 (450) match that.
  const QByteArray gap = noise(150 * kAudioSector, 2);
  const QByteArray two = noise(320 * kAudioSector, 3);
  writeFile(folder + "/Music Disc.bin", one + gap + two);
  writeFile(folder + "/music.cue", "CATALOG 0123456789012\nTITLE \"Test\"\nFILE \"Music Disc.bin\" BINARY\n"
                                   "  TRACK 01 AUDIO\n    ISRC ABCDE1234567\n    INDEX 01 00:00:00\n"
                                   "  TRACK 02 AUDIO\n    FLAGS DCP\n    INDEX 00 00:04:00\n    INDEX 01 00:06:00\n");
  ASSERT_EQ(burn(ProjectType::BinCue, "E", folder + "/music.cue"), "");
  const QString pair = media.filePath("audio");
  EXPECT_EQ(readFile(pair + "/disc.bin"), one + gap + two);
  EXPECT_EQ(state("E"), "CD-R 2");

  QString out;
  // Disc times printed by cd-info include the two seconds before sector 0, so track 2 at sector
  // 450 shows as 00:08:00, not 00:06:00.
  ASSERT_EQ(run("cd-info", {"--no-header", "--no-device-info", "--no-cddb", "--cue-file", pair + "/disc.cue"}, &out), 0)
      << out.toStdString();
  EXPECT_TRUE(out.contains("audio")) << out.toStdString();
  EXPECT_TRUE(out.contains(" 2: 00:08:00  000450 audio")) << out.toStdString();
  // bchunk cuts each track from its INDEX 01 to the next track's first index,
  // leaving out the pause between them: each WAV holds its sectors bit for bit.
  ASSERT_EQ(run("bchunk", {"-w", "disc.bin", "disc.cue", "track"}, &out, pair), 0) << out.toStdString();
  // The first 44 bytes are the WAV header; the samples follow.
  EXPECT_EQ(readFile(pair + "/track01.wav").mid(44), one);
  EXPECT_EQ(readFile(pair + "/track02.wav").mid(44), two);

  // Ejected, the recorder is blank again.
  fox->setEjectAfterBurn("True");
  // The WAVs are bchunk's output, not part of the recorder's disc.
  QFile::remove(pair + "/track01.wav");
  QFile::remove(pair + "/track02.wav");
  // The first burn ran without ejecting, so its disc is taken out by hand before the recorder can
  // accept another. The next burn ejects its own, and that second disc is found under ejected/2.
  core::ejectAudioRecorder(pair);
  ASSERT_EQ(burn(ProjectType::BinCue, "E", folder + "/music.cue"), "");
  EXPECT_FALSE(core::audioRecorderHoldsDisc(pair));
  EXPECT_EQ(readFile(pair + "/ejected/2/disc.bin"), one + gap + two);
}

TEST_F(FoxBackEnd, AbortEndsTheBurnOnceAndLeavesTheRecorderBlank) {
  const QString folder = media.filePath("long");
  writeFile(folder + "/long.bin", QByteArray(6000 * kAudioSector, 'a'));
  writeFile(folder + "/long.cue", "FILE \"long.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  short binCue = ProjectType::BinCue;
  // The steps are spelled out because burn() returns only after the end, leaving no moment to call
  // Abort. The bin is 6000 sectors, 80 seconds of audio or about 14 MB.
  fox->SetProjectType(binCue);
  fox->setDriveLetter("E");
  fox->AddContentFile(folder + "/long.cue", "/", "", 1, 0);
  fox->PrepareImage();
  QSignalSpy finished(fox.get(), &FoxBurner::Finished);
  fox->Burn();
  fox->Abort();
  ASSERT_TRUE(finished.wait(30000));
  QTest::qWait(50);
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished[0][0].toString(), "The burn was cancelled.");
  EXPECT_FALSE(core::audioRecorderHoldsDisc(media.filePath("audio")));
  // With nothing running, Abort does nothing and says nothing.
  fox->Abort();
  QTest::qWait(50);
  EXPECT_EQ(finished.size(), 1);
}

TEST_F(FoxBackEnd, AMismatchedOrEscapingSheetIsRefusedAndTheDiscStaysBlank) {
  const QString folder = media.filePath("bad");
  // Nine sectors of 2048 bytes, while track 2 starts at frame 9, exactly at the end of the file,
  // and so has no data.
  writeFile(folder + "/short.bin", QByteArray(10 * 2048 - 2048, 's'));
  writeFile(folder + "/short.cue", "FILE \"short.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
                                   "  TRACK 02 MODE1/2048\n    INDEX 01 00:00:09\n");
  // This bin exists and is ten whole sectors long, so the refusal comes from where it lies, not
  // from a missing or uneven file.
  writeFile(media.filePath("x.bin"), QByteArray(10 * 2048, 'x'));
  writeFile(folder + "/escape.cue", "FILE \"../x.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
  // Ten whole sectors and 100 bytes over; the error has to state that remainder.
  writeFile(folder + "/tail.bin", QByteArray(10 * 2048 + 100, 't'));
  writeFile(folder + "/tail.cue", "FILE \"tail.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
  const std::pair<const char*, const char*> cases[] = {
      {"short.cue", "short.bin"}, {"escape.cue", "x.bin"}, {"tail.cue", "100 bytes"}};
  // The cases share drive D, so each refusal must leave it blank for the next one to be judged on
  // its own sheet.
  for (const auto& [sheet, named] : cases) {
    const QString error = burn(ProjectType::BinCue, "D", folder + "/" + sheet);
    EXPECT_TRUE(error.contains(named)) << sheet << ": " << error.toStdString();
    EXPECT_EQ(QFileInfo(cdr()).size(), 0) << sheet;
    EXPECT_EQ(state("D"), "CD-R 0") << sheet;
  }
  // Mixed data and audio: libburn's reader cannot take them, nothing is written.
  writeFile(folder + "/mixed.bin", QByteArray(300 * kAudioSector * 2, 'm'));
  // The 600 sectors split evenly at 00:04:00, sector 300, so the lengths agree and the mix of
  // track types is what gets refused.
  writeFile(folder + "/mixed.cue", "FILE \"mixed.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                                   "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n");
  EXPECT_TRUE(burn(ProjectType::BinCue, "D", folder + "/mixed.cue").contains("MODE1/2352"));
  EXPECT_EQ(QFileInfo(cdr()).size(), 0);
}

TEST_F(FoxBackEnd, ABinLinkedFromTheSheetsFolderBurnsOnlyWhenItLeadsToAFileThere) {
  const QString folder = media.filePath("linked");
  const QByteArray music = noise(200 * kAudioSector, 5);
  writeFile(folder + "/music.bin", music);
  // As long as the music, so its size gives no ground for refusal.
  writeFile(media.filePath("secret/private.key"), noise(200 * kAudioSector, 6));
  // Relative link targets resolve from the link's own folder: inside.bin stays within it, game.bin
  // leads one level up and into secret.
  ASSERT_TRUE(QFile::link("music.bin", folder + "/inside.bin"));
  ASSERT_TRUE(QFile::link("../secret/private.key", folder + "/game.bin"));
  struct Case {
    const char* bin;
    bool burns;
  };
  const QString pair = media.filePath("audio");
  // The refused link goes first, while the recorder is still empty; after a successful burn the
  // check for an empty folder could not hold.
  for (const Case c : {Case{"game.bin", false}, Case{"inside.bin", true}}) {
    SCOPED_TRACE(c.bin);
    const QString cue = folder + "/" + c.bin + ".cue";
    writeFile(cue, QByteArray("FILE \"") + c.bin + "\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    const QString error = burn(ProjectType::BinCue, "E", cue);
    if (!c.burns) {
      EXPECT_TRUE(error.contains(c.bin)) << error.toStdString();
      // Hidden entries are listed too, so a leftover temporary file would also fail this.
      EXPECT_EQ(QDir(pair).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
          << "nothing is written";
      continue;
    }
    ASSERT_EQ(error, "");
    EXPECT_EQ(readFile(pair + "/disc.bin"), music);
  }
}

TEST_F(FoxBackEnd, AnIsoFileIsWrittenByteForByteAndALargerOneIsRefused) {
  const QString iso = dir_->filePath("data.iso");
  ASSERT_EQ(burn(ProjectType::IsoImage, "D", iso), "");
  const QByteArray image = readFile(iso);
  EXPECT_EQ(readFile(cdr(), image.size()), image);

  // The same onto the audio recorder: a data track of its own.
  ASSERT_EQ(burn(ProjectType::IsoImage, "E", iso), "");
  EXPECT_EQ(readFile(media.filePath("audio/disc.bin")), image);
  EXPECT_TRUE(readFile(media.filePath("audio/disc.cue")).contains("TRACK 01 MODE1/2048"));

  // Replaces the whole drive list, so D now means a blank disc of 50 blocks. At 2048 bytes each
  // that is 102,400 bytes, while the noise file inside the image alone takes 300,000.
  testDrives.use(QString("stdio:%1/small.iso,media=cd-r,blocks=50").arg(media.path()));
  QFile(media.filePath("small.iso")).open(QIODevice::WriteOnly);
  EXPECT_TRUE(burn(ProjectType::IsoImage, "D", iso).contains("the disc holds 50"));
  EXPECT_EQ(QFileInfo(media.filePath("small.iso")).size(), 0);
}

TEST_F(FoxBackEnd, AVideoTsFolderIsLaidOutAsADvdVideoDisc) {
  // The folder above VIDEO_TS, as the "UDF/ISO VideoDVD" type hands it over.
  ASSERT_EQ(burn(ProjectType::UdfIsoVideoDvd, "D", dir_->filePath("MOVIE"), true, 0), "");
  QString out;
  // Three readers look at one image: lsdvd for the DVD-Video titles, udfinfo for the UDF file
  // system and isoinfo for the ISO 9660 one.
  ASSERT_EQ(run("lsdvd", {cdr()}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("Title: 01")) << out.toStdString();
  ASSERT_EQ(run("udfinfo", {cdr()}, &out), 0) << out.toStdString();
  ASSERT_EQ(run("isoinfo", {"-l", "-i", cdr()}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("VIDEO_TS.IFO")) << out.toStdString();

  // The VIDEO_TS folder itself, and a folder that holds no VIDEO_TS.IFO.
  EXPECT_TRUE(burn(ProjectType::UdfVideoDvd, "D", dir_->filePath("MOVIE/VIDEO_TS"), true, 2).contains("not blank"));
  // D was burned above, so the call before this is refused for its disc. E is still blank, which
  // leaves the folder as the reason here.
  EXPECT_TRUE(burn(ProjectType::UdfVideoDvd, "E", dir_->filePath("tree"), true, 0).contains("VIDEO_TS"));
  EXPECT_FALSE(core::audioRecorderHoldsDisc(media.filePath("audio")));
}

}  // namespace
