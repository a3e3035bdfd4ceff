// Pack classification, the sequence-header check and the audio measurement,
// on packs from the synthetic writer.

#include <gtest/gtest.h>

#include "ostrevane/error_codes.h"
#include "program_stream.h"
#include "synthetic_stream.h"

namespace ostrevane {
namespace {

using ostrevane_test::SequenceHeader;
using ostrevane_test::SyntheticStream;

// Feeds single 2048-byte packs to the functions that classify a pack, read its sequence header,
// measure its audio, fetch its time stamp and recognise navigation packets. Each test appends
// packs to a SyntheticStream and looks at the first one or, through LastPack, the newest. LastPack
// points into the stream's own buffer, so the stream must outlive the pointer and gain no packs
// while it is in use. Kinds the writer does not produce are made by overwriting single bytes in a
// finished pack.
const uint8_t* LastPack(const SyntheticStream& s) { return s.Bytes().data() + s.Bytes().size() - kPackSize; }

TEST(EnginePackClassify, KindsAndStreamNumbers) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so each case can write into
    // a fresh stream. A stream of -1 means that the kind has no stream number.
    void (*make)(SyntheticStream&);
    PackKind kind;
    int stream;
  };
  const Case cases[] = {
      {"navigation", [](SyntheticStream& s) { s.Nav(); }, kPackNavigation, -1},
      {"video", [](SyntheticStream& s) { s.Video(9000); }, kPackVideo, -1},
      {"subpicture 3", [](SyntheticStream& s) { s.Subpicture(3); }, kPackSubpicture, 3},
      {"lpcm 2", [](SyntheticStream& s) { s.Lpcm(2, 0, 0, 2); }, kPackLpcmAudio, 2},
      {"ac3 1", [](SyntheticStream& s) { s.Ac3(1, 2, false); }, kPackAc3Audio, 1},
      {"mpeg audio 5", [](SyntheticStream& s) { s.MpegAudio(5, false); }, kPackMpegAudio, 5},
      {"padding", [](SyntheticStream& s) { s.Padding(); }, kPackOther, -1},
  };
  for (const Case& c : cases) {
    SyntheticStream s;
    c.make(s);
    const PackClass pc = ClassifyPack(LastPack(s));
    EXPECT_EQ(pc.kind, c.kind) << c.name;
    EXPECT_EQ(pc.stream, c.stream) << c.name;
  }
  // Private stream 1 with a substream id outside the known ranges (DTS 0x88).
  SyntheticStream s;
  s.Ac3(0, 2, false);
  // The PES header data starts at byte 23 and holds a 5-byte time stamp here, so the substream id
  // is at byte 28.
  s.Bytes()[s.Bytes().size() - kPackSize + 23 + 5] = 0x88;
  EXPECT_EQ(ClassifyPack(LastPack(s)).kind, kPackOther);
  // An MPEG-2 LPCM stream id 0xD3.
  SyntheticStream d;
  d.MpegAudio(0, false);
  // Byte 17 is the stream id: a 14-byte pack header, then the last byte of the start code. The
  // number comes from its low bits, so 0xD3 gives stream 3.
  d.Bytes()[d.Bytes().size() - kPackSize + 17] = 0xD3;
  EXPECT_EQ(ClassifyPack(LastPack(d)).kind, kPackLpcmAudio);
  EXPECT_EQ(ClassifyPack(LastPack(d)).stream, 3);
}

TEST(EngineSequenceHeader, PictureSizesAndFrameRates) {
  struct Case {
    // The fields are width, height, aspect code and frame rate code, where 3 is 25 and 4 is 29.97
    // frames per second.
    SequenceHeader header;
    int32_t result;
    int standard, resolution, aspect;
  };
  const Case cases[] = {
      {{720, 480, 2, 4}, 0, kNtsc, kRes720, kAspect4x3},
      {{704, 480, 3, 4}, 0, kNtsc, kRes704, kAspect16x9},
      {{352, 480, 2, 4}, 0, kNtsc, kRes352Full, kAspect4x3},
      {{352, 240, 2, 4}, 0, kNtsc, kRes352Half, kAspect4x3},
      {{720, 576, 3, 3}, 0, kPal, kRes720, kAspect16x9},
      {{352, 288, 4, 3}, 0, kPal, kRes352Half, kAspect4x3},  // aspect code 4 counts as 4:3
      {{704, 576, 2, 3}, 0, kPal, kRes704, kAspect4x3},
      {{1920, 1080, 3, 4}, kErrBadResolution, 0, 0, 0},
      {{640, 480, 2, 4}, kErrBadResolution, kNtsc, 0, 0},
      {{720, 576, 2, 4}, kErrFpsMismatch, kPal, kRes720, kAspect4x3},
      {{720, 480, 2, 3}, kErrFpsMismatch, kNtsc, kRes720, kAspect4x3},
      {{720, 480, 2, 5}, kErrBadFps, kNtsc, kRes720, kAspect4x3},
  };
  for (const Case& c : cases) {
    SyntheticStream s;
    s.Video(9000, &c.header);
    // The zeros show how far a refused header was taken: 1920x1080 sets nothing, 640x480 sets only
    // the standard, and a wrong frame rate is found after all three fields are filled.
    VideoInfo video{0, 0, 0, 2};
    EXPECT_EQ(CheckSequenceHeader(&video, LastPack(s)), c.result) << c.header.width << "x" << c.header.height;
    EXPECT_EQ(video.standard, c.standard) << c.header.width << "x" << c.header.height;
    EXPECT_EQ(video.resolution, c.resolution) << c.header.width << "x" << c.header.height;
    EXPECT_EQ(video.aspect, c.aspect) << c.header.width << "x" << c.header.height;
  }
}

