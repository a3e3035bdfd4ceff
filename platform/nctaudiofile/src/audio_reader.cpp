/*
 * Decodes an audio source into interleaved signed 16-bit samples at its own rate and channel
 * count, using the FFmpeg libraries. Opening picks a path by file suffix: most files go through a
 * demuxer, while VOX bytes are fed straight to an ADPCM decoder. Reading pulls on demand: read
 * asks decodeMore for data, which feeds packets to the decoder, converts each frame and stores it
 * in a fifo from which requests of any length are served. All this lives in one State object, so
 * closing means destroying it.
 */
#include "audio_reader.h"

#include "libav_util.h"
#include "vantiro/nctaudiofile/audio_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace vantiro::nctaudiofile {

namespace {

constexpr int kVoxRate = 8000;
// At two samples a byte this is 8192 samples, about one second of sound per packet.
constexpr int kVoxPacketBytes = 4096;
constexpr int kRawRate = 44100;

enum class SourceKind { Demuxed, Raw, Vox };

// Goes by the suffix alone, ignoring case, because raw and VOX data have no header to recognise
// them by.
SourceKind kindOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "raw") return SourceKind::Raw;
  if (suffix == "vox") return SourceKind::Vox;
  return SourceKind::Demuxed;
}

// Always throws, so callers go on below it without checking again, for example using a decoder
// that was just tested for null.
[[noreturn]] void fail(int status, const QString& path, const char* why) {
  throw AudioFileError(status, QStringLiteral("%1: %2").arg(path, QString::fromUtf8(why)).toStdString());
}

}  // namespace

// Owns every libav object of one open source. The pointers start as null, so the destructor can
// also clean up after an opening that failed halfway.
struct AudioReader::State {
  SourceKind kind = SourceKind::Demuxed;
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  SwrContext* swr = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  QFile vox;  // the VOX source, fed to the decoder in packets
  int rate = 0;
  int channels = 0;
  // Frames per channel, as estimated at opening; reading does not stop at it.
  std::int64_t total = 1;
  // The end comes in two steps: first the packets run out, then the decoder gives up the frames it
  // still holds.
  bool inputDone = false;    // no more packets
  bool decoderDone = false;  // decoder drained
  std::uint8_t* convertBuffer = nullptr;
  QString path;
  int convertCapacity = 0;

  ~State() {
    av_freep(&convertBuffer);
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (fifo) av_audio_fifo_free(fifo);
    swr_free(&swr);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }

  void openDemuxed(const QString& path) {
    const QByteArray url = fileUrl(path);
    const AVInputFormat* forced = nullptr;
    AVDictionary* options = nullptr;
    // Headerless samples cannot be probed, so the format, rate and channels are dictated.
    if (kind == SourceKind::Raw) {
      forced = av_find_input_format("s16le");
      av_dict_set(&options, "sample_rate", "44100", 0);
      av_dict_set(&options, "ch_layout", "stereo", 0);
    }
    const int opened = avformat_open_input(&format, url.constData(), forced, &options);
    // The open call leaves the options it did not use in the dictionary, still ours to free. This
    // comes before the check, as fail would skip it.
    av_dict_free(&options);
    if (opened < 0) fail(AudioStatus::OpenFailed, path, "cannot be opened");
    if (avformat_find_stream_info(format, nullptr) < 0) fail(AudioStatus::OpenFailed, path, "cannot be read");
    const AVCodec* codec = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || codec == nullptr) fail(AudioStatus::OpenFailed, path, "holds no audio");
    // Other streams (the pictures of an AVI) are never decoded.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      if (static_cast<int>(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVStream* st = format->streams[stream];
    decoder = avcodec_alloc_context3(codec);
    if (!decoder || avcodec_parameters_to_context(decoder, st->codecpar) < 0) {
      fail(AudioStatus::OpenFailed, path, "cannot be decoded");
    }
    // Tells the decoder the unit of the packet timestamps; it has to be set before avcodec_open2.
    decoder->pkt_timebase = st->time_base;
    if (avcodec_open2(decoder, codec, nullptr) < 0) fail(AudioStatus::OpenFailed, path, "cannot be decoded");
    rate = decoder->sample_rate;
    channels = decoder->ch_layout.nb_channels;
    if (rate <= 0 || channels <= 0) fail(AudioStatus::OpenFailed, path, "has no audio format");

