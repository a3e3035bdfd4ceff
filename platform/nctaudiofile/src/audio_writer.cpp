/*
 * Turns interleaved 16-bit samples into an encoded file through libav. Samples pass from write()
 * through the resampler into a fifo, which cuts them into encoder-sized frames; packets then go to
 * the muxer, whose output reaches the part file through two I/O callbacks. The order of calls is
 * create(), setInput(), any number of write(), then close(). State holds every libav object of one
 * output and exists only while that output is open, so a null state_ means closed. A failure in
 * create() after the part file exists, or in close(), removes that file before the exception
 * leaves.
 */
#include "audio_writer.h"

#include "libav_util.h"
#include "vantiro/core/part_file.h"
#include "vantiro/nctaudiofile/audio_file.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace vantiro::nctaudiofile {

namespace {

// PCM has no frame size of its own; it is written in blocks of this many frames.
constexpr int kPcmFrameSize = 4096;
// The muxer's output collects in a buffer of this size before writeFd is called.
constexpr int kIoBufferSize = 64 * 1024;

struct Codec {
  const char* encoder;
  const char* muxer;
};

// Gives the names libav looks its encoder and muxer up by. OutputKind::None yields two null
// pointers, which create() turns into NoOutputFormat before it touches the disk.
Codec codecOf(OutputKind kind) {
  switch (kind) {
    case OutputKind::Wav: return {"pcm_s16le", "wav"};
    case OutputKind::Mp2: return {"mp2", "mp2"};
    case OutputKind::Mp3: return {"libmp3lame", "mp3"};
    case OutputKind::Ogg: return {"libvorbis", "ogg"};
    case OutputKind::Wma: return {"wmav2", "asf"};
    case OutputKind::None: break;
  }
  return {nullptr, nullptr};
}

[[noreturn]] void fail(int status, const QString& what) { throw AudioFileError(status, what.toStdString()); }

// Muxer output callback. write() may take fewer bytes than asked, so the loop goes on from `done`;
// a signal (EINTR) just repeats the call. Other errors go back as negative AVERROR codes, the form
// libav expects.
int writeFd(void* opaque, std::uint8_t* buffer, int size) {
  const int fd = *static_cast<int*>(opaque);
  int done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, buffer + done, static_cast<size_t>(size - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return AVERROR(errno);
    }
    done += static_cast<int>(n);
  }
  return size;
}

// Lets the muxer go back and patch headers once sizes are known, as WAV needs. AVSEEK_SIZE asks
// for the file's length and must not move the position; AVSEEK_FORCE is a libav flag that lseek
// doesn't know, so it is masked off.
std::int64_t seekFd(void* opaque, std::int64_t offset, int whence) {
  const int fd = *static_cast<int*>(opaque);
  if (whence & AVSEEK_SIZE) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_size : AVERROR(errno);
  }
  const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

}  // namespace

struct AudioWriter::State {
  QString target;
  std::unique_ptr<core::PartFile> part;
  // Its address is the opaque pointer of both I/O callbacks, so changing this value redirects or
  // cuts off the muxer's output. State lives on the heap and must not be copied or relocated.
  int fd = -1;  // the part file's
  OutputSettings settings;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  SwrContext* swr = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Samples per channel in each encoder frame; only the last frame of the output may be shorter.
  int frameSize = 0;
  // Counts samples per channel handed to the encoder. That works as a timestamp because the
  // encoder's time base is 1/sampleRate.
  std::int64_t nextPts = 0;
  std::uint8_t** convert = nullptr;
  // Samples per channel that `convert` can hold; 0 when it isn't allocated.
  int convertCapacity = 0;
  bool headerWritten = false;

