/*
 * Runs ffmpeg as a child process, one job at a time, to turn the clips on the timeline into one
 * output file. A convert or save call checks its settings and clips, then startJob has the command
 * planned against a part file and starts it. Progress lines come from standard output, while
 * standard error goes to FfmpegLogReader, which can fail the job early. processFinished commits
 * the part file only when exit status and log both raise no objection. A non-null m_process means
 * a job is running, and m_job changes at each start and stop, so late or re-entered handlers
 * notice that their job is gone.
 */
#include "vantiro/videoedit/ffmpeg_video_edit.h"

#include "vantiro/core/child_process.h"
#include "vantiro/core/part_file.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>

#include "ffmpeg_log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vantiro::videoedit {

namespace {

constexpr int kMaxFrameSide = 4096;

// Zero, negative and non-numeric values count as unset: a width of 0 with a fallback of 1280 gives
// 1280.
int intProperty(const VideoEdit& edit, VideoEditProperty property, int fallback) {
  bool ok = false;
  const int value = edit.propertyValue(property).toInt(&ok);
  return ok && value > 0 ? value : fallback;
}

// Clears the lowest bit, so it rounds down: 721 becomes 720, and 1 becomes 0, which
// VideoEditConvertTimeline then refuses.
int evenSide(int side) { return side & ~1; }

// Resolves links, so two spellings of one file compare equal. Qt gives an empty canonical path for
// a file that does not exist, as with a new output, hence the absolute path instead.
QString canonical(const QString& path) {
  const QString resolved = QFileInfo(path).canonicalFilePath();
  return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

}  // namespace

FfmpegVideoEdit::FfmpegVideoEdit(QWidget* parent) : VideoEdit(parent) {
  connect(&m_preview, &PreviewPlayer::pictureShown, this, [this](const QImage& picture) {
    m_picture = picture;
    update();
  });
  connect(&m_preview, &PreviewPlayer::positionChanged, this, &VideoEdit::VideoEditPreviewPosition);
}

FfmpegVideoEdit::~FfmpegVideoEdit() { VideoEditStop(); }

QString FfmpegVideoEdit::ffmpegProgram() {
  // Looked up once per run, so a later change of the search path goes unnoticed. Empty when not
  // found, which makes startJob refuse.
  static const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  return program;
}

double FfmpegVideoEdit::VideoEditGetDuration(const QString& path) { return probeMedia(path).durationSeconds; }

qint16 FfmpegVideoEdit::VideoEditGetVideoHeight(const QString& path) {
  // Clamped before the cast, since a height of 40000 would otherwise wrap to -25536.
  return static_cast<qint16>(std::clamp(probeMedia(path).height, 0, 32767));
}

qint16 FfmpegVideoEdit::VideoEditGetVideoWidth(const QString& path) {
  return static_cast<qint16>(std::clamp(probeMedia(path).width, 0, 32767));
}

double FfmpegVideoEdit::VideoEditGetFrameRate(const QString& path) { return probeMedia(path).frameRate; }

// The tracks run side by side, so the longer one counts: pictures of 10 s and 5 s over 12 s of
// sound give 15 s. Clips that did not open or have no positive span add nothing.
double FfmpegVideoEdit::VideoEditGetTimelineDuration() {
  auto usable = [](const QVector<TimelineClip>& clips) {
    double total = 0.0;
    for (const auto& clip : clips) {
      if (clip.media.opened && clip.start >= 0.0 && clip.span() > 0.0) total += clip.span();
    }
    return total;
  };
  return std::max(usable(m_timeline.video), usable(m_timeline.audio));
}

bool FfmpegVideoEdit::VideoEditAddAudioClip(const QString& path, double start, double stop) {
  TimelineClip clip{path, start, stop, 0, probeMedia(path)};
  m_timeline.audio.append(clip);
  // A file without sound still holds its place on the sound track (as
  // silence), so the tracks stay in step; the answer says it has no sound.
  return clip.media.opened && clip.media.hasAudio;
}

void FfmpegVideoEdit::VideoEditAddVideoClip(const QString& path, double start, double stop, qint16 stretchMode) {
  // Nothing is reported here: an unreadable file still joins the track and makes
  // VideoEditConvertTimeline return false later.
  m_timeline.video.append(TimelineClip{path, start, stop, stretchMode, probeMedia(path)});
}

void FfmpegVideoEdit::VideoEditClearTimeline() { m_timeline = Timeline{}; }

// Works from the general properties first, falling back to the first clip with a picture, then
// lets the output kind override what it fixes or keeps in properties of its own.
std::optional<VideoOutputSettings> FfmpegVideoEdit::currentVideoSettings() const {
  VideoOutputSettings settings;
  const int kind = propertyValue(VideoEditProperty::VideoEditOutputFormat).toInt();
  switch (kind) {
    // The cast checks nothing, so only the numbers listed here may reach it; any other value means
    // no settings and no conversion.
    case 4: case 7: case 8: case 9: case 10: case 11:
      settings.kind = static_cast<OutputKind>(kind);
      break;
    default:
      return std::nullopt;
  }
  MediaInfo first;
  for (const auto& clip : m_timeline.video) {
    if (clip.media.hasVideo) {
      first = clip.media;
      break;
    }
  }
  const double rate = propertyValue(VideoEditProperty::VideoEditFrameRate).toDouble();
  settings.rate = frameRateFromDouble(rate > 0.0 ? rate : first.frameRate);
  settings.width = intProperty(*this, VideoEditProperty::VideoEditOutputWidth, first.width);
  settings.height = intProperty(*this, VideoEditProperty::VideoEditOutputHeight, first.height);
  settings.audioSampleRate = intProperty(*this, VideoEditProperty::VideoEditAudioSampleRate, 44100);
  settings.audioBitRate = intProperty(*this, VideoEditProperty::VideoEditAudioBitRate, 128000);
  switch (settings.kind) {
    case OutputKind::DvdPal:
      settings.width = 720;
      settings.height = 576;
      settings.rate = {25, 1};
      break;
    case OutputKind::Mpeg2:
      settings.videoBitRate = intProperty(*this, VideoEditProperty::VideoEditVideoBitRate, 4300000);
      break;
    case OutputKind::Avi:
      settings.audioSampleRate = intProperty(*this, VideoEditProperty::VideoEditOption48, 44100);
      // This property counts in thousands, unlike the general audio bit rate: the fallback of 128
      // becomes 128000.
      settings.audioBitRate = intProperty(*this, VideoEditProperty::VideoEditOption49, 128) * 1000;
      break;
    case OutputKind::Wmv:
      settings.width = 320;
      settings.height = 240;
      settings.audioBitRate = 128000;
      break;
    case OutputKind::QuickTime:
      settings.audioSampleRate = intProperty(*this, VideoEditProperty::VideoEditOption28, 44100);
      settings.audioBitRate = 128000;
      settings.mp4 = propertyValue(VideoEditProperty::VideoEditOption25).toInt() == 7;
      break;
    case OutputKind::AnimatedGif:
      settings.width = intProperty(*this, VideoEditProperty::VideoEditGifWidth, first.width);
      settings.height = intProperty(*this, VideoEditProperty::VideoEditGifHeight, first.height);
      settings.gifColours = intProperty(*this, VideoEditProperty::VideoEditOption36, 256);
      break;
    case OutputKind::Preview:
      break;
  }
  // An animated GIF keeps odd sides as they are: 321 by 241 stays so there, but becomes 320 by 240
  // for the other kinds.
  if (settings.kind != OutputKind::AnimatedGif) {
    // 4:2:0 pictures need even sides.
    settings.width = evenSide(settings.width);
    settings.height = evenSide(settings.height);
  }
  return settings;
}

// Probes each file again, as it may have changed or gone since it was added. An empty track
// passes, so a conversion may have no sound clips.
bool FfmpegVideoEdit::clipsReadable(const QVector<TimelineClip>& clips) {
  for (const auto& clip : clips) {
    if (!probeMedia(clip.path).opened) return false;
    // Written as negated comparisons so that a NaN start or stop is refused too.
    if (!(clip.start >= 0.0) || !(clip.start < clip.stop)) return false;
  }
  return true;
}

bool FfmpegVideoEdit::VideoEditConvertTimeline(const QString& outputPath) {
  if (m_process) return false;
  const auto settings = currentVideoSettings();
  if (!settings || m_timeline.video.isEmpty()) return false;
  if (!clipsReadable(m_timeline.video) || !clipsReadable(m_timeline.audio)) return false;
  if (settings->width < 2 || settings->height < 2 || settings->width > kMaxFrameSide ||
      settings->height > kMaxFrameSide) {
    return false;
  }
  const Timeline timeline = m_timeline;
  const VideoOutputSettings chosen = *settings;
  // The plan needs the part file's path, known only once startJob has created that file, so it is
  // handed over as a function.
  return startJob(outputPath, [timeline, chosen](const QString& partial) {
    return planVideoConversion(timeline, chosen, partial);
  });
}

bool FfmpegVideoEdit::startAudioSave(const QString& outputPath, const AudioOutputSettings& settings) {
  if (m_process || m_timeline.audio.isEmpty() || !clipsReadable(m_timeline.audio)) return false;
  if (settings.sampleRate < 8000 || settings.sampleRate > 192000) return false;
  if (settings.channels < 1 || settings.channels > 2) return false;
  const Timeline timeline = m_timeline;
  return startJob(outputPath, [timeline, settings](const QString& partial) {
    return planAudioSave(timeline, settings, partial);
  });
}

bool FfmpegVideoEdit::VideoEditSaveMp3(const QString& outputPath, qint32 sampleRate, qint16 kbitPerSecond) {
  if (kbitPerSecond < 8 || kbitPerSecond > 320) return false;
  // The values are kind, sample rate, channels, kbit per second and bytes per sample, in that
  // order.
  return startAudioSave(outputPath, {AudioFileKind::Mp3, sampleRate, 2, kbitPerSecond, 2});
}

bool FfmpegVideoEdit::VideoEditSaveWma(const QString& outputPath) {
  return startAudioSave(outputPath, {AudioFileKind::Wma, 44100, 2, 128, 2});
}

bool FfmpegVideoEdit::VideoEditSaveWav(const QString& outputPath, qint16 channels, qint32 sampleRate,
                                       qint16 bytesPerSample) {
  if (bytesPerSample < 1 || bytesPerSample > 3) return false;
  return startAudioSave(outputPath, {AudioFileKind::Wav, sampleRate, channels, 128, bytesPerSample});
}

// True means only that ffmpeg has started; the outcome comes later through the complete or failed
// signal. On false no job is left running.
bool FfmpegVideoEdit::startJob(const QString& outputPath, const std::function<ConversionPlan(const QString&)>& plan) {
  const QString program = ffmpegProgram();
  const QFileInfo output(outputPath);
  if (program.isEmpty() || outputPath.isEmpty() || output.isDir() || !output.absoluteDir().exists()) return false;
  const QString target = canonical(outputPath);
  for (const auto* track : {&m_timeline.video, &m_timeline.audio}) {
    for (const auto& clip : *track) {
      if (canonical(clip.path) == target) return false;  // never write over a source
    }
  }

  // The part file also proves the folder writable; ffmpeg writes over it.
  auto part = std::make_unique<vantiro::core::PartFile>(output.absoluteFilePath());
  if (!part->create()) return false;
  part->closeFd();
  m_part = std::move(part);

  const ConversionPlan job = plan(m_part->path());
  m_outputPath = output.absoluteFilePath();
  m_totalSeconds = job.totalSeconds;
  m_lastPosition = -1.0;
  m_progressLine.clear();
  // The reader gets the part file's path, not the final one, because that is the output name
  // ffmpeg prints in its errors.
  m_log = std::make_unique<FfmpegLogReader>(job.inputs, m_part->path());

  const quint64 id = ++m_job;
  auto* process = new QProcess(this);
  m_process = process;
  process->setProgram(program);
  process->setArguments(job.arguments);
  // ffmpeg takes keyboard commands from standard input; the null device leaves it nothing to wait
  // for.
  process->setStandardInputFile(QProcess::nullDevice());
  vantiro::core::endWithThisProgram(*process);
  connect(process, &QProcess::readyReadStandardOutput, this, &FfmpegVideoEdit::readProgress);
  connect(process, &QProcess::readyReadStandardError, this, &FfmpegVideoEdit::readLog);
  // Completion is handled from the event loop, after QProcess has reaped the
  // child and left its own signal.
  connect(process, &QProcess::finished, this, [this, id](int exitCode, QProcess::ExitStatus status) {
    QMetaObject::invokeMethod(
        this, [this, id, exitCode, status] { processFinished(id, exitCode, status); }, Qt::QueuedConnection);
  });
  process->start();
  if (!process->waitForStarted()) {
    endProcess();
    m_part.reset();
    return false;
  }
  return true;
}

void FfmpegVideoEdit::readProgress() {
  if (!m_process) return;
  const quint64 job = m_job;
  // Output arrives in arbitrary pieces, so an unfinished line waits here: "out_time_us=15"
  // followed by "00000" and a line break is read as 1500000, or 1.5 s.
  m_progressLine += m_process->readAllStandardOutput();
  qsizetype end;
  while ((end = m_progressLine.indexOf('\n')) >= 0) {
    const QByteArray line = m_progressLine.left(end).trimmed();
    m_progressLine.remove(0, end + 1);
    if (!line.startsWith("out_time_us=")) continue;
    bool ok = false;
    // 12 is the length of "out_time_us=". A value that is not a number is skipped.
    const qint64 micros = line.mid(12).toLongLong(&ok);
    if (!ok || micros < 0) continue;
    const double position = std::min(m_totalSeconds, micros / 1e6);
    // Reported positions only grow and never pass the total, so a repeated or smaller time emits
    // nothing.
    if (position > m_lastPosition) {
      m_lastPosition = position;
      emit VideoEditProgress(position, m_totalSeconds);
      if (job != m_job) return;  // stopped from a handler
    }
  }
}

// A damaged input, or an output that cannot be written, ends the job at once,
// with ffmpeg's words for it.
void FfmpegVideoEdit::readLog() {
  if (!m_process) return;
  if (const auto reason = m_log->read(m_process->readAllStandardError())) {
    // The process is ended before the failure is announced, so a handler of that signal can start
    // a new job at once.
    endProcess();
    failJob(*reason);
  }
}

void FfmpegVideoEdit::processFinished(quint64 job, int exitCode, QProcess::ExitStatus status) {
  if (job != m_job || !m_process) return;
  // Takes what is left in the pipe before judging. Its progress signal may run a handler that
  // stops the job, hence the second check of the number.
  readProgress();
  if (job != m_job) return;
  // Must be read before endProcess, which gives up the process and its buffers.
  const QByteArray lastLog = m_process->readAllStandardError();
  endProcess();
  std::optional<QString> reason = m_log->read(lastLog);
  // A reason found in the log takes precedence over the exit code, and the closing check in finish
  // runs only after a normal exit with code 0.
  if (!reason && (status != QProcess::NormalExit || exitCode != 0)) {
    const QString ended = status == QProcess::NormalExit ? QStringLiteral("ffmpeg ended with exit code %1").arg(exitCode)
                                                         : QStringLiteral("ffmpeg crashed");
    reason = m_log->lastError().isEmpty() ? ended : m_log->lastError() + " (" + ended + ')';
  }
  if (!reason) reason = m_log->finish();
  if (reason) {
    failJob(*reason);
    return;
  }
  QString error;
  if (!m_part->commit(&error)) {
    failJob(error);
    return;
  }
  m_part.reset();
  // Brings the listener to the full length when the last report fell short, such as 9.96 s of 10
  // s.
  if (m_lastPosition < m_totalSeconds) {
    emit VideoEditProgress(m_totalSeconds, m_totalSeconds);
    if (job != m_job) return;  // stopped from the handler: no completion for it
  }
  emit VideoEditConversionComplete();
}

void FfmpegVideoEdit::failJob(const QString& reason) {
  // Released before the signal: a handler may start another job, and a later reset would drop that
  // job's part file.
  m_part.reset();
  emit VideoEditConversionFailed(reason);
}

// Clearing m_process and disconnecting come before the kill, so the end it causes does not reach
// processFinished. The wait blocks for up to 5 s. deleteLater is needed because this can run
// inside a slot called by the process itself. The part file is left to the caller.
void FfmpegVideoEdit::endProcess() {
  if (!m_process) return;
  QProcess* process = m_process;
  m_process = nullptr;
  process->disconnect(this);
  if (process->state() != QProcess::NotRunning) {
    process->kill();
    process->waitForFinished(5000);
  }
  process->deleteLater();
}

void FfmpegVideoEdit::VideoEditStop() {
  m_preview.stop();
  // Raised even when no process is left, so a stop from the last progress handler still holds back
  // the completion signal. A stopped job emits neither completion nor failure.
  ++m_job;
  if (m_process) {
    endProcess();
    m_part.reset();
  }
}

void FfmpegVideoEdit::VideoEditPlayPreview() {
  m_preview.play(m_timeline.video);
}

void FfmpegVideoEdit::VideoEditPausePreview() { m_preview.pause(); }

void FfmpegVideoEdit::VideoEditResumePreview() { m_preview.resume(); }

bool FfmpegVideoEdit::VideoEditCanHandleQuickTime() {
  if (qEnvironmentVariable("VANTIRO_VIDEOEDIT_QUICKTIME") == QLatin1String("missing")) return false;
  // Needs the ffmpeg program and, in the linked libraries, reading and writing of the containers
  // plus an encoder and a decoder for H.264.
  return !ffmpegProgram().isEmpty() && av_find_input_format("mov") && av_guess_format("mov", nullptr, nullptr) &&
         av_guess_format("mp4", nullptr, nullptr) && avcodec_find_encoder_by_name("libx264") &&
         avcodec_find_decoder(AV_CODEC_ID_H264);
}

void FfmpegVideoEdit::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (m_picture.isNull()) return;
  // Fits the picture and centres it on black: 1280 by 720 in an 800 by 800 widget becomes 800 by
  // 450, starting 175 down.
  const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.drawImage(target, m_picture);
}

}  // namespace vantiro::videoedit