    // The stream's own duration is preferred, then the container's, which counts in microseconds:
    // 2500000 gives 2.5 s, or 110250 frames at 44100 Hz. If neither is known the total is 0 here,
    // and open raises it to 1.
    double seconds = 0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
      seconds = static_cast<double>(st->duration) * av_q2d(st->time_base);
    } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
      seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    total = static_cast<std::int64_t>(seconds * rate + 0.5);
  }

  void openVox(const QString& path) {
    vox.setFileName(path);
    if (!vox.open(QIODevice::ReadOnly)) fail(AudioStatus::OpenFailed, path, "cannot be opened");
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_OKI);
    decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!decoder) fail(AudioStatus::OpenFailed, path, "cannot be decoded");
    // No container supplies these values, so they are set by hand before the decoder opens.
    decoder->sample_rate = kVoxRate;
    av_channel_layout_default(&decoder->ch_layout, 1);
    if (avcodec_open2(decoder, codec, nullptr) < 0) fail(AudioStatus::OpenFailed, path, "cannot be decoded");
    rate = kVoxRate;
    channels = 1;
    // A file of 4000 bytes gives 8000 samples, one second.
    total = vox.size() * 2;  // two 4-bit samples a byte
  }

  // One more packet into the decoder; false when there is none.
  bool feed() {
    if (kind == SourceKind::Vox) {
      const QByteArray bytes = vox.read(kVoxPacketBytes);
      if (bytes.isEmpty()) return false;
      av_packet_unref(packet);
      if (av_new_packet(packet, static_cast<int>(bytes.size())) < 0) return false;
      std::copy(bytes.begin(), bytes.end(), packet->data);
      const int sent = avcodec_send_packet(decoder, packet);
      // Damaged data still counts as fed, so decoding goes on with the next packet. The decoder
      // has room for it, since decodeMore feeds only after being told that more input is needed.
      if (sent < 0 && sent != AVERROR_INVALIDDATA) fail(AudioStatus::DecodeFailed, vox.fileName(), "decoding failed");
      return true;
    }
    for (;;) {
      av_packet_unref(packet);
      const int got = av_read_frame(format, packet);
      if (got < 0) return false;
      if (packet->stream_index != stream) continue;
      const int sent = avcodec_send_packet(decoder, packet);
      // A damaged packet is skipped, as players do.
      if (sent < 0 && sent != AVERROR_INVALIDDATA) fail(AudioStatus::DecodeFailed, "", "decoding failed");
      return true;
    }
  }

  // Waits for the first frame, which shows the sample format the decoder really delivers. The fifo
  // is made here too, so a null fifo means that no frame has been decoded yet.
  void ensureSwr(const AVFrame* f) {
    if (swr) return;
    AVChannelLayout out{};
    av_channel_layout_default(&out, channels);
    AVChannelLayout in{};
    if (f->ch_layout.nb_channels > 0) {
      av_channel_layout_copy(&in, &f->ch_layout);
    } else {
      av_channel_layout_default(&in, channels);
    }
    const int made = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, rate, &in,
                                         static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    // The resampler has its own copies of both layouts.
    av_channel_layout_uninit(&out);
    av_channel_layout_uninit(&in);
    if (made < 0 || swr_init(swr) < 0) fail(AudioStatus::DecodeFailed, "", "unsupported sample format");
    fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, channels, 4096);
  }

  void push(const std::uint8_t* const* data, int samples) {
    // An upper bound on the output, including samples the resampler still holds, so the conversion
    // cannot overrun the buffer. The buffer is kept between calls and replaced only when a larger
    // one is needed.
    const int capacity = swr_get_out_samples(swr, samples);
    if (capacity <= 0) return;
    if (capacity > convertCapacity) {
      av_freep(&convertBuffer);
      if (av_samples_alloc(&convertBuffer, nullptr, channels, capacity, AV_SAMPLE_FMT_S16, 0) < 0) {
        fail(AudioStatus::DecodeFailed, "", "out of memory");
      }
      convertCapacity = capacity;
    }
    const int converted = swr_convert(swr, &convertBuffer, capacity, const_cast<const std::uint8_t**>(data), samples);
    if (converted < 0) fail(AudioStatus::DecodeFailed, "", "conversion failed");
    // The fifo grows by itself when its first 4096 frames are not enough. Interleaved data is a
    // single plane, so one pointer is enough.
    if (converted > 0) av_audio_fifo_write(fifo, reinterpret_cast<void**>(&convertBuffer), converted);
  }

  // Decodes until the fifo has grown or the data has ended; false at the end.
  bool decodeMore() {
    while (!decoderDone) {
      const int got = avcodec_receive_frame(decoder, frame);
      if (got == 0) {
        ensureSwr(frame);
        push(frame->extended_data, frame->nb_samples);
        av_frame_unref(frame);
        return true;
      }
      if (got == AVERROR_EOF) {
        decoderDone = true;
        break;
      }
      if (got != AVERROR(EAGAIN)) fail(AudioStatus::DecodeFailed, "", "decoding failed");
      // With no input left, a decoder still asking for more would keep this loop running for ever.
      if (inputDone) {
        decoderDone = true;
        break;
      }
      if (!feed()) {
        inputDone = true;
        // A null packet starts draining; the loop then collects the remaining frames until
        // AVERROR_EOF.
        avcodec_send_packet(decoder, nullptr);
      }
    }
    // What the resampler still holds.
    if (swr && swr_get_delay(swr, rate) > 0) {
      // Null input tells the resampler to hand over its remainder.
      push(nullptr, 0);
      return av_audio_fifo_size(fifo) > 0;
    }
    return false;
  }
};

