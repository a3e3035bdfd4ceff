// File sizes and free space against stat and df; drive letters; whole megabytes.
#include "vantiro/core/drive_registry.h"
#include "vantiro/shell/drive_info_functions.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>

namespace vantiro::shell {
namespace {

using core::DriveRegistry;
using core::OpticalDrive;

// The last line of a program's output, blanks trimmed.
QString lastLineOf(const QString& program, const QStringList& arguments) {
  // A program that cannot start, runs longer than 30 seconds or exits with an error gives an empty
  // string, which the callers' toLongLong() turns into 0. Taking the last line skips a header:
  // "Avail" followed by "  12345" gives "12345".
  QProcess process;
  process.start(QStandardPaths::findExecutable(program), arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed().section('\n', -1).trimmed();
}

// With -L the size is that of a link's target, not of the link itself, and %s prints it in bytes.
qint64 statSize(const QString& path) { return lastLineOf("stat", {"-L", "-c", "%s", path}).toLongLong(); }

// df's "Avail" column in bytes.
qint64 dfAvailable(const QString& path) { return lastLineOf("df", {"-B1", "--output=avail", path}).toLongLong(); }

// The fixture supplies an empty sandbox folder and, on request, a made-up set of drives. The drive
// registry is a process-wide singleton, so changes to it would outlast the test if TearDown did
// not take them back.
class DriveInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    box = vantiro::testing::sandboxPath();
    ASSERT_FALSE(box.isEmpty());
  }
  void TearDown() override {
    // The environment variable and the drive source are cleared first and the registry reloaded
    // last, since the reload is what makes it forget the test's drives.
    qunsetenv("VANTIRO_VIRTUAL_DRIVES");
    DriveRegistry::setRealDriveSource({});
    DriveRegistry::instance().reload();
  }

  // Creates a file of exactly the given size and returns its path. A failure to open or resize is
  // reported but does not stop the calling test.
  QString makeFile(const QString& name, qint64 size) {
    const QString path = box + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Sizes from 1 to 1048575 bytes are really written. Zero and anything larger go through
    // resize(), so a file of 5 GiB takes hardly any disk space or time.
    if (size > 0 && size < 1 << 20) {
      file.write(QByteArray(static_cast<int>(size), 'x'));
    } else {
      EXPECT_TRUE(file.resize(size));  // sparse
    }
    return path;
  }

  // Drive D is a virtual recorder; `real` stands in for the machine's drives.
  void useDrives(const QList<OpticalDrive>& real) {
    // With no real drives the virtual recorder gets letter D. A real drive passed in takes D and
    // moves the recorder to E, which the mounted disc test relies on.
    qputenv("VANTIRO_VIRTUAL_DRIVES", ("stdio:" + box + "/disc.iso,media=dvd+rw").toUtf8());
    // The list is captured by value because the registry calls the source later, when the caller's
    // list may be gone.
    DriveRegistry::setRealDriveSource([real] { return real; });
    // The reload must follow both settings, or the registry would still answer with its earlier
    // drives.
    DriveRegistry::instance().reload();
  }

  QString box;
};

TEST_F(DriveInfoTest, FileSizesAgreeWithStat) {
  // The last size is 5 * 2^30 + 7 = 5368709127 bytes, which would be cut off in a 32-bit result.
  // The cast to qint64 comes before the shift for the same reason.
  const QString files[] = {makeFile("empty", 0), makeFile("one", 1), makeFile("some file.mpg", 123457),
                           makeFile("sparse beyond 4 GiB.iso", (qint64(5) << 30) + 7)};
  for (const QString& path : files) {
    SCOPED_TRACE(path.toStdString());
    const auto size = GetFileSizeByPath(path);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, statSize(path));
  }
  const QString link = box + "/link to one";
  // The link points to the one-byte file, so a result of 1 shows that the link is followed, as
  // stat does with -L.
  ASSERT_TRUE(QFile::link(files[1], link));
  EXPECT_EQ(GetFileSizeByPath(link), std::optional<qint64>(1));
}

// The answer is an empty optional and not 0, so callers can tell a missing file from an empty one.
// A link whose target does not exist counts as missing.
TEST_F(DriveInfoTest, FileSizeOfWhatIsNoFileIsNothing) {
  EXPECT_FALSE(GetFileSizeByPath(box).has_value()) << "a folder";
  EXPECT_FALSE(GetFileSizeByPath(box + "/missing").has_value());
  EXPECT_FALSE(GetFileSizeByPath("").has_value());
  const QString dangling = box + "/dangling";
  ASSERT_TRUE(QFile::link(box + "/gone", dangling));
  EXPECT_FALSE(GetFileSizeByPath(dangling).has_value());
}

TEST_F(DriveInfoTest, FreeSpaceOfAPathAgreesWithDf) {
  // Other tests write meanwhile: df is asked before and after.
  constexpr qint64 kSlack = 64LL << 20;
  for (const QString& path : {box, QDir::rootPath(), QDir::tempPath()}) {
    SCOPED_TRACE(path.toStdString());
    const qint64 before = dfAvailable(path);
    const auto free = GetPathFreeSpace(path);
    const qint64 after = dfAvailable(path);
    // A failed df call yields 0, and comparing against that would prove nothing, so the test stops
    // in that case.
    ASSERT_GT(before, 0);
    ASSERT_TRUE(free.has_value());
    // Free space may grow or shrink between the two df calls, so the lower bound uses the smaller
    // reading and the upper bound the larger. Each is widened by 64 MiB.
    EXPECT_GE(*free, std::min(before, after) - kSlack);
    EXPECT_LE(*free, std::max(before, after) + kSlack);
    EXPECT_EQ(GetDriveFreeSpace(path).has_value(), true) << "a path is answered as a path";
  }
  EXPECT_FALSE(GetPathFreeSpace(box + "/not there").has_value());
  EXPECT_FALSE(GetPathFreeSpace("").has_value());
}

