// CVobSource::WriteVob: the written VOBs against their source (every sector
// that is not a navigation pack unchanged), the rewritten navigation packs,
// the menu's subpicture packs, a real decoder and dvdauthor as peers, errors.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "error_context.h"
#include "field_encoders.h"
#include "ostrevane/error_codes.h"
#include "program_stream.h"
#include "stream_fixtures.h"
#include "synthetic_stream.h"
#include "vob_source.h"

namespace ostrevane {
namespace {

using ostrevane_test::ProgressRecorder;
using ostrevane_test::ReadBytes;
using ostrevane_test::StreamSpec;
using ostrevane_test::SyntheticStream;
using ostrevane_test::U16;

constexpr size_t kSector = 2048;

// There is no bounds check: index must be below bytes.size() / kSector. The pointer is valid only
// while the vector is neither changed nor destroyed.
const uint8_t* Sector(const std::vector<uint8_t>& bytes, size_t index) { return bytes.data() + index * kSector; }
bool SameSector(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, kSector) == 0; }
bool IsNav(const uint8_t* pack) { return ClassifyPack(pack).kind == kPackNavigation; }

// Two packs of our own standing in for a menu's subpicture.
std::vector<uint8_t> MarkerPacks() {
  SyntheticStream s;
  s.Subpicture(0).Subpicture(0);
  // One byte sets the second pack apart from the first, so the menu test notices packs written in
  // the wrong order or one written twice.
  s.Bytes()[kSector + 100] = 0x5A;
  return s.Bytes();
}

// Each test gets its own folder, source and progress recorder. A test makes a stream file, calls
// Analyze to fill source.cells, and then Write, which works from those cells and records the
// output places in them. Write without an earlier Analyze ends in kErrBadMpegCells.
class EngineWriteVobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ostrevane_test::FreshTestDir().string();
    out = dir + "/VIDEO_TS";
    std::filesystem::create_directories(out);
  }
  // Returns true when ffmpeg is found, so a test that depends on it skips on false.
  bool NeedFfmpeg() { return !ostrevane_test::FindProgram("ffmpeg").empty(); }
  std::string Fixture(const StreamSpec& spec, const std::string& name = "movie.mpg") {
    return ostrevane_test::MakeDvdStream(dir, name, spec).string();
  }
  // The file name stays in source after the call, and Write reads the stream from that file again.
  // A test can therefore change or remove the file between the two calls to provoke read errors.
  int32_t Analyze(const std::string& file, int32_t chapters = 1, const double* starts = nullptr,
                  VobKind kind = VobKind::kMovie) {
    source.fileName = U16(file);
    return source.Analyze(chapters, starts, kind, 0);
  }
  // The recorder is the current build's progress only while the scope object lives, that is, for
  // this one WriteVob call. The folder is taken from out at each call, so a test can redirect the
  // output by assigning to out.
  int32_t Write(VobKind kind, int32_t title, const MenuSubpicture* spu = nullptr, int32_t buttons = 0,
                const CDVDMenuButton* records = nullptr, const BtnClrSchemes* schemes = nullptr) {
    CurrentBuildScope scope(progress);
    return source.WriteVob(U16(out), kind, title, buttons, records, schemes, spu);
  }

  std::string dir;
  std::string out;
  CVobSource source;
  ProgressRecorder progress;
};

// Every written sector that is not a navigation pack equals its source
// sector; every navigation pack carries its own output address.
void ExpectSectorIdentity(const std::vector<uint8_t>& written, const std::vector<uint8_t>& source,
                          size_t sourceOffset) {
  // Sectors ahead of sourceOffset are missing from the output, so output sector i comes from
  // source sector i + sourceOffset. A failed ASSERT ends only this helper; the calling test goes
  // on.
  ASSERT_EQ(written.size(), source.size() - sourceOffset * kSector);
  size_t navs = 0;
  for (size_t i = 0; i < written.size() / kSector; ++i) {
    const uint8_t* w = Sector(written, i);
    const uint8_t* s = Sector(source, i + sourceOffset);
    if (IsNav(s)) {
      ++navs;
      ASSERT_TRUE(IsNav(w)) << i;
      // A navigation pack holds its own sector number twice, in its PCI part at byte 45 and in its
      // DSI part at byte 1035. Both have to be the place in the written file, which differs from
      // the source when leading sectors are dropped.
      EXPECT_EQ(ReadBE32(w + 45), i) << i;
      EXPECT_EQ(ReadBE32(w + 1035), i) << i;
      EXPECT_EQ(std::memcmp(w, s, 28), 0) << i;  // pack header and system header start unchanged
    } else {
      ASSERT_TRUE(SameSector(w, s)) << "sector " << i;
    }
  }
  // Without this check a stream in which no navigation pack was recognised would pass as a plain
  // copy.
  EXPECT_GT(navs, 0u);
}

