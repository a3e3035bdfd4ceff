/*
 * Turns a requested output format into settings the encoders can take, and describes both sides in
 * words. snapOutput() first moves rate and channels to supported values, then applies the rules of
 * the chosen kind, which may replace them. Nothing is rejected here: odd values are moved to a
 * neighbour or a default. The functions keep no state.
 */
#include "vantiro/nctaudiofile/output_settings.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

namespace vantiro::nctaudiofile {

namespace {

// This list and the two below must stay in ascending order, because the tie rule of nearest()
// relies on it.
constexpr std::array<int, 9> kListRates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
// Layer II bit rates of MPEG-1 and of MPEG-2 (low sampling frequencies).
constexpr std::array<int, 14> kMpeg1Layer2 = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr std::array<int, 14> kMpeg2Layer2 = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

struct WmaProfile {
  int number;
  int sampleRate;
  int channels;
  int bitRateKbit;
};
constexpr WmaProfile kWmaProfiles[] = {
    {6, 8000, 1, 24},   {8, 11025, 1, 24},  {9, 11025, 2, 32},  {34, 16000, 2, 32},
    {19, 22050, 2, 48}, {40, 32000, 2, 64}, {46, 44100, 2, 128}, {48, 48000, 2, 128},
};
// Must name an entry of the table above: snapOutput() uses the result of that lookup without
// checking it.
constexpr int kDefaultWmaProfile = 46;
constexpr int kWmaMinimumKbit = 24;

template <std::size_t N>
int nearest(const std::array<int, N>& values, int wanted) {
  // Ties go to the higher value: more quality rather than less.
  int best = values.front();
  for (int v : values) {
    // The `<=` lets a later, equally near value win: 144 lies 16 from both 128 and 160 in the
    // MPEG-1 table and becomes 160.
    if (std::abs(v - wanted) <= std::abs(best - wanted)) best = v;
  }
  return best;
}

// Values outside the list end at its edges: 96000 becomes 48000 and 0 becomes 8000.
int snapRate(int rate) {
  if (std::find(kListRates.begin(), kListRates.end(), rate) != kListRates.end()) return rate;
  return nearest(kListRates, rate);
}

// 0 or less becomes mono, and more than two channels become stereo.
int snapChannels(int channels) { return std::clamp(channels, 1, 2); }

const char* kindName(OutputKind kind) {
  switch (kind) {
    case OutputKind::Wav: return "WAV";
    case OutputKind::Mp2: return "MP2";
    case OutputKind::Mp3: return "MP3";
    case OutputKind::Ogg: return "OGG";
    case OutputKind::Wma: return "WMA";
    case OutputKind::None: break;
  }
  return "none";
}

}  // namespace

// Picks a Vorbis quality for a bit rate the encoder refused. The first step whose limit isn't
// below the rate wins, so 130 kbit falls under 160 and gives 5; rates above 256 give 9.
double vorbisFallbackQuality(int kbit) {
  struct Step {
    int upToKbit;
    double quality;
  };
  constexpr Step steps[] = {{32, -1}, {56, 0}, {64, 1}, {96, 2}, {112, 3}, {128, 4},
                            {160, 5}, {192, 6}, {224, 7}, {256, 8}};
  for (const Step& s : steps) {
    if (kbit <= s.upToKbit) return s.quality;
  }
  return 9;
}

OutputSettings snapOutput(const OutputRequest& request) {
  OutputSettings s;
  s.kind = request.kind;
  s.sampleRate = snapRate(request.sampleRate);
  s.channels = snapChannels(request.channels);
  s.bitRateKbit = request.bitRateKbit;
  switch (request.kind) {
    case OutputKind::None:
      break;
    case OutputKind::Wav:
      s.bitRateKbit = 0;
      break;
    case OutputKind::Mp2: {
      // Layer II has no rates under 16000 Hz, so the three low ones are doubled: 8000, 11025 and
      // 12000 become 16000, 22050 and 24000.
      if (s.sampleRate < 16000) s.sampleRate *= 2;
      // The table depends on the rate after doubling. A request for 320 kbit stays 320 at 44100 Hz
      // but becomes 160 at 22050 Hz.
      const bool mpeg1 = s.sampleRate >= 32000;
      s.bitRateKbit = mpeg1 ? nearest(kMpeg1Layer2, request.bitRateKbit) : nearest(kMpeg2Layer2, request.bitRateKbit);
      break;
    }
    case OutputKind::Mp3:
      break;
    case OutputKind::Ogg:
      s.oggMinKbit = request.oggMinKbit;
      s.oggMaxKbit = request.oggMaxKbit;
      // Without a bit rate the quality decides. It comes in hundredths, so 400 means 4.0, and is
      // kept within Vorbis's range of -1 to 10.
      if (request.bitRateKbit <= 0) {
        s.qualityMode = true;
        s.quality = std::clamp(request.oggQuality / 100.0, -1.0, 10.0);
        s.bitRateKbit = 0;
      }
      break;
    case OutputKind::Wma: {
      auto profile = std::find_if(std::begin(kWmaProfiles), std::end(kWmaProfiles),
                                  [&](const WmaProfile& p) { return p.number == request.wmaProfile; });
      // An unknown profile number falls back to 44100 Hz stereo at 128 kbit.
      if (profile == std::end(kWmaProfiles)) {
        profile = std::find_if(std::begin(kWmaProfiles), std::end(kWmaProfiles),
                               [](const WmaProfile& p) { return p.number == kDefaultWmaProfile; });
      }
      // The profile overrides the rate and channels snapped above, which a WMA request needn't
      // set.
      s.sampleRate = profile->sampleRate;
      s.channels = profile->channels;
      s.bitRateKbit = std::max(profile->bitRateKbit, kWmaMinimumKbit);
      break;
    }
  }
  return s;
}

// Shows the request before any snapping, so the settings note can set it beside what was used.
QString describeRequest(const OutputRequest& r) {
  if (r.kind == OutputKind::Wma) return QStringLiteral("WMA profile %1").arg(r.wmaProfile);
  QStringList parts = {kindName(r.kind), QStringLiteral("%1 Hz").arg(r.sampleRate), QStringLiteral("%1 ch").arg(r.channels)};
  if (r.kind == OutputKind::Wav) {
    parts << QStringLiteral("%1 bit").arg(r.bitsPerSample);
  } else {
    parts << QStringLiteral("%1 kbit").arg(r.bitRateKbit);
  }
  return parts.join(' ');
}

QString describeSettings(const OutputSettings& s) {
  QStringList parts = {kindName(s.kind), QStringLiteral("%1 Hz").arg(s.sampleRate), QStringLiteral("%1 ch").arg(s.channels)};
  if (s.kind == OutputKind::Wav) {
    parts << QStringLiteral("16 bit");
  } else if (s.qualityMode) {
    // In this mode bitRateKbit is 0 and would mislead; quality 4 reads as "OGG 44100 Hz 2 ch
    // quality 4".
    parts << QStringLiteral("quality %1").arg(s.quality);
  } else {
    parts << QStringLiteral("%1 kbit").arg(s.bitRateKbit);
  }
  return parts.join(' ');
}

}  // namespace vantiro::nctaudiofile
