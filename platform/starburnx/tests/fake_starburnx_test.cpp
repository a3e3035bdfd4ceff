/*
 * Exercises burning, grabbing and drive listing against a scripted set of drives, with real files
 * in a temporary directory. The tests obtain their objects through the public create functions, so
 * the fake kit has to be installed before those calls. A job is then set up with a drive and a
 * path and run by Burn or Grab, which raises its events before it returns. Results are read back
 * from three places: the drive setups held by the kit, the kit's call log and the files on disk.
 */
#include "vantiro/starburnx/fake_starburnx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace vantiro::starburnx;

namespace {

// The StarBurnError a call throws; number 0 when it throws none.
template <typename F>
StarBurnError errorOf(F&& call) {
  try {
    call();
  } catch (const StarBurnError& error) {
    // Exceptions of other types are not caught here and escape to the test.
    return error;
  }
  return StarBurnError(0, {});
}

// Makes each 2048-byte block differ from its neighbours, so a misplaced block shows up in a
// comparison. The i * 7 part alone would repeat per block, because 7 * 2048 is a multiple of 256;
// adding i / 2048 shifts it by the block number. Block 0 starts with 0, block 1 with 1 and block
// 17 with 17.
QByteArray pattern(qint64 size) {
  QByteArray bytes(size, '\0');
  for (qint64 i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 2048) & 0xff);
  return bytes;
}

// A file that cannot be opened reads as empty, so a comparison proves something only when the
// expected bytes are not empty.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes = "x") {
  QFile file(path);
  // A fatal assertion returns from this helper only; the calling test carries on after the
  // failure.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Installs the kit with D, E and F at indexes 0, 1 and 2: a drive that cannot write, a DVD writer,
// and a drive that is not ready. The tests address drives by these positions, so a new drive
// belongs at the end. Objects a test creates locally are destroyed before the kit, which is a
// fixture member.
class FakeKit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    fake->addDrive({.letter = "D", .vendor = "PIONEER", .product = "DVD-ROM", .writeSupportMask = 0});
    fake->addDrive({.letter = "E", .vendor = "LITE-ON", .product = "DVDRW SHW-160", .writeSupportMask = 0x0C00FE00});
    fake->addDrive({.letter = "F", .status = 1});
    videoTs = dir.filePath("DVD/Video_Ts");
    QDir().mkpath(videoTs);
    writeFile(videoTs + "/VIDEO_TS.IFO");
  }
  // Relies on E being second in the list. Each call also adds a "Drives" entry to the kit's log,
  // which matters to tests that look up log entries by position.
  StarBurnDriveRef driveE(StarBurnXEngine& engine) { return engine.Drives().Item(1); }

  ScopedFakeStarBurnX fake;
  QTemporaryDir dir;
  QString videoTs;
};

}  // namespace

// Uses no fixture, so no kit is installed here and create has to fall back to the objects without
// drives.
TEST(StarBurnXDefault, WithoutAFactoryThereAreNoDrivesAndEveryJobFails) {
  std::unique_ptr<StarBurnXEngine> engine(StarBurnXEngine::create());
  EXPECT_EQ(engine->Drives().Count(), 0);
  std::unique_ptr<StarBurnDvdVideoBurner> burner(StarBurnDvdVideoBurner::create());
  EXPECT_EQ(errorOf([&] { burner->Burn(false, "L", "n", "n"); }).number(), ErrorNumber::NoDrive);
  EXPECT_EQ(burner->LastError(), ErrorNumber::NoDrive);
  std::unique_ptr<StarBurnDataGrabber> grabber(StarBurnDataGrabber::create());
  EXPECT_EQ(errorOf([&] { grabber->Grab(1, "/nonexistent/x.iso"); }).number(), ErrorNumber::NoDrive);
  EXPECT_EQ(speedOf(2770).Factor, 2.0);
}

