#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QProcess>

#include <functional>
#include <memory>
#include <optional>

#include "vantiro/videoedit/conversion_plan.h"
#include "vantiro/videoedit/preview_player.h"
#include "vantiro/videoedit/timeline.h"
#include "vantiro/videoedit/video_edit.h"

namespace vantiro::core {
class PartFile;
}

namespace vantiro::videoedit {

class FfmpegLogReader;

// The real control: probing and preview in process through libav*, every
// conversion by one `ffmpeg` child process written to a hidden partial file
// beside the output and renamed into place only when ffmpeg succeeded and
// every input gave all of its clip.
class FfmpegVideoEdit : public VideoEdit {
  Q_OBJECT

 public:
  explicit FfmpegVideoEdit(QWidget* parent = nullptr);
  ~FfmpegVideoEdit() override;

  bool VideoEditConvertTimeline(const QString& outputPath) override;
  double VideoEditGetDuration(const QString& path) override;
  double VideoEditGetTimelineDuration() override;
  void VideoEditPlayPreview() override;
  bool VideoEditAddAudioClip(const QString& path, double start, double stop) override;
  void VideoEditAddVideoClip(const QString& path, double start, double stop, qint16 stretchMode) override;
  qint16 VideoEditGetVideoHeight(const QString& path) override;
  qint16 VideoEditGetVideoWidth(const QString& path) override;
  double VideoEditGetFrameRate(const QString& path) override;
  void VideoEditClearTimeline() override;
  void VideoEditStop() override;
  bool VideoEditSaveWma(const QString& outputPath) override;
  void VideoEditPausePreview() override;
  void VideoEditResumePreview() override;
  bool VideoEditSaveWav(const QString& outputPath, qint16 channels, qint32 sampleRate, qint16 bytesPerSample) override;
  bool VideoEditSaveMp3(const QString& outputPath, qint32 sampleRate, qint16 kbitPerSecond) override;
  bool VideoEditCanHandleQuickTime() override;

  // The output settings the current properties and timeline give; nullopt when
  // the kind is not one this control converts to. Public for the benchmark.
  std::optional<VideoOutputSettings> currentVideoSettings() const;
  const Timeline& timeline() const { return m_timeline; }

  // Absolute path of the ffmpeg program, "" when it is not installed.
  static QString ffmpegProgram();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool startAudioSave(const QString& outputPath, const AudioOutputSettings& settings);
  static bool clipsReadable(const QVector<TimelineClip>& clips);
  bool startJob(const QString& outputPath, const std::function<ConversionPlan(const QString&)>& plan);
  void readProgress();
  void processFinished(quint64 job, int exitCode, QProcess::ExitStatus status);
  void readLog();
  void failJob(const QString& reason);
  void endProcess();

  Timeline m_timeline;
  PreviewPlayer m_preview;
  QImage m_picture;

  QPointer<QProcess> m_process;
  quint64 m_job = 0;  // bumped by every start and stop; late events of an older job are dropped
  QString m_outputPath;
  std::unique_ptr<vantiro::core::PartFile> m_part;
  double m_totalSeconds = 0.0;
  double m_lastPosition = -1.0;
  QByteArray m_progressLine;
  std::unique_ptr<FfmpegLogReader> m_log;
};

}  // namespace vantiro::videoedit
