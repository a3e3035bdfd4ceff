/*
 * Builds a program stream in memory, one 2048-byte pack at a time. NewPack appends a pack and
 * advances the running clock, NewPes adds a PES header on top, and the public methods fill in just
 * the payload bytes that identify their kind of stream. They return the object itself, so calls
 * chain in stream order, and Save writes out what has gathered.
 */
#include "synthetic_stream.h"

#include <cstring>

#include "test_support.h"

namespace ostrevane_test {
namespace {

constexpr size_t kPack = 2048;

// Spreads the clock over six bytes with marker bits between the pieces and leaves the extension at
// zero. For 300 the bytes are 44 00 04 09 64 01.
void PutScr(uint8_t* p, uint64_t scr) {
  p[0] = static_cast<uint8_t>(0x44 | ((scr >> 27) & 0x38) | ((scr >> 28) & 3));
  p[1] = static_cast<uint8_t>(scr >> 20);
  p[2] = static_cast<uint8_t>(((scr >> 12) & 0xF8) | 0x04 | ((scr >> 13) & 3));
  p[3] = static_cast<uint8_t>(scr >> 5);
  p[4] = static_cast<uint8_t>(((scr << 3) & 0xF8) | 0x04);
  p[5] = 0x01;
}

}  // namespace

// Splits 33 bits into groups of 3, 15 and 15, each closed by a marker bit of 1. For 3000 the bytes
// are 21 00 01 17 71.
void EncodePts(uint8_t* out, int64_t pts) {
  out[0] = static_cast<uint8_t>(0x21 | ((pts >> 29) & 0x0E));
  out[1] = static_cast<uint8_t>(pts >> 22);
  out[2] = static_cast<uint8_t>(((pts >> 14) & 0xFE) | 1);
  out[3] = static_cast<uint8_t>(pts >> 7);
  out[4] = static_cast<uint8_t>(((pts << 1) & 0xFE) | 1);
}

// The pointer returned leads into m_bytes and holds only until the next pack is appended, since
// the resize may move the buffer. Bytes not set later stay 0xFF, which cannot form a start code.
uint8_t* SyntheticStream::NewPack(uint32_t scr) {
  m_bytes.resize(m_bytes.size() + kPack, 0xFF);
  uint8_t* p = m_bytes.data() + m_bytes.size() - kPack;
  const uint8_t start[4] = {0, 0, 1, 0xBA};
  std::memcpy(p, start, 4);
  PutScr(p + 4, scr);
  p[10] = 0x01;
  p[11] = 0x89;
  p[12] = 0xC3;
  p[13] = 0xF8;
  m_scr = scr + 300;
  return p;
}

uint8_t* SyntheticStream::NewPes(uint8_t streamId, bool withPts, int64_t pts) {
  uint8_t* p = NewPack(m_scr);
  p[14] = 0;
  p[15] = 0;
  p[16] = 1;
  p[17] = streamId;
  p[18] = static_cast<uint8_t>((kPack - 20) >> 8);
  p[19] = static_cast<uint8_t>((kPack - 20) & 0xFF);
  p[20] = 0x81;
  // The flag and the header length must agree, because callers find the payload at 23 + p[22]:
  // byte 28 with a PTS, byte 23 without.
  p[21] = withPts ? 0x80 : 0x00;
  p[22] = withPts ? 5 : 0;
  if (withPts) {
    EncodePts(p + 23, pts);
  }
  return p;
}

SyntheticStream& SyntheticStream::Nav(uint32_t scr) {
  // Zero means carry on from the running clock; another value moves the clock for the packs that
  // follow as well.
  uint8_t* p = NewPack(scr == 0 ? m_scr : scr);
  std::memset(p + 14, 0, kPack - 14);
  const uint8_t system[24] = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x04, 0xE1, 0x7F,
                              0xB9, 0xE0, 0xE6, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
  std::memcpy(p + 14, system, sizeof system);
  const uint8_t pci[7] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00};
  const uint8_t dsi[7] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01};
  // The packets fill the pack exactly: PCI starts at 14 + 24 = 38 and takes 6 + 980 bytes up to
  // 1024, and DSI takes 6 + 1018 bytes up to 2048.
  std::memcpy(p + 38, pci, sizeof pci);
  std::memcpy(p + 1024, dsi, sizeof dsi);
  return *this;
}

