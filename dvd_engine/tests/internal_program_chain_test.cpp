// Program chains: sizes of every kind and the byte layout of the tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "colors.h"
#include "field_encoders.h"
#include "program_chain.h"
#include "stream_info.h"
#include "vob_source.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;

// Builds DVD program chain blocks with BuildPgc, from small hand-made cell lists or from a filled
// CVobSource, and compares their big-endian bytes with values worked out by hand. Cell fills one
// input record and Bytes copies a slice of the result, whose bounds the caller must keep within
// Size(). CalcPgcSize is tested on its own and then against built blocks, so the two must stay in
// step. Tables are reached at fixed positions or through the four offsets stored at bytes 228 to
// 235.
PgcCell Cell(double duration, uint32_t first, uint32_t lastStart, uint32_t lastEnd, int part, int inPart) {
  PgcCell cell;
  cell.duration = duration;
  cell.firstVobuStart = first;
  cell.lastVobuStart = lastStart;
  cell.lastVobuEnd = lastEnd;
  cell.partIndex = part;
  cell.cellInPart = inPart;
  return cell;
}

std::vector<uint8_t> Bytes(const CPgcBlock& pgc, size_t at, size_t n) {
  return {pgc.Data() + at, pgc.Data() + at + n};
}

// The command table takes 8 bytes plus 8 per command: 4 commands for a title (40 bytes), 9 + 2 x
// titles for a main menu (11 for one title, 207 for 99) and one for the title menu kinds. Each
// cell adds 24 + 4 bytes, and the program map has one byte per program, rounded up to an even
// length.
TEST(EngineProgramChain, SizesOfEveryKind) {
  const struct {
    int programs, cells, kind, titles;
    // Signed, because a refused count returns an error code in place of a size: 99 programs are
    // accepted, 100 give -1006.
    int32_t size;
  } cases[] = {
      {3, 3, kPgcTitle, 1, 364},          // 236 + 40 + 4 + 72 + 12
      {1, 3, kPgcTitle, 1, 362},          // program map of one program is 2 bytes
      {99, 99, kPgcTitle, 1, 3148},       // 236 + 40 + 100 + 28 x 99
      {0, 0, kPgcFirstPlay, 3, 300},      // 7 commands, no cells
      {1, 1, kPgcMainMenu, 1, 362},       // 11 commands, one cell
      {0, 0, kPgcMainMenu, 1, 332},       // no main menu: no cells
      {0, 0, kPgcMainMenu, 99, 1900},     // 207 commands
      {1, 1, kPgcTitleMenu, 5, 282},
      {0, 0, kPgcNoTitleMenu, 5, 252},
      {3, 0, kPgcTitle, 1, 276},          // no cells: no program map either
      {100, 3, kPgcTitle, 1, -1006},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CalcPgcSize(c.programs, c.cells, c.kind, c.titles), c.size)
        << c.programs << " programs, " << c.cells << " cells, kind " << c.kind;
  }
}

