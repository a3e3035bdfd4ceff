/*
 * Encodes and decodes the little-endian structures of a UDF volume in buffers the caller supplies.
 * The renderers of tagged descriptors clear their blocks, write fields at fixed byte offsets and
 * then seal each descriptor with finishTag(); a covered byte changed after that makes tagValid()
 * fail. Names go from UTF-8 through UTF-16 to compressed unicode, and the decoders undo this. Tag
 * locations are blocks of the medium for the volume descriptors, but count from the partition's
 * start for the file set.
 */
#include "udf_format.h"

#include "names.h"

#include <cstdio>
#include <cstring>

namespace vantiro::mastering::udf {

std::uint16_t crc(const std::uint8_t* data, std::size_t length) {
  // CRC-ITU-T: polynomial x^16 + x^12 + x^5 + 1, initial value 0.
  std::uint16_t c = 0;
  for (std::size_t i = 0; i < length; ++i) {
    // Each byte enters at the top of the register, since bits are shifted out from the highest
    // down.
    c = static_cast<std::uint16_t>(c ^ (data[i] << 8));
    for (int b = 0; b < 8; ++b) c = static_cast<std::uint16_t>(c & 0x8000 ? (c << 1) ^ 0x1021 : c << 1);
  }
  return c;
}

namespace {
std::uint8_t tagChecksum(const std::uint8_t* d) {
  std::uint8_t sum = 0;
  for (int i = 0; i < 16; ++i) {
    // Byte 4 holds the sum itself, so it is left out and writer and reader get the same value
    // whatever it contains.
    if (i != 4) sum = static_cast<std::uint8_t>(sum + d[i]);
  }
  return sum;
}
}  // namespace

void finishTag(std::uint8_t* d, Tag id, std::uint32_t location, std::size_t totalLength) {
  putU16(d, id);
  putU16(d + 2, 2);  // descriptor version of NSR02
  d[5] = 0;
  putU16(d + 6, 1);  // tag serial number
  // The CRC covers the body without the tag: 512 bytes in all give 496. totalLength must be at
  // least 16, and the body must fit a 16-bit length.
  const auto crcLength = static_cast<std::uint16_t>(totalLength - 16);
  putU16(d + 8, crc(d + 16, crcLength));
  putU16(d + 10, crcLength);
  putU32(d + 12, location);
  // Comes last because it sums the CRC, its length and the location written above.
  d[4] = tagChecksum(d);
}

bool tagValid(const std::uint8_t* d, std::size_t available, Tag id) {
  if (available < 16 || d[4] != tagChecksum(d)) return false;
  if ((d[0] | (d[1] << 8)) != id) return false;
  const std::size_t crcLength = d[10] | (d[11] << 8);
  // The length was read from the descriptor, so it is checked before crc() walks that many bytes.
  if (16 + crcLength > available) return false;
  return crc(d + 16, crcLength) == (d[8] | (d[9] << 8));
}

std::u16string toUtf16(std::string_view utf8) {
  const std::string be = names::utf8ToUcs2be(utf8);
  std::u16string out;
  for (std::size_t i = 0; i + 1 < be.size(); i += 2) {
    out.push_back(static_cast<char16_t>((static_cast<unsigned char>(be[i]) << 8) | static_cast<unsigned char>(be[i + 1])));
  }
  return out;
}

std::string compressUnicode(std::u16string_view text) {
  bool narrow = true;
  for (char16_t c : text) narrow = narrow && c <= 0xFF;
  // The first byte tells the width: "AB" becomes 8, 0x41, 0x42. One character above 0xFF puts the
  // whole string in 16 bits, high byte first.
  std::string out(1, static_cast<char>(narrow ? 8 : 16));
  for (char16_t c : text) {
    if (!narrow) out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

std::string uncompressUnicode(std::string_view bytes) {
  if (bytes.empty()) return {};
  std::string be;
  if (static_cast<unsigned char>(bytes[0]) == 16) {
    // Rounds down to whole pairs: of 6 bytes, 5 follow the width byte and 4 are used.
    be = bytes.substr(1, (bytes.size() - 1) / 2 * 2);
  } else if (static_cast<unsigned char>(bytes[0]) == 8) {
    for (char c : bytes.substr(1)) {
      be.push_back('\0');
      be.push_back(c);
    }
  } else {
    // An unknown width byte gives an empty string, not an error.
    return {};
  }
  return names::ucs2beToUtf8(be);
}

void dstring(std::uint8_t* p, std::size_t width, std::string_view utf8) {
  std::memset(p, 0, width);
  // An empty text leaves the length byte zero too, which readDstring() returns as empty.
  if (utf8.empty()) return;
  std::u16string text = toUtf16(utf8);
  std::string c = compressUnicode(text);
  // Shorten to fit the field; the last byte holds the length.
  while (c.size() > width - 1 && !text.empty()) {
    text.pop_back();
    // A high surrogate at the end has just lost its partner and would be half a character.
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
    // Compressed anew each time, since dropping the only wide character brings the text back to 8
    // bits. A 32-byte field holds 30 narrow or 15 wide characters.
    c = compressUnicode(text);
  }
  std::memcpy(p, c.data(), c.size());
  p[width - 1] = static_cast<std::uint8_t>(c.size());
}

std::string readDstring(const std::uint8_t* p, std::size_t width) {
  const std::size_t used = p[width - 1];
  // The length includes the width byte and can't reach the last byte, where it is stored itself.
  if (used == 0 || used > width - 1) return {};
  return uncompressUnicode(std::string_view(reinterpret_cast<const char*>(p), used));
}

void charspec(std::uint8_t* p) {
  std::memset(p, 0, 64);
  static const char kCs0[] = "OSTA Compressed Unicode";
  // Byte 0 stays zero, the type number of CS0; the string's terminator is not copied.
  std::memcpy(p + 1, kCs0, sizeof kCs0 - 1);
}

void regid(std::uint8_t* p, std::string_view identifier, RegidSuffix suffix) {
  std::memset(p, 0, 32);
  // Byte 0, the flags, stays zero. The identifier has 23 bytes and no terminator; a longer one is
  // cut.
  std::memcpy(p + 1, identifier.data(), identifier.size() < 23 ? identifier.size() : 23);
  switch (suffix) {
    case RegidSuffix::Domain:  // UDF revision, domain flags
    case RegidSuffix::Udf:     // UDF revision, OS class, OS identifier
      putU16(p + 24, kRevision);
      if (suffix == RegidSuffix::Udf) {
        p[26] = 4;  // OS class UNIX
        p[27] = 5;  // Linux
      }
      break;
    case RegidSuffix::Implementation:
      // The same OS class and identifier as above, but two bytes earlier because no revision
      // precedes them.
      p[24] = 4;
      p[25] = 5;
      break;
    case RegidSuffix::None:
      break;
  }
}

void timestamp(std::uint8_t* p, std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  putU16(p, 0x1000);  // type 1 (local time), offset 0: UTC
  putU16(p + 2, static_cast<std::uint16_t>(tm.tm_year + 1900));
  p[4] = static_cast<std::uint8_t>(tm.tm_mon + 1);
  p[5] = static_cast<std::uint8_t>(tm.tm_mday);
  p[6] = static_cast<std::uint8_t>(tm.tm_hour);
  p[7] = static_cast<std::uint8_t>(tm.tm_min);
  p[8] = static_cast<std::uint8_t>(tm.tm_sec);
  p[9] = p[10] = p[11] = 0;
}

std::time_t readTimestamp(const std::uint8_t* p) {
  // A month or day out of range, as in a field of zeros, gives 0 instead of a made-up date.
  if (p[4] < 1 || p[4] > 12 || p[5] < 1 || p[5] > 31) return 0;
  std::tm tm{};
  tm.tm_year = (p[2] | (p[3] << 8)) - 1900;
  tm.tm_mon = p[4] - 1;
  tm.tm_mday = p[5];
  tm.tm_hour = p[6] % 24;
  tm.tm_min = p[7] % 60;
  tm.tm_sec = p[8] % 60;
  // timegm takes the fields as UTC, so the time zone of the machine plays no part.
  std::time_t t = timegm(&tm);
  const std::uint16_t tz = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  if ((tz >> 12) == 1) {
    int offset = tz & 0x0FFF;
    // 0xFC4 is 4036, less 4096 is -60: local time one hour behind UTC, so 3600 seconds are added
    // below.
    if (offset & 0x800) offset -= 0x1000;  // 12-bit signed minutes
    // -2047 means that no zone was recorded; the time is then taken as UTC.
    if (offset != -2047) t -= static_cast<std::time_t>(offset) * 60;
  }
  return t;
}

void renderRecognition(std::uint8_t* block, const char* identifier) {
  std::memset(block, 0, 2048);
  std::memcpy(block + 1, identifier, 5);
  block[6] = 1;
}

void renderAnchor(std::uint8_t* block, std::uint32_t location, std::uint32_t mainVds, std::uint32_t reserveVds) {
  std::memset(block, 0, 2048);
  // Both extents are announced with all 16 blocks, 32768 bytes, though the sequence ends at its
  // terminating descriptor in the sixth.
  putU32(block + 16, kVolumeSequenceBlocks * 2048);
  putU32(block + 20, mainVds);
  putU32(block + 24, kVolumeSequenceBlocks * 2048);
  putU32(block + 28, reserveVds);
  finishTag(block, kAnchor, location, 512);
}

void renderVolumeSequence(std::uint8_t* blocks, std::uint32_t location, const VolumeInfo& info) {
  std::memset(blocks, 0, 6 * 2048);
  // Numbers the first five descriptors 1 to 5; the terminating one carries none.
  std::uint32_t seq = 1;
  // Primary volume descriptor.
  std::uint8_t* d = blocks;
  putU32(d + 16, seq++);
  dstring(d + 24, 32, info.label);
  putU16(d + 56, 1);
  putU16(d + 58, 1);
  putU16(d + 60, 2);
  putU16(d + 62, 2);
  putU32(d + 64, 1);
  putU32(d + 68, 1);
  // The volume set identifier starts with 16 hexadecimal digits unique to this volume.
  char unique[17];
  // Built from the creation time and partition length alone, so rendering the main and reserve
  // sequences from one VolumeInfo gives the same text. A length of 1000 becomes 000003E8.
  std::snprintf(unique, sizeof unique, "%08X%08X", static_cast<unsigned>(info.created),
                static_cast<unsigned>(info.partitionLength));
  dstring(d + 72, 128, std::string(unique) + (info.label.empty() ? "" : " " + info.label));
  charspec(d + 200);
  charspec(d + 264);
  regid(d + 344, "", RegidSuffix::None);
  timestamp(d + 376, info.created);
  regid(d + 388, "*Vantiro", RegidSuffix::Implementation);
  finishTag(d, kPrimaryVolume, location, 512);

  // Implementation use volume descriptor with the logical volume information.
  d = blocks + 2048;
  putU32(d + 16, seq++);
  regid(d + 20, "*UDF LV Info", RegidSuffix::Udf);
  charspec(d + 52);
  dstring(d + 116, 128, info.label);
  regid(d + 352, "*Vantiro", RegidSuffix::Implementation);
  finishTag(d, kImplementationUse, location + 1, 512);

  // Partition descriptor: one read-only partition.
  d = blocks + 2 * 2048;
  putU32(d + 16, seq++);
  putU16(d + 20, 1);  // allocated
  putU16(d + 22, 0);  // partition number
  regid(d + 24, "+NSR02", RegidSuffix::None);
  putU32(d + 184, 1);  // read only
  putU32(d + 188, info.partitionStart);
  putU32(d + 192, info.partitionLength);
  regid(d + 196, "*Vantiro", RegidSuffix::Implementation);
  finishTag(d, kPartition, location + 2, 512);

  // Logical volume descriptor with one type 1 partition map.
  d = blocks + 3 * 2048;
  putU32(d + 16, seq++);
  charspec(d + 20);
  dstring(d + 84, 128, info.label);
  putU32(d + 212, 2048);
  regid(d + 216, "*OSTA UDF Compliant", RegidSuffix::Domain);
  putU32(d + 248, 2048);  // file set descriptor: long_ad length, block 0 of partition 0
  // The map table is 6 bytes long and holds one map, written at offset 440.
  putU32(d + 264, 6);
  putU32(d + 268, 1);
  regid(d + 272, "*Vantiro", RegidSuffix::Implementation);
  putU32(d + 432, 2 * 2048);
  putU32(d + 436, info.integrityLocation);
  d[440] = 1;
  d[441] = 6;
  putU16(d + 442, 1);  // volume sequence number
  putU16(d + 444, 0);  // partition number
  // 446 is the 440 fixed bytes plus the 6-byte map.
  finishTag(d, kLogicalVolume, location + 3, 446);

  // Unallocated space descriptor: none.
  d = blocks + 4 * 2048;
  putU32(d + 16, seq++);
  // The count of extents at offset 20 stays zero, so the descriptor ends after its 24 fixed bytes.
  finishTag(d, kUnallocatedSpace, location + 4, 24);

  finishTag(blocks + 5 * 2048, kTerminating, location + 5, 512);
}

void renderIntegrity(std::uint8_t* blocks, std::uint32_t location, const VolumeInfo& info) {
  std::memset(blocks, 0, 2 * 2048);
  std::uint8_t* d = blocks;
  timestamp(d + 16, info.created);
  putU32(d + 28, 1);  // closed
  putU64(d + 40, info.nextUniqueId);
  putU32(d + 72, 1);
  // Length of the implementation use from offset 88: a 32-byte regid, two 4-byte counts and three
  // 2-byte revisions make 46, which ends the descriptor at 134.
  putU32(d + 76, 46);
  putU32(d + 80, 0);                    // free space
  putU32(d + 84, info.partitionLength); // size
  regid(d + 88, "*Vantiro", RegidSuffix::Implementation);
  putU32(d + 120, info.files);
  putU32(d + 124, info.folders);
  putU16(d + 128, kRevision);
  putU16(d + 130, kRevision);
  putU16(d + 132, kRevision);
  finishTag(d, kIntegrity, location, 134);
  finishTag(blocks + 2048, kTerminating, location + 1, 512);
}

void renderFileSet(std::uint8_t* blocks, const VolumeInfo& info, std::uint32_t rootEntryLbn) {
  std::memset(blocks, 0, 2 * 2048);
  std::uint8_t* d = blocks;
  timestamp(d + 16, info.created);
  putU16(d + 28, 3);
  putU16(d + 30, 3);
  putU32(d + 32, 1);
  putU32(d + 36, 1);
  charspec(d + 48);
  dstring(d + 112, 128, info.label);
  charspec(d + 240);
  dstring(d + 304, 32, info.label);
  putU32(d + 400, 2048);  // root directory ICB
  putU32(d + 404, rootEntryLbn);
  regid(d + 416, "*OSTA UDF Compliant", RegidSuffix::Domain);
  // Locations 0 and 1 count from the partition's start, where the logical volume descriptor points
  // for the file set.
  finishTag(d, kFileSet, 0, 512);
  finishTag(blocks + 2048, kTerminating, 1, 512);
}

}  // namespace vantiro::mastering::udf
