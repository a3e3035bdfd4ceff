/*
 * Tests how virtual drives are parsed from text, how letters are given out, and how the registry
 * combines real and virtual drives. The parsing and lettering tests call free functions with
 * made-up input. The registry tests change an environment variable and the real-drive source of a
 * shared singleton, so they use a fixture that puts both back and reloads. The last test runs
 * xorriso against a parsed address.
 */
#include "vantiro/core/drive_registry.h"
#include "vantiro/core/process_runner.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantiro::core;

namespace {

// Node and address are the same for a real drive here; the medium keeps its default, as lettering
// does not depend on it.
OpticalDrive realDrive(const QString& node) {
  OpticalDrive drive;
  drive.kind = DriveKind::Optical;
  drive.path = node;
  drive.address = node;
  drive.displayName = "VENDOR MODEL";
  return drive;
}

// Restores the environment and the real-drive scan a test changed.
class DriveRegistryTest : public ::testing::Test {
 protected:
  // The reload comes last: the registry is one instance for the whole run and would otherwise
  // carry this test's drives into the next.
  void TearDown() override {
    qunsetenv("VANTIRO_VIRTUAL_DRIVES");
    DriveRegistry::setRealDriveSource({});
    DriveRegistry::instance().reload();
  }
};

}  // namespace

// Entries are split at semicolons and their options at commas. The blanks around the second entry
// must vanish, while the one inside "Test Writer" must stay.
TEST(VirtualDrives, ParsesKindsPathsAndOptions) {
  const auto list = parseVirtualDrives(
      "stdio:/tmp/t/disc.iso,media=dvd+rw,state=appendable,blocks=1000,name=Test Writer;"
      " cuebin:/tmp/t/audio ;stdio:/tmp/t/empty.iso,media=none");
  ASSERT_TRUE(list.errors.isEmpty()) << list.errors.join('\n').toStdString();
  ASSERT_EQ(list.drives.size(), 3);

  EXPECT_EQ(list.drives[0].kind, DriveKind::StdioFile);
  // The address keeps its "stdio:" prefix and the path drops it; both leave out the options.
  EXPECT_EQ(list.drives[0].address, "stdio:/tmp/t/disc.iso");
  EXPECT_EQ(list.drives[0].path, "/tmp/t/disc.iso");
  EXPECT_EQ(list.drives[0].medium.type, "dvd+rw");
  EXPECT_EQ(list.drives[0].medium.state, "appendable");
  EXPECT_EQ(list.drives[0].medium.capacityBlocks, 1000);
  EXPECT_EQ(list.drives[0].displayName, "Test Writer");

  EXPECT_EQ(list.drives[1].kind, DriveKind::AudioRecorder);
  EXPECT_EQ(list.drives[1].address, "cuebin:/tmp/t/audio");
  // This entry names no options, so the values from here on are the defaults of a recorder.
  EXPECT_EQ(list.drives[1].medium.type, "cd-r");
  EXPECT_EQ(list.drives[1].medium.state, "blank");
  // At 75 blocks a second, (79 * 60 + 57) * 75 = 359775, and 74 more blocks make 359849.
  EXPECT_EQ(list.drives[1].medium.capacityBlocks, 359849);  // 79:57 of audio
  EXPECT_EQ(list.drives[1].displayName, "Virtual CD-R Recorder");

  EXPECT_EQ(list.drives[2].medium.type, "none");
  // Without a medium there is no capacity, although the entry gives no blocks option.
  EXPECT_EQ(list.drives[2].medium.capacityBlocks, 0);
}

