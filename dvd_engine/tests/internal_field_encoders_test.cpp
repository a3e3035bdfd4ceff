// The DVD-Video field encoders: fixed vectors, and time stamps of a real DVD
// stream made by ffmpeg, cross-checked with ffprobe.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <vector>

#include "field_encoders.h"
#include "test_support.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;
using Bytes4 = std::array<uint8_t, 4>;

// Gives the four big-endian bytes of a number, so that a table row can state ticks in decimal:
// Be(36000) is 00 00 8C A0. It relies on WriteBE32, which BigEndianStores checks against literal
// bytes.
Bytes4 Be(uint32_t v) {
  Bytes4 out{};
  WriteBE32(out.data(), v);
  return out;
}

// A PES PTS field written from the bit layout, for any 33-bit value.
std::array<uint8_t, 5> PtsField(uint64_t pts) {
  // Bits 32..30 land in bits 3..1 of the first byte, above a marker bit and below the 0010 prefix;
  // 29..22, 21..15, 14..7 and 6..0 fill the other four bytes, with a marker at the bottom of the
  // third and fifth. The casts drop what lies above each byte. For 5400 (0x1518) the last three
  // bytes are 01, 2A and 31, as in the literal vector of the PtsField test.
  return {static_cast<uint8_t>(0x21 | ((pts >> 29) & 0x0E)), static_cast<uint8_t>(pts >> 22),
          static_cast<uint8_t>(((pts >> 14) & 0xFE) | 1), static_cast<uint8_t>(pts >> 7),
          static_cast<uint8_t>(((pts << 1) & 0xFE) | 1)};
}

TEST(EngineFieldEncoders, BigEndianStores) {
  uint8_t out[4] = {};
  WriteBE32(out, 0x12345678);
  EXPECT_EQ(Bytes4({out[0], out[1], out[2], out[3]}), Bytes4({0x12, 0x34, 0x56, 0x78}));
  // The argument is wider than the field, so the upper half ABCD has to be dropped and EF 01
  // stored. The buffer still holds the previous store, which is why an overrun would change the
  // 0x56 in out[2].
  WriteBE16(out, 0xABCDEF01);
  EXPECT_EQ(out[0], 0xEF);
  EXPECT_EQ(out[1], 0x01);
  EXPECT_EQ(out[2], 0x56);  // untouched
}

TEST(EngineFieldEncoders, SectorRoundUp) {
  // The cases sit on both sides of a sector boundary. The last pair is above 4 GiB, where 32-bit
  // arithmetic would wrap: 9017753600 is exactly 4403200 sectors, and one byte less must round up
  // to it.
  const std::pair<uint64_t, uint64_t> cases[] = {
      {0, 0}, {1, 2048}, {2048, 2048}, {2049, 4096}, {9017753599ull, 9017753600ull}};
  for (const auto& [bytes, rounded] : cases) {
    EXPECT_EQ(SectorRoundUp(bytes), rounded) << bytes;
  }
}

