/*
 * Tests the CUE sheet reader through readCueFile, with real files in a temporary folder. A table
 * of sheets covers what is accepted and refused, and separate tests cover texts and indexes, the
 * search for data files by name, link and case, and the size limit. The last test splits a disc
 * image with the bchunk tool and compares its output with the byte ranges the reader computed.
 */
#include "vantiro/foxburner/cue_sheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

using namespace vantiro::foxburner;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class CueFolder {
 public:
  // Must be built inside a running test, because the folder is named after it. The process id
  // keeps parallel runs apart.
  CueFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain slashes, which would turn into subfolders here.
    for (char& c : name) if (c == '/') c = '_';
    root_ = fs::temp_directory_path() / ("cue-" + name + "-" + std::to_string(::getpid()));
    // Clears whatever an earlier run that ended early may have left under the same name.
    fs::remove_all(root_);
    fs::create_directories(root_);
    root_ = fs::canonical(root_);  // files are named by their resolved paths
  }
  ~CueFolder() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }

  // A file of `size` bytes of a repeatable pattern.
  fs::path file(const std::string& name, std::uint64_t size) const {
    std::string data(size, '\0');
    // Seeded with the size, so two files of equal size have equal content and a test must tell
    // files apart by size or path.
    std::minstd_rand r(static_cast<unsigned>(size));
    for (char& c : data) c = static_cast<char>(r());
    return text(name, data);
  }
  fs::path text(const std::string& name, const std::string& content) const {
    const fs::path p = root_ / name;
    // Lets a name such as "dir/x" create its folder on the way.
    fs::create_directories(p.parent_path());
    // Replaces an existing file. The temporary stream closes at the end of the statement, so the
    // content is written out before the reader looks at the file.
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

 private:
  fs::path root_;
};

// A data file to create before the sheet is read.
struct Bin {
  const char* name;
  std::uint64_t size;
};

// What one track of an accepted sheet must come to; file is relative to the test's folder and
// spelled as on disk.
struct Expected {
  const char* file;
  std::uint64_t offset;
  std::uint32_t sectorSize;
  std::uint64_t sectors;
};

// A case with errorPieces expects a refusal. With both lists empty, as for 99 tracks, only
// acceptance is checked.
struct Case {
  const char* what;
  std::string cue;
  std::vector<Bin> bins;
  std::vector<Expected> tracks;           // when the sheet is accepted
  std::vector<std::string> errorPieces;   // when it is refused
};

// Bytes in a sector of the AUDIO, MODE1/2352 and MODE2/2352 tracks.
constexpr std::uint64_t S = 2352;

std::string manyTracks(int count) {
  std::string cue = "FILE \"disc.bin\" BINARY\n";
  for (int i = 1; i <= count; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "TRACK %02d AUDIO\nINDEX 01 00:%02d:%02d\n", i, (i - 1) / 75, (i - 1) % 75);
    cue += line;
  }
  return cue;
}

