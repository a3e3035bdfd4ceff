/*
 * Plays a burn back from a script on the event loop, with no thread and no drive. A burn is a
 * chain of zero-delay timers: startBurn queues step, step emits one percentage per turn and queues
 * the next, and end emits Finished. burnId_ ties each timer to the burn that queued it, so a timer
 * left over from an aborted or finished burn does nothing. The control's calls are also recorded
 * with their arguments, and the factory at the end hands such fakes to code that calls
 * FoxBurner::create.
 */
#include "vantiro/foxburner/fake_fox_burner.h"

#include <QTimer>

namespace vantiro::foxburner {

// The letter must match exactly here, while currentDrive ignores case; an unknown letter changes
// nothing.
void FakeFoxBurner::setDisc(const QString& letter, const QString& mediaTypeText, short discState) {
  for (FakeFoxDrive& drive : drives_) {
    if (drive.letter == letter) {
      drive.mediaTypeText = mediaTypeText;
      drive.discState = discState;
    }
  }
}

void FakeFoxBurner::setBurnScript(QList<float> percents, const QString& errorText) {
  percents_ = std::move(percents);
  errorText_ = errorText;
}

// Ends the running burn on the next turn of the event loop, even if percentages are still to come.
// The error text is read when the timer fires, so a script set in between still counts.
void FakeFoxBurner::finish() {
  if (!burning_) return;
  const quint64 burn = burnId_;
  QTimer::singleShot(0, this, [this, burn] { end(burn, errorText_); });
}

QStringList FakeFoxBurner::callNames() const {
  QStringList names;
  for (const Call& call : calls_) names << call.member;
  return names;
}

// An index out of range gives an empty string rather than a failure.
QString FakeFoxBurner::callText(qsizetype index) const {
  if (index < 0 || index >= calls_.size()) return {};
  QStringList arguments;
  for (const QVariant& argument : calls_[index].arguments) arguments << argument.toString();
  return calls_[index].member + "(" + arguments.join(", ") + ")";
}

void FakeFoxBurner::record(const QString& member, QVariantList arguments) {
  calls_.append({member, std::move(arguments)});
}

// Null when no drive has the selected letter, as when no letter was set; callers must check.
const FakeFoxDrive* FakeFoxBurner::currentDrive() const {
  for (const FakeFoxDrive& drive : drives_) {
    if (drive.letter.compare(driveLetter_, Qt::CaseInsensitive) == 0) return &drive;
  }
  return nullptr;
}

void FakeFoxBurner::SetProjectType(short& projectType) {
  record("SetProjectType", {QVariant::fromValue(projectType)});
  projectType_ = projectType;
}

short FakeFoxBurner::DriveCount(short flag) {
  record("DriveCount", {QVariant::fromValue(flag)});
  return static_cast<short>(drives_.size());
}

QString FakeFoxBurner::DriveName(short& index) {
  record("DriveName", {QVariant::fromValue(index)});
  if (index < 0 || index >= drives_.size()) return {};
  return foxDriveName(drives_[index].letter, drives_[index].model, index);
}

void FakeFoxBurner::setDriveLetter(const QString& letter) {
  record("DriveLetter", {letter});
  driveLetter_ = letter;
}

void FakeFoxBurner::setEjectAfterBurn(const QString& value) {
  record("EjectAfterBurn", {value});
  ejectAfterBurn_ = value;
}

void FakeFoxBurner::ClearContent() {
  record("ClearContent");
  contentCount_ = 0;
}

void FakeFoxBurner::ResetProject() { record("ResetProject"); }

void FakeFoxBurner::AddContentFile(const QString& path, const QString& imageFolder, const QString& pattern, short flagA,
                                   short flagB) {
  record("AddContentFile", {path, imageFolder, pattern, QVariant::fromValue(flagA), QVariant::fromValue(flagB)});
  ++contentCount_;
}

void FakeFoxBurner::AddContentFolder(const QString& path, const QString& imageFolder, const QString& pattern,
                                     qint32 attributes, short flagA, short layout) {
  record("AddContentFolder",
         {path, imageFolder, pattern, QVariant::fromValue(attributes), QVariant::fromValue(flagA), QVariant::fromValue(layout)});
  ++contentCount_;
}

void FakeFoxBurner::PrepareImage() { record("PrepareImage"); }

void FakeFoxBurner::BurnIsoFile(const QString& path) {
  record("BurnIsoFile", {path});
  startBurn();
}

void FakeFoxBurner::Burn() {
  record("Burn");
  startBurn();
}

// A second start during a burn is recorded by its caller but otherwise ignored. A refusal also
// counts as a running burn until its timer fires, so Finished comes after the call has returned,
// as with a real burn.
void FakeFoxBurner::startBurn() {
  if (burning_) return;
  burning_ = true;
  const quint64 burn = ++burnId_;
  const FakeFoxDrive* drive = currentDrive();
  QString refusal;
  if (!drive) {
    refusal = QStringLiteral("No drive selected.");
  } else if (drive->mediaTypeText == kNoDiscText) {
    refusal = QStringLiteral("No disc in the drive.");
  } else if (contentCount_ == 0) {
    refusal = QStringLiteral("Nothing to burn.");
  }
  if (!refusal.isEmpty()) {
    QTimer::singleShot(0, this, [this, burn, refusal] { end(burn, refusal); });
    return;
  }
  QTimer::singleShot(0, this, [this, burn] { step(burn, 0); });
}

// With the default five percentages, indexes 0 to 4 each report one and index 5 ends the burn, or
// leaves it running when it is held.
void FakeFoxBurner::step(quint64 burn, qsizetype index) {
  if (!burning_ || burn != burnId_) return;
  if (index < percents_.size()) {
    // Progress takes a non-const reference, so a copy keeps a handler from changing the script.
    float percent = percents_[index];
    emit Progress(percent);
    QTimer::singleShot(0, this, [this, burn, index] { step(burn, index + 1); });
  } else if (!hold_) {
    end(burn, errorText_);
  }
}

// burning_ is cleared before Finished goes out, so a handler may start the next burn at once. Only
// a burn without error closes the disc.
void FakeFoxBurner::end(quint64 burn, const QString& errorText) {
  if (!burning_ || burn != burnId_) return;
  burning_ = false;
  if (errorText.isEmpty()) {
    for (FakeFoxDrive& drive : drives_) {
      if (drive.letter.compare(driveLetter_, Qt::CaseInsensitive) == 0) drive.discState = DiscState::Closed;
    }
  }
  emit Finished(errorText);
}

void FakeFoxBurner::Abort() {
  record("Abort");
  ++abortCalls_;
  if (!burning_) return;
  // A second Abort before this timer fires raises the number again, which drops the first timer
  // and still leaves one Finished.
  const quint64 burn = ++burnId_;  // the scheduled steps of the burn no longer count
  QTimer::singleShot(0, this, [this, burn] { end(burn, kAbortedText); });
}

QString FakeFoxBurner::MediaTypeText() const {
  const FakeFoxDrive* drive = currentDrive();
  return drive ? drive->mediaTypeText : QString(kNoDiscText);
}

short FakeFoxBurner::DiscState() const {
  const FakeFoxDrive* drive = currentDrive();
  return drive ? drive->discState : DiscState::Empty;
}

// The installed function shares the list through its own pointer and does not touch this object.
// setUp runs before the fake is handed out, so the caller finds its drives in place.
ScopedFakeFoxBurnerFactory::ScopedFakeFoxBurnerFactory(std::function<void(FakeFoxBurner&)> setUp)
    : created_(std::make_shared<QList<QPointer<FakeFoxBurner>>>()) {
  FoxBurner::setFactory([setUp = std::move(setUp), created = created_](QObject* parent) -> FoxBurner* {
    auto* fake = new FakeFoxBurner(parent);
    if (setUp) setUp(*fake);
    created->append(fake);
    return fake;
  });
}

ScopedFakeFoxBurnerFactory::~ScopedFakeFoxBurnerFactory() { FoxBurner::setFactory({}); }

QList<FakeFoxBurner*> ScopedFakeFoxBurnerFactory::created() const {
  QList<FakeFoxBurner*> list;
  // A fake that was deleted meanwhile shows as null, so the positions still match the order of
  // creation.
  for (const auto& fake : *created_) list << fake.data();
  return list;
}

}  // namespace vantiro::foxburner
