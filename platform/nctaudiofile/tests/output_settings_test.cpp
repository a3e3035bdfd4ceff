// The snapping table: what each encoder is opened with for a request.
#include "vantiro/nctaudiofile/output_settings.h"

#include <gtest/gtest.h>

namespace vantiro::nctaudiofile {
namespace {

// Pins down how a requested output is turned into the settings an encoder is opened with.
// snapOutput is run over a table of requests and its rate, channels and bit rate are compared with
// the expected ones; a second test covers the Vorbis quality used in place of a bit rate. The
// tests share no state and open no files.
TEST(OutputSettingsTest, RequestsSnapToWhatTheEncodersTake) {
  struct Case {
    OutputRequest request;
    int rate, channels, kbit;
  };
  // Only kind and profile are set, so the expected rate, channels and bit rate of these rows
  // follow from the profile number alone.
  const auto wma = [](int profile) {
    OutputRequest r{OutputKind::Wma};
    r.wmaProfile = profile;
    return r;
  };
  // Each row is a request followed by the expected rate, channels and kbit. Several rules can meet
  // in one row: MP2 at 12000 Hz and 320 kbit becomes 24000 Hz and 160 kbit.
  const Case cases[] = {
      {{OutputKind::Wav, 44100, 2, 0, 16}, 44100, 2, 0},
      {{OutputKind::Wav, 8000, 1, 0, 8}, 8000, 1, 0},         // always 16 bits
      {{OutputKind::Wav, 96000, 6, 0, 16}, 48000, 2, 0},      // out of range: nearest list rate, two channels
      {{OutputKind::Mp2, 8000, 1, 64}, 16000, 1, 64},          // MPEG 2.5 rates doubled
      {{OutputKind::Mp2, 11025, 2, 8}, 22050, 2, 8},
      {{OutputKind::Mp2, 12000, 2, 320}, 24000, 2, 160},       // MPEG-2 tops at 160
      {{OutputKind::Mp2, 24000, 1, 192}, 24000, 1, 160},
      {{OutputKind::Mp2, 32000, 2, 8}, 32000, 2, 32},          // MPEG-1 starts at 32
      {{OutputKind::Mp2, 48000, 2, 24}, 48000, 2, 32},
      {{OutputKind::Mp2, 44100, 2, 320}, 44100, 2, 320},
      {{OutputKind::Mp3, 8000, 2, 320}, 8000, 2, 320},         // LAME takes every pair
      {{OutputKind::Ogg, 48000, 2, 320}, 48000, 2, 320},       // bit-rate mode first
      {wma(6), 8000, 1, 24},   {wma(8), 11025, 1, 24},  {wma(9), 11025, 2, 32},   {wma(34), 16000, 2, 32},
      {wma(19), 22050, 2, 48}, {wma(40), 32000, 2, 64}, {wma(46), 44100, 2, 128}, {wma(48), 48000, 2, 128},
      {wma(7), 44100, 2, 128},  // unknown profiles are 46
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describeRequest(c.request).toStdString());
    const OutputSettings s = snapOutput(c.request);
    EXPECT_EQ(s.sampleRate, c.rate);
    EXPECT_EQ(s.channels, c.channels);
    EXPECT_EQ(s.bitRateKbit, c.kbit);
    EXPECT_FALSE(s.qualityMode);
  }
}

TEST(OutputSettingsTest, VorbisFallbackQualityFollowsTheAskedRate) {
  // Rates between two steps take the lower one: 56 gives 0 like 48, and 64 is the first to give 1.
  // The ends are held at -1 and 9.
  const std::pair<int, double> cases[] = {{8, -1}, {32, -1}, {48, 0}, {56, 0}, {64, 1}, {96, 2}, {112, 3},
                                          {128, 4}, {160, 5}, {192, 6}, {224, 7}, {256, 8}, {320, 9}, {500, 9}};
  for (const auto& [kbit, quality] : cases) EXPECT_EQ(vorbisFallbackQuality(kbit), quality) << kbit;
  // With a bit rate of 0 the request's own quality is used, and 500 comes out as 5.0.
  OutputRequest noRate{OutputKind::Ogg, 44100, 2, 0};
  noRate.oggQuality = 500;
  const OutputSettings s = snapOutput(noRate);
  EXPECT_TRUE(s.qualityMode);
  EXPECT_EQ(s.quality, 5.0);
}

}  // namespace
}  // namespace vantiro::nctaudiofile