TEST_F(EngineWriteVobTest, MovieSectorsAreTheSourceAndNavigationPacksTheirPlace) {
  if (!NeedFfmpeg()) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  const std::string file = Fixture({"pal", "720x576", "16:9", "mp2", 2, 4});
  ASSERT_FALSE(file.empty());
  const double starts[] = {0.0, 2.0};
  ASSERT_EQ(Analyze(file, 2, starts), 0);
  ASSERT_EQ(source.cellCount, 2);
  ASSERT_EQ(Write(VobKind::kMovie, 0), 0);

  const std::vector<uint8_t> vob = ReadBytes(out + "/VTS_01_1.VOB");
  const std::vector<uint8_t> src = ReadBytes(file);
  ExpectSectorIdentity(vob, src, 0);
  EXPECT_FALSE(std::filesystem::exists(out + "/VTS_01_2.VOB"));
  EXPECT_EQ(source.fileSize, vob.size());
  EXPECT_EQ(source.partSizes[0], vob.size());

  // The recorded output places, the cell identity and the addresses inside each VOBU.
  for (size_t c = 0; c < source.cells.size(); ++c) {
    const CellInfo& cell = source.cells[c];
    for (const VobuInfo& v : cell.vobus) {
      const uint8_t* nav = Sector(vob, static_cast<size_t>(v.outNavLbn));
      ASSERT_TRUE(IsNav(nav));
      // Output and source sectors agree here only because nothing is dropped at the start and no
      // subpicture packs are inserted. The other tests cover the shifted cases.
      EXPECT_EQ(v.outNavLbn, v.navSector);
      EXPECT_EQ(v.outLastLbn, v.lastSector);
      // The end address is relative to the navigation pack: a VOBU from sector 10 to sector 14
      // holds 4.
      EXPECT_EQ(ReadBE32(nav + 1039), static_cast<uint32_t>(v.lastSector - v.navSector));
      EXPECT_EQ(ReadBE32(nav + 57), v.StartPts());
      EXPECT_EQ(ReadBE16(nav + 1055), 1u);
      EXPECT_EQ(nav[1058], c + 1);
      // The top two bits of the last byte of the elapsed time give the frame rate.
      EXPECT_EQ(nav[72] >> 6, 1);  // PAL: 25 frames
      // The highlight status is zero, as a movie written without buttons has nothing to highlight.
      EXPECT_EQ(ReadBE16(nav + 141), 0u);
      // The last VOBU has no sector after it, so the look at the following navigation pack is left
      // out there.
      if (v.outLastLbn + 1 < static_cast<int32_t>(vob.size() / kSector)) {
        EXPECT_TRUE(IsNav(Sector(vob, static_cast<size_t>(v.outLastLbn + 1))));
      }
    }
  }
  EXPECT_EQ(source.cells[1].vobus.back().outLastLbn + 1, static_cast<int32_t>(vob.size() / kSector));

  // A real decoder reads the written VOB without complaint.
  const ostrevane_test::RunResult decoded = ostrevane_test::RunProgram(
      {ostrevane_test::FindProgram("ffmpeg"), "-nostdin", "-v", "error", "-i", out + "/VTS_01_1.VOB", "-f", "null", "-"});
  EXPECT_EQ(decoded.exitCode, 0);
  EXPECT_EQ(decoded.err, "");

  // Progress of a movie: phase 6, from 0 to 100.
  ASSERT_FALSE(progress.reports.empty());
  EXPECT_EQ(progress.reports.front().phase, 6);
  EXPECT_EQ(progress.reports.front().percent, 0.0);
  EXPECT_EQ(progress.reports.back().percent, 100.0);
}

