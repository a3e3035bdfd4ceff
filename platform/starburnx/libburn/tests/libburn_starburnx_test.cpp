// The kit on stdio: file drives: the drive table, a DVD-Video burn checked by
// lsdvd against the mastering library's own image, refusals that leave the
// medium alone, and grabs with and without unreadable blocks.
#include "ostrevane/ostrevane.h"
#include "vantiro/burndrive/burn_drive.h"
#include "vantiro/mastering/dvd_video.h"
#include "vantiro/mastering/image_stream.h"
#include "vantiro/starburnx/libburn_starburnx.h"
#include "vantiro/testing/test_drives.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

using namespace vantiro;
using namespace vantiro::starburnx;

namespace {

// Runs a program to its end with stderr merged into stdout, so `output` also carries its error
// text. The result is -1 when it does not start, crashes or takes longer than 60 seconds; in the
// first and last of these `output` is left as it was.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) return -1;
  if (output) *output = QString::fromLocal8Bit(process.readAll());
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Reads the whole file, or at most `max` bytes when `max` is not negative. A file that cannot be
// opened gives the same empty array as an empty one, so callers that care check the size too.
QByteArray readFile(const QString& path, qint64 max = -1) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return max < 0 ? file.readAll() : file.read(max);
}

// Turns the kit's exceptions into a number to compare: 0 when the call returns, else the number of
// the StarBurnError. `description` is written only when one is caught; other exception types pass
// through and fail the test.
template <typename F>
int errorNumberOf(F&& call, QString* description = nullptr) {
  try {
    call();
  } catch (const StarBurnError& error) {
    if (description) *description = error.description();
    return error.number();
  }
  return 0;
}