TEST_F(DriveInfoTest, DriveLettersComeFromTheDriveRegistry) {
  // No real drives are given, so the virtual recorder is the only drive and has letter D.
  useDrives({});
  struct Case {
    const char* path;
    std::optional<QString> letter;
  };
  // The letter may be in either case, and both the colon and the path after it are optional. "DE"
  // fails because its second character is no colon, "1:\" because a digit is no drive letter, and
  // "E:\" because the registry has no such drive.
  const Case cases[] = {
      {"D:\\VIDEO_TS\\VTS_01_1.VOB", QString("D")},
      {"d:\\", QString("D")},
      {"D:", QString("D")},
      {"D", QString("D")},
      {"E:\\", std::nullopt},  // no drive E
      {"DE", std::nullopt},
      {"", std::nullopt},
      {"1:\\", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetDriveLetterOfPath(c.path), c.letter);
  }
  EXPECT_EQ(GetDriveLetterOfPath(box), std::nullopt) << "a hard disk path has no letter";
  // Free space is that of a mounted file system. Drive D exists here, so a known letter alone is
  // not enough for an answer.
  EXPECT_FALSE(GetDriveFreeSpace("D:\\").has_value()) << "no disc of D is mounted";
  EXPECT_FALSE(GetDriveFreeSpace("E:\\").has_value());
  EXPECT_FALSE(GetDriveFreeSpace("").has_value());
}

TEST_F(DriveInfoTest, AMountedDiscGivesItsDriveLetterAndFreeSpace) {
  // An optical drive whose device is the one the sandbox's file system is
  // mounted from: paths in the sandbox are then on "its disc".
  const QStorageInfo storage(box);
  const QString device = QString::fromLocal8Bit(storage.device());
  // Some file systems, such as tmpfs or an overlay, report a name that is no device node. The
  // drive below could not be matched with them, so the test is skipped and does not fail.
  if (!device.startsWith("/dev/") || !QFileInfo::exists(device)) {
    GTEST_SKIP() << "the sandbox is not on a device node: " << device.toStdString();
  }
  OpticalDrive drive;
  drive.kind = core::DriveKind::Optical;
  // Address and path both name the device under the sandbox, which is what ties the paths there to
  // this drive.
  drive.address = device;
  drive.path = device;
  drive.displayName = "TEST DVD-RW";
  useDrives({drive});
  // This checks the setup: the results below mean something only if the made-up drive, and not the
  // virtual one, received letter D.
  ASSERT_EQ(DriveRegistry::instance().byLetter("D")->path, device);

  EXPECT_EQ(GetDriveLetterOfPath(box), std::optional<QString>("D"));
  // A path that does not exist gets no letter, even though its parent folder is on the disc.
  EXPECT_EQ(GetDriveLetterOfPath(box + "/not there"), std::nullopt);
  const auto free = GetDriveFreeSpace("D:\\");
  ASSERT_TRUE(free.has_value());
  const auto direct = GetPathFreeSpace(box);
  ASSERT_TRUE(direct.has_value());
  // The two values are read one after the other while other programs may write, so they may differ
  // by up to 64 MiB.
  EXPECT_NEAR(static_cast<double>(*free), static_cast<double>(*direct), 64.0 * (1 << 20));
  EXPECT_EQ(GetDriveLetterOfPath("E:\\"), std::optional<QString>("E")) << "the virtual drive comes after it";
  EXPECT_FALSE(GetDriveFreeSpace("E:\\").has_value()) << "a virtual drive's disc is never mounted";
}

// The value is rounded twice, and the order matters. 3.4951 MB first becomes 3.50 and then 4,
// while 2.4951 MB becomes 2.50 and then 2, because a half goes to the even neighbour.
TEST_F(DriveInfoTest, WholeMegabytesRoundToHundredthsThenHalvesToEven) {
  constexpr double MB = 1048576.0;
  struct Case {
    double bytes;
    qint32 megabytes;
  };
  // The last row is about 9.5e13 MB, far beyond a qint32, so the result stops at the largest
  // value, 2147483647, and does not wrap. The negative row follows the even rule too: -1.5 gives
  // -2.
  const Case cases[] = {
      {0, 0},
      {1, 0},
      {1572864, 2},               // 1.50
      {2.5 * MB, 2},              // 2.50: halves to even
      {3.5 * MB, 4},
      {2.494 * MB, 2},
      {2.4951 * MB, 2},           // 2.50 after the first rounding, then even
      {3.4951 * MB, 4},           // 3.50 -> 4, where one rounding would give 3
      {2.5051 * MB, 3},           // 2.51
      {2.49 * MB, 2},
      {0.5 * MB, 0},
      {1.5 * MB - 1, 2},          // 1.4999990 -> 1.50 -> 2
      {1023.5 * MB, 1024},
      {4404019.2 * 1024, 4301},   // the 4.2 GB limit: 4300.80 MB
      {4.7e9, 4482},              // 4482.27
      {-1.5 * MB, -2},
      {1e20, 2147483647},         // beyond 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(BytesToWholeMB(c.bytes), c.megabytes);
  }
}

}  // namespace
}  // namespace vantiro::shell
