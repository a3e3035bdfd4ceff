#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// What a drive reports about itself and its loaded medium, in libburn's
// terms: media are MMC profile numbers.
namespace vantiro::burndrive {

// MMC profile numbers of the media a burning kit meets (0 = no medium).
namespace Profile {
constexpr int None = 0x00;
constexpr int CdRom = 0x08;
constexpr int CdR = 0x09;
constexpr int CdRw = 0x0a;
constexpr int DvdRom = 0x10;
constexpr int DvdR = 0x11;
constexpr int DvdRam = 0x12;
constexpr int DvdRwOverwrite = 0x13;  // DVD-RW in restricted overwrite
constexpr int DvdRw = 0x14;           // DVD-RW, sequential
constexpr int DvdRDualLayer = 0x15;
constexpr int DvdRDualLayerJump = 0x16;
constexpr int DvdPlusRw = 0x1a;
constexpr int DvdPlusR = 0x1b;
constexpr int DvdPlusRDualLayer = 0x2b;
constexpr int BdRom = 0x40;
constexpr int BdR = 0x41;
constexpr int BdRe = 0x43;
constexpr int HdDvdR = 0x51;
}  // namespace Profile

// The profile of a medium name as VANTIRO_VIRTUAL_DRIVES spells it ("cd-r",
// "dvd+rw", ...); Profile::None for "none" and unknown names.
int profileFromMediaName(const QString& name);
QString profileName(int profile);  // "CD-R", "DVD+RW", ...; empty for None
bool isCdProfile(int profile);
// Media that can be blanked or overwritten for a new start.
bool isErasableProfile(int profile);
// Media written at any address (no sessions to close): DVD+RW, DVD-RAM,
// BD-RE and DVD-RW in restricted overwrite.
bool isOverwritableProfile(int profile);
// Media a recorder may write at all (not the ROM kinds).
bool isRecordableProfile(int profile);

enum class DiscState { None, Blank, Appendable, Closed };

// The loaded medium at the time of the query.
struct MediumInfo {
  int profile = Profile::None;
  DiscState state = DiscState::None;
  std::int64_t capacityBlocks = 0;     // 2048-byte blocks the medium holds
  std::int64_t nextWritableBlock = 0;  // where a new session starts
  std::int64_t freeBlocks = 0;         // 0 when closed or not writable
  QList<int> writeSpeeds;              // kB/s the medium can be written at, fastest first
  bool testWriteSupported = false;     // the drive can simulate a write on this medium

  bool isWritable() const {
    return isRecordableProfile(profile) && (state == DiscState::Blank || state == DiscState::Appendable) &&
           freeBlocks > 0;
  }
};

// What the drive itself can do, whatever is loaded.
struct DriveCapabilities {
  QString vendor;
  QString product;
  bool isWriter = false;
  QList<int> writableProfiles;      // profiles it can record
  bool underrunProtection = false;  // buffer-underrun protection can be switched on
  bool writesCdAudio = false;       // writes CD-DA tracks
};

}  // namespace vantiro::burndrive