TEST_F(FakeKit, TheFactoryHandsOutTheFakeUntilTheScopeEnds) {
  QObject owner;
  auto* engine = StarBurnXEngine::create(&owner);
  auto* burner = StarBurnDvdVideoBurner::create(&owner);
  auto* grabber = StarBurnDataGrabber::create(&owner);
  EXPECT_EQ(fake->engines(), QList<StarBurnXEngine*>{engine});
  EXPECT_EQ(fake->burners(), QList<StarBurnDvdVideoBurner*>{burner});
  EXPECT_EQ(fake->grabbers(), QList<StarBurnDataGrabber*>{grabber});
  EXPECT_EQ(engine->parent(), &owner);
  EXPECT_EQ(engine->Drives().Count(), 3);
  // Deleting a child directly is fine: QObject detaches it from its parent, so owner does not
  // delete it again.
  delete burner;
  EXPECT_TRUE(fake->burners().isEmpty());
}

TEST_F(FakeKit, DrivesListInOrderWithInfoReadAfreshAndRefreshShowingChanges) {
  std::unique_ptr<StarBurnXEngine> engine(StarBurnXEngine::create());
  StarBurnDriveList drives = engine->Drives();
  ASSERT_EQ(drives.Count(), 3);
  QStringList letters;
  for (const StarBurnDriveRef& drive : drives) letters << drive->Info().Letter;
  EXPECT_EQ(letters, QStringList({"D", "E", "F"}));
  // With three drives the valid indexes are 0 to 2; one past the end and a negative index both
  // throw.
  EXPECT_EQ(errorOf([&] { drives.Item(3); }).number(), ErrorNumber::NoDrive);
  EXPECT_EQ(errorOf([&] { drives.Item(-1); }).number(), ErrorNumber::NoDrive);

  const StarBurnDriveInfo e = drives.Item(1)->Info();
  EXPECT_EQ(e.Vendor, "LITE-ON");
  EXPECT_EQ(e.Product, "DVDRW SHW-160");
  // Comparing with the whole mask demands that all recordable DVD bits are set, not just one of
  // them.
  EXPECT_EQ(e.WriteSupportMask & DiscType::RecordableDvd, DiscType::RecordableDvd);
  EXPECT_EQ(drives.Item(0)->Info().WriteSupportMask & DiscType::RecordableDvd, 0u);
  ASSERT_EQ(e.WriteSpeeds.Count(), 3);
  EXPECT_EQ(e.WriteSpeeds.Item(2).KBPerSecond, 11080);
  // 11080 is four times 2770, the speed that speedOf rates at 2.0, hence 8.0.
  EXPECT_DOUBLE_EQ(e.WriteSpeeds.Item(2).Factor, 8.0);
  EXPECT_EQ(drives.Item(1)->Status(), 0);
  EXPECT_NE(drives.Item(2)->Status(), 0);
  EXPECT_EQ(drives.Item(2)->Disc().DiscTypeMask, 0u);

  // The disc is read afresh; the drive list only changes at RefreshDrives.
  fake->drive("E")->hasData = true;
  fake->drive("E")->currentWriteSpeed = 5540;
  EXPECT_TRUE(drives.Item(1)->Disc().HasData);
  EXPECT_EQ(drives.Item(1)->Info().CurrentWriteSpeed, 5540);
  // One drive goes and one comes, so the count would be 3 either way; the letter at index 0 is
  // what shows that the list is still the old one.
  fake->removeDrive("D");
  fake->addDrive({.letter = "G"});
  EXPECT_EQ(engine->Drives().Count(), 3);
  EXPECT_EQ(engine->Drives().Item(0)->Info().Letter, "D");
  engine->RefreshDrives();
  letters.clear();
  for (const StarBurnDriveRef& drive : engine->Drives()) letters << drive->Info().Letter;
  EXPECT_EQ(letters, QStringList({"E", "F", "G"}));
  // A drive object of a drive that is gone is not ready.
  EXPECT_NE(drives.Item(0)->Status(), 0);

  engine->Shutdown();
  EXPECT_EQ(engine->Drives().Count(), 0);
  // Three "Drives" entries precede the refresh: the list taken at the start and the two reads
  // after the removal. Item, Info, Status and Disc leave no entry.
  EXPECT_EQ(fake->callNames(), QStringList({"Drives", "Drives", "Drives", "RefreshDrives", "Drives", "Shutdown", "Drives"}));
}

