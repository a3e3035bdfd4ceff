/*
 * Decodes the pictures of one video file in order from a chosen start time and hands each over as
 * a QImage with its time in seconds. open builds a fresh State that owns the libav objects; next
 * pulls packets through the codec until a picture near or past the start comes out, then converts
 * it. Without a State or a codec, next returns nothing. close, or another open, frees the whole
 * set through State's destructor.
 */
#include "vantiro/videoedit/frame_decoder.h"

#include <algorithm>

#include "vantiro/videoedit/media_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace vantiro::videoedit {

struct FrameDecoder::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  double start = 0.0;
  bool draining = false;

  // These calls all accept a null pointer, so a State left half built by a failed open is torn
  // down like a full one.
  ~State() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  // Time counts from the stream's own first timestamp: time base 1/90000, start_time 9000 and pts
  // 99000 give 1.0. A frame without a timestamp counts as the requested start, so next keeps it.
  double secondsOf(const AVFrame* decoded) const {
    int64_t pts = decoded->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = decoded->pts;
    if (pts == AV_NOPTS_VALUE) return start;
    const AVStream* s = format->streams[stream];
    int64_t origin = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    return static_cast<double>(pts - origin) * av_q2d(s->time_base);
  }

  QImage toImage(const AVFrame* decoded) {
    // The cached scaler is reused until size or pixel format changes; then the old one is freed,
    // so the returned pointer must replace it.
    scaler = sws_getCachedContext(scaler, decoded->width, decoded->height, static_cast<AVPixelFormat>(decoded->format),
                                  decoded->width, decoded->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr,
                                  nullptr);
    if (!scaler) return {};
    QImage image(decoded->width, decoded->height, QImage::Format_RGB32);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler, decoded->data, decoded->linesize, 0, decoded->height, planes, strides);
    return image;
  }

  // The next decoded picture, or false at the end.
  bool receive() {
    while (true) {
      const int result = avcodec_receive_frame(codec, frame);
      if (result == 0) return true;
      if (result != AVERROR(EAGAIN)) return false;
      if (draining) return false;
      const int read = av_read_frame(format, packet);
      if (read < 0) {
        draining = true;
        // A null packet starts draining, which brings out the pictures the codec still holds back
        // for reordering.
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
  }
};

FrameDecoder::FrameDecoder() = default;
FrameDecoder::~FrameDecoder() = default;

bool FrameDecoder::open(const QString& path, double startSeconds) {
  m_state = std::make_unique<State>();
  State& s = *m_state;
  s.start = startSeconds;
  const QByteArray url = fileUrl(path).toUtf8();
  if (avformat_open_input(&s.format, url.constData(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(s.format, nullptr) < 0) return false;
  const AVCodec* decoder = nullptr;
  s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (s.stream < 0 || !decoder) return false;
  s.codec = avcodec_alloc_context3(decoder);
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  if (!s.codec || !s.packet || !s.frame) return false;
  if (avcodec_parameters_to_context(s.codec, s.format->streams[s.stream]->codecpar) < 0) return false;
  if (avcodec_open2(s.codec, decoder, nullptr) < 0) return false;
  if (startSeconds > 0.0) {
    const AVStream* stream = s.format->streams[s.stream];
    const int64_t origin = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const int64_t target = origin + static_cast<int64_t>(startSeconds / av_q2d(stream->time_base));
    // The seek lands on a key frame at or before the target, since decoding can't begin between
    // key frames; next drops the pictures ahead of the start.
    av_seek_frame(s.format, s.stream, target, AVSEEK_FLAG_BACKWARD);
  }
  return true;
}

void FrameDecoder::close() { m_state.reset(); }

std::optional<DecodedFrame> FrameDecoder::next() {
  if (!m_state || !m_state->codec) return std::nullopt;
  State& s = *m_state;
  // At 25 fps the tolerance is 0.02 s, so a picture at 0.99 still serves a start of 1.0. Rates
  // below 1 count as 1.
  const double halfFrame = 0.5 / std::max(1.0, av_q2d(s.format->streams[s.stream]->avg_frame_rate));
  while (s.receive()) {
    const double seconds = s.secondsOf(s.frame);
    if (seconds + halfFrame < s.start) {
      av_frame_unref(s.frame);
      continue;
    }
    DecodedFrame decoded{s.toImage(s.frame), seconds};
    av_frame_unref(s.frame);
    if (decoded.picture.isNull()) return std::nullopt;
    return decoded;
  }
  return std::nullopt;
}

}  // namespace vantiro::videoedit