// Byte counts in the messages follow from the sector sizes. A last track at sector 10 of a
// 2352-byte file needs 11 sectors, 25872 bytes, while ten sectors are only 23520. An INDEX 02 at
// sector 20 needs 21 sectors, 49392 bytes. In the case with an index 00, track 2 starts at sector
// 75 and not at its INDEX 01, so track 1 has 75 sectors.
const std::vector<Case> kCases = {
    // Accepted sheets.
    {"one data track", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n",
     {{"disc.bin", 10 * 2048}}, {{"disc.bin", 0, 2048, 10}}, {}},
    {"audio with an index 00 in the file",
     "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:01:00\nINDEX 01 00:01:30\n"
     "TRACK 03 AUDIO\nINDEX 01 00:02:00\n",
     {{"disc.bin", 300 * S}}, {{"disc.bin", 0, 2352, 75}, {"disc.bin", 75 * S, 2352, 75}, {"disc.bin", 150 * S, 2352, 150}}, {}},
    {"a 2048-byte data track then audio in one file",
     "FILE disc.bin BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:10\n",
     {{"disc.bin", 10 * 2048 + 5 * S}}, {{"disc.bin", 0, 2048, 10}, {"disc.bin", 10 * 2048, 2352, 5}}, {}},
    {"two files, a Windows path and a name differing in case",
     "FILE \"C:\\rips\\My Data.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n"
     "FILE \"/home/x/Audio.BIN\" BINARY\nTRACK 02 AUDIO\nPREGAP 00:02:00\nINDEX 01 00:00:00\n",
     {{"My Data.bin", 4 * S}, {"audio.bin", 7 * S}}, {{"My Data.bin", 0, 2352, 4}, {"audio.bin", 0, 2352, 7}}, {}},
    {"every command, CRLF, a byte-order mark and lower-case keywords",
     "\xEF\xBB\xBFREM GENRE Test\r\nCATALOG 0123456789012\r\nCDTEXTFILE \"disc.cdt\"\r\nTITLE \"The Disc\"\r\n"
     "PERFORMER Someone\r\nfile \"disc.bin\" binary\r\n  track 01 audio\r\n    FLAGS DCP PRE\r\n    TITLE \"First\"\r\n"
     "    PERFORMER \"A Band\"\r\n    ISRC ABC123456789\r\n    index 01 00:00:00\r\n    POSTGAP 00:00:05\r\n",
     {{"disc.bin", 3 * S}}, {{"disc.bin", 0, 2352, 3}}, {}},
    {"99 tracks", manyTracks(99), {{"disc.bin", 100 * S}}, {}, {}},
    {"the first track starting inside its file", "FILE disc.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:02\n",
     {{"disc.bin", 5 * S}}, {{"disc.bin", 2 * S, 2352, 3}}, {}},

    // Data files that do not match the sheet.
    {"a missing file", "FILE \"gone.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", {}, {}, {"gone.bin", "not found"}},
    {"a file shorter than its last track's start",
     "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:10\n",
     {{"disc.bin", 10 * S}}, {}, {"disc.bin", "is 23520 bytes", "at least 25872 bytes", "track 2"}},
    {"an empty last track", "FILE disc.bin BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:04\n", {{"disc.bin", 4 * 2048}}, {},
     {"disc.bin", "is 8192 bytes", "at least 10240"}},
    {"a tail that is not whole sectors", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
     {{"disc.bin", 10 * S + 100}}, {}, {"disc.bin", "is 23620 bytes", "2352-byte sectors", "100 bytes are left over"}},
    {"a last index beyond the file",
     "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 02 00:00:20\n", {{"disc.bin", 10 * S}}, {},
     {"disc.bin", "needs at least 49392 bytes"}},

    // Names that leave the folder or name nothing.
    {"a parent folder", "FILE \"..\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", {}, {}, {"does not name a file"}},
    {"a name ending in a separator", "FILE \"dir/\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", {{"dir/x", 1}}, {},
     {"does not name a file"}},
    {"a folder of the same name", "FILE \"dir\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", {{"dir/x", S}}, {},
     {"dir", "not found"}},

    // Numbers that are not trusted.
    {"100 tracks", manyTracks(100), {{"disc.bin", 101 * S}}, {}, {"line 200", "01 to 99"}},
    {"positions going back",
     "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:10\nTRACK 02 AUDIO\nINDEX 01 00:00:05\n", {{"disc.bin", 20 * S}}, {},
     {"line 5", "does not come after"}},
    {"two equal positions", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:00:00\n",
     {{"disc.bin", 20 * S}}, {}, {"does not come after"}},
    {"75 frames", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n", {{"disc.bin", 200 * S}}, {}, {"not a position"}},
    {"60 seconds", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n", {{"disc.bin", 200 * S}}, {}, {"not a position"}},
    {"a negative position", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 -1:00:00\n", {{"disc.bin", S}}, {}, {"not a position"}},
    {"a huge minute count", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 99999999999:00:00\n", {{"disc.bin", S}}, {},
     {"not a position"}},
    {"track numbers skipping",
     "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 00:00:10\n", {{"disc.bin", 20 * S}}, {},
     {"does not follow"}},
    {"index numbers skipping", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 03 00:00:05\n",
     {{"disc.bin", 20 * S}}, {}, {"out of order"}},

    // Structure.
    {"no tracks", "REM nothing\n", {}, {}, {"names no tracks"}},
    {"a track without INDEX 01", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n", {{"disc.bin", S}}, {},
     {"Track 1", "no INDEX 01"}},
    {"TRACK before FILE", "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", {}, {}, {"line 1", "before any FILE"}},
    {"a mode that cannot be burned", "FILE disc.bin BINARY\nTRACK 01 MODE2/2336\nINDEX 01 00:00:00\n", {{"disc.bin", 2336}}, {},
     {"MODE2/2336", "cannot be burned"}},
    {"a WAVE file", "FILE song.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", {{"song.wav", S}}, {}, {"only BINARY"}},
    {"a track's indexes in two files",
     "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nFILE b.bin BINARY\nINDEX 01 00:00:00\n", {{"a.bin", S}, {"b.bin", S}},
     {}, {"two files"}},
    {"an unknown command", "SONGWRITER \"x\"\n", {}, {}, {"SONGWRITER"}},
    {"an unclosed quotation mark", "FILE \"disc.bin BINARY\n", {{"disc.bin", S}}, {}, {"quotation mark"}},
    {"a bad catalog number", "CATALOG 12345\n", {}, {}, {"CATALOG", "13 digits"}},
    {"a bad ISRC", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nISRC AB-123\n", {{"disc.bin", S}}, {}, {"ISRC"}},
    {"an unknown flag", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nFLAGS LOUD\n", {{"disc.bin", S}}, {}, {"LOUD"}},
    {"PREGAP after the index", "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nPREGAP 00:02:00\n", {{"disc.bin", S}},
     {}, {"PREGAP"}},
};

TEST(CueSheet, ReadsOrRefusesEachSheet) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so files of one case cannot satisfy the next. The old folder is
    // removed before the next one of the same name is made.
    CueFolder folder;
    for (const Bin& b : c.bins) folder.file(b.name, b.size);
    const CueReadResult r = readCueFile(folder.text("disc.cue", c.cue));
    if (!c.errorPieces.empty()) {
      EXPECT_FALSE(r.sheet);
      // Only pieces of the message are compared, so its wording can change around the facts that
      // matter.
      for (const auto& piece : c.errorPieces) EXPECT_NE(r.error.find(piece), std::string::npos) << r.error;
      continue;
    }
    // Stops the whole test, not just this case, because the lines below read through r.sheet.
    ASSERT_TRUE(r.sheet) << r.error;
    if (c.tracks.empty()) continue;
    ASSERT_EQ(r.sheet->tracks.size(), c.tracks.size());
    for (std::size_t i = 0; i < c.tracks.size(); ++i) {
      const CueTrack& t = r.sheet->tracks[i];
      const Expected& e = c.tracks[i];
      // The path must carry the name found on disk: the sheet's Audio.BIN has to come back as
      // audio.bin.
      EXPECT_EQ(t.file, folder.root() / e.file) << "track " << i + 1;
      EXPECT_EQ(t.offset, e.offset) << "track " << i + 1;
      EXPECT_EQ(t.sectorSize, e.sectorSize) << "track " << i + 1;
      EXPECT_EQ(t.sectors, e.sectors) << "track " << i + 1;
    }
  }
}

// One sheet that uses most optional commands, to see that each value lands on the disc or on the
// right track and that index sectors count from the track's start.
TEST(CueSheet, KeepsIndexesGapsAndDiscText) {
  CueFolder folder;
  folder.file("disc.bin", 300 * S);
  const CueReadResult r = readCueFile(folder.text("disc.cue",
      "CATALOG 0123456789012\nTITLE \"The Disc\"\nPERFORMER Some One\nFILE disc.bin BINARY\n"
      "TRACK 01 AUDIO\nFLAGS DCP 4CH PRE SCMS\nTITLE \"First\"\nISRC abc123456789\nINDEX 01 00:00:00\nPOSTGAP 00:00:05\n"
      "TRACK 02 AUDIO\nPREGAP 00:02:00\nINDEX 00 00:01:00\nINDEX 01 00:01:30\nINDEX 02 00:01:40\n"));
  ASSERT_TRUE(r.sheet) << r.error;
  const CueSheet& s = *r.sheet;
  EXPECT_EQ(s.catalog, "0123456789012");
  EXPECT_EQ(s.title, "The Disc");
  // The sheet gives this without quotation marks, so it has been joined from two words.
  EXPECT_EQ(s.performer, "Some One");
  ASSERT_EQ(s.tracks.size(), 2u);
  const CueTrack& a = s.tracks[0];
  EXPECT_TRUE(a.copyPermitted && a.fourChannel && a.preEmphasis && a.serialCopy);
  EXPECT_EQ(a.title, "First");
  // Lower case in the sheet, upper case in the result.
  EXPECT_EQ(a.isrc, "ABC123456789");
  EXPECT_EQ(a.postgap, 5u);
  const CueTrack& b = s.tracks[1];
  // Flags of track 1 must not carry over to track 2.
  EXPECT_FALSE(b.copyPermitted);
  // 00:02:00 is 2 * 75 sectors.
  EXPECT_EQ(b.pregap, 150u);
  ASSERT_EQ(b.indexes.size(), 3u);
  EXPECT_EQ(b.indexes[0].number, 0);
  EXPECT_EQ(b.indexes[0].sector, 0u);
  // INDEX 01 stands at 00:01:30, sector 105, and the track starts with INDEX 00 at sector 75.
  // INDEX 02 at sector 115 gives 40 in the same way.
  EXPECT_EQ(b.indexes[1].sector, 30u);
  EXPECT_EQ(b.indexes[2].sector, 40u);
  EXPECT_EQ(b.offset, 75 * S);
  // The last track runs to the end of the file: 300 - 75. Its PREGAP adds nothing to this.
  EXPECT_EQ(b.sectors, 225u);
}

TEST(CueSheet, FileNamesStayInTheSheetsFolder) {
  CueFolder folder;
  // A file beside the folder holding the sheet is never reached.
  folder.file("x.bin", S);
  // At this point x.bin exists above and below the sheet's folder but not in it, so the first read
  // has to fail.
  folder.file("sheet/inner/x.bin", S);
  const fs::path cue = folder.text("sheet/disc.cue", "FILE \"../x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  const CueReadResult up = readCueFile(cue);
  EXPECT_FALSE(up.sheet);
  EXPECT_NE(up.error.find("x.bin"), std::string::npos) << up.error;

  // "inner/x.bin" is reduced to "x.bin" in the sheet's own folder.
  folder.file("sheet/x.bin", 2 * S);
  // This file has two sectors and the ones in the other folders have one, so the sector count also
  // shows which was taken.
  const CueReadResult in = readCueFile(folder.text("sheet/disc.cue", "FILE \"inner/x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
  ASSERT_TRUE(in.sheet) << in.error;
  EXPECT_EQ(in.sheet->tracks[0].file, folder.root() / "sheet/x.bin");
  EXPECT_EQ(in.sheet->tracks[0].sectors, 2u);
}

TEST(CueSheet, ALinkedFileCountsWhereItLeads) {
  CueFolder folder;
  const fs::path root = folder.root();
  // Whole sectors, as are the other targets below, so a refusal cannot come from the size check in
  // place of the link check.
  folder.file("secret/private.key", 2 * S);
  folder.file("sheet/real.bin", 3 * S);
  // Differs from the link other.bin only in case, so this test needs a file system that tells case
  // apart.
  folder.file("sheet/Other.bin", 5 * S);
  folder.file("sheet/sub/deeper.bin", 4 * S);
  // A relative target is resolved from the folder of the link, here sheet.
  const std::pair<const char*, fs::path> links[] = {
      {"inside.bin", "real.bin"},
      {"absolute.bin", root / "sheet/real.bin"},
      {"chain.bin", "inside.bin"},
      {"game.bin", "../secret/private.key"},
      {"absout.bin", root / "secret/private.key"},
      {"other.bin", "../secret/private.key"},
      {"deeper.bin", "sub/deeper.bin"},
      {"dangling.bin", "gone.bin"},
      {"folder.bin", "sub"},
      {"loop.bin", "loop.bin"},
  };
  // A link can be made without its target existing, which the dangling and looping ones need.
  for (const auto& [name, target] : links) fs::create_symlink(target, root / "sheet" / name);
  struct Row {
    const char* name;   // as the sheet gives it
    const char* found;  // resolved, under the test's folder; nullptr: refused
  } rows[] = {
      {"inside.bin", "sheet/real.bin"},
      {"absolute.bin", "sheet/real.bin"},
      {"chain.bin", "sheet/real.bin"},
      {"game.bin", nullptr},    // leads out of the sheet's folder
      {"GAME.BIN", nullptr},    // the same, found ignoring case
      {"absout.bin", nullptr},
      {"other.bin", nullptr},   // the exact name decides: Other.bin is not taken instead
      {"deeper.bin", nullptr},  // a subfolder is not the sheet's folder
      {"dangling.bin", nullptr},
      {"folder.bin", nullptr},
      {"loop.bin", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The same sheet file is rewritten for each row; only the name in its FILE line changes.
    const CueReadResult r = readCueFile(
        folder.text("sheet/disc.cue", std::string("FILE \"") + row.name + "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    if (!row.found) {
      EXPECT_FALSE(r.sheet);
      // The message must give the name as written in the sheet, not where the link leads.
      EXPECT_NE(r.error.find(row.name), std::string::npos) << r.error;
      continue;
    }
    ASSERT_TRUE(r.sheet) << r.error;
    EXPECT_EQ(r.sheet->tracks[0].file, root / row.found);
    // real.bin is the only file here with three sectors, and each accepted row leads to it.
    EXPECT_EQ(r.sheet->tracks[0].sectors, 3u);
  }
  // A sheet opened through a linked folder finds the files of the folder it lies in.
  folder.text("sheet/disc.cue", "FILE real.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  fs::create_directory_symlink(root / "sheet", root / "alias");
  const CueReadResult through = readCueFile(root / "alias/disc.cue");
  ASSERT_TRUE(through.sheet) << through.error;
  // The track is named by the resolved folder, so the alias does not show up in its path.
  EXPECT_EQ(through.sheet->tracks[0].file, root / "sheet/real.bin");
}

// An exact name wins over others that differ in case, and without one a single match ignoring case
// is taken. The two spellings below need a file system that keeps them as separate files.
TEST(CueSheet, CaseIsIgnoredOnlyWithoutAnExactMatch) {
  CueFolder folder;
  folder.file("Disc.bin", S);
  folder.file("DISC.BIN", 2 * S);
  // The %s is a mark for text.replace below, not a format for printf.
  const std::string cue = "FILE \"%s\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  struct Row {
    const char* name;
    const char* found;  // nullptr: refused
  } rows[] = {
      {"Disc.bin", "Disc.bin"},
      {"DISC.BIN", "DISC.BIN"},
      {"disc.bin", nullptr},  // two entries match ignoring case
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string text = cue;
    text.replace(text.find("%s"), 2, row.name);
    const CueReadResult r = readCueFile(folder.text("disc.cue", text));
    if (!row.found) {
      EXPECT_FALSE(r.sheet);
      continue;
    }
    ASSERT_TRUE(r.sheet) << r.error;
    EXPECT_EQ(r.sheet->tracks[0].file, folder.root() / row.found);
  }
  // The only entry that matches only.bin when case is ignored, so it is taken under its name on
  // disk.
  folder.file("only.BIN", S);
  const CueReadResult single = readCueFile(folder.text("disc.cue", "FILE only.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
  ASSERT_TRUE(single.sheet) << single.error;
  EXPECT_EQ(single.sheet->tracks[0].file, folder.root() / "only.BIN");
}

TEST(CueSheet, RefusesAnOversizedSheetUnread) {
  CueFolder folder;
  // One byte over the limit. Blanks alone would otherwise be refused for naming no tracks, so the
  // message shows that the limit was what stopped it.
  const CueReadResult r = readCueFile(folder.text("big.cue", std::string(kMaxCueSheetBytes + 1, ' ')));
  EXPECT_FALSE(r.sheet);
  EXPECT_NE(r.error.find("larger than"), std::string::npos) << r.error;
}

// A file that cannot be opened gives an empty string, so missing output shows up as a failed size
// comparison.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// bchunk splits the same sheet: its tracks hold our sectors, byte for byte.
TEST(CueSheet, AgreesWithBchunkOnADataAndAudioDisc) {
  if (std::system("command -v bchunk >/dev/null 2>&1") != 0) GTEST_SKIP() << "bchunk is not installed";
  CueFolder folder;
  // 12, 20 and 15 sectors, which puts the track starts in the sheet at sectors 12 and 32.
  const fs::path bin = folder.file("disc.bin", (12 + 20 + 15) * S);
  const fs::path cue = folder.text("disc.cue",
      "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:00:12\n"
      "  TRACK 03 AUDIO\n    INDEX 01 00:00:32\n");
  const CueReadResult r = readCueFile(cue);
  ASSERT_TRUE(r.sheet) << r.error;
  ASSERT_EQ(r.sheet->tracks.size(), 3u);
  // bchunk writes its output files to the working folder, so the shell changes there first. The
  // change ends with that shell and does not touch the test process.
  const std::string command = "cd '" + folder.root().string() + "' && bchunk disc.bin disc.cue out >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::string data = slurp(bin);
  // The data track comes out as its 2048-byte user data.
  const std::string iso = slurp(folder.root() / "out01.iso");
  const CueTrack& t1 = r.sheet->tracks[0];
  // Checked before the loop, so that the pieces taken from iso lie inside it.
  ASSERT_EQ(iso.size(), t1.sectors * 2048);
  for (std::uint64_t s = 0; s < t1.sectors; ++s) {
    // In a 2352-byte sector the user data starts at byte 16, so sector 1 of the track is compared
    // from byte 2352 + 16 = 2368 of the image.
    ASSERT_EQ(iso.substr(s * 2048, 2048), data.substr(t1.offset + s * S + 16, 2048)) << "sector " << s;
  }
  // Audio tracks come out raw.
  for (int i = 1; i <= 2; ++i) {
    const CueTrack& t = r.sheet->tracks[i];
    // Output files are numbered from 1 and tracks here from 0, so tracks[1] is out02.cdr.
    const std::string cdr = slurp(folder.root() / ("out0" + std::to_string(i + 1) + ".cdr"));
    EXPECT_EQ(cdr.size(), t.sectors * S) << "track " << i + 1;
    // Compared as a plain condition, so a mismatch reports the track and does not print both
    // binary strings.
    EXPECT_TRUE(cdr == data.substr(t.offset, t.sectors * S)) << "track " << i + 1;
  }
}

}  // namespace