TEST_F(FakeKit, ABurnRaisesItsEventsInsideTheCallAndClosesTheDisc) {
  std::unique_ptr<StarBurnXEngine> engine(StarBurnXEngine::create());
  std::unique_ptr<StarBurnDvdVideoBurner> burner(StarBurnDvdVideoBurner::create());
  // Buffer and progress values are raised in turn until one list runs out, then the rest of the
  // other follows. Two buffer values and three progress values therefore end with two progress
  // events in a row, and the remaining count falls 2, 1, 0.
  fake->setBurnScript({.buffer = {100, 80}, .progress = {0, 40, 100}});
  QStringList events;
  QObject::connect(burner.get(), &StarBurnDvdVideoBurner::OnBuffer, [&](int percent) {
    // An event raised while no burn is running gets the suffix " outside", which makes the
    // comparison of the event list fail.
    events << QString("buffer %1%2").arg(percent).arg(fake->isBurning() ? "" : " outside");
  });
  QObject::connect(burner.get(), &StarBurnDvdVideoBurner::OnProgress, [&](int percent, int remaining) {
    events << QString("progress %1 %2%3").arg(percent).arg(remaining).arg(fake->isBurning() ? "" : " outside");
  });
  burner->setDrive(driveE(*engine));
  burner->setVideoTsFolder(videoTs);
  burner->setVideoSettingA(true);
  burner->setDoubleLayerCompatible(false);
  burner->setWriteSpeed(5540);
  burner->setBurnSessionFlag(true);
  EXPECT_FALSE(driveE(*engine)->Disc().HasData);
  burner->Burn(false, "MY_MOVIE", "Vantiro DVD Burner", "Vantiro DVD Burner");
  EXPECT_EQ(events, QStringList({"buffer 100", "progress 0 2", "buffer 80", "progress 40 1", "progress 100 0"}));
  EXPECT_EQ(burner->LastError(), 0);
  EXPECT_TRUE(driveE(*engine)->Disc().HasData);
  // The entry is searched by name because driveE has logged another "Drives" since the burn. It
  // records the settings made beforehand, such as speed 5540 and the three flags, along with the
  // arguments.
  EXPECT_EQ(fake->callText(fake->callNames().indexOf("Burn")),
            "Burn(E, " + videoTs + ", false, MY_MOVIE, Vantiro DVD Burner, Vantiro DVD Burner, 5540, true, false, true)");

  // The closed disc refuses the next burn with 647; no speed chosen reads as empty.
  burner->setWriteSpeed(std::nullopt);
  EXPECT_EQ(errorOf([&] { burner->Burn(false, "L", "a", "b"); }).number(), ErrorNumber::DiscFinalized);
  EXPECT_EQ(burner->LastError(), ErrorNumber::DiscFinalized);
  // A refused burn is logged too, and nothing was logged after it, so it is the last entry.
  EXPECT_EQ(fake->callText(fake->calls().size() - 1), "Burn(E, " + videoTs + ", false, L, a, b, , true, false, true)");
}

