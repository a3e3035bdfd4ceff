#pragma once

#include "vantiro/starburnx/starburnx.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <memory>

// A scripted StarBurnX kit for the forms' tests: drives with their discs,
// burns and grabs that raise scripted events inside the call and fail as
// scripted, and a record of every call.
namespace vantiro::starburnx {

struct FakeStarBurnDriveSetup {
  QString letter;
  QString vendor = QStringLiteral("FAKE");
  QString product = QStringLiteral("DVD-RW");
  quint32 writeSupportMask = DiscType::RecordableDvd;
  quint32 secondSupportMask = 0;
  bool testWriteSupported = true;
  int currentWriteSpeed = 11080;
  QList<int> writeSpeeds = {2770, 5540, 11080};  // KB/s
  int status = 0;                                 // not 0: no disc, tray open
  quint32 discTypeMask = DiscType::DvdR;
  bool hasData = false;
  bool closed = false;                        // finalized: a burn fails with 647
  qint64 capacityBytes = 2298496LL * 2048;    // a single-layer DVD-R
  QByteArray content;                         // what a grab reads
  QSet<qint64> badBlocks;                     // 2048-byte blocks a grab cannot read
};

// Status of a drive whose tray Eject opened.
inline constexpr int kFakeTrayOpen = 2;

class FakeStarBurnX : public StarBurnXFactory, public std::enable_shared_from_this<FakeStarBurnX> {
 public:
  struct Call {
    QString member;
    QVariantList arguments;
  };
  struct BurnScript {
    QList<int> buffer = {100, 95, 100};
    QList<int> progress = {0, 50, 100};
    int errorNumber = 0;  // not 0: Burn fails with it after the events
    QString errorDescription;
  };

  // ---- scripting ----
  // Drives an engine lists from its next RefreshDrives (or its creation) on.
  void addDrive(const FakeStarBurnDriveSetup& drive);
  void removeDrive(const QString& letter);
  // The live state of a drive, to change its disc; null when unknown.
  FakeStarBurnDriveSetup* drive(const QString& letter);
  // Puts a data disc holding `content` into the drive.
  void loadDataDisc(const QString& letter, const QByteArray& content);
  void setBurnScript(const BurnScript& script) { burnScript_ = script; }
  // Bytes of the image a burn writes; larger than the disc fails with TooSmall.
  void setBurnImageBytes(qint64 bytes) { burnImageBytes_ = bytes; }
  // A Burn refuses (670) a folder without VIDEO_TS.IFO; on by default.
  void setRequireVideoTsIfo(bool require) { requireVideoTsIfo_ = require; }
  // A grab fails with ReadFailed once this many bytes are written; -1: never.
  void setGrabFailAfterBytes(qint64 bytes) { grabFailAfterBytes_ = bytes; }

  // ---- what happened ----
  QList<Call> calls() const { return calls_; }
  QStringList callNames() const;
  QString callText(qsizetype index) const;  // "Grab(E, 1, /tmp/a.iso.part, true)"
  bool isBurning() const { return burning_; }
  bool isGrabbing() const { return grabbing_; }
  QList<StarBurnXEngine*> engines() const;
  QList<StarBurnDvdVideoBurner*> burners() const;
  QList<StarBurnDataGrabber*> grabbers() const;

  // ---- StarBurnXFactory ----
  StarBurnXEngine* createEngine(QObject* parent) override;
  StarBurnDvdVideoBurner* createDvdVideoBurner(QObject* parent) override;
  StarBurnDataGrabber* createDataGrabber(QObject* parent) override;

 private:
  friend class FakeEngine;
  friend class FakeDrive;
  friend class FakeBurner;
  friend class FakeGrabber;

  void record(const QString& member, QVariantList arguments = {});
  // The state behind a drive object of this kit, or null.
  FakeStarBurnDriveSetup* stateOf(const StarBurnDriveRef& drive);
  StarBurnDriveList driveList();

  QList<FakeStarBurnDriveSetup> drives_;
  QList<Call> calls_;
  BurnScript burnScript_;
  qint64 burnImageBytes_ = 0;
  bool requireVideoTsIfo_ = true;
  qint64 grabFailAfterBytes_ = -1;
  bool burning_ = false;
  bool grabbing_ = false;
  QList<QPointer<StarBurnXEngine>> engines_;
  QList<QPointer<StarBurnDvdVideoBurner>> burners_;
  QList<QPointer<StarBurnDataGrabber>> grabbers_;
};

// Makes the kit's create() calls use one FakeStarBurnX for the life of this
// object.
class ScopedFakeStarBurnX {
 public:
  ScopedFakeStarBurnX();
  ~ScopedFakeStarBurnX();
  ScopedFakeStarBurnX(const ScopedFakeStarBurnX&) = delete;
  ScopedFakeStarBurnX& operator=(const ScopedFakeStarBurnX&) = delete;
  FakeStarBurnX& kit() { return *kit_; }
  FakeStarBurnX* operator->() { return kit_.get(); }

 private:
  std::shared_ptr<FakeStarBurnX> kit_;
};

}  // namespace vantiro::starburnx