  ~State() {
    freeConvert();
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (fifo) av_audio_fifo_free(fifo);
    swr_free(&swr);
    avcodec_free_context(&encoder);
    // With custom I/O this doesn't free the AVIOContext, so that follows separately. Its buffer is
    // released through io->buffer because libavformat may have replaced the one create()
    // allocated.
    if (format) avformat_free_context(format);
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  void freeConvert() {
    if (convert) {
      // The first plane pointer owns the sample memory of all planes; the second call frees the
      // pointer array itself.
      av_freep(&convert[0]);
      av_freep(&convert);
    }
    convertCapacity = 0;
  }

  // Builds and opens a fresh encoder context from `settings`. It frees the former context first,
  // so create() can call it again after a refusal. False means the encoder refused or memory ran
  // out; nothing is thrown, which leaves the choice of a retry to the caller.
  bool openEncoder(const AVCodec* codec, bool qualityMode) {
    avcodec_free_context(&encoder);
    encoder = avcodec_alloc_context3(codec);
    if (!encoder) return false;
    // Takes the first sample format the encoder lists; the resampler and fifo are later set up to
    // match it, planar or packed.
    encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    encoder->sample_rate = settings.sampleRate;
    av_channel_layout_default(&encoder->ch_layout, settings.channels);
    encoder->time_base = AVRational{1, settings.sampleRate};
    if (qualityMode) {
      encoder->flags |= AV_CODEC_FLAG_QSCALE;
      // libav carries quality in lambda units, so quality 4 is stored as 4 * FF_QP2LAMBDA.
      encoder->global_quality = static_cast<int>(settings.quality * FF_QP2LAMBDA);
    } else if (settings.bitRateKbit > 0) {
      encoder->bit_rate = static_cast<std::int64_t>(settings.bitRateKbit) * 1000;
      if (settings.oggMinKbit > 0) encoder->rc_min_rate = static_cast<std::int64_t>(settings.oggMinKbit) * 1000;
      if (settings.oggMaxKbit > 0) encoder->rc_max_rate = static_cast<std::int64_t>(settings.oggMaxKbit) * 1000;
    }
    // Has to be set before avcodec_open2: such containers want the codec headers in the stream
    // parameters, not in the packets.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return avcodec_open2(encoder, codec, nullptr) >= 0;
  }

  // Sends one frame and writes out every packet that is ready. Taking packets until EAGAIN leaves
  // the encoder able to accept the next frame. A null input starts the final flush, which ends
  // with AVERROR_EOF instead.
  void encode(AVFrame* input) {
    if (avcodec_send_frame(encoder, input) < 0) fail(AudioStatus::EncodeFailed, target + ": encoding failed");
    for (;;) {
      const int got = avcodec_receive_packet(encoder, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      if (got < 0) fail(AudioStatus::EncodeFailed, target + ": encoding failed");
      // Writing the header may have changed the stream's time base, so timestamps are converted
      // from the encoder's.
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) fail(AudioStatus::WriteFailed, target + ": cannot be written");
    }
  }

  // Encodes whole encoder frames from the fifo; with `all` the rest too.
  void drain(bool all) {
    // With a frame size of 1152 and 3000 samples waiting, two frames go out and 696 samples stay
    // for the next write(); with `all` they form a last, shorter frame.
    while (av_audio_fifo_size(fifo) >= frameSize || (all && av_audio_fifo_size(fifo) > 0)) {
      const int n = std::min(frameSize, av_audio_fifo_size(fifo));
      // The encoder may still hold a reference to the previous frame's data, so each round drops
      // ours and gets a new buffer instead of overwriting it.
      av_frame_unref(frame);
      frame->nb_samples = n;
      frame->format = encoder->sample_fmt;
      frame->sample_rate = encoder->sample_rate;
      av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
      if (av_frame_get_buffer(frame, 0) < 0) fail(AudioStatus::EncodeFailed, target + ": out of memory");
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), n);
      frame->pts = nextPts;
      nextPts += n;
      encode(frame);
    }
  }

  // Converts input to the encoder's rate, channels and sample format and appends it to the fifo. A
  // null input with 0 frames draws out what the resampler has buffered.
  void push(const std::uint8_t* const* input, int frames) {
    // An upper bound that includes samples still inside the resampler; the real count comes from
    // swr_convert. The buffer only grows, so equal-sized blocks reuse it.
    const int capacity = swr_get_out_samples(swr, frames);
    if (capacity <= 0) return;
    if (capacity > convertCapacity) {
      freeConvert();
      if (av_samples_alloc_array_and_samples(&convert, nullptr, encoder->ch_layout.nb_channels, capacity,
                                             encoder->sample_fmt, 0) < 0) {
        fail(AudioStatus::EncodeFailed, target + ": out of memory");
      }
      convertCapacity = capacity;
    }
    const int converted = swr_convert(swr, convert, capacity, const_cast<const std::uint8_t**>(input), frames);
    if (converted < 0) fail(AudioStatus::EncodeFailed, target + ": conversion failed");
    if (converted > 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(convert), converted) < converted) {
      fail(AudioStatus::EncodeFailed, target + ": out of memory");
    }
  }

  // Forgets the descriptor first, so a late flush by libav fails on -1 rather than writing to an
  // unrelated file that got the same number.
  void removePartial() {
    fd = -1;
    if (part) part->remove();
  }
};