TEST(EngineSequenceHeader, PacksWithoutAUsableHeader) {
  VideoInfo video;
  SyntheticStream s;
  s.Video(9000).Ac3(0, 2, false);
  // These small positive codes tell apart no output, a pack that is not video and a video pack
  // without a sequence header; they are not the kErr values of a refused header.
  EXPECT_EQ(CheckSequenceHeader(nullptr, s.Bytes().data()), 11);
  EXPECT_EQ(CheckSequenceHeader(&video, LastPack(s)), 12);
  EXPECT_EQ(CheckSequenceHeader(&video, s.Bytes().data()), 13);
}

TEST(EngineAudioMeasure, ChannelsQuantizationAndRateFromTheHeaders) {
  struct Case {
    const char* name;
    void (*make)(SyntheticStream&);
    PackKind kind;
    AudioStreamInfo expected;
  };
  // For AC-3 the second argument is the channel mode and the third adds the LFE channel: mode 7
  // has 5 channels, plus one makes 6, and mode 5 (3/1) has 4. AC-3 and MPEG audio are expected as
  // 24 bit.
  const Case cases[] = {
      {"ac3 stereo", [](SyntheticStream& s) { s.Ac3(0, 2, false); }, kPackAc3Audio, {kAudioAc3, 2, kQuant24, kRate48k, 0}},
      {"ac3 5.1", [](SyntheticStream& s) { s.Ac3(0, 7, true); }, kPackAc3Audio, {kAudioAc3, 6, kQuant24, kRate48k, 0}},
      {"ac3 mono", [](SyntheticStream& s) { s.Ac3(0, 1, false); }, kPackAc3Audio, {kAudioAc3, 1, kQuant24, kRate48k, 0}},
      {"ac3 3/1", [](SyntheticStream& s) { s.Ac3(0, 5, false); }, kPackAc3Audio, {kAudioAc3, 4, kQuant24, kRate48k, 0}},
      {"mp2 mono", [](SyntheticStream& s) { s.MpegAudio(0, true); }, kPackMpegAudio, {kAudioMpeg1, 1, kQuant24, kRate48k, 0}},
      {"mp2 stereo", [](SyntheticStream& s) { s.MpegAudio(0, false); }, kPackMpegAudio, {kAudioMpeg1, 2, kQuant24, kRate48k, 0}},
      {"lpcm 16/48/2", [](SyntheticStream& s) { s.Lpcm(0, 0, 0, 2); }, kPackLpcmAudio, {kAudioLpcm, 2, kQuant16, kRate48k, 0}},
      {"lpcm 20/96/6", [](SyntheticStream& s) { s.Lpcm(0, 1, 1, 6); }, kPackLpcmAudio, {kAudioLpcm, 6, kQuant20, kRate96k, 0}},
      {"lpcm 24/48/1", [](SyntheticStream& s) { s.Lpcm(0, 2, 0, 1); }, kPackLpcmAudio, {kAudioLpcm, 1, kQuant24, kRate48k, 0}},
  };
  for (const Case& c : cases) {
    SyntheticStream s;
    c.make(s);
    ASSERT_EQ(ClassifyPack(LastPack(s)).kind, c.kind) << c.name;
    AudioStreamInfo audio;
    MeasureAudioPack(LastPack(s), c.kind, audio);
    EXPECT_EQ(audio.coding, c.expected.coding) << c.name;
    EXPECT_EQ(audio.channels, c.expected.channels) << c.name;
    EXPECT_EQ(audio.quantization, c.expected.quantization) << c.name;
    EXPECT_EQ(audio.sampleRate, c.expected.sampleRate) << c.name;
  }
}

TEST(EngineVideoPackPts, ReadsThePtsOrReportsItsAbsence) {
  SyntheticStream s;
  // Bit 32 is set in this value, so keeping only 32 bits would lose it. The -1 writes a pack
  // without a time stamp.
  s.Video(0x1'2345'6789).Video(-1);
  int64_t pts = 0;
  ASSERT_TRUE(VideoPackPts(s.Bytes().data(), &pts));
  EXPECT_EQ(pts, 0x1'2345'6789);  // the 33rd bit included
  EXPECT_FALSE(VideoPackPts(LastPack(s), &pts));
}

TEST(EngineNavPackets, RefusesASystemHeaderWithoutPciAndDsi) {
  SyntheticStream s;
  s.Nav();
  EXPECT_TRUE(HasNavigationPackets(s.Bytes().data()));
  // The DSI packet starts at byte 1024 and its stream id is the fourth byte; 0xE0 turns it into a
  // video packet.
  s.Bytes()[1024 + 3] = 0xE0;
  EXPECT_FALSE(HasNavigationPackets(s.Bytes().data()));
}

}  // namespace
}  // namespace ostrevane