TEST(FakeKitBurn, RefusedBurnsCarryTheirNumberAndLeaveTheDiscAlone) {
  // Each case gets a fresh kit holding one blank DVD-R in E and a good folder.
  struct Setting {
    FakeStarBurnX& kit;
    StarBurnDvdVideoBurner& burner;
    QString videoTs;
  };
  // One way for a burn to be refused: arrange spoils an otherwise good setup, and number is the
  // error expected from Burn and LastError().
  struct Case {
    const char* name;
    std::function<void(Setting&)> arrange;
    int number;
  };
  const Case cases[] = {
      {"no drive", [](Setting& s) { s.burner.setDrive(nullptr); }, ErrorNumber::NoDrive},
      {"no disc", [](Setting& s) { s.kit.drive("E")->status = 1; }, ErrorNumber::NotReady},
      {"no VIDEO_TS.IFO", [](Setting& s) { QFile::remove(s.videoTs + "/VIDEO_TS.IFO"); }, ErrorNumber::InvalidVideoTs},
      {"missing folder", [](Setting& s) { s.burner.setVideoTsFolder(s.videoTs + "/none"); }, ErrorNumber::InvalidVideoTs},
      {"finalized", [](Setting& s) { s.kit.drive("E")->closed = true; }, ErrorNumber::DiscFinalized},
      {"used disc", [](Setting& s) { s.kit.drive("E")->hasData = true; }, ErrorNumber::NotWritable},
      {"CD in the drive", [](Setting& s) { s.kit.drive("E")->discTypeMask = DiscType::CdR; }, ErrorNumber::NotWritable},
      {"too small", [](Setting& s) { s.kit.setBurnImageBytes(s.kit.drive("E")->capacityBytes + 1); },
       ErrorNumber::TooSmall},
      {"scripted failure",
       [](Setting& s) {
         // Here the checks before writing have nothing to object to; the error comes from the
         // script, and the disc must still stay as it was.
         s.kit.setBurnScript({.errorNumber = ErrorNumber::WriteFailed, .errorDescription = "Write error at block 9."});
       },
       ErrorNumber::WriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared first in the pass so that it outlives the engine and burner made from it.
    ScopedFakeStarBurnX fake;
    fake->addDrive({.letter = "E"});
    QTemporaryDir dir;
    const QString videoTs = dir.filePath("VIDEO_TS");
    QDir().mkpath(videoTs);
    writeFile(videoTs + "/VIDEO_TS.IFO");
    std::unique_ptr<StarBurnXEngine> engine(StarBurnXEngine::create());
    std::unique_ptr<StarBurnDvdVideoBurner> burner(StarBurnDvdVideoBurner::create());
    burner->setDrive(engine->Drives().Item(0));
    burner->setVideoTsFolder(videoTs);
    Setting setting{fake.kit(), *burner, videoTs};
    // Runs after the drive and folder are set, because some cases replace them.
    c.arrange(setting);
    // A copy taken after arrange, since some cases start with a closed or used disc. Comparing
    // with fixed values would fail for those.
    const FakeStarBurnDriveSetup before = *fake->drive("E");
    const StarBurnError error = errorOf([&] { burner->Burn(false, "L", "n", "n"); });
    EXPECT_EQ(error.number(), c.number);
    EXPECT_FALSE(error.description().isEmpty());
    EXPECT_EQ(burner->LastError(), c.number);
    EXPECT_EQ(fake->drive("E")->closed, before.closed);
    EXPECT_EQ(fake->drive("E")->hasData, before.hasData);
  }
}

TEST_F(FakeKit, AnyLetterCaseOfTheFolderIndexIsAccepted) {
  // The folder is not called VIDEO_TS either, so the burn depends on the index file and not on the
  // folder's name.
  const QString lower = dir.filePath("lower");
  QDir().mkpath(lower);
  writeFile(lower + "/video_ts.ifo");
  std::unique_ptr<StarBurnXEngine> engine(StarBurnXEngine::create());
  std::unique_ptr<StarBurnDvdVideoBurner> burner(StarBurnDvdVideoBurner::create());
  burner->setDrive(driveE(*engine));
  burner->setVideoTsFolder(lower);
  burner->Burn(false, "L", "n", "n");
  EXPECT_TRUE(fake->drive("E")->closed);
}

TEST_F(FakeKit, TestWritesFollowTheDiscAndTheAnswerToTheQuestion) {
  // What one test write should lead to: asked tells whether OnTestWriteDisabled is raised, written
  // whether the disc ends up closed and holding data.
  struct Case {
    const char* name;
    bool supported;
    bool cancel;
    int number;
    bool asked;
    bool written;
  };
  const Case cases[] = {
      {"supported: simulated, disc unchanged", true, false, 0, false, false},
      {"unsupported, answered cancel", false, true, ErrorNumber::Cancelled, true, false},
      {"unsupported, answered go on: written for real", false, false, 0, true, true},
  };
  // The passes share the fixture's kit, so E is replaced as a whole each time; otherwise a disc
  // written in one pass would be refused in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *fake->drive("E") = {.letter = "E", .testWriteSupported = c.supported};
    std::unique_ptr<StarBurnXEngine> engine(StarBurnXEngine::create());
    std::unique_ptr<StarBurnDvdVideoBurner> burner(StarBurnDvdVideoBurner::create());
    int asked = 0;
    int progress = 0;
    // The answer travels back through the reference, so the handler must run before the signal
    // returns. A lambda connected without a context object is called directly, which ensures that.
    QObject::connect(burner.get(), &StarBurnDvdVideoBurner::OnTestWriteDisabled, [&](bool& cancelBurning) {
      ++asked;
      cancelBurning = c.cancel;
    });
    QObject::connect(burner.get(), &StarBurnDvdVideoBurner::OnProgress, [&](int, int) { ++progress; });
    EXPECT_EQ(driveE(*engine)->Info().TestWriteSupported, c.supported);
    burner->setDrive(driveE(*engine));
    burner->setVideoTsFolder(videoTs);
    const StarBurnError error = errorOf([&] { burner->Burn(true, "L", "n", "n"); });
    EXPECT_EQ(error.number(), c.number);
    if (c.number == ErrorNumber::Cancelled) {
      EXPECT_EQ(error.description(), kCancelledText);
      // Cancelling takes effect before any progress is raised, whereas a simulated burn does
      // report progress.
      EXPECT_EQ(progress, 0);
    } else {
      EXPECT_GT(progress, 0);
    }
    EXPECT_EQ(asked, c.asked ? 1 : 0);
    EXPECT_EQ(fake->drive("E")->closed, c.written);
    EXPECT_EQ(fake->drive("E")->hasData, c.written);
  }
}

