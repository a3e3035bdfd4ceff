// stdio: drives with a simulated medium, written and read through libburn.
#include "burndrive_test_support.h"
#include "vantiro/burndrive/burn_drive.h"

#include <QFile>
#include <QFileInfo>
#include <condition_variable>
#include <mutex>

namespace vantiro::burndrive {
namespace {

using testing::PatternSource;
using testing::virtualDrive;

// A file that cannot be opened gives the same empty array as an empty file, so the comparisons
// below cannot tell the two apart.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The constructor with a length copies the bytes, zeros included, so the result does not depend on
// the vector afterwards.
QByteArray asBytes(const std::vector<std::byte>& data) {
  return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

// An ASSERT would need a void function, so a failed open is only recorded here and null goes back
// to the caller. The drive's message lands in the test log.
std::unique_ptr<BurnDrive> openDrive(const core::OpticalDrive& entry) {
  BurnFailure failure;
  auto drive = BurnDrive::open(entry, &failure);
  EXPECT_NE(drive, nullptr) << failure.message.toStdString();
  return drive;
}

TEST(SimulatedMedium, ReportsTheMediumTheRegistryNames) {
  QTemporaryDir dir;
  struct Case {
    const char* entry;
    int profile;
    DiscState state;
    std::int64_t capacity;
    QList<int> speeds;
    bool testWrite;
    bool writer;
    bool writable;
  };
  // The entry's speeds 1411/7056/4234 must come back sorted, fastest first. `writer` is about the
  // drive and `writable` about the medium: the last row has a drive that cannot write holding a
  // blank DVD+R that still counts as writable.
  const Case cases[] = {
      {"stdio:%1,media=cd-r", Profile::CdR, DiscState::Blank, 359849, {}, true, true, true},
      {"stdio:%1,media=cd-rw,speeds=1411/7056/4234", Profile::CdRw, DiscState::Blank, 359849, {7056, 4234, 1411},
       true, true, true},
      {"stdio:%1,media=dvd+rw,blocks=5000", Profile::DvdPlusRw, DiscState::Blank, 5000, {}, false, true, true},
      {"stdio:%1,media=dvd-r,state=closed", Profile::DvdR, DiscState::Closed, 2298496, {}, true, true, false},
      {"stdio:%1,media=bd-re,testwrite=yes", Profile::BdRe, DiscState::Blank, 12219392, {}, true, true, true},
      {"stdio:%1,media=dvd-rom", Profile::DvdRom, DiscState::Closed, 2295104, {}, false, true, false},
      {"stdio:%1,media=none", Profile::None, DiscState::None, 0, {}, false, true, false},
      {"stdio:%1,media=dvd+r,writer=no", Profile::DvdPlusR, DiscState::Blank, 2295104, {}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    auto drive = openDrive(virtualDrive(c.entry, dir.filePath("disc.iso")));
    ASSERT_NE(drive, nullptr);
    const MediumInfo medium = drive->medium();
    EXPECT_EQ(medium.profile, c.profile);
    EXPECT_EQ(medium.state, c.state);
    EXPECT_EQ(medium.capacityBlocks, c.capacity);
    EXPECT_EQ(medium.writeSpeeds, c.speeds);
    EXPECT_EQ(medium.testWriteSupported, c.testWrite);
    EXPECT_EQ(medium.isWritable(), c.writable);
    // Capacity is reported whether or not the medium can take data, but free space only when it
    // can: the closed DVD-R has a capacity of 2298496 blocks and 0 free.
    EXPECT_EQ(medium.freeBlocks, c.writable ? c.capacity : 0);
    EXPECT_EQ(drive->capabilities().isWriter, c.writer);
    EXPECT_FALSE(drive->capabilities().writesCdAudio);
  }
}

// Each drive object is destroyed before the next one opens the same entry, so the state seen
// afterwards must have been kept outside the object. The medium goes from blank to appendable to
// closed, and the file's bytes are checked at each stage.
TEST(SimulatedMedium, SessionsFollowOneAnotherAndTheRecordKeepsTheState) {
  QTemporaryDir dir;
  const QString path = dir.filePath("disc.iso");
  const auto entry = virtualDrive("stdio:%1,media=cd-r,blocks=400", path);
  PatternSource first(70, 'a');
  PatternSource second(40, 'b');
  {
    // The default options leave the disc open, which the second session depends on.
    auto drive = openDrive(entry);
    ASSERT_TRUE(drive->write({{&first}}, {}, {}, nullptr));
  }
  EXPECT_EQ(fileBytes(path), asBytes(first.bytes()));  // exactly the blocks written
  {
    // A new grab (as another engine would) sees the appendable medium.
    auto drive = openDrive(entry);
    const MediumInfo medium = drive->medium();
    EXPECT_EQ(medium.state, DiscState::Appendable);
    // The first session has 70 blocks, yet the next one starts at 96, a multiple of 32. That
    // leaves 400 - 96 = 304 free blocks, so the gap counts as used.
    EXPECT_EQ(medium.nextWritableBlock, 96);
    EXPECT_EQ(medium.freeBlocks, 400 - 96);
    WriteOptions close;
    close.close = true;
    close.mode = WriteOptions::Mode::SessionAtOnce;
    ASSERT_TRUE(drive->write({{&second}}, close, {}, nullptr));
  }
  const QByteArray written = fileBytes(path);
  // The second session lies at its own start block in the file, not straight after the first: 96 +
  // 40 = 136 blocks, or 278528 bytes. The 26 blocks between the sessions count in the size, but
  // their content is not compared.
  ASSERT_EQ(written.size(), (96 + 40) * 2048);
  EXPECT_EQ(written.mid(96 * 2048), asBytes(second.bytes()));
  EXPECT_EQ(written.left(70 * 2048), asBytes(first.bytes()));

  auto drive = openDrive(entry);
  EXPECT_EQ(drive->medium().state, DiscState::Closed);
  EXPECT_EQ(drive->medium().freeBlocks, 0);
  BurnFailure failure;
  // A closed disc refuses the write as a matter of settings, and the comparison with `written`
  // shows that the refused attempt left both sessions untouched.
  EXPECT_FALSE(drive->write({{&second}}, {}, {}, &failure));
  EXPECT_EQ(failure.kind, BurnFailure::Kind::Settings);
  EXPECT_EQ(fileBytes(path), written);

  // Naming another medium in the registry is another disc: the record of the
  // old one does not apply.
  auto other = openDrive(virtualDrive("stdio:%1,media=dvd+rw", path));
  EXPECT_EQ(other->medium().state, DiscState::Blank);
}

// Sessions larger than what the writer keeps to itself are handed on to the
// disk while they are written: what the file holds at the end is still
// every block, the first session's and the appended one's at its start.
TEST(SimulatedMedium, LargeSessionsArriveWholeWhileTheFileIsHandedOnToTheDisk) {
  // At 2048 bytes a block the sessions are 24576000 and 18432000 bytes. Different seeds keep the
  // two patterns apart, so a session that landed at the wrong place would show up in the
  // comparisons.
  QTemporaryDir dir;
  const QString path = dir.filePath("disc.iso");
  const auto entry = virtualDrive("stdio:%1,media=cd-r,blocks=40000", path);
  PatternSource first(12000, 'k');  // 24 MB
  PatternSource second(9000, 'm');
  std::int64_t secondStart = 0;
  {
    auto drive = openDrive(entry);
    ASSERT_TRUE(drive->write({{&first}}, {}, {}, nullptr));
    ASSERT_EQ(fileBytes(path), asBytes(first.bytes()));
    // The start is asked of the same drive object after its write, so its medium information has
    // to be up to date without a new open. The test only demands that it is not inside the first
    // session and uses the reported value for the offsets below.
    secondStart = drive->medium().nextWritableBlock;
    ASSERT_GE(secondStart, 12000);
    ASSERT_TRUE(drive->write({{&second}}, {}, {}, nullptr));
  }
  const QByteArray written = fileBytes(path);
  ASSERT_EQ(written.size(), (secondStart + 9000) * 2048);
  EXPECT_EQ(written.left(12000 * 2048), asBytes(first.bytes()));
  EXPECT_EQ(written.mid(secondStart * 2048), asBytes(second.bytes()));
}

// The same close option that turns the CD-R above into a closed disc leaves a DVD+RW appendable,
// because its blocks can be written again.
TEST(SimulatedMedium, OverwritableMediaStayAppendableWhenClosed) {
  QTemporaryDir dir;
  const auto entry = virtualDrive("stdio:%1,media=dvd+rw", dir.filePath("disc.iso"));
  PatternSource data(20, 'c');
  WriteOptions close;
  close.close = true;
  auto drive = openDrive(entry);
  ASSERT_TRUE(drive->write({{&data}}, close, {}, nullptr));
  EXPECT_EQ(drive->medium().state, DiscState::Appendable);
}

// Every case must fail before anything is touched: the file keeps its 32 seeded blocks and no
// medium record appears beside it.
TEST(SimulatedMedium, RefusalsChangeNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("disc.iso");
  struct Case {
    const char* entry;
    std::int64_t blocks;
    bool simulate;
    BurnFailure::Kind kind;
  };
  // The first row asks for 101 blocks on a medium of 100, which is too many however much the
  // seeded data already takes. The other rows ask for only 10, so size cannot be the reason they
  // are refused.
  const Case cases[] = {
      {"stdio:%1,media=cd-r,blocks=100,state=appendable", 101, false, BurnFailure::Kind::Settings},  // too large
      {"stdio:%1,media=dvd+rw,state=appendable", 10, true, BurnFailure::Kind::Settings},  // no test write on DVD+RW
      {"stdio:%1,media=cd-r,writer=no,state=appendable", 10, false, BurnFailure::Kind::Settings},
      {"stdio:%1,media=cd-rom,state=appendable", 10, false, BurnFailure::Kind::Settings},
      {"stdio:%1,media=none", 10, false, BurnFailure::Kind::Settings},
  };
  QFile::remove(path);
  QFile seed(path);
  ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
  seed.write(QByteArray(32 * 2048, 'x'));
  // Closing flushes the seed to the file, so the drives and fileBytes, which open it on their own,
  // see all 32 blocks.
  seed.close();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    auto drive = openDrive(virtualDrive(c.entry, path));
    PatternSource data(c.blocks, 'd');
    WriteOptions options;
    options.simulate = c.simulate;
    BurnFailure failure;
    EXPECT_FALSE(drive->write({{&data}}, options, {}, &failure));
    EXPECT_EQ(failure.kind, c.kind);
    EXPECT_FALSE(failure.message.isEmpty());
    EXPECT_EQ(fileBytes(path), QByteArray(32 * 2048, 'x'));
  }
  // Checked once after the loop, this covers all the cases, as they share one path and nothing
  // removes a record in between.
  EXPECT_FALSE(QFileInfo::exists(simulatedMediumRecordPath(path)));
}

// The medium must be one that supports test writes, which the DVD-R here does. A real session
// comes first, so that there is both content and a write position that a simulated write could
// disturb.
TEST(SimulatedMedium, ATestWriteLeavesTheFileAndStateAsTheyWere) {
  QTemporaryDir dir;
  const QString path = dir.filePath("disc.iso");
  const auto entry = virtualDrive("stdio:%1,media=dvd-r", path);
  PatternSource first(10, 'e');
  auto drive = openDrive(entry);
  ASSERT_TRUE(drive->write({{&first}}, {}, {}, nullptr));
  const QByteArray before = fileBytes(path);
  PatternSource second(50, 'f');
  WriteOptions test;
  test.simulate = true;
  int reports = 0;
  // The callback answers true at each report, which lets the write go on; false would ask for a
  // cancel.
  EXPECT_TRUE(drive->write({{&second}}, test, [&](const OperationStatus&) { return ++reports > 0; }, nullptr));
  EXPECT_EQ(fileBytes(path), before);
  // The real session of 10 blocks puts the next start at 32. Had the 50 simulated blocks counted,
  // it would have moved on.
  EXPECT_EQ(drive->medium().nextWritableBlock, 32);
}

// A source whose reads reaching block `holdFrom` wait until it is released:
// the write cannot get past that block before the test lets it.
class HeldSource : public PatternSource {
 public:
  // With the default of 0 the very first read waits, since any read of at least one block ends
  // beyond block 0.
  HeldSource(std::int64_t blocks, char seed, std::int64_t holdFrom = 0) : PatternSource(blocks, seed), holdFrom_(holdFrom) {}
  bool read(std::int64_t index, std::int32_t count, std::byte* out) override {
    // The end of the read decides, not its start. With `holdFrom` 2048, a read of 1024 blocks at
    // 1024 ends exactly at 2048 and passes, while the next one, at 2048, waits.
    if (index + count > holdFrom_) {
      std::unique_lock lock(mutex_);
      // The predicate lets a read that comes after the release pass at once. There is no timeout,
      // so a test using this source must make sure that something releases it.
      changed_.wait(lock, [this] { return released_; });
    }
    return PatternSource::read(index, count, out);
  }
  // The flag is never reset: releasing twice is harmless, and later reads no longer wait. It is
  // set under the mutex so that a reader about to sleep cannot miss the change.
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::int64_t holdFrom_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
};

// Releases a held source once the drive has acted on the caller's answer: as
// soon as a cancel reaches the drive, or at the first status after an answer
// that was not passed on (all data written). `then` scripts the statuses.
void releaseOnceAnswered(BurnDrive& drive, HeldSource& source, const bool& answered, StatusSeam then = {}) {
  // The seams keep references to `source` and `answered`, so both must stay alive while the drive
  // can call them; `then` is copied. It gets the status by reference and may overwrite it.
  drive.setStatusSeam([&source, &answered, then](OperationStatus& status) {
    if (answered) source.release();
    if (then) then(status);
  });
  drive.setCancelSeam([&source] { source.release(); });
}

TEST(SimulatedMedium, StatusIsPolledAndACancelStopsTheWrite) {
  QTemporaryDir dir;
  const QString path = dir.filePath("disc.iso");
  auto drive = openDrive(virtualDrive("stdio:%1,media=dvd+rw", path));
  // Reads of 1024 blocks at 0 and 1024 go through and the one at 2048 waits. The write therefore
  // cannot finish before the cancel arrives, however fast the disk is.
  HeldSource data(4096, 'g', 2048);  // the second half waits until the cancel is passed on
  bool answered = false;
  releaseOnceAnswered(*drive, data, answered);
  QList<OperationStatus> seen;
  BurnFailure failure;
  EXPECT_FALSE(drive->write({{&data}}, {}, [&](const OperationStatus& s) {
    seen.append(s);
    // Reports without a total are let through, so that the cancel comes when the size is known and
    // the checks on `total` and `done` below have something to compare.
    if (s.total == 0) return true;
    answered = true;  // cancels at the first report that knows the size
    return false;
  }, &failure));
  EXPECT_EQ(failure.kind, BurnFailure::Kind::Cancelled);
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.last().total, 4096);
  EXPECT_LT(seen.last().done, 4096);
  // A cancelled first session does not count: the medium is still blank, although blocks may
  // already have been written.
  EXPECT_EQ(drive->medium().state, DiscState::Blank);
}

// A cancel is passed on to the drive while data is still to be written;
// once the last block of the last track is, the closing runs to its end and
// the write succeeds. The source holds its first read until the drive has
// acted on the caller's "cancel" to the status the test scripts.
TEST(SimulatedMedium, ACancelOnceAllDataIsWrittenLetsTheDiscClose) {
  using Phase = OperationStatus::Phase;
  struct Case {
    const char* name;
    OperationStatus status;  // phase, track, tracks, done, total
    bool closed;
  };
  // Tracks decide as well as blocks. 400 of 400 in track 1 of 2 still cancels, as track 2 is to
  // come, while the same count in track 2 of 2 lets the disc close.
  const Case cases[] = {
      {"starting", {Phase::Starting, 0, 0, 0, 0}, false},
      {"lead-in", {Phase::LeadIn, 1, 1, 0, 400}, false},
      {"writing", {Phase::Writing, 1, 1, 200, 400}, false},
      {"the last block of a track before the last", {Phase::Writing, 1, 2, 400, 400}, false},
      {"closing a track before the last", {Phase::ClosingTrack, 1, 2, 400, 400}, false},
      {"the last block written", {Phase::Writing, 2, 2, 400, 400}, true},
      {"closing the last track", {Phase::ClosingTrack, 2, 2, 400, 400}, true},
      {"closing the session", {Phase::ClosingSession, 1, 1, 400, 400}, true},
      {"lead-out", {Phase::LeadOut, 1, 1, 400, 400}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case gives it a blank disc, so a disc closed by one row cannot
    // affect the next.
    QTemporaryDir dir;
    const QString path = dir.filePath("disc.iso");
    auto drive = openDrive(virtualDrive("stdio:%1,media=dvd-r", path));
    HeldSource data(400, 'h');
    bool answered = false;
    // Each status is replaced by the row's, whatever the drive is really doing. The actual write
    // is always one track of 400 blocks.
    releaseOnceAnswered(*drive, data, answered, [&](OperationStatus& status) { status = c.status; });
    WriteOptions close;
    close.close = true;
    close.mode = WriteOptions::Mode::SessionAtOnce;
    BurnFailure failure;
    const bool written = drive->write({{&data}}, close, [&](const OperationStatus&) {
      answered = true;
      return false;
    }, &failure);
    // The return value itself shows whether the cancel was taken: a cancel that comes too late
    // must yield true and a complete file, not a Cancelled failure.
    EXPECT_EQ(written, c.closed) << failure.message.toStdString();
    if (c.closed) {
      EXPECT_EQ(drive->medium().state, DiscState::Closed);
      EXPECT_EQ(fileBytes(path), asBytes(data.bytes()));
    } else {
      EXPECT_EQ(failure.kind, BurnFailure::Kind::Cancelled);
      EXPECT_EQ(drive->medium().state, DiscState::Blank);
    }
  }
}

// The source is read in pieces of 1024 blocks, the next one while the last
// is written: every byte arrives in order, and a block that cannot be read
// fails the write with the source's own failure, in the first piece or in
// one read ahead.
TEST(SimulatedMedium, TheSourceArrivesWholeAndAnUnreadableBlockFailsTheWriteWithItsPath) {
  struct Case {
    std::int64_t blocks;
    std::int64_t failAt;
  };
  // 2500 blocks are read as 1024, 1024 and 452. Block 150 fails in the first and only piece, 2100
  // in the third, and 1024 is the first block of the second piece; -1 means no failure.
  const Case cases[] = {{2500, -1}, {300, 150}, {2500, 2100}, {2500, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    QTemporaryDir dir;
    const QString path = dir.filePath("disc.iso");
    auto drive = openDrive(virtualDrive("stdio:%1,media=dvd-r", path));
    PatternSource data(c.blocks, 'h', c.failAt);
    BurnFailure failure;
    const bool written = drive->write({{&data}}, {}, {}, &failure);
    if (c.failAt < 0) {
      ASSERT_TRUE(written) << failure.message.toStdString();
      EXPECT_EQ(fileBytes(path), asBytes(data.bytes()));
      continue;
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(failure.kind, BurnFailure::Kind::Source);
    EXPECT_EQ(failure.path, "/sources/broken.bin");
    // Even when the bad block comes after two good pieces, as with 2100, the failed session leaves
    // the medium blank.
    EXPECT_EQ(drive->medium().state, DiscState::Blank);
  }
}

TEST(SimulatedMedium, EraseBlanksRewritableMediaOnly) {
  QTemporaryDir dir;
  const QString path = dir.filePath("disc.iso");
  struct Case {
    const char* entry;
    bool erasable;
  };
  // The rows differ only in the medium, and the second column is both the expected result of erase
  // and the choice of checks that follow.
  const Case cases[] = {
      {"stdio:%1,media=cd-rw", true}, {"stdio:%1,media=dvd-rw", true}, {"stdio:%1,media=dvd+rw", true},
      {"stdio:%1,media=bd-re", true}, {"stdio:%1,media=cd-r", false},  {"stdio:%1,media=dvd+r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    auto drive = openDrive(virtualDrive(c.entry, path));
    PatternSource data(20, 'i');
    WriteOptions close;
    close.close = true;
    // Data has to be on the medium first, or finding it blank after the erase would prove nothing.
    ASSERT_TRUE(drive->write({{&data}}, close, {}, nullptr));
    QList<int> percents;
    BurnFailure failure;
    // The comma expression stores the percentage and then answers true, so the erase is not
    // cancelled.
    EXPECT_EQ(drive->erase(true, [&](const OperationStatus& s) { return percents.append(s.percent()), true; },
                           &failure),
              c.erasable);
    if (c.erasable) {
      EXPECT_EQ(drive->medium().state, DiscState::Blank);
      EXPECT_EQ(QFileInfo(path).size(), 0);
      EXPECT_EQ(percents.last(), 100);
    } else {
      EXPECT_EQ(failure.kind, BurnFailure::Kind::Settings);
      EXPECT_NE(drive->medium().state, DiscState::Blank);
    }
    // The rows share one path, so both the image and its record have to go, or the next medium
    // would start with leftovers.
    QFile::remove(path);
    QFile::remove(simulatedMediumRecordPath(path));
  }
}

TEST(SimulatedMedium, ReadsAndRewritesBlocksThroughTheDrive) {
  QTemporaryDir dir;
  const QString path = dir.filePath("disc.iso");
  auto drive = openDrive(virtualDrive("stdio:%1,media=dvd+rw", path));
  PatternSource data(64, 'j');
  ASSERT_TRUE(drive->write({{&data}}, {}, {}, nullptr));
  EXPECT_EQ(drive->readableBlocks(), 64);
  std::vector<std::byte> block(2048 * 2);
  // Block 16 starts at byte 16 * 2048 = 32768, and the buffer must hold both blocks, 4096 bytes.
  ASSERT_TRUE(drive->read(16, 2, block.data()));
  EXPECT_EQ(asBytes(block), asBytes(data.bytes()).mid(16 * 2048, 2 * 2048));

  std::vector<std::byte> ones(2048 * 16, std::byte{1});
  // This replaces blocks 16 to 31 in place: the 16 blocks before them keep their pattern and the
  // file stays at 64 blocks, so nothing is appended or cut off.
  ASSERT_TRUE(drive->rewrite(16, ones.data(), 16, nullptr));
  const QByteArray after = fileBytes(path);
  EXPECT_EQ(after.mid(16 * 2048, 16 * 2048), QByteArray(16 * 2048, 1));
  EXPECT_EQ(after.left(16 * 2048), asBytes(data.bytes()).left(16 * 2048));
  EXPECT_EQ(after.size(), 64 * 2048);
}

// Both handles are held at once, so the second acquire has to return the library already started.
// The opens below then check that a failure gives null, with a reason for the missing device.
TEST(BurnLibraryTest, OneStartSharedAndMessagesOfAFailedGrabKept) {
  auto a = BurnLibrary::acquire();
  auto b = BurnLibrary::acquire();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  core::OpticalDrive missing;
  missing.kind = core::DriveKind::Optical;
  missing.address = missing.path = "/dev/vantiro-no-such-drive";
  BurnFailure failure;
  EXPECT_EQ(BurnDrive::open(missing, &failure), nullptr);
  EXPECT_EQ(failure.kind, BurnFailure::Kind::Device);
  EXPECT_FALSE(failure.message.isEmpty());

  core::OpticalDrive recorder;
  // The kind differs from the optical one used above. `failure` still carries the previous result,
  // so only the null return is checked.
  recorder.kind = core::DriveKind::AudioRecorder;
  recorder.address = "cuebin:/tmp/x";
  EXPECT_EQ(BurnDrive::open(recorder, &failure), nullptr);
}

}  // namespace
}  // namespace vantiro::burndrive
