#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vantiro::core {

enum class DriveKind {
  Optical,        // a real recorder or reader, e.g. /dev/sr0
  StdioFile,      // a libburn "stdio:" drive: writes go into a file
  AudioRecorder,  // virtual recorder: an audio write becomes a CUE sheet and a BIN file
};

// The disc a virtual drive pretends to hold.
struct VirtualMedium {
  QString type = QStringLiteral("cd-r");     // none, cd-rom, cd-r, cd-rw, dvd-rom, dvd-r, dvd-rw,
                                             // dvd-r-dl, dvd+r, dvd+r-dl, dvd+rw, dvd-ram, bd-rom, bd-r, bd-re
  QString state = QStringLiteral("blank");   // blank, appendable, closed
  qint64 capacityBlocks = 0;                 // 2048-byte blocks; 0 = the usual size of the type
};

struct OpticalDrive {
  QString letter;       // "D", "E", ...: empty when more drives exist than letters
  DriveKind kind = DriveKind::Optical;
  QString address;      // libburn address: "/dev/sr0", "stdio:/path/disc.iso", "cuebin:/path/folder"
  QString path;         // the device node, the image file or the recorder's folder
  QString displayName;  // vendor and model, or the virtual drive's name
  VirtualMedium medium; // virtual drives only
  // Virtual drives only: what the simulated recorder offers.
  QList<int> writeSpeeds;          // kB/s, as listed; empty: the drive reports none
  bool isWriter = true;            // false: a reader that refuses every write
  std::optional<bool> testWrite;   // unset: as the medium allows (see simulatedTestWrite)
};

struct VirtualDriveList {
  QList<OpticalDrive> drives;  // letters not yet assigned
  QStringList errors;          // one line per entry that was skipped
};

// Test drives come from the environment variable VANTIRO_VIRTUAL_DRIVES:
//
//   entry[;entry...]
//   entry  = kind ":" path ["," option]...
//   kind   = "stdio"   a libburn stdio: drive whose medium is the file at path
//          | "cuebin"  a virtual audio recorder writing <path>/disc.cue and disc.bin
//   option = "media=" type        (see VirtualMedium; default cd-r)
//          | "state=" state       (blank, appendable or closed; default blank)
//          | "blocks=" count      (capacity in 2048-byte blocks; default by type)
//          | "name=" text         (display name; default "Virtual <TYPE> Recorder")
//          | "speeds=" kBps["/" kBps]...  (write speeds offered, in kB/s; default none)
//          | "writer=" yes|no     (no: the drive only reads; default yes)
//          | "testwrite=" yes|no  (test writes; default as real media: yes for cd-r,
//                                  cd-rw, dvd-r and dvd-rw, no for the others)
//
// Paths must be absolute and may not contain ';' or ','. Example:
//   VANTIRO_VIRTUAL_DRIVES="stdio:/tmp/t/disc.iso,media=dvd+rw;cuebin:/tmp/t/audio,media=cd-r"
VirtualDriveList parseVirtualDrives(const QString& text);

// Whether a virtual drive accepts test writes on its medium: its testwrite=
// option, else what real media of that type allow.
bool simulatedTestWrite(const OpticalDrive& drive);

// A virtual audio recorder's disc is the pair <folder>/disc.bin and disc.cue:
// it holds one once either is there. Ejecting moves the pair into
// <folder>/ejected/<n>/ (the next free n), which leaves the recorder blank.
bool audioRecorderHoldsDisc(const QString& folder);
void ejectAudioRecorder(const QString& folder);

// The usual capacity of a medium type in 2048-byte blocks (0 for "none" and unknown types).
qint64 defaultCapacityBlocks(const QString& mediaType);

// Real drives first, in the order given (the registry sorts them by device
// node, so a drive keeps its letter from run to run), then the virtual ones in
// the order of the variable; letters run from "D" to "Z".
QList<OpticalDrive> assignDriveLetters(const QList<OpticalDrive>& real, const QList<OpticalDrive>& virtualDrives);

// The program's one list of optical drives. Every burning kit names drives by
// the letters given here.
class DriveRegistry {
 public:
  using RealDriveSource = std::function<QList<OpticalDrive>()>;

  static DriveRegistry& instance();

  QList<OpticalDrive> drives() const;
  std::optional<OpticalDrive> byLetter(const QString& letter) const;  // "D", "d" or "D:"
  std::optional<OpticalDrive> byAddress(const QString& address) const;
  QStringList configurationErrors() const;  // entries of VANTIRO_VIRTUAL_DRIVES that were skipped

  // Re-reads the real drives and the environment.
  void reload();

  // Replaces the scan of the real drives (tests use an empty or a fixed list);
  // an empty function restores the scan of /dev/sr*.
  static void setRealDriveSource(RealDriveSource source);

 private:
  DriveRegistry();
  QList<OpticalDrive> drives_;
  QStringList errors_;
};

// The real optical drives of this machine, sorted by device node.
QList<OpticalDrive> scanRealOpticalDrives();

}  // namespace vantiro::core
