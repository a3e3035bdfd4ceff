#pragma once

#include <QString>

namespace vantiro::nctaudiofile {

enum class OutputKind { None, Wav, Mp2, Mp3, Ogg, Wma };

// What a SetOutput... call asked for.
struct OutputRequest {
  OutputKind kind = OutputKind::None;
  int sampleRate = 0;
  int channels = 0;
  int bitRateKbit = 0;
  int bitsPerSample = 16;
  int wmaProfile = 0;
  int oggMinKbit = 0;
  int oggMaxKbit = 0;
  int oggQuality = 0;  // per mille
};

// What the encoder is opened with.
struct OutputSettings {
  OutputKind kind = OutputKind::None;
  int sampleRate = 0;
  int channels = 0;
  int bitRateKbit = 0;   // 0 for PCM and for quality mode
  bool qualityMode = false;
  double quality = 0.0;  // libvorbis quality, -1 to 10, in quality mode
  int oggMinKbit = 0;
  int oggMaxKbit = 0;
};

// The one table of what each encoder takes (checked against FFmpeg 5.1) and
// how a request it refuses is moved to the nearest setting it takes:
//
// | format | encoder    | sample rate                         | channels | bit rate                                  |
// |--------|------------|-------------------------------------|----------|-------------------------------------------|
// | all    |            | outside 8000-48000: nearest of the  | 1 or 2   |                                           |
// |        |            | nine list rates                     | (clamped)|                                           |
// | WAV    | pcm_s16le  | as asked                            | as asked | none; 16 bits per sample always           |
// | MP2    | mp2        | 8000, 11025, 12000 (MPEG 2.5) are   | as asked | 16000-24000 Hz (MPEG-2): at most 160;      |
// |        |            | refused: doubled to 16000, 22050,   |          | 32000-48000 Hz (MPEG-1): at least 32;      |
// |        |            | 24000                               |          | else the nearest rate of that MPEG version |
// | MP3    | libmp3lame | as asked                            | as asked | as asked                                   |
// | OGG    | libvorbis  | as asked                            | as asked | bit-rate mode when libvorbis takes the     |
// |        |            |                                     |          | pair, else quality mode, quality from the  |
// |        |            |                                     |          | asked rate: <=32 -1, 48 and 56 0, 64 1,    |
// |        |            |                                     |          | 96 2, 112 3, 128 4, 160 5, 192 6, 224 7,   |
// |        |            |                                     |          | 256 8, 320 and above 9                    |
// | WMA    | wmav2      | by profile (below)                  | profile  | by profile; never under 24                |
//
// WMA profiles: 6 = 8000 Hz mono 24 kbit; 8 = 11025 Hz mono 24; 9 = 11025 Hz
// stereo 32; 34 = 16000 Hz stereo 32; 19 = 22050 Hz stereo 48; 40 = 32000 Hz
// stereo 64; 46 = 44100 Hz stereo 128; 48 = 48000 Hz stereo 128; any other
// number is taken as 46.
//
// The OGG choice between bit-rate and quality mode is made when the encoder
// opens (libvorbis says which pairs it takes); snapOutput gives bit-rate mode.
OutputSettings snapOutput(const OutputRequest& request);

// The quality mode libvorbis falls back to for an asked bit rate.
double vorbisFallbackQuality(int bitRateKbit);

QString describeRequest(const OutputRequest& request);
QString describeSettings(const OutputSettings& settings);

}  // namespace vantiro::nctaudiofile