TEST_F(EngineWriteVobTest, NavigationPacksMatchDvdauthorForTheSameInput) {
  if (!NeedFfmpeg() || ostrevane_test::FindProgram("dvdauthor").empty()) {
    GTEST_SKIP() << "ffmpeg or dvdauthor is not installed";
  }
  const std::string file = Fixture({"ntsc", "720x480", "4:3", "ac3", 2, 4});
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(Analyze(file), 0);
  ASSERT_EQ(Write(VobKind::kMovie, 0), 0);
  const std::string peer = dir + "/peer";
  ::setenv("VIDEO_FORMAT", "NTSC", 1);
  const ostrevane_test::RunResult authored =
      ostrevane_test::RunProgram({ostrevane_test::FindProgram("dvdauthor"), "-o", peer, "-t", file});
  ASSERT_EQ(authored.exitCode, 0) << authored.err;

  const std::vector<uint8_t> ours = ReadBytes(out + "/VTS_01_1.VOB");
  const std::vector<uint8_t> theirs = ReadBytes(peer + "/VIDEO_TS/VTS_01_1.VOB");
  // Equal sizes are required before the loop, because it reads both files at the same sector
  // index.
  ASSERT_EQ(ours.size(), theirs.size());
  size_t compared = 0;
  for (size_t i = 0; i < ours.size() / kSector; ++i) {
    const uint8_t* a = Sector(ours, i);
    const uint8_t* b = Sector(theirs, i);
    ASSERT_EQ(IsNav(a), IsNav(b)) << i;
    if (!IsNav(a)) {
      continue;
    }
    ++compared;
    EXPECT_EQ(ReadBE32(a + 45), ReadBE32(b + 45)) << "nv_pck_lbn " << i;
    EXPECT_EQ(ReadBE32(a + 57), ReadBE32(b + 57)) << "vobu_s_ptm " << i;
    EXPECT_EQ(ReadBE32(a + 1035), ReadBE32(b + 1035)) << "dsi nv_pck_lbn " << i;
    EXPECT_EQ(ReadBE32(a + 1039), ReadBE32(b + 1039)) << "vobu_ea " << i;
    EXPECT_EQ(ReadBE32(a + 1031), ReadBE32(b + 1031)) << "nv_pck_scr " << i;
    EXPECT_EQ(ReadBE32(a + 1265 + 80), ReadBE32(b + 1265 + 80)) << "next VOBU " << i;
    EXPECT_EQ(ReadBE32(a + 1265), ReadBE32(b + 1265)) << "next VOBU with video " << i;
    EXPECT_EQ(std::memcmp(a + 1055, b + 1055, 4), 0) << "vob and cell id " << i;
    // 0x3FFFFFFF means that no VOBU follows. The end time and elapsed time are compared only where
    // one does, so the last VOBU's values are not held to dvdauthor's.
    if (ReadBE32(a + 1265 + 80) != 0x3FFFFFFF) {
      EXPECT_EQ(ReadBE32(a + 61), ReadBE32(b + 61)) << "vobu_e_ptm " << i;
      EXPECT_EQ(std::memcmp(a + 69, b + 69, 4), 0) << "e_eltm " << i;
    }
  }
  // Ties the number of packs compared to the analysis, so a navigation pack that neither file
  // shows as one would be noticed.
  EXPECT_EQ(compared, static_cast<size_t>(source.TotalVobuCount()));
}

