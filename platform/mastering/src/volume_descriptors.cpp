#include "volume_descriptors.h"

#include "byte_codec.h"

#include <algorithm>
#include <cstring>

namespace vantiro::mastering::descriptors {
namespace {

// Fills an identifier field: blanks in ISO, UCS-2 blanks in Joliet.
void text(std::uint8_t* p, std::size_t width, std::string_view value, bool ucs2) {
  for (std::size_t i = 0; i < width; ++i) p[i] = ucs2 ? (i % 2 ? ' ' : 0) : ' ';
  std::memcpy(p, value.data(), std::min(value.size(), width));
}

}  // namespace

void renderVolume(std::uint8_t* b, const VolumeFields& f) {
  const bool ucs2 = f.kind == Kind::Joliet;
  std::memset(b, 0, 2048);
  b[0] = f.kind == Kind::Primary ? 1 : 2;
  std::memcpy(b + 1, "CD001", 5);
  b[6] = f.kind == Kind::Enhanced ? 2 : 1;
  text(b + 8, 32, "", ucs2);                      // system identifier
  text(b + 40, 32, f.volumeId, ucs2);             // volume identifier
  codec::both32(b + 80, f.volumeSpaceSize);
  if (f.kind == Kind::Joliet) std::memcpy(b + 88, "%/E", 3);  // UCS-2 level 3
  codec::both16(b + 120, 1);                      // volume set size
  codec::both16(b + 124, 1);                      // volume sequence number
  codec::both16(b + 128, 2048);                   // logical block size
  codec::both32(b + 132, f.pathTableBytes);
  codec::le32(b + 140, f.pathTableL);
  codec::be32(b + 148, f.pathTableM);
  std::memcpy(b + 156, f.rootRecord, 34);
  const std::string app = ucs2 ? std::string("\0V\0A\0N\0T\0I\0R\0O", 14) : std::string("VANTIRO");
  text(b + 190, 128, "", ucs2);   // volume set
  text(b + 318, 128, "", ucs2);   // publisher
  text(b + 446, 128, "", ucs2);   // data preparer
  text(b + 574, 128, app, ucs2);  // application
  text(b + 702, 37, "", ucs2);    // copyright file
  text(b + 739, 37, "", ucs2);    // abstract file
  text(b + 776, 37, "", ucs2);    // bibliographic file
  codec::volumeDate(b + 813, f.created);
  codec::volumeDate(b + 830, f.created);
  codec::volumeDate(b + 847, 0);
  codec::volumeDate(b + 864, 0);
  b[881] = f.kind == Kind::Enhanced ? 2 : 1;       // file structure version
}

void renderTerminator(std::uint8_t* b) {
  std::memset(b, 0, 2048);
  b[0] = 255;
  std::memcpy(b + 1, "CD001", 5);
  b[6] = 1;
}

}  // namespace vantiro::mastering::descriptors
