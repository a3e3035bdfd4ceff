/*
 * Plays scripted disc jobs against drives held in memory. A start call records its request,
 * describes the work as a Job and hands it to start(), which waits for the previous job, copies
 * the script and runs it on the worker thread. There run() turns each step into an event, looking
 * for an abort or a shutdown in between, and applyResult() finally updates the medium. mutex_
 * guards the state both threads share, and wake_ ends the waits early. Events are sent without the
 * mutex held.
 */
#include "vantiro/dvdenginex/fake_engine_backend.h"

#include <cmath>

namespace vantiro::dvdenginex {

// ---- media and drives -------------------------------------------------------

FakeMedium FakeMedium::none() {
  FakeMedium medium;
  medium.mediaType = MediaType::None;
  medium.isWritable = false;
  medium.capacityBlocks = medium.freeBlocks = medium.freeAudioBlocks = 0;
  return medium;
}

// The writable flag and the blank status come from the defaults of FakeMedium. Only CD media get
// free audio blocks.
FakeMedium FakeMedium::blank(long mediaType, long capacityBlocks) {
  FakeMedium medium;
  medium.mediaType = mediaType;
  medium.isRewritable = isRewritableMedia(mediaType);
  medium.capacityBlocks = medium.freeBlocks = capacityBlocks;
  medium.freeAudioBlocks = isCdMedia(mediaType) ? capacityBlocks : 0;
  return medium;
}

FakeMedium FakeMedium::closed(long mediaType) {
  // Built from a blank disc so that capacityBlocks stays filled in: erasing a closed rewritable
  // disc gives those blocks back, although none are free now.
  FakeMedium medium = blank(mediaType, 359849);
  medium.isWritable = false;
  medium.discStatus = DiscStatus::Closed;
  medium.freeBlocks = medium.freeAudioBlocks = 0;
  return medium;
}

FakeDrive FakeDrive::recorder(const QString& letter, const QString& model, FakeMedium medium) {
  FakeDrive drive;
  drive.description.letter = letter;
  drive.description.displayName = letter + ": " + model;
  drive.description.address = "fake:" + letter;
  drive.description.isWriter = true;
  drive.description.isAudioWriter = true;
  drive.description.supportedDiscTypes = {DiscType::CdR,      DiscType::CdRw,      DiscType::DvdR,
                                          DiscType::DvdRw,    DiscType::DvdPlusR,  DiscType::DvdPlusRw,
                                          DiscType::DvdRam,   DiscType::OptionalWriteFeature};
  drive.description.eraseArgument = 1;
  drive.medium = medium;
  // An empty drive gets no speeds. The values are multiples of the CD's 176.4 kB/s, rounded: 40 x
  // 176.4 = 7056 and 24 x 176.4 = 4233.6, stored as 4234.
  if (medium.mediaType != MediaType::None) drive.medium.writeSpeeds = {7056, 4234, 2822};
  return drive;
}

FakeDrive FakeDrive::reader(const QString& letter, const QString& model, FakeMedium medium) {
  // Starts as a recorder and then takes the writing abilities away, so the speeds must be cleared
  // after recorder() has filled them in.
  FakeDrive drive = recorder(letter, model, medium);
  drive.description.isWriter = false;
  drive.description.isAudioWriter = false;
  drive.medium.writeSpeeds.clear();
  drive.description.supportedDiscTypes.clear();
  return drive;
}

// ---- steps and scripts ------------------------------------------------------

FakeStep FakeStep::progress(int totalPercent, int status, int track, int trackPercent) {
  FakeStep step;
  step.kind = Kind::Progress;
  // The meaning of a to d depends on the kind, so run() has to unpack them to match. Here the
  // status sits in b, where withVerify() also looks for it.
  step.a = totalPercent;
  step.b = status;
  step.c = track;
  // A negative track percentage means the same as the total: progress(25, Writing) reports 25 for
  // both.
  step.d = trackPercent < 0 ? totalPercent : trackPercent;
  return step;
}

FakeStep FakeStep::fileWarning(FileProblemInfo problem) {
  FakeStep step;
  step.kind = Kind::FileWarning;
  step.problem = std::move(problem);
  return step;
}

FakeStep FakeStep::confirm(const QString& text) {
  FakeStep step;
  step.kind = Kind::Confirm;
  step.text = text;
  return step;
}

FakeStep FakeStep::trackReading(int track, long number, const QString& text) {
  FakeStep step;
  step.kind = Kind::TrackReading;
  step.a = track;
  step.b = static_cast<int>(number);
  step.text = text;
  return step;
}

FakeStep FakeStep::errorOccurred(EngineError error) {
  FakeStep step;
  step.kind = Kind::Error;
  step.error = std::move(error);
  return step;
}

FakeStep FakeStep::verifyStarted(int fileCount) {
  FakeStep step;
  step.kind = Kind::VerifyStarted;
  step.a = fileCount;
  return step;
}

FakeStep FakeStep::verifyItem(ImageItem item, int result, int current, int total) {
  FakeStep step;
  step.kind = Kind::VerifyItem;
  step.item = std::move(item);
  step.a = result;
  step.b = current;
  step.c = total;
  return step;
}

FakeStep FakeStep::verifyFinished(int verified, int matched) {
  FakeStep step;
  step.kind = Kind::VerifyFinished;
  step.a = verified;
  step.b = matched;
  return step;
}

FakeStep FakeStep::eraseProgress(int status, int percent) {
  FakeStep step;
  step.kind = Kind::EraseProgress;
  step.a = status;
  step.b = percent;
  return step;
}

FakeStep FakeStep::deviceErrorRaised(DeviceErrorInfo error) {
  FakeStep step;
  step.kind = Kind::DeviceError;
  step.deviceError = std::move(error);
  return step;
}

FakeStep FakeStep::hold() {
  FakeStep step;
  step.kind = Kind::Hold;
  return step;
}

namespace FakeScripts {

QList<FakeStep> successfulWrite() {
  using namespace ProgressStatus;
  return {FakeStep::progress(0, PreparingImage), FakeStep::progress(0, WritingLeadIn),
          FakeStep::progress(25, Writing),       FakeStep::progress(50, Writing),
          FakeStep::progress(75, Writing),       FakeStep::progress(100, Writing),
          FakeStep::progress(100, ClosingTrack), FakeStep::progress(100, WritingLeadOut),
          FakeStep::progress(100, Complete)};
}

QList<FakeStep> failedWrite(const EngineError& error) {
  using namespace ProgressStatus;
  // The error comes before Failed because run() stops at a final status and would never reach a
  // step placed after it.
  return {FakeStep::progress(0, PreparingImage), FakeStep::progress(30, Writing), FakeStep::errorOccurred(error),
          FakeStep::progress(30, Failed)};
}

QList<FakeStep> heldWrite() {
  using namespace ProgressStatus;
  // An abort during the hold ends the job as Cancelled at 40 percent, the last total reported;
  // release() lets it go on to 100.
  return {FakeStep::progress(0, PreparingImage), FakeStep::progress(40, Writing), FakeStep::hold(),
          FakeStep::progress(100, Writing), FakeStep::progress(100, Complete)};
}

QList<FakeStep> successfulErase() {
  return {FakeStep::eraseProgress(EraseStatus::Started, 0), FakeStep::eraseProgress(EraseStatus::Progress, 50),
          FakeStep::eraseProgress(EraseStatus::Progress, 100), FakeStep::eraseProgress(EraseStatus::Complete, 100)};
}

QList<FakeStep> failedErase(const DeviceErrorInfo& error) {
  // As in failedWrite(), the error has to come before the final status, which ends the script.
  return {FakeStep::eraseProgress(EraseStatus::Started, 0), FakeStep::deviceErrorRaised(error),
          FakeStep::eraseProgress(EraseStatus::Error, 0)};
}

}  // namespace FakeScripts

// ---- FakeEngineBackend ------------------------------------------------------

FakeEngineBackend::FakeEngineBackend()
    : writeScript_(FakeScripts::successfulWrite()), eraseScript_(FakeScripts::successfulErase()) {}

// The worker uses the mutex, the condition variable and the lists, so it must be joined before
// these members are destroyed.
FakeEngineBackend::~FakeEngineBackend() { shutdown(); }

void FakeEngineBackend::addDrive(const FakeDrive& drive) {
  std::lock_guard lock(mutex_);
  drives_.append(drive);
}

void FakeEngineBackend::setMedium(int device, const FakeMedium& medium) {
  std::lock_guard lock(mutex_);
  // The device number is the position in the order of the addDrive() calls; a number outside the
  // list is ignored.
  if (device >= 0 && device < drives_.size()) drives_[device].medium = medium;
}

FakeMedium FakeEngineBackend::medium(int device) const {
  std::lock_guard lock(mutex_);
  return device >= 0 && device < drives_.size() ? drives_[device].medium : FakeMedium::none();
}

void FakeEngineBackend::setInitializeResult(bool result) {
  std::lock_guard lock(mutex_);
  initializeResult_ = result;
}

void FakeEngineBackend::setStartResult(bool started) {
  std::lock_guard lock(mutex_);
  startResult_ = started;
}

void FakeEngineBackend::setWriteScript(QList<FakeStep> steps) {
  std::lock_guard lock(mutex_);
  writeScript_ = std::move(steps);
}

void FakeEngineBackend::setEraseScript(QList<FakeStep> steps) {
  std::lock_guard lock(mutex_);
  eraseScript_ = std::move(steps);
}

void FakeEngineBackend::setVerifyResult(const QString& imagePath, int result) {
  std::lock_guard lock(mutex_);
  // The path is normalized the same way here and in withVerify(), so two spellings with one normal
  // form share a result.
  verifyResults_.insert(normalizeImagePath(imagePath), result);
}

void FakeEngineBackend::setStepDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  // run() reads the delay before each step, so a change also reaches a job that is already
  // running.
  stepDelay_ = delay;
}