TEST_F(EngineWriteVobTest, MenuSubpicturePacksFollowTheFirstVobu) {
  if (!NeedFfmpeg()) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  const std::string file = Fixture({"ntsc", "720x480", "4:3", "ac3", 2, 2}, "menu.mpg");
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(Analyze(file, 1, nullptr, VobKind::kMainMenu), 0);
  // Taken as a copy, because WriteVob updates the records in source.cells and the checks below
  // need the values from before the write.
  const VobuInfo firstBefore = source.cells[0].vobus[0];
  const int32_t m = firstBefore.lastSector;
  MenuSubpicture spu;
  spu.packs = MarkerPacks();
  CDVDMenuButton buttons[2];
  buttons[1].left = 200;
  buttons[1].right = 300;
  BtnClrSchemes schemes;
  ASSERT_EQ(Write(VobKind::kMainMenu, 0, &spu, 2, buttons, &schemes), 0);

  const std::vector<uint8_t> vob = ReadBytes(out + "/VIDEO_TS.VOB");
  const std::vector<uint8_t> src = ReadBytes(file);
  const size_t s = 2;
  ASSERT_EQ(vob.size(), src.size() + s * kSector);
  EXPECT_EQ(source.fileSize, vob.size());
  for (size_t i = 0; i < vob.size() / kSector; ++i) {
    const uint8_t* w = Sector(vob, i);
    // The s packs fill output sectors m + 1 to m + s, and everything after them moves back by s.
    // With m = 10 and s = 2, sectors 11 and 12 are the subpicture and sector 13 comes from source
    // sector 11.
    if (i > static_cast<size_t>(m) && i <= m + s) {
      EXPECT_TRUE(SameSector(w, Sector(spu.packs, i - m - 1))) << i;
      continue;
    }
    const uint8_t* from = Sector(src, i > static_cast<size_t>(m) ? i - s : i);
    if (IsNav(from)) {
      EXPECT_EQ(ReadBE32(w + 45), i) << i;
      EXPECT_EQ(w[141 + 17], 2) << i;  // btn_ns
    } else {
      ASSERT_TRUE(SameSector(w, from)) << i;
    }
  }
  const VobuInfo& first = source.cells[0].vobus[0];
  EXPECT_EQ(first.outNavLbn, 0);
  // The inserted packs count as part of the first VOBU: its last sector and its end address both
  // grow by s. Its last video sector stays, as the packs come after the video.
  EXPECT_EQ(first.outLastLbn, m + static_cast<int32_t>(s));
  EXPECT_EQ(first.lastVideoSector, firstBefore.lastVideoSector);
  EXPECT_EQ(ReadBE32(vob.data() + 1039), static_cast<uint32_t>(m - firstBefore.navSector) + s);
  ASSERT_GE(source.cells[0].VobuCount(), 2);
  const VobuInfo& second = source.cells[0].vobus[1];
  EXPECT_EQ(second.outNavLbn, m + 1 + static_cast<int32_t>(s));
  // The first navigation pack points past the subpicture packs to the next VOBU.
  EXPECT_EQ(ReadBE32(vob.data() + 1265 + 80) & 0x3FFFFFFF, static_cast<uint32_t>(second.outNavLbn));
  // The highlight status is 1 in the first navigation pack, which brings new button data, and 2 in
  // the next, which says that the data is the same as before.
  EXPECT_EQ(ReadBE16(vob.data() + 141), 1u);
  EXPECT_EQ(ReadBE16(Sector(vob, static_cast<size_t>(second.outNavLbn)) + 141), 2u);
  EXPECT_EQ(progress.reports.front().phase, 2);
}

TEST_F(EngineWriteVobTest, SectorsBeforeTheFirstNavigationPackAreNotWritten) {
  SyntheticStream s;
  s.Padding().Padding().Padding();
  for (int i = 0; i < 4; ++i) {
    // The start times are 45000 ticks of the 90 kHz clock apart, so each VOBU lasts half a second.
    s.Vobu(9000 + i * 45000, 3);
  }
  const std::string file = dir + "/lead.mpg";
  s.Save(file);
  ASSERT_EQ(Analyze(file), 0);
  ASSERT_EQ(Write(VobKind::kMovie, 4), 0);
  // Titles count from 0 in the call and from 1 in the file name, so title 4 is VTS_05.
  const std::vector<uint8_t> vob = ReadBytes(out + "/VTS_05_1.VOB");
  ExpectSectorIdentity(vob, s.Bytes(), 3);
  EXPECT_EQ(source.fileSize, vob.size());
  // After the write the recorded sectors count from the first navigation pack, not from the start
  // of the source. Each VOBU here has 5 sectors, so the fourth runs from 3 x 5 = 15 to 19.
  EXPECT_EQ(source.cells[0].vobus[0].navSector, 0);
  EXPECT_EQ(source.cells[0].vobus[3].navSector, 15);
  EXPECT_EQ(source.cells[0].vobus[3].outLastLbn, 19);
  EXPECT_EQ(source.cells[0].vobus[1].lastVideoSector, 9);
}

TEST_F(EngineWriteVobTest, TitleMenuFileName) {
  SyntheticStream s;
  s.Vobu(9000, 2);
  const std::string file = dir + "/menu.mpg";
  s.Save(file);
  ASSERT_EQ(Analyze(file, 1, nullptr, VobKind::kMainMenu), 0);
  // The kind passed to WriteVob decides the file name and the progress phase, not the kind used in
  // the analysis. A title menu is part 0 of its title set, and title 11 becomes VTS_12.
  ASSERT_EQ(Write(VobKind::kTitleMenu, 11), 0);
  EXPECT_TRUE(std::filesystem::exists(out + "/VTS_12_0.VOB"));
  EXPECT_EQ(progress.reports.front().phase, 4);
}

