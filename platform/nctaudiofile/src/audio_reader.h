#pragma once

#include "vantiro/nctaudiofile/audio_tag_info.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace vantiro::nctaudiofile {

// Decodes the best audio stream of a file into interleaved signed 16-bit
// samples at the source's own rate and channel count. Besides what
// libavformat opens it takes ".raw" (headerless s16le, 44 100 Hz stereo) and
// ".vox" (headerless VOX ADPCM, 8 kHz mono), which have no demuxer.
class AudioReader {
 public:
  AudioReader();
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  // Throws AudioFileError (OpenFailed, Protected).
  void open(const QString& path);
  void close();
  bool isOpen() const;

  int sampleRate() const;
  int channels() const;
  int bytesPerFrame() const { return channels() * 2; }
  // Estimated before the end is reached; at least 1.
  std::int64_t totalFrames() const;

  // Up to `frames` frames into `out`; fewer only at the end of the data, 0
  // after it. Throws AudioFileError (DecodeFailed).
  int read(std::uint8_t* out, int frames);

  // The format values of the open source (format description, rate,
  // channels, bit rate, length, sample size, WAVE format tag).
  FormatValues formatValues() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vantiro::nctaudiofile