TEST(EngineProgramChain, TitleOfThreeChaptersInOnePart) {
  const std::vector<PgcCell> cells = {Cell(10.0, 0, 40, 57, 0, 0), Cell(20.0, 58, 90, 120, 0, 1),
                                      Cell(5.0, 121, 150, 160, 0, 2)};
  const int32_t chapterCells[] = {0, 1, 2};
  const PgcSource source{chapterCells, kNtsc};
  CPgcBlock pgc;
  ASSERT_EQ(pgc.BuildPgc(cells, &source, kPgcTitle, 2, 4, nullptr, 0, 1), 0);
  ASSERT_EQ(pgc.Size(), 364u);
  EXPECT_EQ(static_cast<int32_t>(pgc.Size()), CalcPgcSize(3, 3, kPgcTitle, 4));
  const uint8_t* p = pgc.Data();
  // Bytes 2 and 3 count programs and cells. The time is BCD: 10 + 20 + 5 s gives 0x35, and the top
  // two bits of the last byte mark the frame rate, 0xC0 for NTSC with zero frames.
  EXPECT_EQ(Bytes(pgc, 0, 8), (std::vector<uint8_t>{0, 0, 3, 3, 0x00, 0x00, 0x35, 0xC0}));
  EXPECT_EQ(ReadBE32(p + 8), 0u);                   // no prohibited operations
  EXPECT_EQ(ReadBE16(p + 12), 0x8000);              // audio stream 0
  EXPECT_EQ(ReadBE32(p + 28), 0u);                  // no subpicture stream in a title
  EXPECT_EQ(Bytes(pgc, 164, 4), (std::vector<uint8_t>{0x00, 0x10, 0x80, 0x80}));
  EXPECT_EQ(Bytes(pgc, 224, 4), (std::vector<uint8_t>{0x00, 0x10, 0x80, 0x80}));
  // Each table starts where the one before it ends: 236 + 40 = 276 for the map, + 4 = 280 for cell
  // playback, + 3 x 24 = 352 for cell position.
  EXPECT_EQ(ReadBE16(p + 228), 236);
  EXPECT_EQ(ReadBE16(p + 230), 276);
  EXPECT_EQ(ReadBE16(p + 232), 280);
  EXPECT_EQ(ReadBE16(p + 234), 352);
  // Command table: 1 pre, 3 post, no cell commands, end address 39.
  EXPECT_EQ(Bytes(pgc, 236, 8), (std::vector<uint8_t>{0, 1, 0, 3, 0, 0, 0, 39}));
  EXPECT_EQ(Bytes(pgc, 244, 8), (std::vector<uint8_t>{0x71, 0, 0, 5, 0, 1, 0, 0}));
  EXPECT_EQ(Bytes(pgc, 260, 8), (std::vector<uint8_t>{0x71, 0, 0, 3, 0, 2, 0, 0}));
  // Zero-based chapter cells are stored plus one, and a zero pads the three entries to an even
  // length.
  EXPECT_EQ(Bytes(pgc, 276, 4), (std::vector<uint8_t>{1, 2, 3, 0}));
  // The second cell's playback entry and every cell's position entry.
  EXPECT_EQ(Bytes(pgc, 280 + 24, 24),
            (std::vector<uint8_t>{0x02, 0, 0, 0, 0x00, 0x00, 0x20, 0xC0, 0, 0, 0, 58, 0, 0, 0, 0,
                                  0, 0, 0, 90, 0, 0, 0, 120}));
  // Each position entry is partIndex + 1 in two bytes, a zero, then cellInPart + 1. All cells are
  // in part 0, so only the last byte changes.
  EXPECT_EQ(Bytes(pgc, 352, 12), (std::vector<uint8_t>{0, 1, 0, 1, 0, 1, 0, 2, 0, 1, 0, 3}));
}

TEST(EngineProgramChain, TitleOfOneChapterInThreeParts) {
  const std::vector<PgcCell> cells = {Cell(100.0, 0, 500, 520, 0, 0), Cell(100.0, 521, 1000, 1100, 1, 0),
                                      Cell(12.0, 1101, 1200, 1210, 2, 0)};
  const int32_t chapterCells[] = {0};
  const PgcSource source{chapterCells, kPal};
  CPgcBlock pgc;
  ASSERT_EQ(pgc.BuildPgc(cells, &source, kPgcTitle, 1, 1, nullptr, 0, 1), 0);
  ASSERT_EQ(pgc.Size(), 362u);
  const uint8_t* p = pgc.Data();
  EXPECT_EQ(p[2], 1);
  EXPECT_EQ(p[3], 3);
  EXPECT_EQ(Bytes(pgc, 4, 4), (std::vector<uint8_t>{0x00, 0x03, 0x32, 0x40}));  // 3:32 at 25 frames
  const size_t mapAt = ReadBE16(p + 230);
  EXPECT_EQ(Bytes(pgc, mapAt, 2), (std::vector<uint8_t>{1, 0}));
  const size_t positionAt = ReadBE16(p + 234);
  // Each cell opens a new part, so the part number climbs to 3 while the cell number restarts at
  // 1.
  EXPECT_EQ(Bytes(pgc, positionAt, 12), (std::vector<uint8_t>{0, 1, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1}));
  const size_t playbackAt = ReadBE16(p + 232);
  EXPECT_EQ(ReadBE32(p + playbackAt + 2 * 24 + 8), 1101u);
  EXPECT_EQ(p[playbackAt + 2 * 24 + 7], 0x40);  // 12 s at 25 frames
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p[playbackAt + 24 * i + 2], 0) << "titles do not hold still";
  }
}