SyntheticStream& SyntheticStream::Video(int64_t pts, const SequenceHeader* header) {
  uint8_t* p = NewPes(0xE0, pts >= 0, pts);
  if (header) {
    uint8_t* s = p + 23 + p[22];
    // Width and height are 12 bits each and share the middle byte. 720x480 with codes 2 and 4
    // gives 2D 01 E0 24 after the start code.
    const uint8_t seq[8] = {0x00,
                            0x00,
                            0x01,
                            0xB3,
                            static_cast<uint8_t>(header->width >> 4),
                            static_cast<uint8_t>(((header->width & 15) << 4) | (header->height >> 8)),
                            static_cast<uint8_t>(header->height & 0xFF),
                            static_cast<uint8_t>((header->aspectCode << 4) | header->frameRateCode)};
    std::memcpy(s, seq, sizeof seq);
  }
  return *this;
}

SyntheticStream& SyntheticStream::Ac3(int stream, int acmod, bool lfe) {
  uint8_t* p = NewPes(0xBD, true, 3000);
  uint8_t* s = p + 23 + p[22];
  s[0] = static_cast<uint8_t>(0x80 + stream);
  s[1] = 1;
  s[2] = 0;
  s[3] = 1;
  uint8_t* f = s + 4;
  f[0] = 0x0B;
  f[1] = 0x77;
  f[2] = 0;
  f[3] = 0;
  f[4] = 0x0E;  // 48 kHz, 192 kbit/s
  f[5] = 0x40;  // bsid 8, bsmod 0
  // acmod, then the mix levels it implies, then lfeon
  uint32_t bits = static_cast<uint32_t>(acmod);
  int count = 3;
  if ((acmod & 1) && acmod != 1) {
    bits <<= 2;
    count += 2;
  }
  if (acmod & 4) {
    bits <<= 2;
    count += 2;
  }
  if (acmod == 2) {
    bits <<= 2;
    count += 2;
  }
  bits = (bits << 1) | (lfe ? 1 : 0);
  count += 1;
  // Moves the bits to the top of 16. With acmod 7 and lfe there are 8 bits, 11100001, stored as E1
  // 00; with acmod 2 and no lfe there are 6, stored as 40 00.
  const uint32_t aligned = bits << (16 - count);
  f[6] = static_cast<uint8_t>(aligned >> 8);
  f[7] = static_cast<uint8_t>(aligned);
  return *this;
}

SyntheticStream& SyntheticStream::MpegAudio(int stream, bool mono) {
  uint8_t* p = NewPes(static_cast<uint8_t>(0xC0 + stream), true, 3000);
  uint8_t* s = p + 23 + p[22];
  s[0] = 0xFF;
  s[1] = 0xFD;
  s[2] = 0xA4;
  s[3] = mono ? 0xC4 : 0x04;
  return *this;
}

SyntheticStream& SyntheticStream::Lpcm(int stream, int quantization, int rate, int channels) {
  uint8_t* p = NewPes(0xBD, true, 3000);
  uint8_t* s = p + 23 + p[22];
  s[0] = static_cast<uint8_t>(0xA0 + stream);
  s[1] = 1;
  s[2] = 0;
  s[3] = 4;
  s[4] = 0;
  s[5] = static_cast<uint8_t>((quantization << 6) | (rate << 4) | (channels - 1));
  // The channel count is stored less one: 20 bits, 96 kHz and two channels give 0x40 | 0x10 | 1 =
  // 0x51.
  s[6] = 0x80;
  return *this;
}

SyntheticStream& SyntheticStream::Subpicture(int stream) {
  uint8_t* p = NewPes(0xBD, true, 3000);
  p[23 + p[22]] = static_cast<uint8_t>(0x20 + stream);
  return *this;
}

SyntheticStream& SyntheticStream::Padding() {
  // Built on NewPack because a padding packet has no flags or PTS bytes after its length.
  uint8_t* p = NewPack(m_scr);
  p[14] = 0;
  p[15] = 0;
  p[16] = 1;
  p[17] = 0xBE;
  p[18] = static_cast<uint8_t>((kPack - 20) >> 8);
  p[19] = static_cast<uint8_t>((kPack - 20) & 0xFF);
  return *this;
}

SyntheticStream& SyntheticStream::Vobu(int64_t pts, int extra, const SequenceHeader& header) {
  Nav();
  Video(pts, &header);
  // With extra = 1 the unit is three packs, 6144 bytes; with 0 it ends after the first video pack.
  for (int i = 0; i < extra; ++i) {
    Video(-1);
  }
  return *this;
}

void SyntheticStream::Save(const fs::path& path) const { WriteBytes(path, m_bytes); }

}  // namespace ostrevane_test