void FakeEngineBackend::setImageFile(const QString& path, const ImageContents& contents) {
  std::lock_guard lock(mutex_);
  // The path is stored as given, so readImageFile() finds the contents only under exactly the same
  // string.
  imageFiles_.insert(path, contents);
}

void FakeEngineBackend::setLastSession(int device, const ImageContents& contents) {
  std::lock_guard lock(mutex_);
  sessions_.insert(device, contents);
}

void FakeEngineBackend::release() {
  {
    std::lock_guard lock(mutex_);
    // The flag stays set until a hold uses it up or the next start clears it, so a release shortly
    // before the job reaches its hold is not lost.
    released_ = true;
  }
  wake_.notify_all();
}

QList<DataWriteRequest> FakeEngineBackend::dataWrites() const {
  std::lock_guard lock(mutex_);
  return dataWrites_;
}

QList<AudioWriteRequest> FakeEngineBackend::audioWrites() const {
  std::lock_guard lock(mutex_);
  return audioWrites_;
}

QList<EraseRequest> FakeEngineBackend::erases() const {
  std::lock_guard lock(mutex_);
  return erases_;
}

QList<int> FakeEngineBackend::ejects() const {
  std::lock_guard lock(mutex_);
  return ejects_;
}

QList<bool> FakeEngineBackend::fileWarningAnswers() const {
  std::lock_guard lock(mutex_);
  return fileWarningAnswers_;
}

