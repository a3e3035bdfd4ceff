#pragma once

#include "vantiro/dvdenginex/disc_media_info.h"
#include "vantiro/dvdenginex/engine_errors.h"
#include "vantiro/dvdenginex/image_item.h"
#include "vantiro/dvdenginex/image_settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// What a back end (libburn for real drives, the scripted fake for tests)
// provides to the DVDEngineX control. The control owns the back end, keeps
// the compilations itself and turns the back end's reports into its events.
namespace vantiro::dvdenginex {

struct DeviceDescription {
  QString letter;       // from the drive registry: "D", "E", ...
  QString displayName;  // begins with the letter, e.g. "D: VENDOR MODEL"
  QString address;      // the back end's own name of the drive
  bool isWriter = false;
  bool isAudioWriter = false;
  QList<long> supportedDiscTypes;  // DiscType codes, including OptionalWriteFeature
  long eraseArgument = 0;
};

struct MediumState {
  DiscMediaInfo info;
  long freeDataBlocks = 0;   // 2048-byte blocks still writable
  long freeAudioBlocks = 0;  // audio blocks (1/75 s) still writable
  QList<long> writeSpeeds;   // kB/s the loaded medium can be written at, fastest first
};

// Entries of an image file or a disc session, parents before children.
struct ImageContents {
  QString volumeLabel;
  QList<ImageItem> entries;
};

struct DataWriteRequest {
  enum class Target { Disc, ImageFileToDisc, IsoFile };
  Target target = Target::Disc;
  int device = -1;  // index into devices(); -1 for an ISO file
  QString path;     // the image file to write, or the ISO file to create
  DataImageSettings settings;
  QList<ImageItem> entries;  // the compilation, parents before children
};

struct AudioWriteRequest {
  int device = -1;
  QStringList tracks;     // WAV files, in disc order
  QList<long> trackBlocks;
  long totalBlocks = 0;
  AudioImageSettings settings;
};

struct EraseRequest {
  int device = -1;
  bool quick = true;
  long argument = 0;
};

// Where a running job reports. The calls may come from any thread; the
// control delivers them as its events on its own (the GUI) thread, in the
// order of the calls. A call that needs an answer waits for the GUI thread's
// handler and returns its answer (false when the control is going away).
// A back end calls these from its own threads only: a call made on the GUI
// thread is queued behind the ones before it, except the answered ones,
// which are delivered at once.
class EngineEvents {
 public:
  virtual ~EngineEvents() = default;
  virtual void progress(int totalPercent, int track, int trackPercent, int status) = 0;
  virtual bool fileWarning(const FileProblemInfo& problem) = 0;  // true: go on
  virtual bool confirm(const QString& text) = 0;
  virtual void trackReading(int track, long number, const QString& text) = 0;
  virtual void errorOccurred(const EngineError& error) = 0;
  virtual void verifyStarted(int fileCount) = 0;
  virtual void verifyItem(const ImageItem& item, int result, int current, int total) = 0;
  virtual void verifyFinished(int verified, int matched) = 0;
  virtual void eraseProgress(int status, int percent) = 0;
  virtual void deviceError(const DeviceErrorInfo& error) = 0;
};

// A write or save ends with exactly one progress() of a final status
// (isFinalStatus), an erase with exactly one eraseProgress() of a final erase
// status; the control drops anything a job reports after that.
class EngineBackend {
 public:
  virtual ~EngineBackend() = default;

  virtual bool initialize() = 0;
  virtual QList<DeviceDescription> devices() const = 0;
  virtual MediumState readMedium(int device) = 0;
  virtual void eject(int device) = 0;

  virtual std::optional<ImageContents> readImageFile(const QString& path, long mode) = 0;
  virtual std::optional<ImageContents> readLastSession(int device) = 0;

  // Each returns at once: true when the job has started and will report to events.
  virtual bool startDataWrite(const DataWriteRequest& request, std::shared_ptr<EngineEvents> events) = 0;
  virtual bool startAudioWrite(const AudioWriteRequest& request, std::shared_ptr<EngineEvents> events) = 0;
  virtual bool startErase(const EraseRequest& request, std::shared_ptr<EngineEvents> events) = 0;

  // Asks the running job to stop; a write then ends with status 10.
  virtual void abort() = 0;
  // Stops every job and waits for its threads; no EngineEvents call follows.
  virtual void shutdown() = 0;

  // Bytes the compilation takes on a disc with these settings. The default
  // is an estimate from the entries; a mastering back end counts exactly.
  virtual double requiredBytes(const QList<ImageItem>& entries, const DataImageSettings& settings) const;
};

}  // namespace vantiro::dvdenginex