// The suite shares one folder of costly material, the authored DVD and the data image, while each
// test gets its own media folder, drive table and kit. Tests may write to their media but must
// leave the shared folder as it is.
class LibburnKit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    const QString mpg = dir_->filePath("clip.mpg");
    QString out;
    ASSERT_EQ(run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001", "-f", "lavfi",
                             "-i", "sine=frequency=440:sample_rate=48000", "-t", "1", "-target", "ntsc-dvd", "-y", mpg},
                  &out), 0) << out.toStdString();
    const QString author = dir_->filePath("authored");
    // dvdauthor takes the video standard from the environment, which child processes inherit, so
    // this has to come before the first run.
    qputenv("VIDEO_FORMAT", "NTSC");
    // The runs build up one folder: each -t adds a title set, which makes the two titles lsdvd
    // lists later, and -T writes the VIDEO_TS files that index them. -T therefore has to come
    // last.
    for (const QStringList& args : {QStringList{"-t", "-c", "0", mpg}, QStringList{"-t", mpg}, QStringList{"-T"}})
      ASSERT_EQ(run("dvdauthor", QStringList{"-o", author} + args, &out), 0) << out.toStdString();
    // The folder as the DVD maker names it.
    ASSERT_TRUE(QDir().rename(author + "/VIDEO_TS", author + "/Video_Ts"));
    ASSERT_EQ(run("xorriso", {"-as", "mkisofs", "-quiet", "-V", "DATA", "-o", dir_->filePath("data.iso"), mpg}, &out), 0)
        << out.toStdString();
  }
  // Deleting the QTemporaryDir also removes the folder and all the shared material in it.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(media.isValid());
    // A copy, so that a test working on this medium cannot change the image the other tests start
    // from.
    QFile::copy(dir_->filePath("data.iso"), media.filePath("rom.iso"));
    // Opening for writing creates a file of zero bytes, which is the blank DVD-R; the temporary
    // QFile closes it again at the end of the statement. Tests take a size still at 0 as proof
    // that nothing was burned.
    QFile(media.filePath("dvdr.iso")).open(QIODevice::WriteOnly);
    QDir().mkpath(media.filePath("audio"));
    // The order matters: the entries get the letters D, E and F, and the engine leaves out the
    // audio recorder. Item(0) is thus the DVD-R on D, and Item(1) the DVD-ROM on F.
    useDrives("stdio:%1/dvdr.iso,media=dvd-r,speeds=11080/5540,testwrite=no;"
              "cuebin:%1/audio,media=cd-r;"
              "stdio:%1/rom.iso,media=dvd-rom");
  }
  // The test drives, "%1" standing for the media folder.
  void useDrives(const QString& entries) { testDrives.use(entries.arg(media.path())); }
  static QString videoTs() { return dir_->filePath("authored/Video_Ts"); }

  // The medium holds the mastering library's image of the same folder, equal
  // but for the time stamps of the two writings; its size in bytes.
  qint64 expectMediumHoldsImageOf(const QString& folder, const QString& label) {
    // These settings have to stay the same as those Burner::Burn uses. Another set of file systems
    // or a missing dvdVideo flag would lay the image out differently, and the comparison below
    // would fail on far more than time stamps.
    mastering::ImageSettings settings;
    settings.fileSystems = mastering::kIso9660 | mastering::kUdf;
    settings.volumeLabel = label.toStdString();
    settings.dvdVideo = true;
    mastering::ImageStream stream(mastering::makeDvdVideoCompilation(folder.toStdString()), settings);
    const QString reference = media.filePath("reference.iso");
    mastering::writeImageFile(stream, reference.toStdString());
    const QByteArray expected = readFile(reference);
    // Only as many bytes as the image has are read, so whatever the medium's file holds beyond it
    // does not count. A medium that is too short fails the size check.
    const QByteArray burned = readFile(dvdr(), expected.size());
    EXPECT_EQ(burned.size(), expected.size());
    qsizetype differing = 0;
    // Each comparison adds 0 or 1, so this counts differing bytes. The limit below leaves room for
    // time stamps but not for a single differing block of 2048 bytes of content.
    for (qsizetype i = 0; i < std::min(burned.size(), expected.size()); ++i) differing += burned[i] != expected[i];
    EXPECT_LT(differing, 400);
    return expected.size();
  }
  QString dvdr() const { return media.filePath("dvdr.iso"); }
  // The state a burn recorded for the DVD-R: "" while none is recorded.
  QString recordedState() const {
    // A missing record needs no case of its own: readFile gives an empty array, which parses to a
    // null document, whose object is empty and whose "state" is therefore an empty string.
    const QByteArray record = readFile(burndrive::simulatedMediumRecordPath(dvdr()));
    return QJsonDocument::fromJson(record).object().value("state").toString();
  }

  static QTemporaryDir* dir_;
  vantiro::testing::ScopedTestDrives testDrives;
  QTemporaryDir media;
  // Burners and grabbers receive copies of the kit's seams when they are created, so a test must
  // set a seam before it calls the create method; a later change does not reach existing objects.
  LibburnStarBurnX kit;
};
QTemporaryDir* LibburnKit::dir_ = nullptr;

}  // namespace

