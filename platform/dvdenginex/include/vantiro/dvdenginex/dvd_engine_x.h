#pragma once

#include "vantiro/core/job_runner.h"
#include "vantiro/dvdenginex/engine_backend.h"
#include "vantiro/dvdenginex/engine_errors.h"
#include "vantiro/dvdenginex/image_item.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vantiro::dvdenginex {

class AudioDiscImage;
class DataDiscImage;
class DiscDevice;
class JobChannel;

// The data and audio burning engine a burning form holds (DVDEngineX1). The
// work is done by its back end; the engine keeps the compilations and raises
// every event on its own thread (the GUI thread), in the order the back end
// reported them, even when the back end works on threads of its own.
//
// Guarantees the forms rely on:
// - a start call returns before the job's first event;
// - a write or save ends with exactly one Progress of status 9, 10 or 11,
//   an erase with exactly one EraseProgress of status 2 or 3; nothing of that
//   job follows, and the job no longer counts as running while that last
//   event's handlers run;
// - the verify events are raised only when the image's AutoVerify is on;
// - Abort with nothing running raises no event.
//
// Handlers may show modal dialogs: events that arrive meanwhile are raised
// from inside the dialog's event loop, still in order.
class DVDEngineX : public QObject {
  Q_OBJECT

 public:
  using BackendFactory = std::function<std::unique_ptr<EngineBackend>()>;

  // Uses the back end of the installed factory.
  explicit DVDEngineX(QObject* parent = nullptr);
  explicit DVDEngineX(std::unique_ptr<EngineBackend> backend, QObject* parent = nullptr);
  ~DVDEngineX() override;

  // Which back end the parameterless constructor uses: the libburn back end
  // once installed, tests' fakes; an empty function restores the default,
  // a back end without drives.
  static void setBackendFactory(BackendFactory factory);

  bool Initialize(bool flag);
  short DeviceCount() const;
  DiscDevice* Device(short index) const;  // nullptr out of range

  // Owned by the engine; they live until the engine goes.
  DataDiscImage* CreateDataImage();
  AudioDiscImage* CreateAudioImage();

  bool isJobRunning() const { return jobs_.isRunning(); }
  EngineBackend& backend() { return *backend_; }

 signals:
  void Progress(int totalPercent, int track, int trackPercent, int status);
  void FileWarning(const vantiro::dvdenginex::FileProblemInfo& problem, bool& continueWriting);
  void TrackReading(int track, long number, const QString& text);
  void ErrorOccurred(const vantiro::dvdenginex::EngineError& error);
  void VerifyStarted(int fileCount);
  void VerifyItem(const vantiro::dvdenginex::ImageItem& item, int result, int current, int total);
  void VerifyFinished(int verified, int matched);
  void FolderAdded(const vantiro::dvdenginex::ImageItem& item);
  void ItemRemoved(const vantiro::dvdenginex::ImageItem& item);
  void ItemRenamed(const vantiro::dvdenginex::ImageItem& item);
  void FileListed(const vantiro::dvdenginex::ImageItem& item);
  void ConfirmRequest(const QString& text, bool& answer);
  void ImageCleared();
  void EraseProgress(int status, int percent);
  void DeviceErrorRaised(const vantiro::dvdenginex::DeviceErrorInfo& error);

 private:
  friend class AudioDiscImage;
  friend class DataDiscImage;
  friend class DiscDevice;
  friend class ImageFolder;
  friend class JobChannel;

  enum class JobKind { Write, Erase };
  struct RunningJob {
    const void* owner = nullptr;
    JobKind kind = JobKind::Write;
    bool autoVerify = false;
  };
  using Starter = std::function<bool(std::shared_ptr<EngineEvents>)>;

  bool startJob(const void* owner, JobKind kind, bool autoVerify, const Starter& start);
  void abortJob(const void* owner);
  bool confirm(const QString& text);
  bool fileWarning(const FileProblemInfo& problem);
  bool verifyWanted() const { return isJobRunning() && job_.autoVerify; }

  std::unique_ptr<EngineBackend> backend_;
  std::vector<std::unique_ptr<DiscDevice>> devices_;
  std::vector<std::unique_ptr<DiscDevice>> retired_;
  // The back end's reports are raised through the runner, in order; the
  // runner says whether a job runs, this says what it is.
  core::JobRunner jobs_;
  RunningJob job_;
};

}  // namespace vantiro::dvdenginex