QList<bool> FakeEngineBackend::confirmAnswers() const {
  std::lock_guard lock(mutex_);
  return confirmAnswers_;
}

int FakeEngineBackend::abortCalls() const {
  std::lock_guard lock(mutex_);
  return abortCalls_;
}

int FakeEngineBackend::initializeCalls() const {
  std::lock_guard lock(mutex_);
  return initializeCalls_;
}

int FakeEngineBackend::mediumReads() const {
  std::lock_guard lock(mutex_);
  return mediumReads_;
}

bool FakeEngineBackend::isHolding() const {
  std::lock_guard lock(mutex_);
  return holding_;
}

// A job waiting at a hold does not finish by itself, so call release() or abort() first or this
// blocks.
void FakeEngineBackend::waitForJobThread() { joinWorker(); }

bool FakeEngineBackend::initialize() {
  std::lock_guard lock(mutex_);
  ++initializeCalls_;
  return initializeResult_;
}

QList<DeviceDescription> FakeEngineBackend::devices() const {
  std::lock_guard lock(mutex_);
  QList<DeviceDescription> list;
  for (const FakeDrive& drive : drives_) list.append(drive.description);
  return list;
}

MediumState FakeEngineBackend::readMedium(int device) {
  std::lock_guard lock(mutex_);
  ++mediumReads_;
  MediumState state;
  // An unknown device yields a default state, yet the read has been counted.
  if (device < 0 || device >= drives_.size()) return state;
  const FakeMedium& medium = drives_[device].medium;
  state.info.MediaType = medium.mediaType;
  state.info.IsWritable = medium.isWritable;
  state.info.IsRewritable = medium.isRewritable;
  state.info.DiscStatus = medium.discStatus;
  state.freeDataBlocks = medium.freeBlocks;
  state.freeAudioBlocks = medium.freeAudioBlocks;
  state.writeSpeeds = medium.writeSpeeds;
  return state;
}

