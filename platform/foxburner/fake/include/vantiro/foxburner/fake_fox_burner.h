#pragma once

#include "vantiro/foxburner/fox_burner.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <memory>

// A scripted FoxBurner for the forms' tests: drives with their discs, a burn
// that reports scripted percentages and one Finished, and a record of every call.
namespace vantiro::foxburner {

struct FakeFoxDrive {
  QString letter;
  QString model = QStringLiteral("FAKE CD-RW");
  QString mediaTypeText = QStringLiteral("CD-R");  // kNoDiscText for an empty drive
  short discState = DiscState::Empty;
};

class FakeFoxBurner : public FoxBurner {
  Q_OBJECT

 public:
  struct Call {
    QString member;
    QVariantList arguments;
  };

  // The text of Finished after an Abort.
  static constexpr char kAbortedText[] = "Burn aborted by the user.";

  using FoxBurner::FoxBurner;

  // ---- scripting ----
  void addDrive(const FakeFoxDrive& drive) { drives_.append(drive); }
  void setDisc(const QString& letter, const QString& mediaTypeText, short discState);
  // Percentages reported by a burn, then Finished(errorText).
  void setBurnScript(QList<float> percents, const QString& errorText = {});
  // A burn stops before Finished until finish() or Abort.
  void setHoldBeforeFinish(bool hold) { hold_ = hold; }
  void finish();

  // ---- what happened ----
  QList<Call> calls() const { return calls_; }
  QStringList callNames() const;
  QString callText(qsizetype index) const;  // "AddContentFolder(/m/VIDEO_TS, /, *.*, 63, 0, 2)"
  bool isBurning() const { return burning_; }
  int abortCalls() const { return abortCalls_; }

  // ---- FoxBurner ----
  void SetProjectType(short& projectType) override;
  short DriveCount(short flag) override;
  QString DriveName(short& index) override;
  QString DriveLetter() const override { return driveLetter_; }
  void setDriveLetter(const QString& letter) override;
  QString EjectAfterBurn() const override { return ejectAfterBurn_; }
  void setEjectAfterBurn(const QString& value) override;
  void ClearContent() override;
  void ResetProject() override;
  void AddContentFile(const QString& path, const QString& imageFolder, const QString& pattern, short flagA,
                      short flagB) override;
  void AddContentFolder(const QString& path, const QString& imageFolder, const QString& pattern, qint32 attributes,
                        short flagA, short layout) override;
  void PrepareImage() override;
  void BurnIsoFile(const QString& path) override;
  void Burn() override;
  void Abort() override;
  QString MediaTypeText() const override;
  short DiscState() const override;

  short projectType() const { return projectType_; }
  int contentCount() const { return contentCount_; }

 private:
  void record(const QString& member, QVariantList arguments = {});
  void startBurn();
  void step(quint64 burn, qsizetype index);
  void end(quint64 burn, const QString& errorText);
  const FakeFoxDrive* currentDrive() const;

  QList<FakeFoxDrive> drives_;
  QList<Call> calls_;
  QList<float> percents_ = {0.0f, 25.0f, 50.0f, 75.0f, 100.0f};
  QString errorText_;
  bool hold_ = false;
  bool burning_ = false;
  quint64 burnId_ = 0;
  int abortCalls_ = 0;
  int contentCount_ = 0;
  short projectType_ = ProjectType::BinCue;
  QString driveLetter_;
  QString ejectAfterBurn_;
};

// Makes FoxBurner::create return FakeFoxBurners set up by the function, for
// the life of this object; created() lists them in creation order.
class ScopedFakeFoxBurnerFactory {
 public:
  explicit ScopedFakeFoxBurnerFactory(std::function<void(FakeFoxBurner&)> setUp = {});
  ~ScopedFakeFoxBurnerFactory();
  QList<FakeFoxBurner*> created() const;

 private:
  std::shared_ptr<QList<QPointer<FakeFoxBurner>>> created_;
};

}  // namespace vantiro::foxburner
