// The navigation pack fields on hand-made cells: the half-second table, the
// VOBU search information, times, cell identity and the highlight information.

#include <gtest/gtest.h>

#include <cstring>

#include "field_encoders.h"
#include "nav_pack.h"
#include "synthetic_stream.h"

namespace ostrevane {
namespace {

// Builds cells from made-up VOBUs with known sectors and start times, so that each field of a
// navigation pack can be worked out by hand. BuildHalfSecondTable turns a cell's times into a
// table of VOBU indexes, FillVobuSearchInfo turns that table into sector distances, and
// FillNavPack writes these with times, addresses and button highlights into a 2048-byte pack. The
// table has to be built from the finished cell before either filler is called. Times are in 90 kHz
// ticks.
constexpr uint32_t kFirstPts = 48003;
// 15 x 3003 ticks are 0.5005 s, slightly more than half a second, so VOBU starts drift past the
// half-second marks.
constexpr uint32_t kNtscGopTicks = 45045;  // 15 frames at 29.97

// Sector numbers are inclusive: a VOBU of 30 sectors at 30 ends at 59 and has its last video
// sector at 45. Without video the pts is ignored and no start time is set.
VobuInfo MakeVobu(int32_t nav, int32_t sectors, uint32_t pts, bool video = true) {
  VobuInfo v;
  v.navSector = nav;
  v.lastSector = nav + sectors - 1;
  v.lastVideoSector = video ? nav + sectors / 2 : 0;
  v.hasVideo = video ? 1 : 0;
  if (video) {
    v.SetStartTicks(pts);
  }
  return v;
}

// Six NTSC VOBUs of 30 sectors, as one cell lasting up to the last start + 0.4 s.
CellInfo SixVobuCell() {
  CellInfo cell;
  for (int i = 0; i < 6; ++i) {
    cell.vobus.push_back(MakeVobu(30 * i, 30, kFirstPts + kNtscGopTicks * static_cast<uint32_t>(i)));
  }
  cell.lastVideoVobu = 5;
  // 5 x 0.5005 + 0.4 = 2.9025 s, counted from the start of the first VOBU.
  cell.duration = 5 * kNtscGopTicks / 90000.0 + 0.4;
  return cell;
}

// Entries are 32-bit big-endian words, so entry 20 lies 80 bytes into the search information.
uint32_t Entry(const uint8_t* sri, int index) { return ReadBE32(sri + 4 * index); }

TEST(EngineHalfSecondTable, SlotHoldsTheLatestVobuStartedByThen) {
  const CellInfo cell = SixVobuCell();
  const std::vector<int32_t> table = BuildHalfSecondTable(cell);
  // (2.9025 + 0.49999) x 2 + 1 = 7.8 slots; VOBU 1 starts at 0.5005 s, after slot 1.
  EXPECT_EQ(table, (std::vector<int32_t>{0, 0, 1, 2, 3, 4, 5}));
  // The last slot of the table does not count as usable: 6 of 7 here, and 3 of 4 for the cell
  // below.
  EXPECT_EQ(UsableHalfSecondLength(cell), 6);
  EXPECT_EQ(HalfSecondSlot(cell, 0), 0);
  // This is the slot in which a VOBU starts, not a lookup in the table. VOBU 1 starts at 0.5005 s
  // and so is in slot 1, although the table's slot 1 still names VOBU 0.
  EXPECT_EQ(HalfSecondSlot(cell, 1), 1);
  EXPECT_EQ(HalfSecondSlot(cell, 5), 5);

  // A VOBU starting exactly on a half second belongs to that slot.
  CellInfo exact;
  exact.vobus = {MakeVobu(0, 10, 90000), MakeVobu(10, 10, 90000 + 45000), MakeVobu(20, 10, 90000 + 90000)};
  exact.duration = 1.4;
  EXPECT_EQ(BuildHalfSecondTable(exact), (std::vector<int32_t>{0, 1, 2, 2}));
  EXPECT_EQ(UsableHalfSecondLength(exact), 3);
}

TEST(EngineVobuSearchInfo, ForwardAndNextEntries) {
  const CellInfo cell = SixVobuCell();
  const std::vector<int32_t> table = BuildHalfSecondTable(cell);
  uint8_t sri[kVobuSriSize];
  // The pattern makes an entry that was never written stand out.
  std::memset(sri, 0xAA, sizeof sri);
  // The two numbers after the usable length are the current slot and the index of the current
  // VOBU.
  FillVobuSearchInfo(sri, table, UsableHalfSecondLength(cell), 0, 0, cell);
  EXPECT_EQ(Entry(sri, 0), 0x8000001Eu);  // next VOBU with video
  // Entry 14 would need slot 6. The table has that slot, but the usable length of 6 ends at slot
  // 5.
  for (int i = 1; i <= 14; ++i) {
    EXPECT_EQ(Entry(sri, i), 0x3FFFFFFFu) << i;  // 240 ... 6 half-seconds: beyond the usable slots
  }
  // Entry 15 looks five half-seconds ahead: slot 5 holds VOBU 4, whose navigation pack is at
  // sector 120. Entry 16 takes slot 4 and VOBU 3 at sector 90, and so on down. The top bit marks a
  // target with video.
  EXPECT_EQ(Entry(sri, 15), 0x80000000u + 120);  // 4 half-seconds: slot 4, VOBU 3
  EXPECT_EQ(Entry(sri, 16), 0x80000000u + 90);
  EXPECT_EQ(Entry(sri, 17), 0x80000000u + 60);
  EXPECT_EQ(Entry(sri, 18), 0x80000000u + 30);
  EXPECT_EQ(Entry(sri, 19), 0x80000000u);  // 1 half-second: still VOBU 0
  EXPECT_EQ(Entry(sri, 20), 0x8000001Eu);  // next VOBU
  // Entries 21 to 40 look backwards, and nothing comes before VOBU 0. Entry 41, the previous VOBU
  // with video, has its own value for "none", the same one that entry 0 uses at the end of the
  // cell.
  for (int i = 21; i <= 40; ++i) {
    EXPECT_EQ(Entry(sri, i), 0x3FFFFFFFu) << i;
  }
  EXPECT_EQ(Entry(sri, 41), 0xBFFFFFFFu);

  FillVobuSearchInfo(sri, table, UsableHalfSecondLength(cell), 5, 5, cell);
  EXPECT_EQ(Entry(sri, 0), 0xBFFFFFFFu);
  // One half-second on from slot 5 is slot 6, past the usable length.
  EXPECT_EQ(Entry(sri, 19), 0x3FFFFFFFu);
  EXPECT_EQ(Entry(sri, 20), 0x3FFFFFFFu);

  // Without a table, or before the cell has a time, only the fixed values.
  FillVobuSearchInfo(sri, {}, 6, 0, 0, cell);
  EXPECT_EQ(Entry(sri, 19), 0x3FFFFFFFu);
  // The next VOBU is found from the cell's own list, so it is filled in even when the table is
  // empty.
  EXPECT_EQ(Entry(sri, 20), 0x8000001Eu);
  FillVobuSearchInfo(sri, table, 6, -1, 0, cell);
  EXPECT_EQ(Entry(sri, 18), 0x3FFFFFFFu);
}

TEST(EngineVobuSearchInfo, NextVobuWithoutVideoHasNoVideoBit) {
  CellInfo cell;
  cell.vobus = {MakeVobu(0, 10, 9000), MakeVobu(10, 5, 0, false), MakeVobu(15, 10, 9000 + 45000)};
  cell.lastVideoVobu = 2;
  cell.duration = 0.9;
  uint8_t sri[kVobuSriSize] = {};
  FillVobuSearchInfo(sri, BuildHalfSecondTable(cell), UsableHalfSecondLength(cell), 0, 0, cell);
  EXPECT_EQ(Entry(sri, 20), 10u);
  // The search for video passes over VOBU 1 and reaches VOBU 2 at sector 15, while entry 20 names
  // the direct neighbour at sector 10.
  EXPECT_EQ(Entry(sri, 0), 0x80000000u + 15);
}

class EngineNavPackFields : public ::testing::Test {
 protected:
  void SetUp() override {
    source.cells.push_back(SixVobuCell());
    source.cells[0].cellInPart = 2;
    source.cellCount = 1;
    source.video.standard = kNtsc;
    ostrevane_test::SyntheticStream s;
    s.Nav(0x12345);
    std::memcpy(pack, s.Bytes().data(), 2048);
    // The table describes the cell as it is now; a test that changed the VOBUs or the duration
    // would have to build it again.
    table = BuildHalfSecondTable(source.cells[0]);
  }
  CVobSource source;
  uint8_t pack[2048];
  std::vector<int32_t> table;
};

TEST_F(EngineNavPackFields, TimesAddressesAndCellIdentity) {
  ASSERT_EQ(FillNavPack(1, 1234, pack, source, 0, 1, table, false, {}), 0);
  // The sector number is stored twice, here and at byte 1035, and both copies must agree.
  EXPECT_EQ(ReadBE32(pack + 45), 1234u);
  EXPECT_EQ(ReadBE32(pack + 57), kFirstPts + kNtscGopTicks);
  EXPECT_EQ(ReadBE32(pack + 61), kFirstPts + 2 * kNtscGopTicks);  // next VOBU's start
  EXPECT_EQ(ReadBE32(pack + 65), 0u);                             // not the last VOBU with video
  // The last byte holds the frame rate in its top two bits and the frames in decimal digits below:
  // D5 is 3 for 30 frames a second, then 15.
  const uint8_t eltm[4] = {0x00, 0x00, 0x00, 0xD5};               // 15 frames at 30
  EXPECT_EQ(std::memcmp(pack + 69, eltm, 4), 0);
  EXPECT_EQ(ReadBE32(pack + 1031), 0x12345u);
  EXPECT_EQ(ReadBE32(pack + 1035), 1234u);
  // Distances count from the VOBU's own navigation pack: 59 - 30 = 29 for its end and 45 - 30 = 15
  // for its video.
  EXPECT_EQ(ReadBE32(pack + 1039), 29u);
  EXPECT_EQ(ReadBE32(pack + 1043), 15u);
  EXPECT_EQ(ReadBE16(pack + 1055), 2u);
  // Cells are numbered from 1 in the pack, so cellInPart 2 becomes 3.
  EXPECT_EQ(pack[1058], 3);
  EXPECT_EQ(std::memcmp(pack + 1059, eltm, 4), 0);
  EXPECT_EQ(pack[28], 0xE8);
  EXPECT_EQ(ReadBE16(pack + 33), 0xE03Au);
  EXPECT_EQ(pack[1030], 0x01);
  EXPECT_EQ(pack[44], 0x00);
}

TEST_F(EngineNavPackFields, TheLastVobuEndsFourTenthsOfASecondAfterItsStart) {
  FillNavPack(0, 150, pack, source, 0, 5, table, false, {});
  const uint32_t start = kFirstPts + 5 * kNtscGopTicks;
  // No next VOBU supplies an end time, so 0.4 s (36000 ticks) is added to the start.
  EXPECT_EQ(ReadBE32(pack + 61), start + 36000);
  const CellInfo& cell = source.cells[0];
  // The end of the whole cell is 48003 + 261225 = 309228 ticks. The cast drops fractions, so the
  // expected value is computed in floating point too.
  EXPECT_EQ(ReadBE32(pack + 65), static_cast<uint32_t>((cell.vobus[0].StartTime() + cell.duration) * 90000));
  EXPECT_EQ(ReadBE32(pack + kVobuSriOffset + 80), 0x3FFFFFFFu);
}

TEST_F(EngineNavPackFields, PalElapsedTimesCarryThe25FramesFlag) {
  source.video.standard = kPal;
  FillNavPack(0, 30, pack, source, 0, 1, table, false, {});
  // Bytes 72 and 1062 are the last bytes of the two elapsed times, which start at 69 and 1059.
  EXPECT_EQ(pack[72] >> 6, 1);     // 25 frames
  EXPECT_EQ(pack[1062] >> 6, 1);
  source.video.standard = kNtsc;
  FillNavPack(0, 30, pack, source, 0, 1, table, false, {});
  EXPECT_EQ(pack[72] >> 6, 3);     // 30 frames
}

// Stands in for the real encoder and puts the action and the value in separate bytes, so that the
// test can see what was handed over for each button.
int32_t FakeCommand(uint8_t* out, int32_t action, uint32_t value) {
  out[0] = 0x30;
  out[1] = static_cast<uint8_t>(action);
  out[7] = static_cast<uint8_t>(value);
  return 0;
}

TEST_F(EngineNavPackFields, HighlightOfThreeButtons) {
  CDVDMenuButton buttons[3];
  buttons[0].left = 100;
  buttons[0].right = 299;
  buttons[0].top = 50;
  buttons[0].bottom = 90;
  buttons[0].action = kActionPlayChapter;
  buttons[0].actionValue = 2;
  buttons[1].left = 678;
  buttons[1].right = 700;
  buttons[1].top = 534;
  buttons[1].bottom = 560;
  BtnClrSchemes schemes;
  // Eight different values per scheme reveal a swapped or misplaced nibble.
  const uint8_t selected[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint8_t activated[8] = {9, 10, 11, 12, 13, 14, 15, 0};
  std::memcpy(schemes.Selected.ColorIndex, selected, 4);
  std::memcpy(schemes.Selected.Contrast, selected + 4, 4);
  std::memcpy(schemes.Activated.ColorIndex, activated, 4);
  std::memcpy(schemes.Activated.Contrast, activated + 4, 4);
  const MenuHighlight highlight{3, buttons, &schemes, FakeCommand};

  FillNavPack(0, 0, pack, source, 0, 0, table, true, highlight);
  const uint8_t* hli = pack + kHliOffset;
  // 1 announces a new highlight in the first VOBU; the later VOBU below has 2, meaning that the
  // same one goes on.
  EXPECT_EQ(ReadBE16(hli), 1u);
  EXPECT_EQ(ReadBE32(hli + 2), kFirstPts);
  EXPECT_EQ(ReadBE32(hli + 6), 0xFFFFFFFFu);
  EXPECT_EQ(ReadBE32(hli + 10), 0xFFFFFFFFu);
  EXPECT_EQ(ReadBE16(hli + 14), 0x1000u);
  EXPECT_EQ(hli[17], 3);
  EXPECT_EQ(hli[18], 3);
  // Values are packed two to a byte, last one first: colours 1, 2, 3, 4 become 43 21, and
  // contrasts 5, 6, 7, 8 become 87 65. The selected scheme comes before the activated one.
  const uint8_t coli[8] = {0x43, 0x21, 0x87, 0x65, 0xCB, 0xA9, 0x0F, 0xED};
  for (int group = 0; group < 3; ++group) {
    EXPECT_EQ(std::memcmp(hli + 22 + 8 * group, coli, 8), 0) << group;
  }
  const uint8_t* b1 = hli + 46;
  // Left 100 and right 299 share three bytes: 0x40 + (100 >> 4) = 46, then the low nibble 4 with
  // the high bits 1 of 299, then 2B. Top and bottom are split the same way. The last four are the
  // neighbours up, down, left and right, and the first button wraps back to 3.
  const uint8_t first[10] = {0x46, 0x41, 0x2B, 0x03, 0x20, 0x5A, 3, 2, 3, 2};
  EXPECT_EQ(std::memcmp(b1, first, 10), 0);
  EXPECT_EQ(b1[10], 0x30);
  EXPECT_EQ(b1[11], kActionPlayChapter);
  EXPECT_EQ(b1[17], 2);
  const uint8_t* b2 = hli + 46 + 18;
  const uint8_t second[10] = {0x40 + (678 >> 4), ((678 & 15) << 4) + (700 >> 8), 700 & 0xFF, 534 >> 4,
                              ((534 & 15) << 4) + (560 >> 8), 560 & 0xFF, 1, 3, 1, 3};
  EXPECT_EQ(std::memcmp(b2, second, 10), 0);
  const uint8_t* b3 = hli + 46 + 36;
  EXPECT_EQ(b3[6], 2);  // up
  EXPECT_EQ(b3[7], 1);  // down wraps to the first

  FillNavPack(0, 30, pack, source, 0, 1, table, true, highlight);
  EXPECT_EQ(ReadBE16(hli), 2u);
  // A movie's pack, or a menu without schemes, carries no highlight.
  FillNavPack(0, 30, pack, source, 0, 1, table, false, highlight);
  // The same pack held a highlight after the call before, so the zero proves that the old one is
  // wiped.
  EXPECT_EQ(ReadBE16(hli), 0u);
  FillNavPack(0, 30, pack, source, 0, 1, table, true, MenuHighlight{3, buttons, nullptr, nullptr});
  EXPECT_EQ(hli[17], 0);
}

}  // namespace
}  // namespace ostrevane