// With no testwrite option the medium decides: the CD types, dvd-r and dvd-rw can simulate a
// write, while dvd+rw, dvd+r and bd-re cannot. The last two rows show the option overriding that
// default in either direction.
TEST(VirtualDrives, RecorderOptionsAndTestWriteDefaults) {
  struct Case {
    const char* entry;
    QList<int> speeds;
    bool writer;
    bool testWrite;
  };
  const Case cases[] = {
      {"stdio:/t/a.iso,media=cd-r", {}, true, true},
      {"stdio:/t/a.iso,media=cd-rw,speeds=7056/4234", {7056, 4234}, true, true},
      {"stdio:/t/a.iso,media=dvd-r", {}, true, true},
      {"stdio:/t/a.iso,media=dvd-rw", {}, true, true},
      {"stdio:/t/a.iso,media=dvd+rw,speeds=11080", {11080}, true, false},
      {"stdio:/t/a.iso,media=dvd+r", {}, true, false},
      {"stdio:/t/a.iso,media=bd-re", {}, true, false},
      {"stdio:/t/a.iso,media=dvd+rw,testwrite=yes", {}, true, true},
      {"stdio:/t/a.iso,media=cd-r,testwrite=no,writer=no", {}, false, false},
  };
  for (const auto& c : cases) {
    const auto list = parseVirtualDrives(c.entry);
    // Fatal, because the checks below index the first drive; the parser's errors are printed to
    // show why an entry was refused.
    ASSERT_EQ(list.drives.size(), 1) << c.entry << list.errors.join(' ').toStdString();
    EXPECT_EQ(list.drives[0].writeSpeeds, c.speeds) << c.entry;
    EXPECT_EQ(list.drives[0].isWriter, c.writer) << c.entry;
    EXPECT_EQ(simulatedTestWrite(list.drives[0]), c.testWrite) << c.entry;
  }
}

// One bad option costs its whole entry, not just the option: each row must give one error and no
// drive of its own.
TEST(VirtualDrives, SkipsBadEntriesAndKeepsTheRest) {
  struct Case { const char* entry; };
  const Case bad[] = {
      {"floppy:/tmp/a"},                  // unknown kind
      {"/tmp/a.iso"},                     // no kind
      {"stdio:relative/a.iso"},           // relative path
      {"stdio:/tmp/a.iso,media=laserdisc"},
      {"stdio:/tmp/a.iso,state=dusty"},
      {"stdio:/tmp/a.iso,blocks=-5"},
      {"stdio:/tmp/a.iso,blocks=many"},
      {"stdio:/tmp/a.iso,colour=red"},
      {"stdio:/tmp/a.iso,media"},
      {"stdio:/tmp/a.iso,speeds=fast"},
      {"stdio:/tmp/a.iso,speeds=4000/0"},
      {"stdio:/tmp/a.iso,writer=maybe"},
      {"stdio:/tmp/a.iso,testwrite=1"},
  };
  for (const auto& c : bad) {
    // The good entry follows the bad one, so a parser that stopped at the first error would return
    // no drive and fail the size check.
    const auto list = parseVirtualDrives(QString(c.entry) + ";stdio:/tmp/good.iso");
    EXPECT_EQ(list.errors.size(), 1) << c.entry;
    ASSERT_EQ(list.drives.size(), 1) << c.entry;
    EXPECT_EQ(list.drives[0].path, "/tmp/good.iso");
  }
  EXPECT_TRUE(parseVirtualDrives("").drives.isEmpty());
  // Blank entries between semicolons are passed over without an error, unlike the malformed ones
  // above.
  EXPECT_TRUE(parseVirtualDrives(" ; ;").errors.isEmpty());
}

// Letters follow list order within each group: two real drives take D and E, so the virtual ones
// start at F.
TEST(DriveLetters, RealDrivesFirstThenVirtualFromD) {
  const auto virtualDrives = parseVirtualDrives("stdio:/tmp/a.iso;cuebin:/tmp/rec").drives;
  const auto drives = assignDriveLetters({realDrive("/dev/sr0"), realDrive("/dev/sr1")}, virtualDrives);
  QStringList letters;
  for (const auto& d : drives) letters << d.letter + "=" + d.address;
  EXPECT_EQ(letters, QStringList({"D=/dev/sr0", "E=/dev/sr1", "F=stdio:/tmp/a.iso", "G=cuebin:/tmp/rec"}));
}

