#pragma once
// Stateless encoders of DVD-Video fields: big-endian stores, sector rounding,
// MPEG time stamps, 90 kHz ticks, BCD playback times and attribute words.

#include <cstdint>

#include "stream_info.h"

namespace ostrevane {

inline constexpr uint32_t kSectorSize = 2048;

void WriteBE32(uint8_t* out, uint32_t value);
void WriteBE16(uint8_t* out, uint32_t value);  // the low 16 bits
uint32_t ReadBE32(const uint8_t* in);
uint16_t ReadBE16(const uint8_t* in);
uint64_t SectorRoundUp(uint64_t bytes);

// The low 32 bits of a 33-bit PES PTS (5-byte field) or pack SCR base
// (14-byte pack header), written big-endian into 4 bytes. Result 0.
int32_t PtsFieldToU32(const uint8_t* ptsField, uint8_t* out);
int32_t ScrFieldToU32(const uint8_t* packHeader, uint8_t* out);

// 4 big-endian bytes of 90 kHz ticks to seconds; 0 ticks give -1.0. Result 0.
int32_t Ticks90kToSeconds(const uint8_t* ticks, double* seconds);
// Seconds to 90 kHz ticks, truncated, low 32 bits big-endian.
// -1018 without output, -1019 for negative seconds.
int32_t SecondsToTicks90k(uint8_t* out, double seconds);

enum FrameRateKind { kFrames25 = 1, kFrames30 = 2 };
// The 4-byte BCD playback time. -1022 without output; -1023 for seconds
// outside 0 to 359,999.96 or an unknown frame-rate kind.
int32_t EncodeBcdTime(double seconds, int frameRateKind, uint8_t* out);

// The 2-byte video attribute word; -1020 when either pointer is missing.
int32_t EncodeVideoAttributes(const VideoInfo* video, uint8_t* out);
// The first 2 bytes of an 8-byte audio attribute record; -1021 when either is missing.
int32_t EncodeAudioAttributes(const AudioStreamInfo* audio, uint8_t* out);

}  // namespace ostrevane
