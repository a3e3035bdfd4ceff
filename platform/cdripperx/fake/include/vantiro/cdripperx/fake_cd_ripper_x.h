#pragma once

#include "vantiro/cdripperx/cd_ripper_x.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <memory>

// A scripted CDRipperX for the forms' tests: drives with their discs, an
// extraction that writes silent WAV files of the tracks' lengths and raises
// the events in order, and a record of every call.
namespace vantiro::cdripperx {

struct FakeRipperTrack {
  bool usable = true;
  qint32 sectors = 2 * kSectorsPerSecond;
};

struct FakeRipperDrive {
  bool discReady = true;
  QList<FakeRipperTrack> tracks;
};

class FakeCDRipperX : public CDRipperX {
  Q_OBJECT

 public:
  struct Call {
    QString member;
    QVariantList arguments;
  };

  using CDRipperX::CDRipperX;

  // ---- scripting ----
  void addDrive(const FakeRipperDrive& drive) { drives_.append(drive); }
  void setDrive(int index, const FakeRipperDrive& drive) { drives_[index] = drive; }
  // AddTrack answers False for these tracks.
  void setRefusedTracks(QSet<short> tracks) { refused_ = std::move(tracks); }
  // StartExtraction answers False even with tracks queued.
  void setRefuseStart(bool refuse) { refuseStart_ = refuse; }
  // Statuses raised after each TrackStarted, before the positions.
  void setStatusScript(QList<QPair<qint32, qint32>> statuses) { statuses_ = std::move(statuses); }
  // The extraction stops after the TrackStarted of this queued track (0-based)
  // until finish() or Abort; -1 runs through.
  void setHoldAtTrack(int queued) { holdAt_ = queued; }
  void finish();

  // ---- what happened ----
  QList<Call> calls() const { return calls_; }
  QStringList callNames() const;
  bool isExtracting() const { return extracting_; }
  int selectedDrive() const { return selected_; }

  // ---- CDRipperX ----
  bool SelectDrive(short driveIndex) override;
  bool DiscReady() override;
  void ClearTracks() override;
  short TrackCount() override;
  bool TrackUsable(short& track) override;
  bool AddTrack(short& track, QString& wavPath, qint32 trackNumber) override;
  bool StartExtraction() override;
  void Abort() override;

 private:
  void record(const QString& member, QVariantList arguments = {});
  const FakeRipperDrive* drive() const;
  void step(quint64 run, int index);
  void post(quint64 run, int index);

  QList<FakeRipperDrive> drives_;
  QList<Call> calls_;
  QList<QPair<short, QString>> queue_;
  QSet<short> refused_;
  QList<QPair<qint32, qint32>> statuses_;
  bool refuseStart_ = false;
  int holdAt_ = -1;
  int held_ = -1;
  int selected_ = -1;
  bool extracting_ = false;
  quint64 run_ = 0;
  QString currentFile_;
};

// Makes CDRipperX::create return FakeCDRipperXs set up by the function, for
// the life of this object; created() lists them in creation order.
class ScopedFakeCDRipperXFactory {
 public:
  explicit ScopedFakeCDRipperXFactory(std::function<void(FakeCDRipperX&)> setUp = {});
  ~ScopedFakeCDRipperXFactory();
  QList<FakeCDRipperX*> created() const;

 private:
  std::shared_ptr<QList<QPointer<FakeCDRipperX>>> created_;
};

}  // namespace vantiro::cdripperx
