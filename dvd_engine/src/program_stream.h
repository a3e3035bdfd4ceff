#pragma once
// Reading the 2048-byte packs of a DVD program stream: what kind each pack is,
// the sequence header of the video, the first audio stream's coding and the
// presentation time stamp of a video pack. Every function reads one whole pack.

#include <cstddef>
#include <cstdint>

#include "stream_info.h"

namespace ostrevane {

inline constexpr size_t kPackSize = 2048;

enum PackKind : uint8_t {
  kPackOther = 0,
  kPackNavigation,
  kPackVideo,
  kPackSubpicture,
  kPackLpcmAudio,
  kPackAc3Audio,
  kPackMpegAudio,
};

struct PackClass {
  PackKind kind = kPackOther;
  int stream = -1;  // -1 for kinds without a stream number
};

PackClass ClassifyPack(const uint8_t* pack);
bool IsAudioKind(PackKind kind);

// A navigation pack that carries the PCI and DSI packets where the DVD
// layout puts them; only such a pack can be rewritten in place.
bool HasNavigationPackets(const uint8_t* pack);

// 0 when the pack's first PES payload starts with a usable sequence header
// (video filled in); 11 without pack or info, 12 for a pack that is not video,
// 13 without a sequence header at the payload start; -4015, -4017 or -4018
// for a picture size or frame rate the DVD does not allow.
int32_t CheckSequenceHeader(VideoInfo* video, const uint8_t* pack);

// The coding of an audio pack's kind, and the channels, quantization and rate
// read from its own headers (AC-3 acmod and LFE, MPEG mode, LPCM header);
// values it cannot find keep what audio held.
void MeasureAudioPack(const uint8_t* pack, PackKind kind, AudioStreamInfo& audio);

// All 33 bits of a video pack's PTS; false when its PES header carries none.
bool VideoPackPts(const uint8_t* pack, int64_t* pts);

}  // namespace ostrevane