AudioWriter::AudioWriter() = default;
AudioWriter::~AudioWriter() { discard(); }

bool AudioWriter::isOpen() const { return state_ != nullptr; }

// Returns default settings when no output is open, also after close(). The reference to an open
// output's settings ends with that output, so copy what must outlast it.
const OutputSettings& AudioWriter::settings() const {
  static const OutputSettings none;
  return state_ ? state_->settings : none;
}

// Discards an output still open, then builds the new one in a local State. Only full success moves
// it into state_, so after an exception isOpen() is false.
void AudioWriter::create(const QString& target, const OutputRequest& request) {
  discard();
  quietLibav();
  auto s = std::make_unique<State>();
  s->target = target;
  s->settings = snapOutput(request);
  const Codec names = codecOf(s->settings.kind);
  if (!names.encoder) fail(AudioStatus::NoOutputFormat, target + ": no output format set");
  const AVCodec* codec = avcodec_find_encoder_by_name(names.encoder);
  const AVOutputFormat* muxer = av_guess_format(names.muxer, nullptr, nullptr);
  if (!codec || !muxer) fail(AudioStatus::CreateFailed, QStringLiteral("%1: no %2 encoder").arg(target, names.encoder));

  s->part = std::make_unique<core::PartFile>(target);
  if (!s->part->create()) fail(AudioStatus::CreateFailed, QStringLiteral("%1: cannot be created").arg(target));
  s->fd = s->part->fd();
  try {
    if (avformat_alloc_output_context2(&s->format, muxer, nullptr, nullptr) < 0) {
      fail(AudioStatus::CreateFailed, target + ": cannot be created");
    }
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    s->io = avio_alloc_context(buffer, kIoBufferSize, 1, &s->fd, nullptr, writeFd, seekFd);
    if (!s->io) {
      // Until avio_alloc_context succeeds nothing else owns the buffer, so ~State wouldn't free
      // it.
      av_free(buffer);
      fail(AudioStatus::CreateFailed, target + ": cannot be created");
    }
    s->format->pb = s->io;
    s->format->flags |= AVFMT_FLAG_CUSTOM_IO;

    bool opened = s->openEncoder(codec, s->settings.qualityMode);
    if (!opened && s->settings.kind == OutputKind::Ogg && !s->settings.qualityMode) {
      // libvorbis refuses many rate and bit-rate pairs in bit-rate mode.
      s->settings.qualityMode = true;
      s->settings.quality = vorbisFallbackQuality(s->settings.bitRateKbit);
      s->settings.bitRateKbit = 0;
      opened = s->openEncoder(codec, true);
    }
    if (!opened) fail(AudioStatus::CreateFailed, target + ": the encoder refuses " + describeSettings(s->settings));

    s->stream = avformat_new_stream(s->format, nullptr);
    // The parameters are copied from the opened encoder, since opening fills in its headers and
    // frame size, and the muxer needs them before it writes its header.
    if (!s->stream || avcodec_parameters_from_context(s->stream->codecpar, s->encoder) < 0) {
      fail(AudioStatus::CreateFailed, target + ": cannot be created");
    }
    s->stream->time_base = s->encoder->time_base;
    if (avformat_write_header(s->format, nullptr) < 0) fail(AudioStatus::WriteFailed, target + ": cannot be written");
    s->headerWritten = true;
    const bool variable = codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    // An encoder with a fixed frame size must get exactly that many samples at a time; PCM reports
    // none and takes the block size above.
    s->frameSize = (s->encoder->frame_size > 0 && !variable) ? s->encoder->frame_size : kPcmFrameSize;
    s->frame = av_frame_alloc();
    s->packet = av_packet_alloc();
    s->fifo = av_audio_fifo_alloc(s->encoder->sample_fmt, s->encoder->ch_layout.nb_channels, s->frameSize * 2);
    if (!s->frame || !s->packet || !s->fifo) fail(AudioStatus::CreateFailed, target + ": out of memory");
  } catch (...) {
    s->removePartial();
    throw;
  }
  state_ = std::move(s);
}

