/*
 * Plays the StarBurnX kit in memory. One shared FakeStarBurnX holds the drive states, the scripts
 * and the call record; the engines, burners, grabbers and drives it makes reach it through weak
 * pointers, so they may outlive it. A drive object carries just its letter and looks its state up
 * on each call, which makes a change by a test visible at once. Burn and Grab record the call,
 * check the state in a fixed order, then raise their events inside the call, so a handler can call
 * back into the kit while it is marked busy.
 */
#include "vantiro/starburnx/fake_starburnx.h"

#include <QDir>
#include <algorithm>
#include <QFile>

namespace vantiro::starburnx {

namespace {

// Looks in the folder itself, not below it, and ignores case so that video_ts.ifo also counts on a
// case-sensitive file system. The empty check matters because QDir takes an empty path as the
// current directory.
bool holdsVideoTsIfo(const QString& folder) {
  if (folder.isEmpty()) return false;
  const QStringList files = QDir(folder).entryList(QDir::Files);
  for (const QString& name : files) {
    if (name.compare(QStringLiteral("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// A QPointer turns null when its QObject is destroyed, so objects already deleted are skipped. The
// pointers returned are not owned by the caller.
template <typename T>
QList<T*> alive(const QList<QPointer<T>>& objects) {
  QList<T*> list;
  for (const auto& object : objects) {
    if (object) list << object.data();
  }
  return list;
}

}  // namespace

class FakeDrive : public StarBurnDrive {
 public:
  FakeDrive(std::weak_ptr<FakeStarBurnX> kit, QString letter) : kit_(std::move(kit)), letter_(std::move(letter)) {}

  const QString& letter() const { return letter_; }
  FakeStarBurnX* kit() const { return kit_.lock().get(); }

  StarBurnDriveInfo Info() override {
    StarBurnDriveInfo info;
    info.Letter = letter_;
    const FakeStarBurnDriveSetup* state = this->state();
    // With the drive removed or the kit gone, only the letter is filled in; the masks stay 0 and
    // the speed list empty.
    if (!state) return info;
    info.Vendor = state->vendor;
    info.Product = state->product;
    info.WriteSupportMask = state->writeSupportMask;
    info.SecondSupportMask = state->secondSupportMask;
    info.TestWriteSupported = state->testWriteSupported;
    info.CurrentWriteSpeed = state->currentWriteSpeed;
    QList<StarBurnSpeed> speeds;
    for (int kb : state->writeSpeeds) speeds << speedOf(kb);
    info.WriteSpeeds = StarBurnSpeedList(speeds);
    return info;
  }
  StarBurnDiscInfo Disc() override {
    const FakeStarBurnDriveSetup* state = this->state();
    if (!state || state->status != 0) return {};
    // Used or closed discs have no free blocks. The default blank disc gives 2298496 * 2048 / 2048
    // = 2298496. Without a disc the defaults above apply, where FreeBlocks is -1.
    return {state->discTypeMask, state->hasData, state->hasData || state->closed ? 0 : state->capacityBytes / 2048};
  }
  int Status() override {
    const FakeStarBurnDriveSetup* state = this->state();
    return state ? state->status : kFakeTrayOpen;
  }
  void Eject() override {
    FakeStarBurnX* kit = this->kit();
    if (!kit) return;
    kit->record("Eject", {letter_});
    // Only the status changes. The disc's content and flags stay, so setting the status back to 0
    // returns the same disc.
    if (FakeStarBurnDriveSetup* state = kit->drive(letter_)) state->status = kFakeTrayOpen;
  }

 private:
  // Looked up on every use: the result points into the kit's drive list and does not survive
  // adding or removing drives.
  FakeStarBurnDriveSetup* state() const {
    FakeStarBurnX* kit = this->kit();
    return kit ? kit->drive(letter_) : nullptr;
  }
  std::weak_ptr<FakeStarBurnX> kit_;
  QString letter_;
};

class FakeEngine : public StarBurnXEngine {
 public:
  FakeEngine(std::weak_ptr<FakeStarBurnX> kit, QObject* parent) : StarBurnXEngine(parent), kit_(std::move(kit)) {
    // Fills the first list without recording a call, so the record starts with what the code under
    // test does itself.
    if (auto shared = kit_.lock()) drives_ = shared->driveList();
  }
  StarBurnDriveList Drives() override {
    if (auto kit = kit_.lock()) kit->record("Drives");
    return shutDown_ ? StarBurnDriveList() : drives_;
  }
  void RefreshDrives() override {
    auto kit = kit_.lock();
    if (!kit) return;
    kit->record("RefreshDrives");
    // After Shutdown a refresh is still recorded but lists nothing.
    if (!shutDown_) drives_ = kit->driveList();
  }
  void Shutdown() override {
    if (auto kit = kit_.lock()) kit->record("Shutdown");
    shutDown_ = true;
    drives_ = {};
  }

 private:
  std::weak_ptr<FakeStarBurnX> kit_;
  StarBurnDriveList drives_;
  bool shutDown_ = false;
};

class FakeBurner : public StarBurnDvdVideoBurner {
 public:
  FakeBurner(std::weak_ptr<FakeStarBurnX> kit, QObject* parent) : StarBurnDvdVideoBurner(parent), kit_(std::move(kit)) {}

  void Burn(bool testWrite, const QString& volumeLabel, const QString& name1, const QString& name2) override {
    auto kit = kit_.lock();
    if (!kit) fail(ErrorNumber::NoDrive, QStringLiteral("No recorder is available."));
    FakeStarBurnDriveSetup* state = kit->stateOf(Drive());
    const QString letter = state ? state->letter : QString();
    // Recorded before the checks, so refused burns appear too. A missing drive gives an empty
    // letter, an unset speed an invalid QVariant.
    kit->record("Burn", {letter, VideoTsFolder(), testWrite, volumeLabel, name1, name2,
                         WriteSpeed() ? QVariant(*WriteSpeed()) : QVariant(), VideoSettingA(), DoubleLayerCompatible(),
                         BurnSessionFlag()});
    // The flag belongs to the kit, so a handler starting a burn on another burner is refused as
    // well.
    if (kit->burning_) fail(ErrorNumber::Busy, QStringLiteral("A burn is already running."));
    if (!state) fail(ErrorNumber::NoDrive, QStringLiteral("No recorder is selected."));
    if (state->status != 0) fail(ErrorNumber::NotReady, QStringLiteral("There is no disc in the recorder."));
    if (kit->requireVideoTsIfo_ && !holdsVideoTsIfo(VideoTsFolder()))
      fail(ErrorNumber::InvalidVideoTs, QStringLiteral("The folder is not a valid VIDEO_TS folder."));
    // Tested before hasData, so a finalized disc with data reports 647 and not 603.
    if (state->closed) fail(ErrorNumber::DiscFinalized, QStringLiteral("The disc is finalized."));
    if (!(state->discTypeMask & DiscType::RecordableDvd) || state->hasData)
      fail(ErrorNumber::NotWritable, QStringLiteral("The disc is not a blank recordable DVD."));
    // The size is whatever the test set, not measured from the folder. The message rounds it up to
    // whole blocks: 2049 bytes need 2.
    if (kit->burnImageBytes_ > state->capacityBytes)
      fail(ErrorNumber::TooSmall, tooSmallText((kit->burnImageBytes_ + 2047) / 2048, state->capacityBytes / 2048));
    bool simulate = testWrite;
    if (testWrite && !state->testWriteSupported) {
      bool cancel = false;
      emit OnTestWriteDisabled(cancel);
      if (cancel) fail(ErrorNumber::Cancelled, QString::fromLatin1(kCancelledText));
      // Without a cancel, which is also the case when no handler is connected, the burn becomes
      // real and closes the disc.
      simulate = false;
    }
    // A copy, so that a handler calling setBurnScript cannot change the lists being walked.
    const FakeStarBurnX::BurnScript script = kit->burnScript_;
    kit->burning_ = true;
    // Abort sets this flag whenever any burner of the kit is burning, so one left from another's
    // burn must be cleared.
    aborted_ = false;
    // The lists may differ in length: 2 buffer and 4 progress values make 4 rounds, the last two
    // raising OnProgress alone. With 3 progress values the time remaining runs 2, 1, 0.
    const qsizetype steps = std::max(script.buffer.size(), script.progress.size());
    // An Abort from an OnBuffer handler still lets that round's OnProgress through; the loop stops
    // before the next round.
    for (qsizetype i = 0; i < steps && !aborted_; ++i) {
      if (i < script.buffer.size()) emit OnBuffer(script.buffer[i]);
      if (i < script.progress.size()) emit OnProgress(script.progress[i], static_cast<int>(script.progress.size() - 1 - i));
    }
    // Must come before the failures below, which throw and would leave the kit busy.
    kit->burning_ = false;
    // An aborted burn leaves the disc as it was.
    if (aborted_) fail(ErrorNumber::Cancelled, QString::fromLatin1(kCancelledText));
    if (script.errorNumber != 0) fail(script.errorNumber, script.errorDescription);
    // The drive may be gone after the events; look it up again.
    if (FakeStarBurnDriveSetup* after = kit->stateOf(Drive()); after && !simulate) {
      // From here on Disc reports no free blocks and another Burn fails with 647.
      after->closed = true;
      after->hasData = true;
    }
    setLastError(ErrorNumber::None);
  }

  void Abort() override {
    auto kit = kit_.lock();
    if (kit) kit->record("Abort");
    if (kit && kit->burning_) aborted_ = true;
  }

 private:
  std::weak_ptr<FakeStarBurnX> kit_;
  bool aborted_ = false;
};

class FakeGrabber : public StarBurnDataGrabber {
 public:
  FakeGrabber(std::weak_ptr<FakeStarBurnX> kit, QObject* parent) : StarBurnDataGrabber(parent), kit_(std::move(kit)) {}

  void Grab(int kind, const QString& imagePath) override {
    auto kit = kit_.lock();
    if (!kit) throw StarBurnError(ErrorNumber::NoDrive, QStringLiteral("No drive is available."));
    FakeStarBurnDriveSetup* state = kit->stateOf(Drive());
    kit->record("Grab", {state ? state->letter : QString(), kind, imagePath, IgnoreBadBlocks()});
    if (kit->grabbing_) throw StarBurnError(ErrorNumber::Busy, QStringLiteral("A grab is already running."));
    if (!state) throw StarBurnError(ErrorNumber::NoDrive, QStringLiteral("No source drive is selected."));
    if (state->status != 0) throw StarBurnError(ErrorNumber::NotReady, QStringLiteral("There is no disc in the drive."));
    if (!state->hasData) throw StarBurnError(ErrorNumber::NoData, QStringLiteral("The disc holds no data."));
    // Opened after the checks, so a refused grab leaves an existing image untouched.
    QFile file(imagePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw StarBurnError(ErrorNumber::WriteFailed, QStringLiteral("Cannot write %1: %2").arg(imagePath, file.errorString()));
    // Copies of what the events may change.
    const QByteArray content = state->content;
    const QSet<qint64> badBlocks = state->badBlocks;
    const qint64 failAfter = kit->grabFailAfterBytes_;
    const bool ignoreBad = IgnoreBadBlocks();
    constexpr qint64 kStep = 32 * 1024;
    constexpr qint64 kBlock = 2048;
    kit->grabbing_ = true;
    // Clears the flag on every way out, including the throws inside the loop.
    struct Done {
      FakeStarBurnX* kit;
      ~Done() { kit->grabbing_ = false; }
    } done{kit.get()};
    int lastPercent = -1;
    for (qint64 offset = 0; offset < content.size(); offset += kStep) {
      QByteArray chunk = content.mid(offset, kStep);
      for (qint64 block = offset / kBlock; block * kBlock < offset + chunk.size(); ++block) {
        if (!badBlocks.contains(block)) continue;
        // Thrown before the chunk is written: with block 20 bad, the file ends at 32768 bytes.
        if (!ignoreBad) throw StarBurnError(ErrorNumber::ReadFailed, QStringLiteral("Read error at block %1.").arg(block));
        const qint64 at = block * kBlock - offset;
        // The last block may be short. For 5000 bytes, block 2 starts at 4096 and 904 bytes are
        // zeroed, so the image keeps its size.
        const qint64 length = std::min(kBlock, chunk.size() - at);
        chunk.replace(at, length, QByteArray(length, '\0'));
      }
      // With a limit of 40000 the second chunk is cut to 7232 bytes, the file ends at exactly
      // 40000 and the error names block 19. A limit equal to the content size does not fail.
      const bool failsHere = failAfter >= 0 && offset + chunk.size() > failAfter;
      if (failsHere) chunk.truncate(failAfter - offset);
      if (file.write(chunk) != chunk.size())
        throw StarBurnError(ErrorNumber::WriteFailed, QStringLiteral("Cannot write %1: %2").arg(imagePath, file.errorString()));
      if (failsHere)
        throw StarBurnError(ErrorNumber::ReadFailed, QStringLiteral("Read error at block %1.").arg(failAfter / kBlock));
      const int percent = static_cast<int>((offset + chunk.size()) * 100 / content.size());
      // Raised only when the whole percent changes: 70000 bytes give 46, 93 and 100.
      if (percent != lastPercent) emit OnProgress(percent, 0);
      lastPercent = percent;
    }
    // Reached for empty content, where the loop never runs.
    if (lastPercent != 100) emit OnProgress(100, 0);
    file.close();
  }

 private:
  std::weak_ptr<FakeStarBurnX> kit_;
};

void FakeStarBurnX::addDrive(const FakeStarBurnDriveSetup& drive) { drives_.append(drive); }

void FakeStarBurnX::removeDrive(const QString& letter) {
  drives_.removeIf([&](const FakeStarBurnDriveSetup& d) { return d.letter.compare(letter, Qt::CaseInsensitive) == 0; });
}

// The first match wins, ignoring case. The pointer holds until drives are added or removed.
FakeStarBurnDriveSetup* FakeStarBurnX::drive(const QString& letter) {
  for (FakeStarBurnDriveSetup& d : drives_) {
    if (d.letter.compare(letter, Qt::CaseInsensitive) == 0) return &d;
  }
  return nullptr;
}

// The disc is a closed DVD-ROM, so it can be grabbed but not burned. An unknown letter is ignored;
// bad blocks set earlier stay.
void FakeStarBurnX::loadDataDisc(const QString& letter, const QByteArray& content) {
  if (FakeStarBurnDriveSetup* d = drive(letter)) {
    d->status = 0;
    d->discTypeMask = DiscType::DvdRom;
    d->hasData = true;
    d->closed = true;
    d->content = content;
  }
}

QStringList FakeStarBurnX::callNames() const {
  QStringList names;
  for (const Call& call : calls_) names << call.member;
  return names;
}

QString FakeStarBurnX::callText(qsizetype index) const {
  if (index < 0 || index >= calls_.size()) return {};
  QStringList arguments;
  for (const QVariant& argument : calls_[index].arguments) arguments << argument.toString();
  return calls_[index].member + "(" + arguments.join(", ") + ")";
}

QList<StarBurnXEngine*> FakeStarBurnX::engines() const { return alive(engines_); }
QList<StarBurnDvdVideoBurner*> FakeStarBurnX::burners() const { return alive(burners_); }
QList<StarBurnDataGrabber*> FakeStarBurnX::grabbers() const { return alive(grabbers_); }

void FakeStarBurnX::record(const QString& member, QVariantList arguments) {
  calls_.append({member, std::move(arguments)});
}

// Null for no drive, a drive of another kit or type, and a letter since removed; Burn and Grab
// turn that into NoDrive.
FakeStarBurnDriveSetup* FakeStarBurnX::stateOf(const StarBurnDriveRef& drive) {
  auto* fake = dynamic_cast<FakeDrive*>(drive.get());
  if (!fake || fake->kit() != this) return nullptr;
  return this->drive(fake->letter());
}

// Makes new objects each time, so two lists hold different pointers that lead to the same state.
StarBurnDriveList FakeStarBurnX::driveList() {
  QList<StarBurnDriveRef> list;
  for (const FakeStarBurnDriveSetup& d : drives_) list << std::make_shared<FakeDrive>(weak_from_this(), d.letter);
  return StarBurnDriveList(list);
}

StarBurnXEngine* FakeStarBurnX::createEngine(QObject* parent) {
  auto* engine = new FakeEngine(weak_from_this(), parent);
  engines_ << engine;
  return engine;
}

StarBurnDvdVideoBurner* FakeStarBurnX::createDvdVideoBurner(QObject* parent) {
  auto* burner = new FakeBurner(weak_from_this(), parent);
  burners_ << burner;
  return burner;
}

StarBurnDataGrabber* FakeStarBurnX::createDataGrabber(QObject* parent) {
  auto* grabber = new FakeGrabber(weak_from_this(), parent);
  grabbers_ << grabber;
  return grabber;
}

// The kit must live in a shared_ptr, as weak_from_this gives the objects it makes their way back.
ScopedFakeStarBurnX::ScopedFakeStarBurnX() : kit_(std::make_shared<FakeStarBurnX>()) { setFactory(kit_); }

// Goes back to the default factory, not to one installed before, so these scopes do not nest.
ScopedFakeStarBurnX::~ScopedFakeStarBurnX() { setFactory(nullptr); }

}  // namespace vantiro::starburnx
