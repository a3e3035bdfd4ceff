#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// The StarBurnX kit: burns a VIDEO_TS folder to a recordable DVD and reads a
// whole data disc into an image file.
//
// - A StarBurnXEngine lists the drives; the list is taken when the engine is
//   made and again at each RefreshDrives, in a stable order.
// - A drive's Info and Disc are read afresh on every call.
// - StarBurnDvdVideoBurner::Burn and StarBurnDataGrabber::Grab are synchronous:
//   they raise their events on the calling thread while they run and return
//   when done. They fail by throwing StarBurnError (number and description).
namespace vantiro::starburnx {

// The disc-type bits of WriteSupportMask, SecondSupportMask and DiscTypeMask.
namespace DiscType {
constexpr quint32 CdRom = 1u << 0;
constexpr quint32 CdR = 1u << 1;
constexpr quint32 CdRw = 1u << 2;
constexpr quint32 DvdRom = 1u << 8;
constexpr quint32 DvdR = 1u << 9;
constexpr quint32 DvdRam = 1u << 10;
constexpr quint32 DvdRwRestricted = 1u << 11;
constexpr quint32 DvdRwSequential = 1u << 12;
constexpr quint32 DvdPlusRw = 1u << 13;
constexpr quint32 DvdPlusR = 1u << 14;
constexpr quint32 DvdPlusRDualLayer = 1u << 15;
constexpr quint32 BdRom = 1u << 16;
constexpr quint32 BdR = 1u << 17;
constexpr quint32 BdRe = 1u << 18;
constexpr quint32 DvdRDualLayerSequential = 1u << 26;
constexpr quint32 DvdRDualLayerJump = 1u << 27;
// Every recordable DVD type.
constexpr quint32 RecordableDvd = 0x0C00FE00u;
}  // namespace DiscType

// Numbers carried by StarBurnError and StarBurnDvdVideoBurner::LastError.
namespace ErrorNumber {
constexpr int None = 0;
constexpr int NoDrive = 601;         // no drive set, or the drive is gone
constexpr int NotReady = 602;        // no medium in the drive
constexpr int NotWritable = 603;     // the medium is not a recordable DVD, or already used
constexpr int TooSmall = 604;        // the image is larger than the medium
constexpr int Cancelled = 605;       // "no" to the test-write question, or an Abort
constexpr int NoData = 606;          // a grab from a disc without data
constexpr int ReadFailed = 607;      // a block could not be read
constexpr int WriteFailed = 608;     // the drive or the image file refused to be written
constexpr int Busy = 609;            // a burn or grab is already running on this object
constexpr int DiscFinalized = 647;   // the disc is closed
constexpr int InvalidVideoTs = 670;  // the folder is not valid DVD-Video
}  // namespace ErrorNumber

inline constexpr char kCancelledText[] = "Burning cancelled by the user";

class StarBurnError : public std::runtime_error {
 public:
  StarBurnError(int number, const QString& description);
  int number() const { return number_; }
  QString description() const { return description_; }

 private:
  int number_;
  QString description_;
};

struct StarBurnSpeed {
  int KBPerSecond = 0;
  double Factor = 0.0;  // KBPerSecond / kDvdSpeedFactorKB
};
// KB/s of "1x" on a DVD.
inline constexpr int kDvdSpeedFactorKB = 1385;
StarBurnSpeed speedOf(int kbPerSecond);

// An enumerable, 0-based list.
template <typename T>
class StarBurnList {
 public:
  StarBurnList() = default;
  explicit StarBurnList(QList<T> items) : items_(std::move(items)) {}
  int Count() const { return static_cast<int>(items_.size()); }
  // Out of range throws StarBurnError (NoDrive).
  T Item(int index) const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  QList<T> items_;
};

using StarBurnSpeedList = StarBurnList<StarBurnSpeed>;

struct StarBurnDriveInfo {
  QString Letter;  // without colon
  QString Vendor;
  QString Product;
  quint32 WriteSupportMask = 0;
  quint32 SecondSupportMask = 0;
  bool TestWriteSupported = false;
  int CurrentWriteSpeed = 0;  // KB/s
  StarBurnSpeedList WriteSpeeds;
};

struct StarBurnDiscInfo {
  quint32 DiscTypeMask = 0;
  bool HasData = false;
  // Added to the kit: the 2048-byte blocks a burn may still write; -1 when
  // the drive does not tell.
  qint64 FreeBlocks = -1;
};

// The burner's refusal of a folder larger than the disc.
QString tooSmallText(qint64 neededBlocks, qint64 freeBlocks);

class StarBurnDrive {
 public:
  virtual ~StarBurnDrive() = default;
  virtual StarBurnDriveInfo Info() = 0;
  virtual StarBurnDiscInfo Disc() = 0;
  virtual int Status() = 0;  // 0 = ready
  virtual void Eject() = 0;
};
using StarBurnDriveRef = std::shared_ptr<StarBurnDrive>;
using StarBurnDriveList = StarBurnList<StarBurnDriveRef>;

class StarBurnXEngine : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  static StarBurnXEngine* create(QObject* parent = nullptr);

