/*
 * Reads a media file's length, picture format and sound rate through libavformat and remembers the
 * answers. probeMedia keys its cache by absolute path, size and modification time, so a changed
 * file is probed anew. On a miss probeUncached runs outside the lock, so a slow file doesn't hold
 * up other callers; two threads may then probe the same file, and the later result replaces the
 * earlier one.
 */
#include "vantiro/videoedit/media_probe.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace vantiro::videoedit {

namespace {

struct CacheKey {
  QString path;
  qint64 size;
  qint64 modified;
  bool operator==(const CacheKey&) const = default;
};

size_t qHash(const CacheKey& key, size_t seed) {
  return qHashMulti(seed, key.path, key.size, key.modified);
}

// The average rate comes first, then r_frame_rate; 0.0 means that neither is usable.
double streamRate(const AVStream* stream) {
  AVRational rate = stream->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return 0.0;
  return av_q2d(rate);
}

// A stream's own length: its duration field, or the "DURATION" tag that
// Matroska writers leave per stream ("01:02:03.500000000"); 0 when neither.
double streamSeconds(const AVStream* stream) {
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  }
  const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "DURATION", nullptr, 0);
  if (!tag) return 0.0;
  const QStringList parts = QString::fromUtf8(tag->value).split(':');
  if (parts.size() != 3) return 0.0;
  bool okHours = false, okMinutes = false, okSeconds = false;
  const double seconds = parts[0].toDouble(&okHours) * 3600 + parts[1].toDouble(&okMinutes) * 60 +
                         parts[2].toDouble(&okSeconds);
  return okHours && okMinutes && okSeconds && seconds > 0.0 ? seconds : 0.0;
}

MediaInfo probeUncached(const QString& path) {
  MediaInfo info;
  AVFormatContext* context = nullptr;
  const QByteArray url = fileUrl(path).toUtf8();
  // A failed open frees the context itself, so only the later exits have to close it.
  if (avformat_open_input(&context, url.constData(), nullptr, nullptr) < 0) return info;
  if (avformat_find_stream_info(context, nullptr) < 0) {
    avformat_close_input(&context);
    return info;
  }
  info.opened = true;
  if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
    info.durationSeconds = static_cast<double>(context->duration) / AV_TIME_BASE;
  }
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVStream* stream = context->streams[i];
    // When the container names no length, the first stream that has one supplies it; the test on
    // durationSeconds then shuts out the later streams.
    if (info.durationSeconds <= 0.0 && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
      info.durationSeconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    }
  }
  const int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // Cover art in a sound file shows up as a video stream with this flag, and such a file must not
  // count as having a picture.
  if (video >= 0 && !(context->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
    const AVStream* stream = context->streams[video];
    info.hasVideo = true;
    info.width = stream->codecpar->width;
    info.height = stream->codecpar->height;
    info.frameRate = streamRate(stream);
    const AVRational aspect = av_guess_sample_aspect_ratio(context, context->streams[video], nullptr);
    if (aspect.num > 0 && aspect.den > 0) info.sampleAspect = av_q2d(aspect);
    info.videoSeconds = streamSeconds(stream);
  }
  const int audio = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  info.hasAudio = audio >= 0;
  if (info.hasAudio) {
    info.sampleRate = context->streams[audio]->codecpar->sample_rate;
    info.audioSeconds = streamSeconds(context->streams[audio]);
  }
  avformat_close_input(&context);
  return info;
}

}  // namespace

// The prefix makes libav take the rest as a plain path; a name such as "http:a.mp4" would
// otherwise be read as a protocol.
QString fileUrl(const QString& path) { return QStringLiteral("file:") + path; }

MediaInfo probeMedia(const QString& path) {
  static QMutex mutex;
  static QHash<CacheKey, MediaInfo> cache;
  // The static initialiser runs once, on the first call, and sets the log level for the whole
  // process.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_FATAL);
    return true;
  }();
  (void)quiet;

  const QFileInfo file(path);
  if (path.isEmpty() || !file.isFile()) return {};
  const CacheKey key{file.absoluteFilePath(), file.size(), file.lastModified().toMSecsSinceEpoch()};
  {
    QMutexLocker lock(&mutex);
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd()) return *hit;
  }
  const MediaInfo info = probeUncached(path);
  QMutexLocker lock(&mutex);
  // The cache is emptied as a whole once it passes 512 entries, so it holds at most 513.
  if (cache.size() > 512) cache.clear();
  cache.insert(key, info);
  return info;
}

}  // namespace vantiro::videoedit
