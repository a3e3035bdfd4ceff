/*
 * Packs and unpacks the big-endian fields of DVD structures: clock values in 90 kHz ticks, BCD
 * playback times, and the two-byte video and audio attributes. Clock fields from the stream are
 * first reduced to four big-endian bytes, which Ticks90kToSeconds then reads. Callers supply
 * buffers large enough for each field.
 */
#include "field_encoders.h"

#include <cmath>

#include "ostrevane/error_codes.h"

namespace ostrevane {
namespace {

constexpr double kTicksPerSecond = 90000.0;
// 99 h 59 min 59.96 s, the start of the last frame at 25 fps; it keeps the hours within two BCD
// digits.
constexpr double kLongestBcdTime = 359999.96;

// Takes 0 to 99: 59 becomes 0x59.
uint8_t Bcd(int value) { return static_cast<uint8_t>(((value / 10) << 4) | (value % 10)); }

}  // namespace

void WriteBE32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

void WriteBE16(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 8);
  out[1] = static_cast<uint8_t>(value);
}

uint32_t ReadBE32(const uint8_t* in) {
  return (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | in[3];
}

uint16_t ReadBE16(const uint8_t* in) { return static_cast<uint16_t>((in[0] << 8) | in[1]); }

// Adding 2047 before masking leaves exact multiples alone: 0 stays 0, 1 and 2048 give 2048, 2049
// gives 4096.
uint64_t SectorRoundUp(uint64_t bytes) { return (bytes + 2047) & ~uint64_t{2047}; }

int32_t PtsFieldToU32(const uint8_t* b, uint8_t* out) {
  // Skips the marker bits and drops the top bit of the 33-bit PTS. The bytes 21 00 05 BF 21 give
  // 00 01 5F 90, which is 90000 ticks or one second.
  out[0] = static_cast<uint8_t>((((b[0] >> 1) & 3) << 6) | (b[1] >> 2));
  out[1] = static_cast<uint8_t>((b[1] << 6) | (b[2] >> 2));
  out[2] = static_cast<uint8_t>((((b[2] >> 1) & 1) << 7) | (b[3] >> 1));
  out[3] = static_cast<uint8_t>((b[3] << 7) | (b[4] >> 1));
  return 0;
}

int32_t ScrFieldToU32(const uint8_t* pack, uint8_t* out) {
  // The SCR follows the four-byte pack start code. Its bit 32 is dropped and the extension is not
  // read.
  const uint8_t* p = pack + 4;
  const uint32_t scr = (uint32_t{static_cast<uint8_t>(p[0] & 0x03)} << 28) |  // bits 29-28
                       (uint32_t{p[1]} << 20) |                               // bits 27-20
                       (uint32_t{static_cast<uint8_t>(p[2] >> 3)} << 15) |    // bits 19-15
                       (uint32_t{static_cast<uint8_t>(p[2] & 0x03)} << 13) |  // bits 14-13
                       (uint32_t{p[3]} << 5) |                                // bits 12-5
                       (uint32_t{static_cast<uint8_t>(p[4] >> 3)}) |          // bits 4-0
                       (uint32_t{static_cast<uint8_t>((p[0] >> 3) & 0x03)} << 30);  // bits 31-30
  WriteBE32(out, scr);
  return 0;
}

int32_t Ticks90kToSeconds(const uint8_t* ticks, double* seconds) {
  const uint32_t value = ReadBE32(ticks);
  *seconds = value == 0 ? -1.0 : value / kTicksPerSecond;
  return 0;
}

int32_t SecondsToTicks90k(uint8_t* out, double seconds) {
  if (out == nullptr) {
    return kErrTicksNoOutput;
  }
  // The negated comparison also catches NaN, which fails every ordering test.
  if (!(seconds >= 0.0) || !std::isfinite(seconds)) {
    return kErrTicksNegative;
  }
  // Wraps at 2^32 as the field does, keeping the cast in range: 47722 s is 4294980000 ticks and is
  // stored as 12704. A stored 0 reads back as -1.0 in Ticks90kToSeconds.
  const double ticks = std::fmod(std::trunc(seconds * kTicksPerSecond), 4294967296.0);
  WriteBE32(out, static_cast<uint32_t>(ticks));
  return 0;
}

int32_t EncodeBcdTime(double seconds, int frameRateKind, uint8_t* out) {
  if (out == nullptr) {
    return kErrBcdNoOutput;
  }
  if (!(seconds >= 0.0 && seconds <= kLongestBcdTime) ||
      (frameRateKind != kFrames25 && frameRateKind != kFrames30)) {
    return kErrBcdTime;
  }
  const int fps = frameRateKind == kFrames25 ? 25 : 30;
  const int flag = frameRateKind == kFrames25 ? 4 : 12;
  const int h = static_cast<int>(seconds / 3600);
  double r = seconds - 3600.0 * h;
  const int m = static_cast<int>(r / 60);
  r -= 60.0 * m;
  const int s = static_cast<int>(r);
  // Fractions of a frame are cut off. 3725.5 s at 25 fps splits into 1 h, 2 min, 5 s and frame 12,
  // written as 01 02 05 52.
  const int f = static_cast<int>((r - s) / (1.0 / fps));
  out[0] = Bcd(h);
  out[1] = Bcd(m);
  out[2] = Bcd(s);
  // The rate flag fills the top two bits; the tens of frames, at most 2, fit in the two below.
  out[3] = static_cast<uint8_t>(((flag + f / 10) << 4) + f % 10);
  return 0;
}

int32_t EncodeVideoAttributes(const VideoInfo* video, uint8_t* out) {
  if (video == nullptr || out == nullptr) {
    return kErrVideoAttrMissing;
  }
  int byte0 = video->mpegVersion == 2 ? 0x40 : 0;
  if (video->standard == kPal) {
    byte0 += 0x10;
  }
  // Every aspect other than 16:9 is coded as 4:3. MPEG-2, PAL, 16:9 at kRes704 yields 5C 08.
  byte0 += video->aspect == kAspect16x9 ? 0x0C : 0x03;
  int byte1 = 0x00;
  switch (video->resolution) {
    case kRes704: byte1 = 0x08; break;
    case kRes352Full: byte1 = 0x10; break;
    case kRes352Half: byte1 = 0x18; break;
    default: break;
  }
  out[0] = static_cast<uint8_t>(byte0);
  out[1] = static_cast<uint8_t>(byte1);
  return 0;
}

int32_t EncodeAudioAttributes(const AudioStreamInfo* audio, uint8_t* out) {
  if (audio == nullptr || out == nullptr) {
    return kErrAudioAttrMissing;
  }
  int byte0 = 0x00;
  int q = 0;
  switch (audio->coding) {
    case kAudioAc3:
      q = 3;
      break;
    case kAudioMpeg1:
      byte0 = 0x40;
      q = audio->dynamicRangeControl ? 1 : 0;
      break;
    case kAudioMpeg2Ext:
      byte0 = 0x60;
      q = audio->dynamicRangeControl ? 1 : 0;
      break;
    case kAudioLpcm:
      byte0 = 0x80;
      // A quantization outside the known range falls back to 0, so it cannot spill into other
      // bits.
      q = (audio->quantization >= kQuant16 && audio->quantization <= kQuant24)
              ? audio->quantization - kQuant16
              : 0;
      break;
    default:
      break;
  }
  int byte1 = q << 6;
  if (audio->sampleRate == kRate96k) {
    byte1 += 0x10;
  }
  // Stored as channels minus one; without the test, 0 channels would borrow from the higher bits.
  // Stereo AC-3 below 96 kHz yields 00 C1.
  if (audio->channels > 0) {
    byte1 += audio->channels - 1;
  }
  out[0] = static_cast<uint8_t>(byte0);
  out[1] = static_cast<uint8_t>(byte1);
  return 0;
}

}  // namespace ostrevane