TEST(EngineProgramChain, MainMenuWithPaletteAndStill) {
  MenuPalette palette;
  BtnClrSchemes schemes;
  SetDefaultColors(palette, schemes);
  const std::vector<PgcCell> cells = {Cell(0.0, 0, 0, 12, 0, 0)};
  const int32_t chapterCells[] = {0};
  const PgcSource source{chapterCells, kPal};
  CPgcBlock pgc;
  ASSERT_EQ(pgc.BuildPgc(cells, &source, kPgcMainMenu, 1, 3, &palette, 0, 1), 0);
  ASSERT_EQ(static_cast<int32_t>(pgc.Size()), CalcPgcSize(1, 1, kPgcMainMenu, 3));
  const uint8_t* p = pgc.Data();
  EXPECT_EQ(Bytes(pgc, 4, 4), (std::vector<uint8_t>{0, 0, 0, 0x40}));  // a still menu lasts 0
  EXPECT_EQ(ReadBE32(p + 28), 0x80000000u);
  // Palette entries 0, 1 and 5: black, white and red as 0, Y, Cr, Cb.
  EXPECT_EQ(Bytes(pgc, 164, 8), (std::vector<uint8_t>{0, 16, 128, 128, 0, 235, 128, 128}));
  EXPECT_EQ(Bytes(pgc, 164 + 20, 4), (std::vector<uint8_t>{0, 82, 240, 90}));
  // Three titles need 9 + 2 x 3 = 15 commands, all in the first group; the end address is 8 + 15 x
  // 8 - 1 = 127.
  EXPECT_EQ(Bytes(pgc, 236, 8), (std::vector<uint8_t>{0, 15, 0, 0, 0, 0, 0, 127}));
  EXPECT_EQ(Bytes(pgc, 244 + 8 * 8, 8), (std::vector<uint8_t>{0x30, 0x22, 0, 0, 0, 2, 3, 11}));
  const size_t playbackAt = ReadBE16(p + 232);
  EXPECT_EQ(p[playbackAt], 0x02);
  // A still time of 0xFF holds the picture without limit, which keeps a menu of zero duration on
  // screen.
  EXPECT_EQ(p[playbackAt + 2], 0xFF);
  EXPECT_EQ(ReadBE32(p + playbackAt + 20), 12u);
}

TEST(EngineProgramChain, ChainsWithoutCells) {
  const struct {
    int kind;
    size_t size;
    uint8_t firstCommand;
  } cases[] = {{kPgcFirstPlay, 300, 0x71}, {kPgcMainMenu, 332, 0x00}, {kPgcNoTitleMenu, 252, 0x30}};
  for (const auto& c : cases) {
    CPgcBlock pgc;
    // With no source to supply a standard, the zero playback time still carries the NTSC rate
    // bits, 0xC0.
    ASSERT_EQ(pgc.BuildPgc({}, nullptr, c.kind, 1, 1, nullptr, 1, 0), 0);
    ASSERT_EQ(pgc.Size(), c.size) << "kind " << c.kind;
    const uint8_t* p = pgc.Data();
    EXPECT_EQ(ReadBE16(p + 2), 0);  // no programs, no cells
    EXPECT_EQ(ReadBE32(p + 4), 0x000000C0u);
    EXPECT_EQ(ReadBE16(p + 228), 236);
    // A zero offset marks an absent table, so a reader must test it before following it.
    EXPECT_EQ(ReadBE16(p + 230), 0);
    EXPECT_EQ(ReadBE16(p + 232), 0);
    EXPECT_EQ(ReadBE16(p + 234), 0);
    EXPECT_EQ(p[244], c.firstCommand);
    EXPECT_EQ(ReadBE16(p + 242), c.size - 236 - 1);  // the command table ends the PGC
  }
}

TEST(EngineProgramChain, PlaybackTimeSkipsCellsWithoutDuration) {
  const std::vector<PgcCell> cells = {Cell(-1.5, 0, 0, 1, 0, 0), Cell(3.0, 2, 2, 3, 0, 1)};
  const int32_t chapterCells[] = {0, 1};
  const PgcSource source{chapterCells, kNtsc};
  CPgcBlock pgc;
  // Summing the negative duration would give 1.5 s; the expected total of 3 s shows that it is
  // left out. That cell's own entry gets time zero.
  ASSERT_EQ(pgc.BuildPgc(cells, &source, kPgcTitle, 1, 1, nullptr, 0, 1), 0);
  const uint8_t* p = pgc.Data();
  EXPECT_EQ(ReadBE32(p + 4), 0x000003C0u);
  const size_t playbackAt = ReadBE16(p + 232);
  EXPECT_EQ(ReadBE32(p + playbackAt + 4), 0x000000C0u);
}

