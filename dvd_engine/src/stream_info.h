#pragma once
// What the stream analysis finds out about a source's video and first audio
// stream; the IFO writers encode these as attribute words.

namespace ostrevane {

enum VideoStandard { kNtsc = 1, kPal = 2 };
enum ResolutionCode { kRes720 = 1, kRes704 = 2, kRes352Full = 3, kRes352Half = 4 };
enum AspectCode { kAspect4x3 = 1, kAspect16x9 = 2 };
enum AudioCoding { kAudioNone = 0, kAudioAc3 = 1, kAudioMpeg1 = 2, kAudioMpeg2Ext = 3, kAudioLpcm = 4 };
enum Quantization { kQuant16 = 1, kQuant20 = 2, kQuant24 = 3 };
enum SampleRate { kRate48k = 1, kRate96k = 2 };

struct VideoInfo {
  int standard = kNtsc;
  int resolution = kRes720;
  int aspect = kAspect4x3;
  int mpegVersion = 2;
};

struct AudioStreamInfo {
  int coding = kAudioNone;
  int channels = 2;
  int quantization = kQuant24;
  int sampleRate = kRate48k;
  int dynamicRangeControl = 0;
};

}  // namespace ostrevane
