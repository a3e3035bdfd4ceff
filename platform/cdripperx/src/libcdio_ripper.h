#pragma once

#include "vantiro/cdripperx/cd_ripper_x.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/core/job_runner.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace vantiro::cdripperx {

// Where libcdio finds a drive's disc: a device node, or the CUE sheet a
// virtual audio recorder wrote.
struct DiscSource {
  QString location;
  bool isImage = false;
};

// The disc's table of contents as far as the ripper needs it.
struct DiscToc {
  int firstTrack = 1;
  QList<bool> audio;  // per track, from the first
};

// CDRipperX on libcdio (the table of contents) and libcdio-paranoia (the
// reads, in full paranoia mode), its work on the core job runner.
class LibcdioRipper : public CDRipperX {
  Q_OBJECT

 public:
  using CDRipperX::CDRipperX;
  ~LibcdioRipper() override;

  bool SelectDrive(short driveIndex) override;
  bool DiscReady() override;
  void ClearTracks() override;
  short TrackCount() override;
  bool TrackUsable(short& track) override;
  bool AddTrack(short& track, QString& wavPath, qint32 trackNumber) override;
  bool StartExtraction() override;
  void Abort() override;

  // Called on the control's thread with the worker's news.
  void deliverTrackStarted(const QString& path, qint32 start, qint32 end);
  void deliverTrackFinished();

  struct QueuedTrack {
    int discTrack = 0;
    QString path;
  };

 private:
  const std::optional<DiscToc>& toc();
  void deliver(std::function<void()> event);
  void endExtraction(bool aborted);

  std::optional<core::OpticalDrive> drive_;
  std::optional<DiscToc> toc_;
  bool tocRead_ = false;
  QList<QueuedTrack> queue_;
  QStringList unfinished_;  // created files whose TrackFinished was not raised
  bool extracting_ = false;
  bool aborted_ = false;
  core::JobRunner runner_;
};

}  // namespace vantiro::cdripperx