void FakeEngineBackend::eject(int device) {
  std::lock_guard lock(mutex_);
  // Only the request is noted; the medium stays in the drive.
  ejects_.append(device);
}

// The mode has no influence on the result; a path that was never set gives nullopt.
std::optional<ImageContents> FakeEngineBackend::readImageFile(const QString& path, long) {
  std::lock_guard lock(mutex_);
  if (!imageFiles_.contains(path)) return std::nullopt;
  return imageFiles_.value(path);
}

std::optional<ImageContents> FakeEngineBackend::readLastSession(int device) {
  std::lock_guard lock(mutex_);
  if (!sessions_.contains(device)) return std::nullopt;
  return sessions_.value(device);
}

bool FakeEngineBackend::startDataWrite(const DataWriteRequest& request, std::shared_ptr<EngineEvents> events) {
  Job job;
  job.device = request.device;
  // Saving to an ISO file leaves the disc alone, so it is neither verified nor allowed to change
  // the medium. A test write may still be verified but does not change the medium either.
  job.autoVerify = request.settings.AutoVerify && request.target != DataWriteRequest::Target::IsoFile;
  job.changesMedium = request.target != DataWriteRequest::Target::IsoFile && !request.settings.TestWrite;
  job.finalize = request.settings.Finalize;
  // Rounded up because a partly filled block is used whole: 2.1 blocks count as 3.
  job.usedBlocks = static_cast<long>(std::ceil(requiredBytes(request.entries, request.settings) / kDataBlockBytes));
  for (const ImageItem& item : request.entries) {
    if (!item.IsFolder) job.files.append(item);
  }
  {
    // The lock ends before start() is called, since start() takes the same non-recursive mutex.
    // The request is recorded even if start() then refuses it.
    std::lock_guard lock(mutex_);
    dataWrites_.append(request);
  }
  return start(std::move(job), std::move(events));
}

bool FakeEngineBackend::startAudioWrite(const AudioWriteRequest& request, std::shared_ptr<EngineEvents> events) {
  Job job;
  job.device = request.device;
  job.changesMedium = !request.settings.TestWrite;
  // An audio write always closes the disc, so applyResult() sets the free blocks to zero and does
  // not need usedBlocks.
  job.finalize = true;
  job.usedBlocks = request.totalBlocks;
  {
    std::lock_guard lock(mutex_);
    audioWrites_.append(request);
  }
  return start(std::move(job), std::move(events));
}

bool FakeEngineBackend::startErase(const EraseRequest& request, std::shared_ptr<EngineEvents> events) {
  Job job;
  job.erase = true;
  job.device = request.device;
  job.changesMedium = true;
  {
    std::lock_guard lock(mutex_);
    erases_.append(request);
  }
  return start(std::move(job), std::move(events));
}

bool FakeEngineBackend::start(Job job, std::shared_ptr<EngineEvents> events) {
  // The previous job must end before its flags are reset below, or it could miss its abort. The
  // mutex must not be held here, because that job needs it to finish.
  joinWorker();
  QList<FakeStep> steps;
  {
    std::lock_guard lock(mutex_);
    if (!startResult_ || stopping_) return false;
    // An abort or release left over from before this job must not affect it.
    abortRequested_ = false;
    released_ = false;
    // withVerify() reads verifyResults_ without locking, so it relies on this lock. The job gets
    // its own copy of the script, and later setter calls only reach later jobs.
    steps = job.erase ? eraseScript_ : withVerify(job, writeScript_);
  }
  worker_.start([this, job = std::move(job), steps = std::move(steps), events = std::move(events)] {
    run(job, steps, events);
  });
  return true;
}

