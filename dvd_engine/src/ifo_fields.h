#pragma once
// The fields of the DVD-Video information files, each by its byte offset in
// its structure and its width, so the writers name every field they fill and
// a reader can hold the names against the format. All numbers are big-endian.

#include <cstddef>
#include <cstdint>

#include "field_encoders.h"

namespace ostrevane::ifo {

struct U8 {
  size_t offset;
};
struct Be16 {
  size_t offset;
};
struct Be32 {
  size_t offset;
};
// A block of bytes filled by an encoder or copied whole.
struct Bytes {
  size_t offset;
  size_t size;
};

inline void Put(uint8_t* base, U8 field, uint32_t value) { base[field.offset] = static_cast<uint8_t>(value); }
inline void Put(uint8_t* base, Be16 field, uint32_t value) { WriteBE16(base + field.offset, value); }
inline void Put(uint8_t* base, Be32 field, uint32_t value) { WriteBE32(base + field.offset, value); }
inline uint8_t* At(uint8_t* base, Bytes field) { return base + field.offset; }

// What the video manager's (VMGI_MAT) and a title set's (VTSI_MAT) management
// tables share: the identifier, sizes, version and the menu attributes.
namespace mat {
inline constexpr Bytes kIdentifier{0, 12};            // "DVDVIDEO-VMG" or "DVDVIDEO-VTS"
inline constexpr Be32 kLastSectorOfSet{12};           // of the whole set: both IFO copies and the VOBs
inline constexpr Be32 kLastSectorOfInfo{28};          // of the information file
inline constexpr Be16 kVersion{32};                   // 0x0011: version 1.1
inline constexpr Be32 kLastByteOfMat{128};
inline constexpr Be32 kMenuVobs{192};                 // first sector of the menu VOB, 0 without one
inline constexpr Bytes kMenuVideoAttributes{256, 2};
inline constexpr Be16 kMenuAudioCount{258};
inline constexpr Bytes kMenuAudioAttributes{260, 8};  // the first of 8 entries
inline constexpr Be16 kMenuSubpictureCount{340};
}  // namespace mat

// VMGI_MAT: the first sector of VIDEO_TS.IFO. Table places are sectors in the file.
namespace vmgi {
inline constexpr Be16 kVolumeCount{38};
inline constexpr Be16 kVolumeNumber{40};
inline constexpr U8 kSide{42};
inline constexpr Be16 kTitleSetCount{62};
inline constexpr Be32 kFirstPlayPgc{132};              // byte offset of the first-play PGC
inline constexpr Be32 kTitleSearchTable{196};         // TT_SRPT
inline constexpr Be32 kMenuPgcUnitTable{200};         // VMGM_PGCI_UT
inline constexpr Be32 kTitleSetAttributeTable{208};   // VTS_ATRT
inline constexpr Be32 kMenuCellAddressTable{216};     // VMGM_C_ADT
inline constexpr Be32 kMenuVobuAddressMap{220};       // VMGM_VOBU_ADMAP
inline constexpr size_t kFirstPlayPgcOffset = 1024;   // where this engine places that PGC
}  // namespace vmgi

// VTSI_MAT: the first sector of VTS_nn_0.IFO.
namespace vtsi {
inline constexpr Be32 kTitleVobs{196};                // first sector of VTS_nn_1.VOB
inline constexpr Be32 kPartOfTitleTable{200};         // VTS_PTT_SRPT
inline constexpr Be32 kPgcTable{204};                 // VTS_PGCIT
inline constexpr Be32 kMenuPgcUnitTable{208};         // VTSM_PGCI_UT
inline constexpr Be32 kMenuCellAddressTable{216};     // VTSM_C_ADT
inline constexpr Be32 kMenuVobuAddressMap{220};       // VTSM_VOBU_ADMAP
inline constexpr Be32 kCellAddressTable{224};         // VTS_C_ADT
inline constexpr Be32 kVobuAddressMap{228};           // VTS_VOBU_ADMAP
// The block from the menu attributes to the end of the table, which the video
// manager copies into its title-set attribute table.
inline constexpr Bytes kAttributeBlock{256, 768};
inline constexpr Bytes kVideoAttributes{512, 2};
inline constexpr Be16 kAudioCount{514};
inline constexpr Bytes kAudioAttributes{516, 8};       // the first of 8 entries
inline constexpr size_t kAudioAttributesStride = 8;
inline constexpr Be16 kSubpictureCount{596};
inline constexpr size_t kMatSize = 2048;              // the table fills the first sector
}  // namespace vtsi

// The header most tables start with: their entry count and the offset of
// their last byte from their start.
namespace table {
inline constexpr Be16 kEntryCount{0};
inline constexpr Be32 kLastByte{4};
inline constexpr size_t kHeaderSize = 8;
}  // namespace table

// TT_SRPT entries: one per title of the disc.
namespace title_entry {
inline constexpr U8 kPlaybackType{0};
inline constexpr U8 kAngleCount{1};
inline constexpr Be16 kChapterCount{2};
inline constexpr U8 kTitleSetNumber{6};
inline constexpr U8 kTitleInSet{7};
inline constexpr Be32 kTitleSetSector{8};             // the title set's first sector on the disc
inline constexpr size_t kSize = 12;
}  // namespace title_entry

// VTS_PTT_SRPT: after the header, the offset of each title's list of chapters,
// each chapter one entry naming its PGC and program.
namespace ptt {
inline constexpr size_t kTitleOffsetSize = 4;
inline constexpr Be16 kPgcNumber{0};
inline constexpr Be16 kProgramNumber{2};
inline constexpr size_t kEntrySize = 4;
}  // namespace ptt

// PGCIT: after the header, one search pointer per PGC.
namespace pgc_pointer {
inline constexpr Be32 kCategory{0};
inline constexpr Be32 kPgcOffset{4};                  // from the start of the PGCIT
inline constexpr size_t kSize = 8;
}  // namespace pgc_pointer

// PGCI_UT: after the header, one search pointer per language unit; each
// unit is a PGCIT of its own.
namespace language_unit {
inline constexpr Be16 kLanguageCode{0};
inline constexpr U8 kMenuExistence{3};                // bit 7: root menu
inline constexpr Be32 kUnitOffset{4};                 // from the start of the PGCI_UT
inline constexpr size_t kSize = 8;
}  // namespace language_unit

// VTS_ATRT: after the header, the offset of each title set's record.
namespace attribute_record {
inline constexpr size_t kOffsetSize = 4;
inline constexpr Be32 kLastByte{0};
inline constexpr Bytes kAttributes{8, 768};           // a copy of the title set's attribute block
inline constexpr size_t kSize = 776;
}  // namespace attribute_record

// C_ADT: the header (its count is the VOB count), then one entry per cell.
namespace cell_entry {
inline constexpr Be16 kVobId{0};
inline constexpr U8 kCellId{2};
inline constexpr Be32 kFirstSector{4};
inline constexpr Be32 kLastSector{8};
inline constexpr size_t kSize = 12;
}  // namespace cell_entry

// VOBU_ADMAP: the offset of its last byte, then the first sector of every VOBU.
namespace vobu_map {
inline constexpr Be32 kLastByte{0};
inline constexpr size_t kHeaderSize = 4;
inline constexpr size_t kEntrySize = 4;
}  // namespace vobu_map

}  // namespace ostrevane::ifo
