#pragma once

#include "vantiro/core/job_runner.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_backend.h"
#include "vantiro/dvdenginex/engine_codes.h"

#include <QHash>
#include <chrono>
#include <condition_variable>
#include <mutex>

// A scripted back end for the forms' tests. It lists the drives and media it
// is given, and runs each job on a thread of its own, like a real back end,
// reporting the steps of a script through the engine's events.
namespace vantiro::dvdenginex {

struct FakeMedium {
  long mediaType = MediaType::CdR;
  bool isWritable = true;
  bool isRewritable = false;
  long discStatus = DiscStatus::Blank;
  long capacityBlocks = 359849;  // what an erase gives back
  long freeBlocks = 359849;      // data blocks
  long freeAudioBlocks = 359849;

  static FakeMedium none();
  static FakeMedium blank(long mediaType, long capacityBlocks);
  static FakeMedium closed(long mediaType);
};

struct FakeDrive {
  DeviceDescription description;
  FakeMedium medium;

  // A CD/DVD recorder that writes audio too, speeds 40x, 24x, 16x on a CD,
  // supporting CD-R, CD-RW, DVD±R, DVD±RW, DVD-RAM and the optional write feature.
  static FakeDrive recorder(const QString& letter, const QString& model, FakeMedium medium = {});
  // A drive that only reads.
  static FakeDrive reader(const QString& letter, const QString& model, FakeMedium medium = {});
};

// One step of a job's script.
struct FakeStep {
  enum class Kind {
    Progress, FileWarning, Confirm, TrackReading, Error, VerifyStarted, VerifyItem, VerifyFinished,
    EraseProgress, DeviceError,
    Hold,  // the job waits here until FakeEngineBackend::release() or an abort
  };
  Kind kind = Kind::Progress;
  int a = 0, b = 0, c = 0, d = 0;
  QString text;
  FileProblemInfo problem;
  EngineError error;
  DeviceErrorInfo deviceError;
  ImageItem item;

  static FakeStep progress(int totalPercent, int status, int track = 1, int trackPercent = -1);
  static FakeStep fileWarning(FileProblemInfo problem);
  static FakeStep confirm(const QString& text);
  static FakeStep trackReading(int track, long number, const QString& text);
  static FakeStep errorOccurred(EngineError error);
  static FakeStep verifyStarted(int fileCount);
  static FakeStep verifyItem(ImageItem item, int result, int current, int total);
  static FakeStep verifyFinished(int verified, int matched);
  static FakeStep eraseProgress(int status, int percent);
  static FakeStep deviceErrorRaised(DeviceErrorInfo error);
  static FakeStep hold();
};

namespace FakeScripts {
// 0 preparing, 5 lead-in, 3 writing at 25/50/75/100, 4 closing, 6 lead-out, 9.
// With AutoVerify on, the fake reports each file of the compilation as
// verified (VerifyResult::Matched unless setVerifyResult says otherwise)
// right before the 9.
QList<FakeStep> successfulWrite();
// Preparing, writing at 30, the error, 11.
QList<FakeStep> failedWrite(const EngineError& error);
// Preparing, writing at 40, a hold: the job runs until release() or an abort.
QList<FakeStep> heldWrite();
// 0 started, 1 at 50 and 100, 2 complete.
QList<FakeStep> successfulErase();
// 0 started, the device error, 3 error.
QList<FakeStep> failedErase(const DeviceErrorInfo& error);
}  // namespace FakeScripts

class FakeEngineBackend : public EngineBackend {
 public:
  FakeEngineBackend();
  ~FakeEngineBackend() override;