// Puts the verify steps just before Complete, or at the end if no final status exists; a script
// that fails stays as it is. With the nine steps of successfulWrite() and two files, the four
// verify steps go in at index 8 and Complete moves to 12.
QList<FakeStep> FakeEngineBackend::withVerify(const Job& job, QList<FakeStep> steps) const {
  if (!job.autoVerify) return steps;
  for (const FakeStep& step : steps) {
    if (step.kind == FakeStep::Kind::VerifyStarted) return steps;  // the script verifies itself
  }
  qsizetype at = steps.size();
  for (qsizetype i = 0; i < steps.size(); ++i) {
    if (steps[i].kind == FakeStep::Kind::Progress && isFinalStatus(steps[i].b)) {
      if (steps[i].b != ProgressStatus::Complete) return steps;
      at = i;
      break;
    }
  }
  const int total = static_cast<int>(job.files.size());
  QList<FakeStep> verify = {FakeStep::verifyStarted(total)};
  int matched = 0;
  for (int i = 0; i < total; ++i) {
    const ImageItem& file = job.files[i];
    const int result = verifyResults_.value(normalizeImagePath(file.ImagePath), VerifyResult::Matched);
    // Only these four results count as a mismatch; any other value adds to the matched total.
    const bool ok = result != VerifyResult::SourceUnreadable && result != VerifyResult::DestinationUnreadable &&
                    result != VerifyResult::ContentsDiffer && result != VerifyResult::SizesDiffer;
    matched += ok ? 1 : 0;
    verify.append(FakeStep::verifyItem(file, result, i + 1, total));
  }
  verify.append(FakeStep::verifyFinished(total, matched));
  for (qsizetype i = 0; i < verify.size(); ++i) steps.insert(at + i, verify[i]);
  return steps;
}

void FakeEngineBackend::run(Job job, QList<FakeStep> steps, std::shared_ptr<EngineEvents> events) {
  int lastTotal = 0;
  int lastTrack = 1;
  enum class End { None, Success, Failure, Aborted, Stopped } end = End::None;

  // Waits out the step delay; tells whether an abort or a shutdown came.
  auto interrupted = [&]() -> End {
    std::unique_lock lock(mutex_);
    if (stepDelay_.count() > 0) {
      // The predicate ends the delay early on an abort or a shutdown, so neither has to wait for a
      // long step delay.
      wake_.wait_for(lock, stepDelay_, [&] { return abortRequested_ || stopping_; });
    }
    // Shutdown is tested first, because it must end the job silently even when an abort was
    // requested too.
    if (stopping_) return End::Stopped;
    // An abort does not stop an erase, which plays its script to the end.
    return abortRequested_ && !job.erase ? End::Aborted : End::None;
  };

  for (const FakeStep& step : steps) {
    end = interrupted();
    if (end != End::None) break;
    switch (step.kind) {
      case FakeStep::Kind::Hold: {
        std::unique_lock lock(mutex_);
        holding_ = true;
        // The wait gives up the mutex, so release(), abort() and shutdown() can set their flags.
        // After an abort the next interrupted() call decides how the job ends.
        wake_.wait(lock, [&] { return released_ || abortRequested_ || stopping_; });
        holding_ = false;
        // Each hold uses up its release, so a second hold in the script needs another one.
        released_ = false;
        break;
      }
      case FakeStep::Kind::Progress:
        // Kept for the Failed or Cancelled report, which repeats the last known total and track.
        lastTotal = step.a;
        lastTrack = step.c;
        events->progress(step.a, step.c, step.d, step.b);
        if (!job.erase && isFinalStatus(step.b)) end = step.b == ProgressStatus::Complete ? End::Success : End::Failure;
        break;
      case FakeStep::Kind::FileWarning: {
        // Called without the mutex, so that a handler may call back into this object without a
        // deadlock.
        const bool goOn = events->fileWarning(step.problem);
        {
          std::lock_guard lock(mutex_);
          fileWarningAnswers_.append(goOn);
        }
        if (!goOn) {
          events->progress(lastTotal, lastTrack, lastTotal, ProgressStatus::Failed);
          end = End::Failure;
        }
        break;
      }
      case FakeStep::Kind::Confirm: {
        // The answer is only recorded; a no does not end the job.
        const bool yes = events->confirm(step.text);
        std::lock_guard lock(mutex_);
        confirmAnswers_.append(yes);
        break;
      }
      case FakeStep::Kind::TrackReading:
        events->trackReading(step.a, step.b, step.text);
        break;
      case FakeStep::Kind::Error:
        events->errorOccurred(step.error);
        break;
      case FakeStep::Kind::VerifyStarted:
        events->verifyStarted(step.a);
        break;
      case FakeStep::Kind::VerifyItem:
        events->verifyItem(step.item, step.a, step.b, step.c);
        break;
      case FakeStep::Kind::VerifyFinished:
        events->verifyFinished(step.a, step.b);
        break;
      case FakeStep::Kind::EraseProgress:
        events->eraseProgress(step.a, step.b);
        if (job.erase && isFinalEraseStatus(step.a)) end = step.a == EraseStatus::Complete ? End::Success : End::Failure;
        break;
      case FakeStep::Kind::DeviceError:
        events->deviceError(step.deviceError);
        break;
    }
    // The breaks above only leave the switch, so this one is needed to leave the loop.
    if (end != End::None) break;
  }
  // Catches an abort or shutdown that came during the last step. Without it, aborting a script
  // that ends in a hold would count as success.
  if (end == End::None) end = interrupted();

  switch (end) {
    case End::Stopped:
      return;  // the engine is going away: nothing more may be reported
    case End::Aborted:
      events->progress(lastTotal, lastTrack, lastTotal, ProgressStatus::Cancelled);
      break;
    case End::None:  // the script had no last status: the job succeeded
      if (job.erase) {
        events->eraseProgress(EraseStatus::Complete, 100);
      } else {
        events->progress(100, lastTrack, 100, ProgressStatus::Complete);
      }
      end = End::Success;
      break;
    case End::Success:
    case End::Failure:
      break;
  }
  // The medium changes after the final event has been sent, so wait with waitForJobThread() before
  // checking medium() for the result.
  applyResult(job, end == End::Success);
}