// D to Z is 23 letters, so index 22 gets Z and indices 23 and 24 stay in the list with an empty
// letter.
TEST(DriveLetters, DrivesBeyondZGetNoLetter) {
  QList<OpticalDrive> many;
  for (int i = 0; i < 25; ++i) many << realDrive(QString("/dev/sr%1").arg(i));
  const auto drives = assignDriveLetters(many, {});
  EXPECT_EQ(drives[0].letter, "D");
  EXPECT_EQ(drives[22].letter, "Z");
  EXPECT_TRUE(drives[23].letter.isEmpty());
  EXPECT_TRUE(drives[24].letter.isEmpty());
}

TEST_F(DriveRegistryTest, ReadsTheEnvironmentAndFindsDrivesByLetterAndAddress) {
  DriveRegistry::setRealDriveSource([] { return QList<OpticalDrive>{realDrive("/dev/sr0")}; });
  // The "bogus" entry yields the single configuration error and takes no letter, which leaves one
  // real and one virtual drive.
  qputenv("VANTIRO_VIRTUAL_DRIVES", "stdio:/tmp/x.iso,media=cd-rw;bogus");
  auto& registry = DriveRegistry::instance();
  registry.reload();

  ASSERT_EQ(registry.drives().size(), 2);
  EXPECT_EQ(registry.configurationErrors().size(), 1);
  // Lookup ignores case, a trailing colon and surrounding blanks.
  for (const char* letter : {"E", "e", "E:", " e: "}) {
    const auto drive = registry.byLetter(letter);
    ASSERT_TRUE(drive.has_value()) << letter;
    EXPECT_EQ(drive->address, "stdio:/tmp/x.iso");
  }
  EXPECT_EQ(registry.byAddress("/dev/sr0")->letter, "D");
  // F is the first letter not given out; like the empty text, it must find nothing rather than a
  // neighbour.
  EXPECT_FALSE(registry.byLetter("F").has_value());
  EXPECT_FALSE(registry.byLetter("").has_value());

  // Letters are stable: the same configuration gives the same letters again.
  registry.reload();
  EXPECT_EQ(registry.byAddress("stdio:/tmp/x.iso")->letter, "E");
}

// An empty real-drive source keeps the machine's own drives out, so the expected letters hold on
// any host.
TEST_F(DriveRegistryTest, WithoutRealDrivesTheFirstVirtualDriveIsD) {
  DriveRegistry::setRealDriveSource([] { return QList<OpticalDrive>{}; });
  qputenv("VANTIRO_VIRTUAL_DRIVES", "cuebin:/tmp/rec;stdio:/tmp/x.iso");
  auto& registry = DriveRegistry::instance();
  registry.reload();
  ASSERT_EQ(registry.drives().size(), 2);
  EXPECT_EQ(registry.drives()[0].letter, "D");
  EXPECT_EQ(registry.drives()[0].kind, DriveKind::AudioRecorder);
  EXPECT_EQ(registry.drives()[1].letter, "E");
}

// Checks the address form against the real tool instead of against the parser's own idea of it.
TEST(VirtualDrives, TheStdioAddressIsOneLibburnAccepts) {
  const QString xorriso = QStandardPaths::findExecutable("xorriso");
  if (xorriso.isEmpty()) GTEST_SKIP() << "xorriso is not installed";
  QTemporaryDir dir;
  // The image file does not exist yet; xorriso is expected to take the address all the same and
  // call the medium blank.
  const auto list = parseVirtualDrives("stdio:" + dir.filePath("disc.iso") + ",media=dvd+rw");
  ASSERT_EQ(list.drives.size(), 1);
  const QString report = dir.filePath("toc.txt");
  // The report path is where the tool's output is looked for below.
  const auto outcome = runProcessAndWait({xorriso, {"-outdev", list.drives[0].address, "-toc"}, report, {}});
  ASSERT_EQ(outcome.exitStatus(), 0) << outcome.errorText.toStdString();
  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("is blank"));
}
