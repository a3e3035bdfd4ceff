/*
 * Takes stream kinds and attributes straight from the header bytes of single packs, without
 * keeping state between calls. The fixed offsets assume a 14-byte pack header with the first PES
 * or system header right behind it; PayloadOffset and PesEnd derive the rest from the lengths in
 * the pack. ClassifyPack comes first: its kind tells the caller which other function applies and
 * is what MeasureAudioPack switches on. No function takes a length, so the caller must supply all
 * 2048 bytes.
 */
#include "program_stream.h"

#include "field_encoders.h"
#include "ostrevane/error_codes.h"

namespace ostrevane {
namespace {

constexpr size_t kStreamIdOffset = 17;   // the first header after the 14-byte pack header
constexpr size_t kHeaderDataLength = 22; // PES header data length of that packet
constexpr size_t kPesFlags = 21;         // PTS_DTS_flags in the top two bits

constexpr uint8_t kSystemHeader = 0xBB;
constexpr uint8_t kVideoStream = 0xE0;
constexpr uint8_t kPrivateStream1 = 0xBD;
constexpr uint8_t kPrivateStream2 = 0xBF;

// 14 bytes of pack header and 9 of PES header precede the optional header data. With 5 bytes of
// it, a lone PTS, the payload starts at 28; the largest length, 255, gives 278, still inside the
// pack.
size_t PayloadOffset(const uint8_t* pack) { return 23 + size_t{pack[kHeaderDataLength]}; }

// End of the first PES packet within the pack.
size_t PesEnd(const uint8_t* pack) {
  // The length field at 18 counts the bytes behind it, which start at 20: 2028 ends exactly at
  // 2048. Larger values are cut to the pack.
  const size_t end = 20 + ReadBE16(pack + 18);
  return end < kPackSize ? end : kPackSize;
}

bool StartCodeAt(const uint8_t* p, uint8_t id) { return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == id; }

// Takes bits from the highest of each byte down. It has no end check, so the caller must make sure
// the bytes exist.
class BitReader {
 public:
  explicit BitReader(const uint8_t* data) : m_data(data) {}
  unsigned Take(int bits) {
    unsigned value = 0;
    for (int i = 0; i < bits; ++i, ++m_bit) {
      value = (value << 1) | ((m_data[m_bit / 8] >> (7 - m_bit % 8)) & 1u);
    }
    return value;
  }

