/*
 * Implements the audio file component by pairing one AudioReader with one AudioWriter, and holds
 * the replaceable factories for it and for the tag reader. Opening a source discards an unfinished
 * output, and creating an output closes the source, so one object serves one direction at a time.
 * For output, a SetOutput call stores a request, Create() opens the file with it, SetInputFormat()
 * describes the samples, WriteData() passes them on and Close() completes the file. Failures are
 * thrown and also kept for LastStatus().
 */
#include "libav_audio_file.h"

#include "vantiro/nctaudiofile/audio_tag_info.h"

#include <climits>
#include <utility>

namespace vantiro::nctaudiofile {

namespace {

// Frames per ReadData block: about a third of a second at 44 100 Hz, so
// pumping the window messages once a block costs little and a Cancel acts
// within a few milliseconds of decoding.
constexpr int kBlockFrames = 16384;

// A static inside the function is built on first use, so a factory can be installed even during
// the start-up of other static objects.
AudioFile::Factory& installedAudioFileFactory() {
  static AudioFile::Factory factory;
  return factory;
}

AudioTagInfo::Factory& installedTagInfoFactory() {
  static AudioTagInfo::Factory factory;
  return factory;
}

}  // namespace

std::unique_ptr<AudioFile> AudioFile::create() {
  if (installedAudioFileFactory()) return installedAudioFileFactory()();
  return std::make_unique<LibavAudioFile>();
}

// A factory that tests false brings the built-in class back.
void AudioFile::setFactory(Factory factory) { installedAudioFileFactory() = std::move(factory); }

std::unique_ptr<AudioTagInfo> AudioTagInfo::create() {
  if (installedTagInfoFactory()) return installedTagInfoFactory()();
  return createTagLibTagInfo();
}

void AudioTagInfo::setFactory(Factory factory) { installedTagInfoFactory() = std::move(factory); }

LibavAudioFile::~LibavAudioFile() = default;

// Status becomes Ok only once the call has returned. Exceptions other than AudioFileError pass
// through and leave the former status in place.
template <class F>
void LibavAudioFile::guarded(F&& call) {
  try {
    call();
    status_ = AudioStatus::Ok;
  } catch (const AudioFileError& error) {
    status_ = error.status();
    throw;
  }
}

void LibavAudioFile::OpenRead(const QString& path, int mode, int flags) {
  (void)mode;
  (void)flags;
  writer_.discard();
  guarded([&] { reader_.open(path); });
}

// For stereo this is 16384 * 4 = 65536 bytes; 0 without an open source.
int LibavAudioFile::ReadBufferSize() const { return reader_.isOpen() ? kBlockFrames * reader_.bytesPerFrame() : 0; }

// Packs rate and channels into one number, which SetInputFormat() takes apart again, so a copy
// loop can hand it over unchanged.
int LibavAudioFile::ReaderFormat() const {
  return reader_.isOpen() ? readerFormatOf(reader_.sampleRate(), reader_.channels()) : 0;
}

int LibavAudioFile::BytesPerFrame() const { return reader_.isOpen() ? reader_.bytesPerFrame() : 0; }

int LibavAudioFile::TotalFrames() const {
  // The interface counts in int, so longer sources report INT_MAX.
  return reader_.isOpen() ? static_cast<int>(std::min<std::int64_t>(reader_.totalFrames(), INT_MAX)) : 0;
}

// Returns decoded samples; an empty block means the end of the data, with status Ok.
QByteArray LibavAudioFile::ReadData(int size) {
  QByteArray block;
  guarded([&] {
    if (!reader_.isOpen()) throw AudioFileError(AudioStatus::NotOpen, "no source is open");
    const int bytesPerFrame = reader_.bytesPerFrame();
    // Whole frames only; a size under one frame still gets one.
    const int frames = std::max(1, size / bytesPerFrame);
    block.resize(static_cast<qsizetype>(frames) * bytesPerFrame);
    const int got = reader_.read(reinterpret_cast<std::uint8_t*>(block.data()), frames);
    // Cuts the block to what was decoded, so the last one carries no padding.
    block.resize(static_cast<qsizetype>(got) * bytesPerFrame);
  });
  return block;
}

// The old note described an earlier output, so it goes with the old request.
void LibavAudioFile::setRequest(OutputRequest request) {
  request_ = request;
  note_.clear();
}

void LibavAudioFile::SetOutputWav(int sampleRate, int channels, int bitsPerSample) {
  // The bit depth reaches only the settings note; the output is 16 bit whatever is asked.
  setRequest({OutputKind::Wav, sampleRate, channels, 0, bitsPerSample});
}

void LibavAudioFile::SetOutputMp2(int sampleRate, int bitRateKbit, int channels) {
  setRequest({OutputKind::Mp2, sampleRate, channels, bitRateKbit});
}

void LibavAudioFile::SetOutputMp3(int sampleRate, int bitRateKbit, int channels) {
  setRequest({OutputKind::Mp3, sampleRate, channels, bitRateKbit});
}

void LibavAudioFile::SetOutputOgg(int sampleRate, int channels, int bitRateKbit, int minKbit, int maxKbit,
                                  int quality) {
  OutputRequest r{OutputKind::Ogg, sampleRate, channels, bitRateKbit};
  r.oggMinKbit = minKbit;
  r.oggMaxKbit = maxKbit;
  // Takes effect only when bitRateKbit is 0 or less.
  r.oggQuality = quality;
  setRequest(r);
}

void LibavAudioFile::SetOutputWma(int profile) {
  // Rate, channels and bit rate come from the profile's table entry.
  OutputRequest r{OutputKind::Wma};
  r.wmaProfile = profile;
  setRequest(r);
}

void LibavAudioFile::Create(const QString& path, int flags) {
  (void)flags;
  reader_.close();
  guarded([&] {
    if (request_.kind == OutputKind::None) throw AudioFileError(AudioStatus::NoOutputFormat, "no output format set");
    // Makes SetInputFormat() necessary after each Create(), so a channel count from an earlier
    // output can't be used to divide blocks.
    inputChannels_ = 0;
    writer_.create(path, request_);
    // Has to follow create(), which may adjust the settings while opening the encoder.
    note_ = QStringLiteral("requested %1 -> used %2").arg(describeRequest(request_), describeSettings(writer_.settings()));
  });
}

void LibavAudioFile::SetInputFormat(int bufferSize, int readerFormat) {
  (void)bufferSize;
  guarded([&] {
    writer_.setInput(sampleRateOf(readerFormat), channelsOf(readerFormat));
    // Set last, so a refused format leaves the earlier count.
    inputChannels_ = channelsOf(readerFormat);
  });
}

void LibavAudioFile::WriteData(const QByteArray& block) {
  guarded([&] {
    if (!writer_.isOpen()) throw AudioFileError(AudioStatus::NotOpen, "no output is open");
    if (inputChannels_ <= 0) throw AudioFileError(AudioStatus::BadInputFormat, "no input format set");
    const qsizetype bytesPerFrame = static_cast<qsizetype>(inputChannels_) * 2;
    // Trailing bytes short of a whole frame are dropped: 10 bytes of stereo are 2 frames.
    writer_.write(reinterpret_cast<const std::uint8_t*>(block.constData()), static_cast<int>(block.size() / bytesPerFrame));
  });
}

void LibavAudioFile::Close() {
  if (reader_.isOpen()) reader_.close();
  // With no output open the status stays as it was, so closing a source keeps the result of its
  // last read.
  if (writer_.isOpen()) guarded([&] { writer_.close(); });
}

void LibavAudioFile::Discard() { writer_.discard(); }

}  // namespace vantiro::nctaudiofile