  virtual StarBurnDriveList Drives() = 0;
  virtual void RefreshDrives() = 0;
  // Drives lists nothing afterwards.
  virtual void Shutdown() = 0;
};

class StarBurnDvdVideoBurner : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  static StarBurnDvdVideoBurner* create(QObject* parent = nullptr);

  StarBurnDriveRef Drive() const { return drive_; }
  void setDrive(StarBurnDriveRef drive) { drive_ = std::move(drive); }
  QString VideoTsFolder() const { return videoTsFolder_; }
  void setVideoTsFolder(const QString& folder) { videoTsFolder_ = folder; }
  bool VideoSettingA() const { return videoSettingA_; }
  void setVideoSettingA(bool value) { videoSettingA_ = value; }
  bool DoubleLayerCompatible() const { return doubleLayerCompatible_; }
  void setDoubleLayerCompatible(bool value) { doubleLayerCompatible_ = value; }
  // KB/s; empty when no speed is chosen (the drive's fastest).
  std::optional<int> WriteSpeed() const { return writeSpeed_; }
  void setWriteSpeed(std::optional<int> kbPerSecond) { writeSpeed_ = kbPerSecond; }
  bool BurnSessionFlag() const { return burnSessionFlag_; }
  void setBurnSessionFlag(bool value) { burnSessionFlag_ = value; }
  // The number of the last failed Burn; 0 after a good one.
  int LastError() const { return lastError_; }

  // Writes VideoTsFolder to the disc of Drive and closes it; a test write
  // leaves the disc as it was. Throws StarBurnError.
  virtual void Burn(bool testWrite, const QString& volumeLabel, const QString& name1, const QString& name2) = 0;
  // Asks a running Burn to stop as soon as the drive allows: it then throws
  // Cancelled with kCancelledText, and the disc is left as a cancelled burn
  // leaves it. Once every block is written the disc is closed all the same
  // and Burn returns as burned. Outside a Burn it does nothing. Added to the
  // kit, for the program's end during a burn.
  virtual void Abort() = 0;

 signals:
  void OnBuffer(int percent);
  void OnPadding(int percent, int TimeRemaining);
  void OnProgress(int percent, int TimeRemaining);
  // The disc cannot test-write; setting CancelBurning true ends Burn with
  // kCancelledText, else the disc is written for real.
  void OnTestWriteDisabled(bool& CancelBurning);

 protected:
  void setLastError(int number) { lastError_ = number; }
  // Sets LastError and throws.
  [[noreturn]] void fail(int number, const QString& description);

 private:
  StarBurnDriveRef drive_;
  QString videoTsFolder_;
  bool videoSettingA_ = false;
  bool doubleLayerCompatible_ = false;
  std::optional<int> writeSpeed_;
  bool burnSessionFlag_ = false;
  int lastError_ = 0;
};

class StarBurnDataGrabber : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  static StarBurnDataGrabber* create(QObject* parent = nullptr);

  StarBurnDriveRef Drive() const { return drive_; }
  void setDrive(StarBurnDriveRef drive) { drive_ = std::move(drive); }
  bool IgnoreBadBlocks() const { return ignoreBadBlocks_; }
  void setIgnoreBadBlocks(bool value) { ignoreBadBlocks_ = value; }

  // Reads the whole disc of Drive into exactly imagePath; kind is 1 (the
  // whole disc as plain 2048-byte blocks). On failure the partial file is
  // the caller's. Throws StarBurnError.
  virtual void Grab(int kind, const QString& imagePath) = 0;

 signals:
  void OnProgress(int percent, int TimeRemaining);

 private:
  StarBurnDriveRef drive_;
  bool ignoreBadBlocks_ = false;
};

// What makes the kit's objects: the real back end, or the tests' fake.
class StarBurnXFactory {
 public:
  virtual ~StarBurnXFactory() = default;
  virtual StarBurnXEngine* createEngine(QObject* parent) = 0;
  virtual StarBurnDvdVideoBurner* createDvdVideoBurner(QObject* parent) = 0;
  virtual StarBurnDataGrabber* createDataGrabber(QObject* parent) = 0;
};

// Installs the factory the three create() calls use; null restores the
// default (no drives; Burn and Grab fail with NoDrive).
void setFactory(std::shared_ptr<StarBurnXFactory> factory);
std::shared_ptr<StarBurnXFactory> installedFactory();

template <typename T>
T StarBurnList<T>::Item(int index) const {
  if (index < 0 || index >= items_.size())
    throw StarBurnError(ErrorNumber::NoDrive, QStringLiteral("Index %1 is out of range.").arg(index));
  return items_[index];
}

}  // namespace vantiro::starburnx
