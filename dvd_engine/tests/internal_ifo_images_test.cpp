// The information images composed over plain inputs: table places, sizes and
// the fields the readers rely on.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "error_context.h"
#include "field_encoders.h"
#include "info_files.h"
#include "ostrevane/error_codes.h"
#include "test_support.h"
#include "ifo_tables.h"
#include "vmgi_image.h"
#include "vtsi_image.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;

uint32_t At32(const std::vector<uint8_t>& image, size_t offset) { return ReadBE32(image.data() + offset); }
uint16_t At16(const std::vector<uint8_t>& image, size_t offset) { return ReadBE16(image.data() + offset); }

// A VOB set of consecutive VOBUs of the given sector counts, cut into cells.
VobSetLayout MakeSet(const std::vector<uint32_t>& vobuSectors, const std::vector<size_t>& cellStarts,
                     const std::vector<uint16_t>& cellParts = {}) {
  VobSetLayout set;
  std::vector<uint32_t> ends;
  uint32_t sector = 0;
  for (const uint32_t n : vobuSectors) {
    set.vobuStarts.push_back(sector);
    sector += n;
    ends.push_back(sector - 1);
  }
  set.sectors = sector;
  for (size_t c = 0; c < cellStarts.size(); ++c) {
    const size_t last = (c + 1 < cellStarts.size() ? cellStarts[c + 1] : vobuSectors.size()) - 1;
    CellAddress cell;
    cell.vobId = cellParts.empty() ? 1 : static_cast<uint16_t>(cellParts[c] + 1);
    cell.cellId = static_cast<uint8_t>(c + 1);
    cell.firstSector = set.vobuStarts[cellStarts[c]];
    cell.lastSector = ends[last];
    set.cells.push_back(cell);
  }
  set.partCount = cellParts.empty() ? 1 : static_cast<uint16_t>(cellParts.back() + 1);
  set.audioCount = 1;
  set.audio[0].coding = kAudioAc3;
  return set;
}

std::vector<uint8_t> Pgc(size_t size, uint8_t fill) { return std::vector<uint8_t>(size, fill); }