// Sets the format of the samples write() will get. It needs create() first, because the resampler
// converts to the open encoder's format. Calling it again replaces the resampler, while frames
// already in the fifo keep the encoder's format and stay valid.
void AudioWriter::setInput(int sampleRate, int channels) {
  if (!state_) fail(AudioStatus::NotOpen, "no output is open");
  State& s = *state_;
  if (sampleRate <= 0 || channels <= 0) fail(AudioStatus::BadInputFormat, s.target + ": no input format");
  swr_free(&s.swr);
  AVChannelLayout in{};
  av_channel_layout_default(&in, channels);
  const int made = swr_alloc_set_opts2(&s.swr, &s.encoder->ch_layout, s.encoder->sample_fmt, s.encoder->sample_rate,
                                       &in, AV_SAMPLE_FMT_S16, sampleRate, 0, nullptr);
  av_channel_layout_uninit(&in);
  if (made < 0 || swr_init(s.swr) < 0) fail(AudioStatus::BadInputFormat, s.target + ": input format refused");
}

void AudioWriter::write(const std::uint8_t* samples, int frames) {
  if (!state_) fail(AudioStatus::NotOpen, "no output is open");
  State& s = *state_;
  if (!s.swr) fail(AudioStatus::BadInputFormat, s.target + ": no input format");
  if (frames <= 0) return;
  // Interleaved input counts as one plane, whatever the channel count.
  const std::uint8_t* planes[1] = {samples};
  s.push(planes, frames);
  s.drain(false);
}

void AudioWriter::close() {
  if (!state_) return;
  // Taking the state out first leaves the writer closed even when finishing fails.
  std::unique_ptr<State> s = std::move(state_);
  try {
    if (s->swr) {
      // The stages must be emptied in the order the data flows: resampler, fifo, encoder, then
      // muxer. Skipping or swapping one loses the tail of the sound.
      s->push(nullptr, 0);  // what the resampler still holds
    }
    s->drain(true);
    s->encode(nullptr);
    // The trailer may seek back into the file and flush the I/O buffer, so the descriptor has to
    // stay valid until it returns.
    if (av_write_trailer(s->format) < 0) fail(AudioStatus::WriteFailed, s->target + ": cannot be written");
    s->fd = -1;
    if (!s->part->commit()) {
      fail(AudioStatus::WriteFailed, s->target + ": cannot be put in place");
    }
  } catch (...) {
    s->removePartial();
    throw;
  }
}

void AudioWriter::discard() {
  if (!state_) return;
  state_->removePartial();
  state_.reset();
}

}  // namespace vantiro::nctaudiofile
