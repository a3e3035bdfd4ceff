#pragma once

#include "vantiro/dvdenginex/engine_backend.h"
#include "vantiro/dvdenginex/engine_errors.h"
#include "vantiro/dvdenginex/image_item.h"

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vantiro::dvdenginex {

class AudioDiscImage;
class DataDiscImage;
class DiscDevice;
class JobChannel;
struct JobShared;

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

  bool isJobRunning() const { return job_.has_value(); }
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
    quint64 id = 0;
    const void* owner = nullptr;
    JobKind kind = JobKind::Write;
    bool autoVerify = false;
    std::shared_ptr<JobShared> shared;
  };
  using Starter = std::function<bool(std::shared_ptr<EngineEvents>)>;

  bool startJob(const void* owner, JobKind kind, bool autoVerify, const Starter& start);
  // The back end's reports wait in one queue; each is raised by its own
  // posted call, so a handler's modal event loop goes on raising the next.
  void enqueue(std::function<void()> delivery);
  void postDelivery();
  void deliverNext();
  void abortJob(const void* owner);
  bool confirm(const QString& text);

  // Delivery on the GUI thread; each checks that job `id` is still running.
  void onProgress(quint64 id, int totalPercent, int track, int trackPercent, int status);
  bool onFileWarning(quint64 id, const FileProblemInfo& problem);
  bool onConfirm(quint64 id, const QString& text);
  void onTrackReading(quint64 id, int track, long number, const QString& text);
  void onError(quint64 id, const EngineError& error);
  void onVerifyStarted(quint64 id, int fileCount);
  void onVerifyItem(quint64 id, const ImageItem& item, int result, int current, int total);
  void onVerifyFinished(quint64 id, int verified, int matched);
  void onEraseProgress(quint64 id, int status, int percent);
  void onDeviceError(quint64 id, const DeviceErrorInfo& error);
  bool isCurrent(quint64 id) const { return job_ && job_->id == id; }
  bool verifyWanted(quint64 id) const { return isCurrent(id) && job_->autoVerify; }

  std::unique_ptr<EngineBackend> backend_;
  std::vector<std::unique_ptr<DiscDevice>> devices_;
  std::vector<std::unique_ptr<DiscDevice>> retired_;
  std::optional<RunningJob> job_;
  std::mutex queueMutex_;
  std::deque<std::function<void()>> queue_;
  quint64 lastJobId_ = 0;
};

}  // namespace vantiro::dvdenginex