  // ---- scripting (GUI thread, before or between jobs) ----
  void addDrive(const FakeDrive& drive);
  void setMedium(int device, const FakeMedium& medium);
  FakeMedium medium(int device) const;
  void setInitializeResult(bool result);
  void setStartResult(bool started);  // false: every start call refuses
  void setWriteScript(QList<FakeStep> steps);  // for every following write and save
  void setEraseScript(QList<FakeStep> steps);
  void setVerifyResult(const QString& imagePath, int result);
  void setStepDelay(std::chrono::milliseconds delay);
  void setImageFile(const QString& path, const ImageContents& contents);  // for OpenImageFile
  void setLastSession(int device, const ImageContents& contents);        // for ImportLastSession
  // Lets a job waiting at a Hold step go on.
  void release();

  // ---- what happened ----
  QList<DataWriteRequest> dataWrites() const;
  QList<AudioWriteRequest> audioWrites() const;
  QList<EraseRequest> erases() const;
  QList<int> ejects() const;
  QList<bool> fileWarningAnswers() const;
  QList<bool> confirmAnswers() const;
  int abortCalls() const;
  int initializeCalls() const;
  int mediumReads() const;
  bool isHolding() const;  // a job waits at a Hold step
  // Waits (without the event loop) until the job thread has finished its script.
  void waitForJobThread();

  // ---- EngineBackend ----
  bool initialize() override;
  QList<DeviceDescription> devices() const override;
  MediumState readMedium(int device) override;
  void eject(int device) override;
  std::optional<ImageContents> readImageFile(const QString& path, long mode) override;
  std::optional<ImageContents> readLastSession(int device) override;
  bool startDataWrite(const DataWriteRequest& request, std::shared_ptr<EngineEvents> events) override;
  bool startAudioWrite(const AudioWriteRequest& request, std::shared_ptr<EngineEvents> events) override;
  bool startErase(const EraseRequest& request, std::shared_ptr<EngineEvents> events) override;
  void abort() override;
  void shutdown() override;

 private:
  struct Job {
    bool erase = false;
    int device = -1;
    bool autoVerify = false;
    bool changesMedium = false;  // a real write to the disc, not a test write or a save
    bool finalize = false;
    long usedBlocks = 0;
    QList<ImageItem> files;  // what a verify reports
  };
  bool start(Job job, std::shared_ptr<EngineEvents> events);
  void run(Job job, QList<FakeStep> steps, std::shared_ptr<EngineEvents> events);
  void joinWorker();
  QList<FakeStep> withVerify(const Job& job, QList<FakeStep> steps) const;
  void applyResult(const Job& job, bool success);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  core::JobThread worker_;
  bool abortRequested_ = false;
  bool released_ = false;
  bool holding_ = false;
  bool stopping_ = false;

  QList<FakeDrive> drives_;
  bool initializeResult_ = true;
  bool startResult_ = true;
  QList<FakeStep> writeScript_;
  QList<FakeStep> eraseScript_;
  QHash<QString, int> verifyResults_;
  std::chrono::milliseconds stepDelay_{0};
  QHash<QString, ImageContents> imageFiles_;
  QHash<int, ImageContents> sessions_;

  QList<DataWriteRequest> dataWrites_;
  QList<AudioWriteRequest> audioWrites_;
  QList<EraseRequest> erases_;
  QList<int> ejects_;
  QList<bool> fileWarningAnswers_;
  QList<bool> confirmAnswers_;
  int abortCalls_ = 0;
  int initializeCalls_ = 0;
  int mediumReads_ = 0;
};

// Makes every DVDEngineX created with the parameterless constructor use a
// fresh FakeEngineBackend, set up by the given function, for the life of this
// object; the forms' tests reach the fake of the last engine through last(),
// which stays valid as long as that engine lives.
class ScopedFakeEngineFactory {
 public:
  explicit ScopedFakeEngineFactory(std::function<void(FakeEngineBackend&)> setUp = {});
  ~ScopedFakeEngineFactory();
  FakeEngineBackend* last() const { return *last_; }

 private:
  std::shared_ptr<FakeEngineBackend*> last_;
};

}  // namespace vantiro::dvdenginex