 private:
  const uint8_t* m_data;
  size_t m_bit = 0;
};

// Channels of the first AC-3 sync frame from 'from' on; 0 when none is found.
int Ac3Channels(const uint8_t* pack, size_t from, size_t end) {
  // Indexed by acmod, without the LFE channel, which is added at the end: acmod 7 with LFE gives 5
  // + 1 = 6.
  static constexpr int kFullBandChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
  for (size_t i = from; i + 8 <= end; ++i) {
    if (pack[i] != 0x0B || pack[i + 1] != 0x77) {
      continue;
    }
    // Starts behind the sync word, the CRC and the rate and size byte. At most 16 bits are taken,
    // from bytes i + 5 and i + 6, which the loop limit keeps below end.
    BitReader bits(pack + i + 5);
    const unsigned bsid = bits.Take(5);
    if (bsid > 10) {
      continue;  // not plain AC-3
    }
    bits.Take(3);  // bsmod
    const unsigned acmod = bits.Take(3);
    // The LFE flag has no fixed place: these optional fields come before it and must be skipped
    // exactly. It is the 12th bit for acmod 1, the 14th for acmod 2 and the 16th for acmod 7.
    if ((acmod & 1) != 0 && acmod != 1) {
      bits.Take(2);  // cmixlev
    }
    if ((acmod & 4) != 0) {
      bits.Take(2);  // surmixlev
    }
    if (acmod == 2) {
      bits.Take(2);  // dsurmod
    }
    return kFullBandChannels[acmod] + static_cast<int>(bits.Take(1));
  }
  return 0;
}

// Channels of the first MPEG audio frame header from 'from' on; 0 when none.
int MpegAudioChannels(const uint8_t* pack, size_t from, size_t end) {
  for (size_t i = from; i + 4 <= end; ++i) {
    // The 11 sync bits can also turn up inside audio data, so the reserved layer and the invalid
    // bit rate index 15 are refused to avoid false matches.
    const bool sync = pack[i] == 0xFF && (pack[i + 1] & 0xE0) == 0xE0;
    const bool layerValid = (pack[i + 1] & 0x06) != 0;
    const bool rateValid = (pack[i + 2] & 0xF0) != 0xF0;
    if (sync && layerValid && rateValid) {
      return (pack[i + 3] >> 6) == 3 ? 1 : 2;  // mode 3 is single channel
    }
  }
  return 0;
}

}  // namespace

PackClass ClassifyPack(const uint8_t* pack) {
  const uint8_t id = pack[kStreamIdOffset];
  if (id == kSystemHeader) {
    return {kPackNavigation, -1};
  }
  if (id == kVideoStream) {
    return {kPackVideo, -1};
  }
  if (id == kPrivateStream1) {
    // Private stream 1 is shared by several kinds; the first payload byte tells them apart and
    // carries the stream number, so 0x25 is subpicture stream 5.
    const uint8_t sub = pack[PayloadOffset(pack)];
    if (sub >= 0x20 && sub <= 0x3F) {
      return {kPackSubpicture, sub & 0x1F};
    }
    if (sub >= 0xA0 && sub <= 0xA7) {
      return {kPackLpcmAudio, sub & 7};
    }
    if (sub >= 0x80 && sub <= 0x87) {
      return {kPackAc3Audio, sub & 7};
    }
    return {kPackOther, -1};
  }
  if (id >= 0xC0 && id <= 0xC7) {
    return {kPackMpegAudio, id & 7};
  }
  if (id >= 0xD0 && id <= 0xD7) {
    return {kPackLpcmAudio, id & 7};
  }
  return {kPackOther, -1};
}

bool IsAudioKind(PackKind kind) {
  return kind == kPackLpcmAudio || kind == kPackAc3Audio || kind == kPackMpegAudio;
}

bool HasNavigationPackets(const uint8_t* pack) {
  // A 24-byte system header at 14 puts the PCI packet at 38, and its 6 + 980 bytes put the DSI
  // packet at 1024. The substream bytes 0 and 1 tell the two apart.
  return StartCodeAt(pack + 14, kSystemHeader) && StartCodeAt(pack + 38, kPrivateStream2) &&
         pack[44] == 0x00 && StartCodeAt(pack + 1024, kPrivateStream2) && pack[1030] == 0x01;
}

// Positive results only say that this pack does not settle the matter, and Analyze then tries the
// next video pack; negative ones end the analysis. Fields set before a negative return stay
// changed in video.
int32_t CheckSequenceHeader(VideoInfo* video, const uint8_t* pack) {
  if (!video || !pack) {
    return 11;
  }
  if (pack[kStreamIdOffset] != kVideoStream) {
    return 12;
  }
  const uint8_t* p = pack + PayloadOffset(pack);
  if (!StartCodeAt(p, 0xB3)) {
    return 13;
  }
  // Two 12-bit sizes share three bytes: 2D 01 E0 gives 45 * 16 + 0 = 720 and 1 * 256 + 224 = 480.
  const int horizontal = p[4] * 16 + (p[5] >> 4);
  const int vertical = (p[5] & 0x0F) * 256 + p[6];
  const int aspectCode = p[7] >> 4;
  const int frameRateCode = p[7] & 0x0F;

  if (vertical == 480 || vertical == 240) {
    video->standard = kNtsc;
  } else if (vertical == 576 || vertical == 288) {
    video->standard = kPal;
  } else {
    return kErrBadResolution;
  }
  if (horizontal == 720) {
    video->resolution = kRes720;
  } else if (horizontal == 704) {
    video->resolution = kRes704;
  } else if (horizontal == 352) {
    video->resolution = (vertical == 480 || vertical == 576) ? kRes352Full : kRes352Half;
  } else {
    return kErrBadResolution;
  }
  video->aspect = aspectCode == 3 ? kAspect16x9 : kAspect4x3;
  // Code 3 is 25 frames per second and 4 is 29.97; each must match the standard found from the
  // height.
  if (frameRateCode == 3) {
    if (video->standard != kPal) {
      return kErrFpsMismatch;
    }
  } else if (frameRateCode == 4) {
    if (video->standard != kNtsc) {
      return kErrFpsMismatch;
    }
  } else {
    return kErrBadFps;
  }
  return 0;
}

void MeasureAudioPack(const uint8_t* pack, PackKind kind, AudioStreamInfo& audio) {
  const size_t payload = PayloadOffset(pack);
  const size_t end = PesEnd(pack);
  switch (kind) {
    case kPackAc3Audio: {
      audio.coding = kAudioAc3;
      audio.sampleRate = kRate48k;
      // substream id, frame count and the 2-byte first access unit pointer precede the frames
      if (const int channels = Ac3Channels(pack, payload + 4, end); channels > 0) {
        audio.channels = channels;
      }
      break;
    }
    case kPackMpegAudio: {
      audio.coding = kAudioMpeg1;
      if (const int channels = MpegAudioChannels(pack, payload, end); channels > 0) {
        audio.channels = channels;
      }
      break;
    }
    case kPackLpcmAudio: {
      audio.coding = kAudioLpcm;
      // Packs classed as LPCM by their stream id alone do not have this header, so they get the
      // coding and nothing more.
      if (pack[kStreamIdOffset] != kPrivateStream1 || payload + 7 > end) {
        break;
      }
      // substream id, frame count, first access unit pointer, emphasis and
      // frame number, then quantization (2 bits), rate (2 bits), channels - 1 (3 bits)
      const uint8_t format = pack[payload + 5];
      static constexpr int kQuantization[4] = {kQuant16, kQuant20, kQuant24, kQuant24};
      // A format byte of 0x41 reads as 20 bits, 48 kHz and 1 + 1 = 2 channels.
      audio.quantization = kQuantization[format >> 6];
      audio.sampleRate = ((format >> 4) & 3) == 1 ? kRate96k : kRate48k;
      audio.channels = (format & 7) + 1;
      break;
    }
    default:
      break;
  }
}

bool VideoPackPts(const uint8_t* pack, int64_t* pts) {
  // The decoding below needs all five PTS bytes; on false, pts is left untouched.
  if ((pack[kPesFlags] & 0x80) == 0 || pack[kHeaderDataLength] < 5) {
    return false;
  }
  // 3 + 15 + 15 bits between marker bits.
  const uint8_t* f = pack + 23;
  *pts = (int64_t{(f[0] >> 1) & 7} << 30) | (int64_t{f[1]} << 22) | (int64_t{f[2] >> 1} << 15) |
         (int64_t{f[3]} << 7) | (f[4] >> 1);
  return true;
}

}  // namespace ostrevane