TEST_F(LibburnKit, TheDriveTableFollowsTheRegistryWithoutAudioRecorders) {
  std::unique_ptr<StarBurnXEngine> engine(kit.createEngine(nullptr));
  StarBurnDriveList drives = engine->Drives();
  ASSERT_EQ(drives.Count(), 2);
  const StarBurnDriveInfo d = drives.Item(0)->Info();
  const StarBurnDriveInfo f = drives.Item(1)->Info();
  EXPECT_EQ(d.Letter, "D");
  EXPECT_EQ(f.Letter, "F");  // E is the audio recorder's letter
  EXPECT_NE(d.WriteSupportMask & DiscType::RecordableDvd, 0u);
  EXPECT_FALSE(d.TestWriteSupported);
  ASSERT_EQ(d.WriteSpeeds.Count(), 2);
  EXPECT_EQ(d.WriteSpeeds.Item(0).KBPerSecond, 11080);
  // DVD speed 1x is 1385 KB/s, so 11080 / 1385 gives 8.
  EXPECT_DOUBLE_EQ(d.WriteSpeeds.Item(0).Factor, 8.0);
  // Info() takes the first of the medium's write speeds as the current one, so this follows the
  // order of the speeds in the drive entry.
  EXPECT_EQ(d.CurrentWriteSpeed, 11080);

  struct Expect { int index; quint32 type; bool hasData; };
  for (const Expect& e : {Expect{0, DiscType::DvdR, false}, Expect{1, DiscType::DvdRom, true}}) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(drives.Item(e.index)->Status(), 0);
    EXPECT_EQ(drives.Item(e.index)->Disc().DiscTypeMask, e.type);
    EXPECT_EQ(drives.Item(e.index)->Disc().HasData, e.hasData);
  }

  // The first drive is closed, which alone makes Disc() report data, without a look for a volume
  // descriptor. The second has no medium, so its Status() is not 0.
  useDrives("stdio:%1/dvdr.iso,media=dvd-r,state=closed;stdio:%1/none.iso,media=none");
  // An engine keeps the list it took when it was constructed; changing the registry's drives does
  // not alter it.
  EXPECT_EQ(engine->Drives().Count(), 2);  // until RefreshDrives
  engine->RefreshDrives();
  drives = engine->Drives();
  ASSERT_EQ(drives.Count(), 2);
  EXPECT_TRUE(drives.Item(0)->Disc().HasData);
  EXPECT_NE(drives.Item(1)->Status(), 0);
  // Shutdown is final for this engine: Drives() then returns an empty list, and RefreshDrives()
  // returns without loading anything.
  engine->Shutdown();
  EXPECT_EQ(engine->Drives().Count(), 0);
}