AudioReader::AudioReader() = default;
AudioReader::~AudioReader() = default;

void AudioReader::open(const QString& path) {
  // The old source goes first and state_ is set only at the very end, so a failed open leaves the
  // reader closed.
  close();
  auto state = std::make_unique<State>();
  state->kind = kindOf(path);
  state->path = path;
  state->packet = av_packet_alloc();
  state->frame = av_frame_alloc();
  quietLibav();
  if (state->kind == SourceKind::Vox) {
    state->openVox(path);
  } else {
    try {
      state->openDemuxed(path);
    } catch (const AudioFileError&) {
      // Audible books open only with their owner's key.
      if (QFileInfo(path).suffix().toLower() == "aa") fail(AudioStatus::Protected, path, "is encrypted");
      throw;
    }
  }
  // Keeps the estimate above 0 and within an int.
  state->total = std::clamp<std::int64_t>(state->total, 1, INT_MAX);
  state_ = std::move(state);
}

void AudioReader::close() { state_.reset(); }
bool AudioReader::isOpen() const { return state_ != nullptr; }
int AudioReader::sampleRate() const { return state_ ? state_->rate : 0; }
int AudioReader::channels() const { return state_ ? state_->channels : 0; }
std::int64_t AudioReader::totalFrames() const { return state_ ? state_->total : 0; }

// Counts frames, so out needs frames * channels * 2 bytes. A result below the request means the
// data has ended. Asked for 4096 frames with 1152 arriving at a time, it decodes four times to
// hold 4608, returns 4096 and leaves 512 for the next call.
int AudioReader::read(std::uint8_t* out, int frames) {
  if (!state_ || frames <= 0) return 0;
  State& s = *state_;
  while ((!s.fifo || av_audio_fifo_size(s.fifo) < frames) && s.decodeMore()) {
  }
  // Still null after the loop when the source ended without giving a single frame.
  if (!s.fifo) return 0;
  const int available = std::min(frames, av_audio_fifo_size(s.fifo));
  if (available <= 0) return 0;
  void* planes[1] = {out};
  return av_audio_fifo_read(s.fifo, planes, available);
}

FormatValues AudioReader::formatValues() const {
  FormatValues v;
  if (!state_) return v;
  const State& s = *state_;
  v.Frequency = s.rate;
  v.Channels = s.channels;
  v.Samples = static_cast<int>(std::min<std::int64_t>(s.total, INT_MAX));
  // Multiplies in 64 bits before dividing, to keep the milliseconds: 110250 frames at 44100 Hz
  // give 2500. The rate cannot be 0 in an open reader.
  v.Duration = static_cast<int>(std::min<std::int64_t>(s.total * 1000 / s.rate, INT_MAX));
  v.Size = static_cast<int>(std::min<qint64>(QFileInfo(s.path).size(), INT_MAX));
  if (s.kind == SourceKind::Vox) {
    v.FormatString = QStringLiteral("VOX ADPCM");
    v.BitsPerSample = 4;
    v.Bitrate = s.rate * 4;
    // VOX has no demuxer context, so it must return before format is used below; its FormatTag
    // stays 0.
    return v;
  }
  const AVCodecParameters* par = s.format->streams[s.stream]->codecpar;
  v.FormatString = s.kind == SourceKind::Raw ? QStringLiteral("RAW PCM") : QString::fromUtf8(s.format->iformat->long_name);
  v.Bitrate = static_cast<int>(std::min<std::int64_t>(par->bit_rate > 0 ? par->bit_rate : s.format->bit_rate, INT_MAX));
  // The fallback is the codec's fixed sample size, which is 0 for codecs without one, such as MP3.
  v.BitsPerSample = par->bits_per_coded_sample > 0 ? par->bits_per_coded_sample : av_get_bits_per_sample(par->codec_id);
  // The lookup takes a list of tables ended by null. It gives 1 for 16-bit PCM and 0x55 for MP3.
  const AVCodecTag* const riff[] = {avformat_get_riff_audio_tags(), nullptr};
  v.FormatTag = static_cast<int>(av_codec_get_tag(riff, par->codec_id));
  return v;
}

}  // namespace vantiro::nctaudiofile