TEST_F(EngineWriteVobTest, Failures) {
  SyntheticStream s;
  for (int i = 0; i < 3; ++i) {
    s.Vobu(9000 + i * 45000, 3);
  }
  const std::string file = dir + "/movie.mpg";
  s.Save(file);

  SetErrorFile(u"unchanged");
  // The title number is refused before any file is involved, so the error context has to keep its
  // earlier name.
  EXPECT_EQ(Write(VobKind::kMovie, -1), kErrInvalidTitleNumber);
  EXPECT_EQ(TheErrorContext().fileName, u"unchanged");

  source.fileName = U16(file);
  // The source has a name but no cells yet, and the error names the source file rather than the
  // output.
  EXPECT_EQ(Write(VobKind::kMovie, 0), kErrBadMpegCells);
  EXPECT_EQ(TheErrorContext().fileName, U16(file));

  ASSERT_EQ(Analyze(file), 0);
  const std::string keptOut = out;
  out = dir + "/no-such-folder";
  EXPECT_EQ(Write(VobKind::kMovie, 0), kErrCreateFailed);
  EXPECT_EQ(TheErrorContext().fileName, U16(out + "/VTS_01_1.VOB"));
  out = keptOut;

  // A full disk: the output file is the full device.
  if (std::filesystem::exists("/dev/full")) {
    // Opening the device succeeds and writing to it fails for lack of space, which separates a
    // write error from a create error. The later remove takes away the link, not the device.
    std::filesystem::create_symlink("/dev/full", out + "/VTS_01_1.VOB");
    EXPECT_EQ(Write(VobKind::kMovie, 0), kErrWriteFailed);
    EXPECT_EQ(TheErrorContext().fileName, U16(out + "/VTS_01_1.VOB"));
    std::filesystem::remove(out + "/VTS_01_1.VOB");
  }

  MenuSubpicture broken;
  // 100 bytes are not a whole number of 2048-byte packs, so the block is refused.
  broken.packs.assign(100, 0);
  EXPECT_EQ(Write(VobKind::kTitleMenu, 0, &broken), kErrPacksOrPrograms);

  // The source shrank after its analysis: the last VOBU cannot be read.
  const std::vector<uint8_t> bytes = s.Bytes();
  // The source is cut by one sector without a new analysis, so the cells still describe the full
  // stream and the last VOBU reaches past the end of the file. Analysing again here would hide the
  // case.
  ostrevane_test::WriteBytes(file, std::vector<uint8_t>(bytes.begin(), bytes.end() - kSector));
  EXPECT_EQ(Write(VobKind::kMovie, 0), kErrReadFailed);
  EXPECT_EQ(TheErrorContext().fileName, U16(file));

  std::filesystem::remove(file);
  EXPECT_EQ(Write(VobKind::kMovie, 0), kErrOpenFailed);
  EXPECT_EQ(TheErrorContext().fileName, U16(file));
}

// A movie copied into its VOB file while it is analysed: the same bytes as
// the writer's own copy; an analysis that fails leaves no file; a copy that
// fails is the writer's error, with its file.
TEST_F(EngineWriteVobTest, ACopyMadeWhileAnalysingWritesTheSameBytes) {
  SyntheticStream s;
  s.Padding();
  for (int i = 0; i < 6; ++i) {
    s.Vobu(9000 + i * 45000, 4);
  }
  const std::string file = dir + "/movie.mpg";
  s.Save(file);
  const std::string vob = out + "/VTS_01_1.VOB";
  const double starts[] = {0.0, 1.0};

  ASSERT_EQ(Analyze(file, 2, starts), 0);
  ASSERT_EQ(Write(VobKind::kMovie, 0), 0);
  const std::vector<uint8_t> plain = ReadBytes(vob);
  // The first result has to go, or the comparison below could pass on a leftover file.
  std::filesystem::remove(vob);

  // The request must come before Analyze, since the copy is made during it. It takes the output
  // folder, not the name of the VOB file.
  source.CopyWhileAnalysing(U16(out));
  ASSERT_EQ(Analyze(file, 2, starts), 0);
  ASSERT_EQ(Write(VobKind::kMovie, 0), 0);
  EXPECT_EQ(ReadBytes(vob), plain);
  std::filesystem::remove(vob);

  // Six VOBUs of half a second make a movie of about 3 s, so a chapter at 100 s fails the
  // analysis. By then part of the copy may have been written, and none of it may stay.
  const double beyond[] = {0.0, 100.0};
  EXPECT_EQ(Analyze(file, 2, beyond), kErrChapterBeyondMovie);
  EXPECT_FALSE(std::filesystem::exists(vob));

  if (std::filesystem::exists("/dev/full")) {
    std::filesystem::create_symlink("/dev/full", vob);
    // The analysis itself still succeeds although its copy cannot be written; the error has to
    // surface in the WriteVob call that follows.
    ASSERT_EQ(Analyze(file, 2, starts), 0);
    EXPECT_EQ(Write(VobKind::kMovie, 0), kErrWriteFailed);
    EXPECT_EQ(TheErrorContext().fileName, U16(vob));
    std::filesystem::remove(vob);
  }

  out = dir + "/no-such-folder";
  source.CopyWhileAnalysing(U16(out));
  // A folder that does not exist is treated the same way: Analyze returns 0 and WriteVob reports
  // the create error with the path of the VOB.
  ASSERT_EQ(Analyze(file, 2, starts), 0);
  EXPECT_EQ(Write(VobKind::kMovie, 0), kErrCreateFailed);
  EXPECT_EQ(TheErrorContext().fileName, U16(out + "/VTS_01_1.VOB"));
}