TEST_F(LibburnKit, ABurnWritesTheDvdVideoImageAndAGrabCopiesItBack) {
  std::unique_ptr<StarBurnXEngine> engine(kit.createEngine(nullptr));
  std::unique_ptr<StarBurnDvdVideoBurner> burner(kit.createDvdVideoBurner(nullptr));
  QList<int> percents;
  bool offThread = false;
  // The lambda is connected without a context object, so it runs directly on whichever thread
  // emits. That is what lets it notice a signal raised on the job's worker instead of being handed
  // over to the calling thread.
  QObject::connect(burner.get(), &StarBurnDvdVideoBurner::OnProgress, [&](int percent, int) {
    offThread = offThread || QThread::currentThread() != qApp->thread();
    percents << percent;
  });
  burner->setDrive(engine->Drives().Item(0));
  burner->setVideoTsFolder(videoTs());
  burner->setVideoSettingA(true);
  burner->setBurnSessionFlag(true);
  burner->Burn(false, "MY_MOVIE", "Vantiro DVD Burner", "Vantiro DVD Burner");
  EXPECT_EQ(burner->LastError(), 0);
  EXPECT_FALSE(offThread);
  ASSERT_FALSE(percents.isEmpty());
  // The burn reports a percentage only when it is higher than the last one and caps it at 99 while
  // writing. The 100 comes once, after the write has succeeded.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.last(), 100);

  const qint64 imageSize = expectMediumHoldsImageOf(videoTs(), "MY_MOVIE");
  QString out;
  ASSERT_EQ(run("isoinfo", {"-d", "-i", dvdr()}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("Volume id: MY_MOVIE")) << out.toStdString();
  ASSERT_EQ(run("udfinfo", {dvdr()}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("label=MY_MOVIE")) << out.toStdString();
  EXPECT_TRUE(out.contains("udfrev=1.02")) << out.toStdString();
  ASSERT_EQ(run("7z", {"l", dvdr()}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("VIDEO_TS.IFO")) << out.toStdString();
  ASSERT_EQ(run("lsdvd", {"-c", dvdr()}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("Title: 02")) << out.toStdString();
  EXPECT_TRUE(engine->Drives().Item(0)->Disc().HasData);
  // The first burn closed the disc, so the second is refused by the finalized check, which comes
  // before the more general one for a blank recordable DVD.
  EXPECT_EQ(errorNumberOf([&] { burner->Burn(false, "MY_MOVIE", "a", "b"); }), ErrorNumber::DiscFinalized);
  EXPECT_EQ(burner->LastError(), ErrorNumber::DiscFinalized);

  // A grab of the burned drive gives its image back.
  std::unique_ptr<StarBurnDataGrabber> grabber(kit.createDataGrabber(nullptr));
  QList<int> grabbed;
  QObject::connect(grabber.get(), &StarBurnDataGrabber::OnProgress, [&](int percent, int) { grabbed << percent; });
  grabber->setDrive(engine->Drives().Item(0));
  grabber->setIgnoreBadBlocks(true);
  const QString copy = media.filePath("copy.iso.part");
  grabber->Grab(1, copy);
  // The grab copies as many blocks as the drive reports readable, which may be more than the image
  // has. The copy is therefore compared with an equally long start of the medium and needs only be
  // at least as large as the image.
  EXPECT_EQ(readFile(copy), readFile(dvdr(), QFileInfo(copy).size()));
  EXPECT_GE(QFileInfo(copy).size(), imageSize);
  ASSERT_FALSE(grabbed.isEmpty());
  EXPECT_EQ(grabbed.last(), 100);
  ASSERT_EQ(run("lsdvd", {"-c", copy}, &out), 0) << out.toStdString();
  // Source and target resolve to the same canonical path. Grab has to refuse this before it opens
  // the target, since opening truncates the file and would empty the disc being read.
  EXPECT_EQ(errorNumberOf([&] { grabber->Grab(1, dvdr()); }), ErrorNumber::WriteFailed);
}

TEST_F(LibburnKit, RefusedBurnsLeaveTheMediumUntouched) {
  const QString empty = media.filePath("empty");
  QDir().mkpath(empty);
  struct Case {
    const char* name;
    QString folder;
    bool testWrite;
    bool cancel;
    int number;
  };
  // The first two cases fail while the folder is turned into a compilation, before the drive is
  // opened. The third gets as far as OnTestWriteDisabled, because the default DVD-R is declared
  // with testwrite=no, and the handler's `cancel` answer ends it.
  const Case cases[] = {
      {"no VIDEO_TS.IFO", empty, false, false, ErrorNumber::InvalidVideoTs},
      {"missing folder", media.filePath("none"), false, false, ErrorNumber::InvalidVideoTs},
      {"test write refused", videoTs(), true, true, ErrorNumber::Cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<StarBurnXEngine> engine(kit.createEngine(nullptr));
    std::unique_ptr<StarBurnDvdVideoBurner> burner(kit.createDvdVideoBurner(nullptr));
    QObject::connect(burner.get(), &StarBurnDvdVideoBurner::OnTestWriteDisabled,
                     [&](bool& cancelBurning) { cancelBurning = c.cancel; });
    burner->setDrive(engine->Drives().Item(0));
    burner->setVideoTsFolder(c.folder);
    QString description;
    EXPECT_EQ(errorNumberOf([&] { burner->Burn(c.testWrite, "L", "n", "n"); }, &description), c.number);
    EXPECT_EQ(burner->LastError(), c.number);
    EXPECT_FALSE(description.isEmpty());
    EXPECT_EQ(QFileInfo(dvdr()).size(), 0);
    EXPECT_FALSE(engine->Drives().Item(0)->Disc().HasData);
  }
  // A DVD-R too small for the folder.
  useDrives("stdio:%1/dvdr.iso,media=dvd-r,blocks=300");
  // The engine is created after the drives are changed because it reads the registry in its
  // constructor. The disc now has 300 blocks, 614400 bytes, fewer than the image needs.
  std::unique_ptr<StarBurnXEngine> engine(kit.createEngine(nullptr));
  std::unique_ptr<StarBurnDvdVideoBurner> burner(kit.createDvdVideoBurner(nullptr));
  burner->setDrive(engine->Drives().Item(0));
  burner->setVideoTsFolder(videoTs());
  EXPECT_EQ(engine->Drives().Item(0)->Disc().FreeBlocks, 300) << "what the DVD maker weighs its estimate against";
  QString tooSmall;
  EXPECT_EQ(errorNumberOf([&] { burner->Burn(false, "L", "n", "n"); }, &tooSmall), ErrorNumber::TooSmall);
  EXPECT_TRUE(tooSmall.endsWith("blocks; the disc holds 300.")) << tooSmall.toStdString();
  EXPECT_EQ(QFileInfo(dvdr()).size(), 0);

  // A drive without a disc.
  useDrives("stdio:%1/dvdr.iso,media=none");
  engine.reset(kit.createEngine(nullptr));
  // The burner is used again with its folder unchanged. It shares ownership of the drive it is
  // given, so replacing the engine does not take the drive away from it.
  burner->setDrive(engine->Drives().Item(0));
  EXPECT_EQ(errorNumberOf([&] { burner->Burn(false, "L", "n", "n"); }), ErrorNumber::NotReady);
  EXPECT_EQ(QFileInfo(dvdr()).size(), 0);
}

TEST_F(LibburnKit, UnreadableBlocksBecomeZerosOnlyWhenIgnored) {
  // True for any read that covers block 20. With steps of 16 blocks the read of 0 to 15 succeeds
  // and that of 16 to 31 fails; when these blocks are then tried one by one, only block 20 fails.
  kit.setReadFailure([](std::int64_t lba, std::int32_t count) { return lba <= 20 && 20 < lba + count; });
  std::unique_ptr<StarBurnXEngine> engine(kit.createEngine(nullptr));
  const QByteArray source = readFile(media.filePath("rom.iso"));
  for (bool ignore : {true, false}) {
    SCOPED_TRACE(ignore);
    std::unique_ptr<StarBurnDataGrabber> grabber(kit.createDataGrabber(nullptr));
    grabber->setDrive(engine->Drives().Item(1));
    grabber->setIgnoreBadBlocks(ignore);
    const QString copy = media.filePath(ignore ? "ignored.iso" : "failed.iso");
    if (ignore) {
      grabber->Grab(1, copy);
      QByteArray expected = source;
      // Just the one block is expected to be lost, bytes 40960 to 43007; its 15 neighbours in the
      // failed step are recovered by the single reads.
      expected.replace(20 * 2048, 2048, QByteArray(2048, '\0'));
      const QByteArray got = readFile(copy);
      EXPECT_EQ(got, expected);
    } else {
      EXPECT_EQ(errorNumberOf([&] { grabber->Grab(1, copy); }), ErrorNumber::ReadFailed);
      EXPECT_EQ(QFileInfo(copy).size(), 16 * 2048);  // the partial file is the caller's
    }
  }
}

namespace {

// Writes the key presses it receives into a list the test also writes to, so that the list shows
// when a key arrived relative to the burn's own events. The list is held by reference and must
// outlive the recorder.
class InputRecorder : public QObject {
 public:
  explicit InputRecorder(QStringList& into) : lines(into) {}
  bool event(QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      lines << "key " + static_cast<QKeyEvent*>(event)->text();
      return true;
    }
    return QObject::event(event);
  }
  QStringList& lines;
};

}  // namespace

TEST_F(LibburnKit, ATestWriteChangesNothingAndHeldKeysFollowTheBurn) {
  useDrives("stdio:%1/dvdr.iso,media=dvd-r,testwrite=yes");
  std::unique_ptr<StarBurnXEngine> engine(kit.createEngine(nullptr));
  std::unique_ptr<StarBurnDvdVideoBurner> burner(kit.createDvdVideoBurner(nullptr));
  QStringList lines;
  InputRecorder recorder(lines);
  int asked = 0;
  bool posted = false;
  QObject::connect(burner.get(), &StarBurnDvdVideoBurner::OnTestWriteDisabled, [&](bool&) { ++asked; });
  QObject::connect(burner.get(), &StarBurnDvdVideoBurner::OnProgress, [&](int percent, int) {
    // Only the first progress report posts the key, while Burn is still waiting in its local loop.
    // postEvent takes ownership of the event, which is why it is allocated with new.
    if (!std::exchange(posted, true))
      QCoreApplication::postEvent(&recorder, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    if (percent == 100) lines << "progress 100";
  });
  const StarBurnDriveRef drive = engine->Drives().Item(0);
  EXPECT_TRUE(drive->Info().TestWriteSupported);
  burner->setDrive(drive);
  burner->setVideoTsFolder(videoTs());
  burner->Burn(true, "L", "n", "n");
  lines << "returned";
  // Runs the event loop after Burn has returned, so that the key held back during the burn can be
  // delivered. The expected order below has it after "returned".
  QTest::qWait(20);
  EXPECT_EQ(lines, QStringList({"progress 100", "returned", "key a"}));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(QFileInfo(dvdr()).size(), 0);
  EXPECT_FALSE(drive->Disc().HasData);
}

TEST_F(LibburnKit, AGrabReleasesTheDriveForABurnOfTheSameDisc) {
  // A DVD+RW holding a data image: libburn calls it blank, the descriptor says it holds data.
  QFile::copy(media.filePath("rom.iso"), media.filePath("plus.iso"));
  useDrives("stdio:%1/plus.iso,media=dvd+rw");
  std::unique_ptr<StarBurnXEngine> engine(kit.createEngine(nullptr));
  const StarBurnDriveRef drive = engine->Drives().Item(0);
  EXPECT_TRUE(drive->Disc().HasData);
  std::unique_ptr<StarBurnDataGrabber> grabber(kit.createDataGrabber(nullptr));
  grabber->setDrive(drive);
  const QString copy = media.filePath("plus-copy.iso");
  grabber->Grab(1, copy);
  EXPECT_EQ(readFile(copy), readFile(media.filePath("rom.iso")));

  std::unique_ptr<StarBurnDvdVideoBurner> burner(kit.createDvdVideoBurner(nullptr));
  burner->setDrive(drive);
  burner->setVideoTsFolder(videoTs());
  // The DVD+RW counts as blank to the burner although it holds data, so it is overwritten rather
  // than refused. The burn opens the same drive the grab has just used; an error thrown here fails
  // the test.
  burner->Burn(false, "AGAIN", "n", "n");
  QString out;
  ASSERT_EQ(run("lsdvd", {"-c", media.filePath("plus.iso")}, &out), 0) << out.toStdString();
}

namespace {

int noProgress(double, double, const char16_t*) { return 0; }

// The files of the disc's VIDEO_TS folder as "NAME start blocks", by start.
QStringList videoTsExtents(const QString& disc) {
  QString out;
  EXPECT_EQ(run("isoinfo", {"-l", "-i", disc}, &out), 0) << out.toStdString();
  // Cuts out the text between the heading of VIDEO_TS and the next directory heading. Without such
  // a folder the result is empty, and so is the returned list.
  const QString listing = out.section("Directory listing of /VIDEO_TS/", 1).section("Directory listing of", 0, 0);
  // Captures the size in bytes, the start block from the brackets and the file name. The name
  // needs a dot between word characters, which skips the entries for the directory itself and its
  // parent and stops before a version suffix such as ";1".
  static const QRegularExpression line(R"((\d+) \w{3} [ \d]\d \d{4} \[\s*(\d+) \d+\]\s+(\w+\.\w+))");
  QList<std::pair<qint64, QString>> files;
  for (auto it = line.globalMatch(listing); it.hasNext();) {
    const auto m = it.next();
    // Rounds up to whole blocks: 2048 bytes give 1 and 2049 give 2.
    const qint64 blocks = (m.captured(1).toLongLong() + 2047) / 2048;
    files.append({m.captured(2).toLongLong(), QString("%1 %2 %3").arg(m.captured(3)).arg(m.captured(2)).arg(blocks)});
  }
  // Pairs compare by their number first, so the order is by start block; sorting the texts alone
  // would order them by name.
  std::sort(files.begin(), files.end());
  QStringList sorted;
  for (const auto& file : files) sorted << file.second;
  return sorted;
}

}  // namespace

// A folder our own authoring engine made from a tiny MPEG-2 stream burns as the
// mastering library lays it out, its files in DVD order one after the other;
// the write buffer's fill is reported on the calling thread while Burn runs.
TEST_F(LibburnKit, AnEngineMadeFolderBurnsWhileTheBufferFillIsReported) {
  const QString folder = media.filePath("engine/VIDEO_TS");
  ASSERT_TRUE(QDir().mkpath(folder));
  {
    // The inner scope destroys the authoring object before the burn reads the folder. The UTF-16
    // strings passed to it are temporaries that live only until the end of each call's statement.
    CTolvaringAPI authoring;
    ASSERT_EQ(authoring.SetOutputDir(folder.toStdU16String().c_str()), 0);
    ASSERT_GT(authoring.AddTitle(dir_->filePath("clip.mpg").toStdU16String().c_str(), 1, nullptr), 0);
    ASSERT_EQ(authoring.Build(noProgress), 0);
  }
  std::unique_ptr<StarBurnXEngine> engine(kit.createEngine(nullptr));
  std::unique_ptr<StarBurnDvdVideoBurner> burner(kit.createDvdVideoBurner(nullptr));
  bool burning = false;
  bool outsideBurn = false;
  QList<int> buffer;
  QObject::connect(burner.get(), &StarBurnDvdVideoBurner::OnBuffer, [&](int percent) {
    // Latches a report that comes before or after Burn, or on another thread. `burning` is set
    // around the call for this purpose, and the wait after it gives late reports time to show up.
    outsideBurn = outsideBurn || !burning || QThread::currentThread() != qApp->thread();
    buffer << percent;
  });
  burner->setDrive(engine->Drives().Item(0));
  burner->setVideoTsFolder(folder);
  burning = true;
  burner->Burn(false, "ENGINE", "n", "n");
  burning = false;
  QTest::qWait(20);  // anything raised late would arrive now

  ASSERT_FALSE(buffer.isEmpty());
  EXPECT_FALSE(outsideBurn);
  // The fill is the blocks taken but not yet written, against the largest piece read so far. A
  // first piece of 32 blocks with nothing written gives 32 * 100 / 32 = 100.
  EXPECT_TRUE(buffer.contains(100)) << "the image read into the buffer fills it";
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](int p) { return p >= 0 && p <= 100; }));

  expectMediumHoldsImageOf(folder, "ENGINE");
  QString out;
  ASSERT_EQ(run("lsdvd", {"-c", dvdr()}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("Title: 01")) << out.toStdString();
  ASSERT_EQ(run("udfinfo", {dvdr()}, &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("label=ENGINE")) << out.toStdString();

  const QStringList files = videoTsExtents(dvdr());
  QStringList names;
  for (const QString& file : files) names << file.section(' ', 0, 0);
  EXPECT_EQ(names, QStringList({"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_01_0.BUP"}));
  // Each file has to start where the one before it ends: one that starts at block 300 and takes 6
  // blocks is followed by one at 306. A gap or an overlap fails.
  for (qsizetype i = 1; i < files.size(); ++i) {
    EXPECT_EQ(files[i].section(' ', 1, 1).toLongLong(),
              files[i - 1].section(' ', 1, 1).toLongLong() + files[i - 1].section(' ', 2, 2).toLongLong())
        << files.join(", ").toStdString();
  }
}

// An Abort stops a burn while data is still to be written; once the last
// block is written the closing runs to its end and the burn ends as burned.
// The drive is held at its first block while the test's statuses play; the
// Abort lands with the last of them.
TEST_F(LibburnKit, AnAbortStopsTheDataButNeverTheClosing) {
  using burndrive::OperationStatus;
  using Phase = OperationStatus::Phase;
  // The same settings as in Burn, so that `blocks` is the size of the image the burner will write.
  // The scripted statuses use it to tell a half-written disc from one whose last block is done.
  mastering::ImageSettings settings;
  settings.fileSystems = mastering::kIso9660 | mastering::kUdf;
  settings.volumeLabel = "L";
  settings.dvdVideo = true;
  const auto blocks = static_cast<std::int64_t>(
      mastering::ImageStream(mastering::makeDvdVideoCompilation(videoTs().toStdString()), settings).blockCount());
  const OperationStatus starting{Phase::Starting, 0, 0, 0, 0};
  const OperationStatus leadIn{Phase::LeadIn, 1, 1, 0, blocks};
  const OperationStatus half{Phase::Writing, 1, 1, blocks / 2, blocks};
  const OperationStatus lastBlock{Phase::Writing, 1, 1, blocks, blocks};
  const OperationStatus closingTrack{Phase::ClosingTrack, 1, 1, blocks, blocks};
  const OperationStatus closingSession{Phase::ClosingSession, 1, 1, blocks, blocks};
  const OperationStatus leadOut{Phase::LeadOut, 1, 1, blocks, blocks};
  struct Case {
    const char* name;
    QList<OperationStatus> statuses;
    bool burned;
  };
  const Case cases[] = {
      {"before the first block", {starting}, false},
      {"in the lead-in", {starting, leadIn}, false},
      {"mid-data", {starting, leadIn, half}, false},
      {"the last block written", {starting, half, lastBlock}, true},
      {"closing the track", {starting, half, lastBlock, closingTrack}, true},
      {"closing the session", {starting, half, lastBlock, closingTrack, closingSession}, true},
      {"in the lead-out", {starting, half, lastBlock, closingSession, leadOut}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that burned leaves a record with the state "closed", which would make the next burn
    // end as finalized. Removing the record and emptying the file gives every case a blank disc.
    QFile::remove(burndrive::simulatedMediumRecordPath(dvdr()));
    QFile(dvdr()).open(QIODevice::WriteOnly);
    StarBurnDvdVideoBurner* aborted = nullptr;
    qsizetype reports = 0;
    // Holding the read of block 0 keeps the drive from writing anything while the scripted
    // statuses play. The burn releases it after the cancel has reached the drive or, failing that,
    // at the next status.
    kit.setBurnHold([](std::int64_t lba, std::int32_t, std::int64_t) { return lba == 0; });
    kit.setStatusSeam([&](OperationStatus& status) {
      // Replaces the drive's own status with the next scripted one. If the drive reports more
      // often than the script is long, the last entry repeats.
      status = c.statuses[std::min(reports, c.statuses.size() - 1)];
      // Equal only once, so Abort is called a single time, with the last scripted status. The
      // blocking call runs it on the burner's thread, inside Burn's wait, and holds this thread
      // until it is done; the burn therefore already sees the cancel when it answers this status.
      // Called from the burner's own thread it would deadlock.
      if (++reports == c.statuses.size())
        QMetaObject::invokeMethod(aborted, [&] { aborted->Abort(); }, Qt::BlockingQueuedConnection);
    });
    std::unique_ptr<StarBurnXEngine> engine(kit.createEngine(nullptr));
    std::unique_ptr<StarBurnDvdVideoBurner> burner(kit.createDvdVideoBurner(nullptr));
    // The seam reaches the burner through this pointer, so it has to be set before Burn starts to
    // report statuses.
    aborted = burner.get();
    burner->setDrive(engine->Drives().Item(0));
    burner->setVideoTsFolder(videoTs());
    QString description;
    const int number = errorNumberOf([&] { burner->Burn(false, "L", "n", "n"); }, &description);
    // Makes sure the whole script was played and the Abort really happened; otherwise a case that
    // expects a burned disc could pass without one.
    EXPECT_GE(reports, c.statuses.size());
    // Burn reports Cancelled only if it was aborted and the write also failed. When the cancel
    // comes after the last block the write succeeds, so the disc is complete and recorded as
    // closed.
    if (c.burned) {
      EXPECT_EQ(number, 0) << description.toStdString();
      EXPECT_EQ(burner->LastError(), 0);
      EXPECT_EQ(recordedState(), "closed");
      expectMediumHoldsImageOf(videoTs(), "L");
    } else {
      EXPECT_EQ(number, ErrorNumber::Cancelled) << description.toStdString();
      EXPECT_EQ(description, QString::fromLatin1(kCancelledText));
      EXPECT_EQ(burner->LastError(), ErrorNumber::Cancelled);
      EXPECT_EQ(recordedState(), QString()) << "the cancelled burn was recorded";
    }
  }
}