void FakeEngineBackend::applyResult(const Job& job, bool success) {
  // A failed or cancelled job and a test write leave the medium as it was.
  if (!success || !job.changesMedium) return;
  std::lock_guard lock(mutex_);
  if (job.device < 0 || job.device >= drives_.size()) return;
  FakeMedium& medium = drives_[job.device].medium;
  if (job.erase) {
    medium = FakeMedium::blank(medium.mediaType, medium.capacityBlocks);
  } else if (job.finalize) {
    medium.discStatus = DiscStatus::Closed;
    medium.isWritable = false;
    medium.freeBlocks = medium.freeAudioBlocks = 0;
  } else {
    medium.discStatus = DiscStatus::Appendable;
    // Never drops below zero: 1000 free blocks less 1200 used gives 0, while 359849 less 1000
    // gives 358849.
    medium.freeBlocks = std::max(0L, medium.freeBlocks - job.usedBlocks);
    medium.freeAudioBlocks = 0;
  }
}

void FakeEngineBackend::abort() {
  {
    std::lock_guard lock(mutex_);
    ++abortCalls_;
    // Without a running job the flag has no effect, as the next start clears it.
    abortRequested_ = true;
  }
  wake_.notify_all();
}

void FakeEngineBackend::joinWorker() { worker_.join(); }

void FakeEngineBackend::shutdown() {
  {
    std::lock_guard lock(mutex_);
    // Never reset, so start() refuses every later job. The flag is set under the lock so that a
    // waiting worker cannot miss the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  joinWorker();
}

// ---- ScopedFakeEngineFactory ------------------------------------------------

ScopedFakeEngineFactory::ScopedFakeEngineFactory(std::function<void(FakeEngineBackend&)> setUp)
    : last_(std::make_shared<FakeEngineBackend*>(nullptr)) {
  // The lambda shares the pointer cell with this object, so last() sees each new backend as soon
  // as the factory has made it.
  DVDEngineX::setBackendFactory([setUp = std::move(setUp), last = last_]() -> std::unique_ptr<EngineBackend> {
    auto fake = std::make_unique<FakeEngineBackend>();
    // Runs before the engine receives the backend, so drives and scripts are in place from its
    // first call.
    if (setUp) setUp(*fake);
    *last = fake.get();
    return fake;
  });
}

ScopedFakeEngineFactory::~ScopedFakeEngineFactory() { DVDEngineX::setBackendFactory({}); }

}  // namespace vantiro::dvdenginex