// The copy made while analysing against the writer's own copy, on streams
// that reach its limits: cells completed during the analysis with more VOBUs
// than the rewritten packs it queues, a VOBU longer than the blocks it keeps
// (those bytes are copied from the stream again), and a single cell.
TEST_F(EngineWriteVobTest, ACopyMadeWhileAnalysingMatchesOnEveryShapeOfStream) {
  struct Case {
    const char* name;
    int vobus;
    int longVobu;  // index of a VOBU of 2100 packs, -1 for none
    std::vector<double> starts;
  };
  const Case cases[] = {
      {"cells longer than the queue", 900, -1, {0.0, 150.0, 300.0}},
      {"a VOBU longer than the blocks kept", 24, 10, {0.0, 3.0, 7.0}},
      {"one cell", 60, -1, {0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyntheticStream s;
    s.Padding();
    for (int i = 0; i < c.vobus; ++i) {
      s.Vobu(9000 + int64_t{i} * 45000, i == c.longVobu ? 2100 : 2);
    }
    const std::string file = dir + "/movie.mpg";
    s.Save(file);
    const std::string vob = out + "/VTS_01_1.VOB";
    auto build = [&](bool copyWhileAnalysing) {
      // Each build uses a new source object, so cells or a copy left from the other run cannot
      // influence the result.
      CVobSource movie;
      movie.fileName = U16(file);
      if (copyWhileAnalysing) {
        movie.CopyWhileAnalysing(U16(out));
      }
      EXPECT_EQ(movie.Analyze(static_cast<int32_t>(c.starts.size()), c.starts.data(), VobKind::kMovie, 0), 0);
      CurrentBuildScope scope(progress);
      EXPECT_EQ(movie.WriteVob(U16(out), VobKind::kMovie, 0, 0, nullptr, nullptr, nullptr), 0);
      std::vector<uint8_t> bytes = ReadBytes(vob);
      std::filesystem::remove(vob);
      return bytes;
    };
    const std::vector<uint8_t> plain = build(false);
    // Two empty results would compare equal, so the plain one has to contain something first.
    ASSERT_FALSE(plain.empty());
    // The vectors are compared inside EXPECT_TRUE because EXPECT_EQ would print their contents on
    // a mismatch, and these files run to megabytes.
    EXPECT_TRUE(build(true) == plain);
  }
}

TEST_F(EngineWriteVobTest, CancellingStopsTheWrite) {
  SyntheticStream s;
  for (int i = 0; i < 3; ++i) {
    s.Vobu(9000 + i * 45000, 3);
  }
  const std::string file = dir + "/movie.mpg";
  s.Save(file);
  ASSERT_EQ(Analyze(file), 0);
  // Set after the analysis, so that the cancellation falls into WriteVob. The call must return
  // kCancelled instead of an error, and no VOB may be left in the folder.
  progress.cancelAtReport = 0;
  EXPECT_EQ(Write(VobKind::kMovie, 0), kCancelled);
  EXPECT_FALSE(std::filesystem::exists(out + "/VTS_01_1.VOB"));
}

}  // namespace
}  // namespace ostrevane
