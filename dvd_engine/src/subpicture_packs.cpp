// Cutting a subpicture unit into 2048-byte program-stream packs of private
// stream 1, substream 0x20, each filled exactly by PES stuffing or a padding
// packet.

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "field_encoders.h"
#include "subpicture.h"

namespace ostrevane {
namespace {

constexpr int32_t kPackSize = 2048;
constexpr int32_t kPackHeaderSize = 14;
constexpr int32_t kFirstPayload = 2016;  // 2048 - 32: pack header, PES header with PTS and P-STD
constexpr int32_t kLaterPayload = 2024;  // 2048 - 24: pack header, bare PES header
constexpr int32_t kMaxStuffing = 7;
constexpr int32_t kPaddingHeader = 6;
constexpr uint8_t kSubpictureStream0 = 0x20;
constexpr int32_t kMaxMapWidth = 719;
constexpr int32_t kMaxMapHeight = 575;

// SCR 0 with every marker bit, mux rate 25200 (x 50 bytes/s), no stuffing.
constexpr uint8_t kPackHeader[kPackHeaderSize] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04,
                                                  0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
// PTS 5400 (0.06 s) with its marker bits.
constexpr uint8_t kPts5400[5] = {0x21, 0x00, 0x01, 0x2A, 0x31};
// Extension flags (P-STD buffer present) and buffer scale 1, size 58 x 1024 bytes.
constexpr uint8_t kPesExtension[3] = {0x1E, 0x60, 0x3A};

// Stuffing that makes a payload of n bytes fill a packet holding at most
// `capacity`: the remainder when it is too small for a padding packet.
int32_t StuffingFor(int32_t n, int32_t capacity) {
  const int32_t room = capacity - n;
  return room >= 1 && room <= kMaxStuffing ? room : 0;
}

}  // namespace

int32_t WritePackHeader(uint8_t* pack) {
  if (pack == nullptr) {
    return kErrPackMissing;
  }
  std::memcpy(pack, kPackHeader, sizeof kPackHeader);
  return kOk;
}

int32_t WriteSpuPesHeader(uint8_t* pack, int32_t payloadLength, bool isFirst) {
  if (pack == nullptr) {
    return kErrPesMissing;
  }
  const int32_t capacity = isFirst ? kFirstPayload : kLaterPayload;
  if (payloadLength < 1 || payloadLength > capacity) {
    return kErrPesPayloadLength;
  }
  const int32_t k = StuffingFor(payloadLength, capacity);
  const int32_t headerData = (isFirst ? 8 : 0) + k;
  uint8_t* p = pack + kPackHeaderSize;
  p[0] = 0x00;
  p[1] = 0x00;
  p[2] = 0x01;
  p[3] = 0xBD;
  WriteBE16(p + 4, static_cast<uint32_t>(payloadLength + headerData + 4));
  p[6] = 0x81;                   // marker bits, original
  p[7] = isFirst ? 0x81 : 0x00;  // PTS and PES extension present
  p[8] = static_cast<uint8_t>(headerData);
  uint8_t* q = p + 9;
  if (isFirst) {
    std::memcpy(q, kPts5400, sizeof kPts5400);
    std::memcpy(q + 5, kPesExtension, sizeof kPesExtension);
    q += 8;
  }
  std::memset(q, 0xFF, static_cast<size_t>(k));
  q[k] = kSubpictureStream0;
  return static_cast<int32_t>(q + k + 1 - pack);
}

int32_t CSpuBlock::PacketizeSpu(const uint8_t* spu, uint32_t size) {
  m_packs = {};
  if (spu == nullptr) {
    return kErrPacketizeNoSpu;
  }
  if (size == 0) {
    return kErrPacketizeEmptySpu;
  }
  const size_t packCount =
      size <= static_cast<uint32_t>(kFirstPayload) ? 1 : (size_t{size} + 7) / kLaterPayload + 1;
  std::vector<uint8_t> packs;
  try {
    packs.assign(packCount * kPackSize, 0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  uint32_t done = 0;
  for (size_t i = 0; i < packCount; ++i) {
    uint8_t* pack = packs.data() + i * kPackSize;
    const bool isFirst = i == 0;
    const uint32_t left = size - done;
    const int32_t payload = static_cast<int32_t>(std::min<uint32_t>(left, isFirst ? kFirstPayload : kLaterPayload));
    int32_t result = WritePackHeader(pack);
    const int32_t at = result == kOk ? WriteSpuPesHeader(pack, payload, isFirst) : result;
    if (at < 0) {
      return at;
    }
    std::memcpy(pack + at, spu + done, static_cast<size_t>(payload));
    done += static_cast<uint32_t>(payload);
    const int32_t room = kPackSize - (at + payload);
    if (room > 0) {  // never 1 to 7: that much is PES stuffing
      uint8_t* pad = pack + at + payload;
      pad[0] = 0x00;
      pad[1] = 0x00;
      pad[2] = 0x01;
      pad[3] = 0xBE;
      WriteBE16(pad + 4, static_cast<uint32_t>(room - kPaddingHeader));
      std::memset(pad + kPaddingHeader, 0xFF, static_cast<size_t>(room - kPaddingHeader));
    }
  }
  m_packs = std::move(packs);
  return kOk;
}

int32_t CSpuBlock::BuildSpuPacks(const uint8_t* map, int32_t width, int32_t height, const SpuRect& rect,
                                 const BtnClrSchemes* schemes) {
  m_packs = {};
  if (map == nullptr) {
    return kErrSpuNoMap;
  }
  if (width < 1 || width > kMaxMapWidth || height < 1 || height > kMaxMapHeight) {
    return kErrSpuMapSize;
  }
  std::vector<uint8_t> spu;
  const int32_t result = BuildSpu(&spu, map, width, height, &rect, schemes);
  if (result != kOk) {
    return result;
  }
  return PacketizeSpu(spu.data(), static_cast<uint32_t>(spu.size()));
}

}  // namespace ostrevane
