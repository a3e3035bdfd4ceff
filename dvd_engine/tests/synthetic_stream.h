#pragma once
// A small writer of DVD program-stream packs for what ffmpeg will not make:
// streams without navigation packs, VOBUs without video or without a PTS,
// unusual picture sizes and frame rates, chosen audio headers.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrevane_test {

struct SequenceHeader {
  int width = 720;
  int height = 480;
  int aspectCode = 2;     // 2 = 4:3, 3 = 16:9
  int frameRateCode = 4;  // 3 = 25, 4 = 29.97
};

class SyntheticStream {
 public:
  // A navigation pack: system header, empty PCI and DSI packets.
  SyntheticStream& Nav(uint32_t scr = 0);
  // A video pack; pts < 0 leaves the PTS out. With a sequence header the
  // payload starts with it.
  SyntheticStream& Video(int64_t pts, const SequenceHeader* header = nullptr);
  SyntheticStream& Ac3(int stream, int acmod, bool lfe);
  SyntheticStream& MpegAudio(int stream, bool mono);
  // quantization 0/1/2 (16/20/24 bits), rate 0/1 (48/96 kHz).
  SyntheticStream& Lpcm(int stream, int quantization, int rate, int channels);
  SyntheticStream& Subpicture(int stream);
  SyntheticStream& Padding();
  // A VOBU: navigation pack, a video pack with sequence header and PTS, then
  // 'extra' more video packs without PTS.
  SyntheticStream& Vobu(int64_t pts, int extra = 1, const SequenceHeader& header = SequenceHeader{});

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  std::vector<uint8_t>& Bytes() { return m_bytes; }
  size_t Sectors() const { return m_bytes.size() / 2048; }
  void Save(const std::filesystem::path& path) const;

 private:
  uint8_t* NewPack(uint32_t scr);
  uint8_t* NewPes(uint8_t streamId, bool withPts, int64_t pts);
  uint32_t m_scr = 0;
  std::vector<uint8_t> m_bytes;
};

// The 5-byte PES PTS field.
void EncodePts(uint8_t* out, int64_t pts);

}  // namespace ostrevane_test