TEST(EngineVtsiImage, TwoChaptersWithoutMenu) {
  const VobSetLayout movie = MakeSet({10, 20}, {0, 1});
  VtsiInputs in;
  in.chapterCount = 2;
  in.movie = &movie;
  in.titlePgc = Pgc(364, 0xA1);
  in.menuPgc = Pgc(252, 0xB2);
  std::vector<double> reports;
  std::vector<uint8_t> image;
  ASSERT_EQ(ComposeVtsi(in, image, [&](double p) { reports.push_back(p); return 0; }), 0);

  EXPECT_EQ(reports, (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
  ASSERT_EQ(image.size(), 12288u);
  EXPECT_EQ(std::memcmp(image.data(), "DVDVIDEO-VTS", 12), 0);
  EXPECT_EQ(At32(image, 12), 30u + 12 - 1);  // movie and both information files
  EXPECT_EQ(At32(image, 28), 5u);
  EXPECT_EQ(At16(image, 32), 0x0011);
  EXPECT_EQ(At32(image, 128), 2047u);
  EXPECT_EQ(At32(image, 192), 0u);  // no menu VOBS
  EXPECT_EQ(At32(image, 196), 6u);
  const uint32_t expected[] = {1, 2, 3, 0, 0, 0, 4, 5};  // PTT, PGCIT, PGCI_UT, -, C_ADT, ADMAP
  for (size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(At32(image, 200 + 4 * k), expected[k]) << "pointer at " << 200 + 4 * k;
  }
  EXPECT_EQ(At16(image, 256), 0);   // no menu attributes
  EXPECT_EQ(At16(image, 340), 0);   // nor menu subpictures
  EXPECT_EQ(At16(image, 512), 0x4300);
  EXPECT_EQ(At16(image, 514), 1);
  EXPECT_EQ(image[516], 0x00);  // AC-3
  EXPECT_EQ(At16(image, 596), 0);

  // PTT: chapters are programs 1 and 2 of PGC 1.
  EXPECT_EQ(At16(image, 2048), 1);
  EXPECT_EQ(At32(image, 2048 + 4), 19u);
  EXPECT_EQ(At32(image, 2048 + 8), 12u);
  EXPECT_EQ(At32(image, 2048 + 12), 0x00010001u);
  EXPECT_EQ(At32(image, 2048 + 16), 0x00010002u);
  // PGCIT with the title PGC at 16.
  EXPECT_EQ(At32(image, 4096 + 4), 16u + 364 - 1);
  EXPECT_EQ(At32(image, 4096 + 8), 0x81000000u);
  EXPECT_EQ(image[4096 + 16], 0xA1);
  EXPECT_EQ(image[4096 + 16 + 363], 0xA1);
  // Menu PGCI_UT: one language unit, root menu, the placeholder PGC at 32.
  const size_t ut = 3 * 2048;
  EXPECT_EQ(At16(image, ut), 1);
  EXPECT_EQ(At32(image, ut + 4), 32u + 252 - 1);
  EXPECT_EQ(At16(image, ut + 8), 0xFFFF);
  EXPECT_EQ(image[ut + 11], 0x80);
  EXPECT_EQ(At32(image, ut + 12), 16u);
  EXPECT_EQ(At32(image, ut + 16 + 4), 32u + 252 - 17);
  EXPECT_EQ(At32(image, ut + 16 + 8), 0x83000000u);
  EXPECT_EQ(image[ut + 32], 0xB2);
  // Cell addresses and the VOBU map.
  const size_t cadt = 4 * 2048;
  EXPECT_EQ(At16(image, cadt), 1);
  EXPECT_EQ(At32(image, cadt + 4), 31u);
  EXPECT_EQ(At32(image, cadt + 8), 0x00010100u);
  EXPECT_EQ(At32(image, cadt + 12), 0u);
  EXPECT_EQ(At32(image, cadt + 16), 9u);
  EXPECT_EQ(At32(image, cadt + 20), 0x00010200u);
  EXPECT_EQ(At32(image, cadt + 24), 10u);
  EXPECT_EQ(At32(image, cadt + 28), 29u);
  const size_t admap = 5 * 2048;
  EXPECT_EQ(At32(image, admap), 11u);
  EXPECT_EQ(At32(image, admap + 4), 0u);
  EXPECT_EQ(At32(image, admap + 8), 10u);
}

TEST(EngineVtsiImage, MenuMovesTheTitleTablesUp) {
  VobSetLayout menu = MakeSet({7}, {0});
  menu.video.standard = kPal;
  const VobSetLayout movie = MakeSet({10, 20}, {0});
  VtsiInputs in;
  in.movie = &movie;
  in.menu = &menu;
  in.titlePgc = Pgc(300, 1);
  in.menuPgc = Pgc(300, 2);
  std::vector<uint8_t> image;
  ASSERT_EQ(ComposeVtsi(in, image, nullptr), 0);

  ASSERT_EQ(image.size(), 8u * 2048);
  EXPECT_EQ(At32(image, 12), 30u + 16 + 7 - 1);
  EXPECT_EQ(At32(image, 192), 8u);
  EXPECT_EQ(At32(image, 196), 8u + 7);
  EXPECT_EQ(At32(image, 216), 4u);
  EXPECT_EQ(At32(image, 220), 5u);
  EXPECT_EQ(At32(image, 224), 6u);
  EXPECT_EQ(At32(image, 228), 7u);
  EXPECT_EQ(At16(image, 256), 0x5300);  // PAL 4:3
  EXPECT_EQ(At16(image, 258), 1);
  EXPECT_EQ(At16(image, 340), 1);
  EXPECT_EQ(At32(image, 4 * 2048 + 4), 19u);
  EXPECT_EQ(At32(image, 4 * 2048 + 16), 6u);
  EXPECT_EQ(At32(image, 5 * 2048), 7u);
}

TEST(EngineVtsiImage, PartsRaiseTheVobCountAndAddresses) {
  const VobSetLayout movie = MakeSet({100, 100, 100}, {0, 1, 2}, {0, 1, 2});
  VtsiInputs in;
  in.movie = &movie;
  in.titlePgc = Pgc(300, 1);
  in.menuPgc = Pgc(252, 2);
  std::vector<uint8_t> image;
  ASSERT_EQ(ComposeVtsi(in, image, nullptr), 0);
  const size_t cadt = At32(image, 224) * 2048;
  EXPECT_EQ(At16(image, cadt), 3);
  for (uint32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(At16(image, cadt + 8 + 12 * c), c + 1);
    EXPECT_EQ(At32(image, cadt + 12 + 12 * c), 100 * c);
    EXPECT_EQ(At32(image, cadt + 16 + 12 * c), 100 * c + 99);
  }
}

TEST(EngineVtsiImage, CancelStopsAtTheReport) {
  const VobSetLayout movie = MakeSet({10}, {0});
  VtsiInputs in;
  in.movie = &movie;
  in.titlePgc = Pgc(300, 1);
  in.menuPgc = Pgc(252, 2);
  std::vector<uint8_t> image;
  EXPECT_EQ(ComposeVtsi(in, image, [](double p) { return p >= 50 ? 1 : 0; }), 1);
}

TEST(EngineVmgiImage, OneTitleWithoutMenu) {
  std::vector<uint8_t> attributes(768, 0);
  attributes[256] = 0x43;  // the title's video attributes sit at 512 of its VTSI_MAT
  VmgiInputs in;
  in.titleSets.push_back({3, 40, attributes.data()});
  in.firstPlayPgc = Pgc(300, 0xF1);
  in.menuPgc = Pgc(236 + 8 + 8 * 11, 0xF2);
  std::vector<double> reports;
  std::vector<uint8_t> image;
  ASSERT_EQ(ComposeVmgi(in, image, [&](double p) { reports.push_back(p); return 0; }), 0);

  EXPECT_EQ(reports, (std::vector<double>{10, 50, 90}));
  ASSERT_EQ(image.size(), 4u * 2048);
  EXPECT_EQ(std::memcmp(image.data(), "DVDVIDEO-VMG", 12), 0);
  EXPECT_EQ(At32(image, 12), 7u);
  EXPECT_EQ(At32(image, 28), 3u);
  EXPECT_EQ(At16(image, 38), 1);
  EXPECT_EQ(At16(image, 40), 1);
  EXPECT_EQ(image[42], 1);
  EXPECT_EQ(At16(image, 62), 1);
  EXPECT_EQ(At32(image, 128), 1323u);
  EXPECT_EQ(At32(image, 132), 1024u);
  EXPECT_EQ(At32(image, 192), 0u);
  EXPECT_EQ(At32(image, 196), 1u);
  EXPECT_EQ(At32(image, 200), 2u);
  EXPECT_EQ(At32(image, 208), 3u);
  EXPECT_EQ(At32(image, 216), 0u);
  EXPECT_EQ(At32(image, 220), 0u);
  EXPECT_EQ(At16(image, 256), 0);
  EXPECT_EQ(At16(image, 258), 0);
  EXPECT_EQ(At16(image, 340), 1);
  EXPECT_EQ(image[1024], 0xF1);
  // TT_SRPT: title set 1 right after VIDEO_TS.BUP.
  EXPECT_EQ(At16(image, 2048), 1);
  EXPECT_EQ(At32(image, 2048 + 4), 19u);
  EXPECT_EQ(image[2048 + 8], 0x3C);
  EXPECT_EQ(image[2048 + 9], 1);
  EXPECT_EQ(At16(image, 2048 + 10), 3);
  EXPECT_EQ(image[2048 + 14], 1);
  EXPECT_EQ(image[2048 + 15], 1);
  EXPECT_EQ(At32(image, 2048 + 16), 8u);
  EXPECT_EQ(At32(image, 2 * 2048 + 16 + 8), 0x82000000u);
  // VTS_ATRT
  const size_t atrt = 3 * 2048;
  EXPECT_EQ(At16(image, atrt), 1);
  EXPECT_EQ(At32(image, atrt + 4), 787u);
  EXPECT_EQ(At32(image, atrt + 8), 12u);
  EXPECT_EQ(At32(image, atrt + 12), 0x307u);
  EXPECT_EQ(image[atrt + 12 + 8 + 256], 0x43);
}

TEST(EngineVmgiImage, MainMenuAndTwoTitleSets) {
  VobSetLayout menu = MakeSet({5, 4}, {0});
  menu.audioCount = 0;
  std::vector<uint8_t> attributes(768, 0);
  VmgiInputs in;
  in.titleSets.push_back({1, 40, attributes.data()});
  in.titleSets.push_back({2, 50, attributes.data()});
  in.mainMenu = &menu;
  in.firstPlayPgc = Pgc(300, 0);
  in.menuPgc = Pgc(400, 0);
  std::vector<uint8_t> image;
  ASSERT_EQ(ComposeVmgi(in, image, nullptr), 0);

  ASSERT_EQ(image.size(), 6u * 2048);
  EXPECT_EQ(At32(image, 12), 12u + 9 - 1);
  EXPECT_EQ(At32(image, 192), 6u);
  EXPECT_EQ(At32(image, 216), 4u);
  EXPECT_EQ(At32(image, 220), 5u);
  EXPECT_EQ(At16(image, 258), 0);  // no audio: the attributes stay zero
  EXPECT_EQ(At32(image, 260), 0u);
  EXPECT_EQ(At32(image, 2048 + 16), 12u + 9);
  EXPECT_EQ(At32(image, 2048 + 28), 12u + 9 + 40);
  EXPECT_EQ(image[2048 + 26], 2);
  const size_t cadt = 4 * 2048;
  EXPECT_EQ(At32(image, cadt + 4), 19u);
  EXPECT_EQ(At32(image, cadt + 12), 0u);
  EXPECT_EQ(At32(image, cadt + 16), 8u);
  EXPECT_EQ(At32(image, 5 * 2048), 11u);
  EXPECT_EQ(At32(image, 5 * 2048 + 8), 5u);
}


TEST(EngineInfoFiles, WrittenTwiceOrTheFailingFileNamed) {
  const fs::path dir = FreshTestDir();
  const std::vector<uint8_t> image(4096, 0x5A);
  ASSERT_EQ(WriteInfoFiles(U16(dir / "VTS_01_0"), image), kOk);
  EXPECT_EQ(ReadBytes(dir / "VTS_01_0.IFO"), image);
  EXPECT_EQ(ReadBytes(dir / "VTS_01_0.BUP"), image);

  EXPECT_EQ(WriteInfoFiles(U16(dir / "missing" / "VIDEO_TS"), image), kErrCreateFailed);
  EXPECT_EQ(TheErrorContext().fileName, U16(dir / "missing" / "VIDEO_TS.IFO"));

  // The backup lands on a full device: the write fails after the file was created.
  fs::create_symlink("/dev/full", dir / "VIDEO_TS.BUP");
  EXPECT_EQ(WriteInfoFiles(U16(dir / "VIDEO_TS"), image), kErrWriteFailed);
  EXPECT_EQ(TheErrorContext().fileName, U16(dir / "VIDEO_TS.BUP"));
  EXPECT_EQ(ReadBytes(dir / "VIDEO_TS.IFO"), image);
}

}  // namespace
}  // namespace ostrevane_test