// The field carries 33 bits but the result holds the low 32, so 2^32 + 5 comes back as 5. The A5
// and 3C patterns mix ones and zeros across the byte borders, so a marker bit taken for data or a
// shift off by one changes the result.
TEST(EngineFieldEncoders, PtsField) {
  const struct {
    std::array<uint8_t, 5> field;
    Bytes4 expected;
  } cases[] = {
      {{0x21, 0x00, 0x01, 0x2A, 0x31}, {0x00, 0x00, 0x15, 0x18}},  // PTS 5400
      {PtsField((1ull << 32) + 5), {0x00, 0x00, 0x00, 0x05}},     // bit 32 dropped
      {PtsField(0xFFFFFFFF), {0xFF, 0xFF, 0xFF, 0xFF}},
      {PtsField(0x1A5A5A5A5), {0xA5, 0xA5, 0xA5, 0xA5}},
      {PtsField(0x0C3C3C3C), {0x0C, 0x3C, 0x3C, 0x3C}},
  };
  for (const auto& c : cases) {
    Bytes4 out{};
    EXPECT_EQ(PtsFieldToU32(c.field.data(), out.data()), 0);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(EngineFieldEncoders, Ticks90kToSeconds) {
  const struct {
    Bytes4 ticks;
    double seconds;
  } cases[] = {
      {{0x00, 0x01, 0x5F, 0x90}, 1.0},
      {{0x00, 0x00, 0x00, 0x00}, -1.0},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0 / 90000.0},
      {{0x00, 0x00, 0x15, 0x18}, 0.06},
  };
  for (const auto& c : cases) {
    // No row expects 0, so a conversion that leaves the output unwritten cannot pass.
    double seconds = 0;
    EXPECT_EQ(Ticks90kToSeconds(c.ticks.data(), &seconds), 0);
    EXPECT_DOUBLE_EQ(seconds, c.seconds);
  }
  double big = 0;
  // The largest tick count again, this time against a decimal constant and not a second division:
  // 4294967295 / 90000 is about 47721.8588, which is within 0.005 of 47721.86.
  Ticks90kToSeconds(Be(0xFFFFFFFF).data(), &big);
  EXPECT_NEAR(big, 47721.86, 0.005);
}

// Negative and NaN inputs are refused with -1019, while 0.0 is valid and gives zero ticks. Zero
// therefore does not survive a round trip, because Ticks90kToSeconds turns zero ticks into -1.0.
TEST(EngineFieldEncoders, SecondsToTicks90k) {
  const struct {
    double seconds;
    int32_t result;
    Bytes4 ticks;
  } cases[] = {
      {1.0, 0, {0x00, 0x01, 0x5F, 0x90}},
      {0.0, 0, {0, 0, 0, 0}},
      {0.4, 0, Be(36000)},
      {1.5 / 90000.0, 0, Be(1)},                // truncated toward zero
      {-0.001, -1019, {0xEE, 0xEE, 0xEE, 0xEE}},
      {std::nan(""), -1019, {0xEE, 0xEE, 0xEE, 0xEE}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    // The 0xEE filler shows that a refused input leaves the output bytes as they were; the failing
    // rows expect the filler back.
    Bytes4 out{0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(SecondsToTicks90k(out.data(), c.seconds), c.result);
    EXPECT_EQ(out, c.ticks);
  }
  // Beyond 32 bits only the low 32 bits are kept.
  Bytes4 out{};
  // 47723 s is 4295070000 ticks, 102704 more than 2^32. The stored value is 102704 and the call
  // still reports success, so a caller gets no sign of the wrap.
  EXPECT_EQ(SecondsToTicks90k(out.data(), 47723.0), 0);
  EXPECT_EQ(ReadBE32(out.data()), static_cast<uint32_t>(47723ull * 90000ull));
  EXPECT_EQ(SecondsToTicks90k(nullptr, 1.0), -1018);
}

// The bytes are hours, minutes, seconds and frames in BCD, with the rate in the top two bits of
// the last one: 0x40 for 25 frames, 0xC0 for 30. Frames are truncated: 0.25 s is 6.25 frames at
// 25, giving 0x46, and 7.5 at 30, giving 0xC7. Just below 100 hours, .96 s is frame 28 and
// accepted, while .97 s would be frame 29 and is refused, as are negative times and unknown kinds.
TEST(EngineFieldEncoders, BcdTime) {
  const struct {
    double seconds;
    int kind;
    int32_t result;
    Bytes4 bytes;
  } cases[] = {
      {3661.25, kFrames25, 0, {0x01, 0x01, 0x01, 0x46}},
      {3661.25, kFrames30, 0, {0x01, 0x01, 0x01, 0xC7}},
      {0.0, kFrames25, 0, {0x00, 0x00, 0x00, 0x40}},
      {0.0, kFrames30, 0, {0x00, 0x00, 0x00, 0xC0}},
      {59.99, kFrames30, 0, {0x00, 0x00, 0x59, 0xE9}},  // frame 29
      {359999.96, kFrames30, 0, {0x99, 0x59, 0x59, 0xE8}},
      {359999.97, kFrames30, -1023, {}},
      {-0.01, kFrames25, -1023, {}},
      {10.0, 0, -1023, {}},
      {10.0, 3, -1023, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " kind " << c.kind);
    Bytes4 out{};
    EXPECT_EQ(EncodeBcdTime(c.seconds, c.kind, out.data()), c.result);
    // Rows that fail carry an empty byte list, so the output is compared for successful rows
    // alone.
    if (c.result == 0) {
      EXPECT_EQ(out, c.bytes);
    }
  }
  EXPECT_EQ(EncodeBcdTime(1.0, kFrames25, nullptr), -1022);
}

// The first byte packs the MPEG version less one in bits 7..6, the standard in 5..4 and the aspect
// in 3..2; its low two bits are 3 for 4:3 and 0 for 16:9. The second byte holds the resolution
// from bit 3 upward. PAL, 16:9, half-height 352 in MPEG-2 is thus 0x40 + 0x10 + 0x0C = 0x5C, then
// 0x18.
TEST(EngineFieldEncoders, VideoAttributes) {
  const struct {
    VideoInfo video;
    std::array<uint8_t, 2> word;
  } cases[] = {
      {VideoInfo{}, {0x43, 0x00}},
      {{kPal, kRes352Half, kAspect16x9, 2}, {0x5C, 0x18}},
      {{kPal, kRes704, kAspect4x3, 2}, {0x53, 0x08}},
      {{kNtsc, kRes352Full, kAspect16x9, 2}, {0x4C, 0x10}},
      {{0, 0, 0, 2}, {0x43, 0x00}},  // cleared analysis: NTSC, 720, 4:3
      {{kNtsc, kRes720, kAspect4x3, 1}, {0x03, 0x00}},
  };
  for (const auto& c : cases) {
    std::array<uint8_t, 2> out{};
    EXPECT_EQ(EncodeVideoAttributes(&c.video, out.data()), 0);
    EXPECT_EQ(out, c.word);
  }
  uint8_t out[2];
  const VideoInfo video;
  EXPECT_EQ(EncodeVideoAttributes(nullptr, out), -1020);
  EXPECT_EQ(EncodeVideoAttributes(&video, nullptr), -1020);
}

// The top three bits of the first byte are the coding. The second holds quantization in bits 7..6,
// sample rate in 5..4 and channels less one at the bottom: 24-bit, 96 kHz, two-channel LPCM is
// 0x80 + 0x10 + 0x01 = 0x91. Quantization is taken from the input for LPCM alone; AC-3 rows show
// C0 there, and an unknown value such as 7 is written as 16 bits. No audio gives two zero bytes,
// so its zero channels do not become minus one.
TEST(EngineFieldEncoders, AudioAttributes) {
  const struct {
    AudioStreamInfo audio;
    std::array<uint8_t, 2> word;
  } cases[] = {
      {{kAudioAc3, 2, kQuant24, kRate48k, 0}, {0x00, 0xC1}},
      {{kAudioMpeg1, 2, kQuant24, kRate48k, 0}, {0x40, 0x01}},
      {{kAudioMpeg1, 1, kQuant24, kRate48k, 1}, {0x40, 0x40}},
      {{kAudioMpeg2Ext, 6, kQuant16, kRate48k, 0}, {0x60, 0x05}},
      {{kAudioLpcm, 2, kQuant24, kRate96k, 0}, {0x80, 0x91}},
      {{kAudioLpcm, 2, kQuant16, kRate48k, 0}, {0x80, 0x01}},
      {{kAudioLpcm, 1, kQuant20, kRate48k, 0}, {0x80, 0x40}},
      {{kAudioLpcm, 2, 7, kRate48k, 0}, {0x80, 0x01}},
      {{kAudioAc3, 6, kQuant24, kRate48k, 0}, {0x00, 0xC5}},
      {{kAudioNone, 0, kQuant24, kRate48k, 0}, {0x00, 0x00}},
  };
  for (const auto& c : cases) {
    std::array<uint8_t, 8> out{};
    out.fill(0x77);
    EXPECT_EQ(EncodeAudioAttributes(&c.audio, out.data()), 0);
    EXPECT_EQ(out[0], c.word[0]);
    EXPECT_EQ(out[1], c.word[1]);
    EXPECT_EQ(out[2], 0x77);  // the rest of the record is not touched
  }
  uint8_t out[8];
  EXPECT_EQ(EncodeAudioAttributes(nullptr, out), -1021);
}

// --- a real stream ----------------------------------------------------------

// The 33-bit SCR base read bit by bit from the MPEG-2 pack header syntax.
uint64_t ScrBaseFromBits(const uint8_t* pack) {
  // Bytes 4 to 9 follow the four-byte start code and make up the 48 bits that are laid out below.
  uint64_t bits = 0;
  for (int i = 4; i < 10; ++i) {
    bits = (bits << 8) | pack[i];
  }
  // 48 bits: '01', scr[32..30], m, scr[29..15], m, scr[14..0], m, ext(9), m
  const auto field = [&](int from, int count) { return (bits >> (48 - from - count)) & ((1ull << count) - 1); };
  // The pieces start at 2, 6 and 22, which steps over the marker bits at 5 and 21; the 9-bit
  // extension is left out.
  return (field(2, 3) << 30) | (field(6, 15) << 15) | field(22, 15);
}

TEST(EngineFieldEncoders, TimeStampsOfAnFfmpegDvdStream) {
  const std::string ffmpeg = FindProgram("ffmpeg");
  const std::string ffprobe = FindProgram("ffprobe");
  // Both programs are needed: one makes the stream, the other supplies the reference stamps.
  if (ffmpeg.empty() || ffprobe.empty()) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  const fs::path dir = FreshTestDir();
  const fs::path stream = dir / "clip.mpg";
  // The ntsc-dvd target muxes the stream into 2048-byte packs, which the walk below depends on.
  const RunResult made = RunProgram({ffmpeg, "-v", "error", "-f", "lavfi", "-i",
                              "testsrc=size=720x480:rate=30000/1001:duration=2", "-f", "lavfi", "-i",
                              "sine=duration=2", "-target", "ntsc-dvd", "-b:v", "1500k", "-y",
                              stream.string()});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::vector<uint8_t> bytes = ReadBytes(stream);
  ASSERT_EQ(bytes.size() % 2048, 0u);

  std::vector<uint32_t> pesPts;
  uint64_t lastScr = 0;
  size_t packs = 0;
  for (size_t at = 0; at + 2048 <= bytes.size(); at += 2048) {
    const uint8_t* pack = bytes.data() + at;
    // Fatal, because field offsets mean nothing once a sector does not start with a pack header.
    ASSERT_EQ(ReadBE32(pack), 0x000001BAu);
    Bytes4 scr{};
    EXPECT_EQ(ScrFieldToU32(pack, scr.data()), 0);
    const uint64_t base = ScrBaseFromBits(pack);
    EXPECT_EQ(ReadBE32(scr.data()), static_cast<uint32_t>(base)) << "pack " << packs;
    // The comparison uses the full 33-bit base, so it would stay right even where the 32-bit value
    // wraps.
    EXPECT_GE(base, lastScr);
    lastScr = base;
    ++packs;
    // A video PES right after the pack header, with a PTS.
    if (pack[14] == 0 && pack[15] == 0 && pack[16] == 1 && pack[17] == 0xE0 && (pack[21] & 0x80)) {
      Bytes4 pts{};
      // The offset is the 14-byte pack header plus nine PES bytes: start code, length, two flag
      // bytes and header length. Packs that open with another packet are passed over.
      EXPECT_EQ(PtsFieldToU32(pack + 23, pts.data()), 0);
      pesPts.push_back(ReadBE32(pts.data()));
    }
  }
  // Keeps the comparisons below from passing on a handful of stamps.
  ASSERT_GT(pesPts.size(), 10u);

  const RunResult probed = RunProgram({ffprobe, "-v", "error", "-select_streams", "v:0", "-show_entries",
                                "packet=pts", "-of", "csv=p=0", stream.string()});
  ASSERT_EQ(probed.exitCode, 0) << probed.err;
  std::set<uint32_t> framePts;
  std::istringstream lines(probed.out);
  std::string line;
  // Kept beside the set because the set sorts by value, while the first stamp has to be compared
  // in stream order.
  std::vector<uint32_t> inOrder;
  while (std::getline(lines, line)) {
    if (!line.empty() && line != "N/A") {
      // Cut to 32 bits, as PtsFieldToU32 does, so both sides compare alike.
      const auto value = static_cast<uint32_t>(std::stoull(line) & 0xFFFFFFFF);
      framePts.insert(value);
      inOrder.push_back(value);
    }
  }
  ASSERT_FALSE(inOrder.empty());
  EXPECT_EQ(pesPts.front(), inOrder.front());
  // The check runs one way: a frame that ffprobe lists need not have a stamp among the collected
  // PES headers.
  for (uint32_t pts : pesPts) {
    EXPECT_EQ(framePts.count(pts), 1u) << pts;
  }
  // Through seconds and back, within one tick.
  double seconds = 0;
  Ticks90kToSeconds(Be(pesPts.front()).data(), &seconds);
  Bytes4 back{};
  EXPECT_EQ(SecondsToTicks90k(back.data(), seconds), 0);
  // SecondsToTicks90k truncates, so a quotient that falls just under a whole tick may come back
  // one lower.
  EXPECT_NEAR(static_cast<double>(ReadBE32(back.data())), pesPts.front(), 1.0);
}

}  // namespace
}  // namespace ostrevane_test