TEST_F(FakeKit, AGrabCopiesTheDiscIntoThePathWithRisingProgress) {
  // That is 169984 bytes, or 83 blocks. The size is not a multiple of 32 KB, so the grab also has
  // to copy a shorter last piece.
  const QByteArray disc = pattern(5 * 32 * 1024 + 2048 * 3);
  fake->loadDataDisc("D", disc);
  std::unique_ptr<StarBurnXEngine> engine(StarBurnXEngine::create());
  std::unique_ptr<StarBurnDataGrabber> grabber(StarBurnDataGrabber::create());
  QList<int> percents;
  QObject::connect(grabber.get(), &StarBurnDataGrabber::OnProgress, [&](int percent, int) {
    EXPECT_TRUE(fake->isGrabbing());
    percents << percent;
  });
  const StarBurnDriveRef d = engine->Drives().Item(0);
  EXPECT_TRUE(d->Disc().HasData);
  grabber->setDrive(d);
  grabber->setIgnoreBadBlocks(true);
  const QString image = dir.filePath("MyIso.iso.part");
  grabber->Grab(1, image);
  EXPECT_FALSE(fake->isGrabbing());
  EXPECT_EQ(readFile(image), disc);
  ASSERT_FALSE(percents.isEmpty());
  // Equal neighbours pass this check, so a percentage may repeat but not fall.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.last(), 100);
  EXPECT_EQ(fake->callText(fake->callNames().indexOf("Grab")), "Grab(D, 1, " + image + ", true)");
}