// From an analysed and written source: the cells' output addresses, the
// chapters' first cells and the source's standard.
TEST(EngineProgramChain, FromAWrittenSource) {
  CVobSource source;
  source.video.standard = kPal;
  source.cells.resize(3);
  // Row i supplies counts[i] pairs, read as [2k] and [2k + 1]; the zeros behind them are filler.
  const int32_t addresses[3][4] = {{0, 10, 20, 30}, {31, 40, 0, 0}, {0, 12, 0, 0}};  // NAV, last per VOBU
  const int counts[3] = {2, 1, 1};
  for (size_t i = 0; i < 3; ++i) {
    CellInfo& cell = source.cells[i];
    cell.vobus.resize(static_cast<size_t>(counts[i]));
    for (size_t k = 0; k < cell.vobus.size(); ++k) {
      cell.vobus[k].navSector = 9999;  // source positions are never used
      cell.vobus[k].outNavLbn = addresses[i][2 * k];
      cell.vobus[k].outLastLbn = addresses[i][2 * k + 1];
    }
    cell.duration = 2.0 * static_cast<double>(i + 1);
  }
  // cellInPart is left at its default in all three cells, so the position table repeats cell
  // number 1 and only the part number moves, to 2 for the last cell.
  source.cells[2].partIndex = 1;
  source.cellCount = 3;
  source.chapterCount = 2;
  source.chapters[0].cellIndex = 0;
  source.chapters[1].cellIndex = 2;

  CPgcBlock pgc;
  // Cell 0 has two VOBUs, so its entry takes 0 from the first and 20 and 30 from the last. Cell 1
  // has one, which supplies both its start, 31, and its end, 40.
  ASSERT_EQ(pgc.BuildPgc(source.cellCount, source.cells.data(), &source, kPgcTitle, 1, 1, nullptr, 0, 1), 0);
  ASSERT_EQ(static_cast<int32_t>(pgc.Size()), CalcPgcSize(2, 3, kPgcTitle, 1));
  const uint8_t* p = pgc.Data();
  EXPECT_EQ(Bytes(pgc, 2, 6), (std::vector<uint8_t>{2, 3, 0x00, 0x00, 0x12, 0x40}));  // 12 s at 25 frames
  EXPECT_EQ(Bytes(pgc, ReadBE16(p + 230), 2), (std::vector<uint8_t>{1, 3}));
  const size_t playbackAt = ReadBE16(p + 232);
  EXPECT_EQ(ReadBE32(p + playbackAt + 8), 0u);
  EXPECT_EQ(ReadBE32(p + playbackAt + 16), 20u);
  EXPECT_EQ(ReadBE32(p + playbackAt + 20), 30u);
  EXPECT_EQ(ReadBE32(p + playbackAt + 24 + 8), 31u);
  EXPECT_EQ(ReadBE32(p + playbackAt + 24 + 20), 40u);
  EXPECT_EQ(Bytes(pgc, ReadBE16(p + 234), 12), (std::vector<uint8_t>{0, 1, 0, 1, 0, 1, 0, 1, 0, 2, 0, 1}));

  // The video manager's PGCs without a source or cells.
  ASSERT_EQ(pgc.BuildPgc(0, nullptr, nullptr, kPgcFirstPlay, 1, 3, nullptr, 1, 1), 0);
  EXPECT_EQ(pgc.Size(), 300u);
  source.chapterCount = 100;
  EXPECT_EQ(pgc.BuildPgc(source.cellCount, source.cells.data(), &source, kPgcTitle, 1, 1, nullptr, 0, 1), -1006);
}

TEST(EngineProgramChain, TooManyCellsLeavesNothing) {
  CPgcBlock pgc;
  // A filled block comes first, so that a size of zero after the failure proves the old content
  // was dropped.
  ASSERT_EQ(pgc.BuildPgc({}, nullptr, kPgcFirstPlay, 1, 1, nullptr, 0, 1), 0);
  ASSERT_EQ(pgc.Size(), 300u);
  const std::vector<PgcCell> cells(100, Cell(1.0, 0, 0, 0, 0, 0));
  EXPECT_EQ(pgc.BuildPgc(cells, nullptr, kPgcTitle, 1, 1, nullptr, 0, 1), -2021);
  EXPECT_EQ(pgc.Size(), 0u);
  // 99 cells is the largest count accepted. Without a source there are no programs, hence the 0
  // given to CalcPgcSize.
  const std::vector<PgcCell> most(99, Cell(1.0, 0, 0, 0, 0, 0));
  EXPECT_EQ(pgc.BuildPgc(most, nullptr, kPgcTitle, 1, 1, nullptr, 0, 1), 0);
  EXPECT_EQ(pgc.Size(), static_cast<size_t>(CalcPgcSize(0, 99, kPgcTitle, 1)));
}

}  // namespace
}  // namespace ostrevane_test