// A failed grab does not delete what it has written; the caller finds the bytes copied so far and
// has to clean up. If the drive has no disc or no data, the failure comes before a file is made.
TEST_F(FakeKit, GrabFailuresLeaveThePartialFileToTheCaller) {
  const QByteArray disc = pattern(4 * 32 * 1024);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool ignoreBadBlocks;
    int number;
    qint64 fileSize;  // -1: no file made
  };
  // The limit of 40000 bytes falls inside a block and is still met exactly. Bad block 20 starts at
  // byte 40960, inside the second 32 KB piece, and that whole piece is left out, so the file stops
  // at 32768 bytes.
  const Case cases[] = {
      {"fails after 40000 bytes", [&] { fake->setGrabFailAfterBytes(40000); }, true, ErrorNumber::ReadFailed, 40000},
      {"bad block, not ignored", [&] { fake->drive("D")->badBlocks = {20}; }, false, ErrorNumber::ReadFailed, 32 * 1024},
      {"no data on the disc", [&] { fake->drive("D")->hasData = false; }, true, ErrorNumber::NoData, -1},
      {"no disc", [&] { fake->drive("D")->status = 1; }, true, ErrorNumber::NotReady, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous pass did to the shared kit; -1 turns the byte limit off.
    fake->loadDataDisc("D", disc);
    fake->drive("D")->badBlocks = {};
    fake->setGrabFailAfterBytes(-1);
    c.arrange();
    std::unique_ptr<StarBurnXEngine> engine(StarBurnXEngine::create());
    std::unique_ptr<StarBurnDataGrabber> grabber(StarBurnDataGrabber::create());
    grabber->setDrive(engine->Drives().Item(0));
    grabber->setIgnoreBadBlocks(c.ignoreBadBlocks);
    // Number and first letter together give each case its own file. Both read failures share a
    // number but differ in "f" and "b"; the last two share "n" but differ in number. A leftover
    // file would break the check that none was made.
    const QString image = dir.filePath(QString("grab-%1.part").arg(c.number) + c.name[0]);
    EXPECT_EQ(errorOf([&] { grabber->Grab(1, image); }).number(), c.number);
    EXPECT_FALSE(fake->isGrabbing());
    if (c.fileSize < 0) {
      EXPECT_FALSE(QFile::exists(image));
    } else {
      EXPECT_EQ(QFileInfo(image).size(), c.fileSize);
      EXPECT_EQ(readFile(image), disc.left(c.fileSize));
    }
  }
}

TEST_F(FakeKit, IgnoredBadBlocksBecomeZeros) {
  QByteArray disc = pattern(3 * 32 * 1024);
  fake->loadDataDisc("D", disc);
  // The disc has 48 blocks, so these are the first, one in the middle and the last.
  fake->drive("D")->badBlocks = {0, 17, 47};
  std::unique_ptr<StarBurnXEngine> engine(StarBurnXEngine::create());
  std::unique_ptr<StarBurnDataGrabber> grabber(StarBurnDataGrabber::create());
  grabber->setDrive(engine->Drives().Item(0));
  grabber->setIgnoreBadBlocks(true);
  const QString image = dir.filePath("bad.iso");
  grabber->Grab(1, image);
  // The expected bytes are changed only after the grab, so the kit was loaded with the full
  // pattern. Just the 2048 bytes of each bad block turn to zeros, not the 32 KB piece around it.
  for (qint64 block : {0, 17, 47}) disc.replace(block * 2048, 2048, QByteArray(2048, '\0'));
  EXPECT_EQ(readFile(image), disc);
}

TEST_F(FakeKit, EjectOpensTheTray) {
  std::unique_ptr<StarBurnXEngine> engine(StarBurnXEngine::create());
  // The same reference is used before and after Eject, so the check shows that Status() reads the
  // drive's present state.
  const StarBurnDriveRef e = driveE(*engine);
  e->Eject();
  EXPECT_EQ(e->Status(), kFakeTrayOpen);
  EXPECT_EQ(fake->callText(fake->calls().size() - 1), "Eject(E)");
}
